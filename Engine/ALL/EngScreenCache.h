// EngScreenCache: a picture of the whole frame drawn once (off the screen, or
// on the frame and copied from it) and copied onto each later frame while it
// would come out the same, for a background that costs far more to draw
// than to copy (the table's board under a software renderer).
//
// The picture is good while the caller's key (what the caller draws from:
// its records, its pictures' versions) and the device state that shapes a
// drawing (the window's size, the viewport, both matrices, the lights and
// the clear colour) are those it was drawn with. The device state is read
// from the device itself, so a camera, light or window change needs no call
// here. Without frame buffer objects, with a multisampled or scissored frame
// or with the depth test on, nothing is kept and the caller draws every frame.
//
// A frame uses it so:
//   if (!cache.DrawIfCurrent(&key, sizeof(key))) {
//     const char kept = cache.BeginCapture();
//     ... draw the background ...
//     if (kept) cache.EndCapture();
//   }
// On a device other than OpenGL every call answers 0 and does nothing.
#pragma once

#include <cstddef>
#include <vector>

class EngScreenCache {
 public:
  EngScreenCache() = default;
  ~EngScreenCache();
  EngScreenCache(const EngScreenCache&) = delete;
  EngScreenCache& operator=(const EngScreenCache&) = delete;

  // Sets the current colour to white, then copies the kept picture over the
  // frame (every pixel, no blending: the clear colour where the picture holds
  // nothing else) and answers 1 when it matches the key and the device
  // state; else 0 (the picture is dropped).
  char DrawIfCurrent(const void* key, size_t size);
  // The same for a part of the frame (x, y, width, height in window pixels
  // from the bottom left): only that part is cleared and copied onto, the
  // rest of the frame is left as it is.
  char DrawPartIfCurrent(const void* key, size_t size, const int* rect);
  // Sends the drawing that follows into the cache (cleared to the clear
  // colour), under the key and device state of the last DrawIfCurrent; 0
  // (drawing stays on the frame) when the device cannot keep a picture. A
  // picture copied by a blit is drawn on the frame, cleared first, and copied
  // into the cache at its end.
  char BeginCapture();
  // Back to the frame, which receives the new picture.
  void EndCapture();
  // Keeps the pictures drawn from now on for a blit, and copies them by one
  // rather than as a textured rectangle: under Mesa's software renderer a
  // copy of the pixels as they lie in memory, a twentieth of the rectangle's
  // time at full-HD sizes, for one slower copy into the cache when the
  // picture is drawn. For a picture copied on many frames (the table's board).
  void SetCopyByBlit(char on) { copy_by_blit_ = on ? 1 : 0; }
  // Frees the device objects (with the other graphics objects).
  void Release();
  // Forgets the picture; the next frame draws it again.
  void Invalidate() { valid_ = 0; }
  char IsValid() const { return valid_; }
  // Frames copied from the picture and pictures drawn, since the start (tests).
  int GetCopies() const { return copies_; }
  int GetCaptures() const { return captures_; }

  // The OpenGL side (EngScreenCacheGL.cpp).
  struct GLState;

 private:
  char DrawIfCurrent_GL(const void* key, size_t size, const int* rect);
  char BeginCapture_GL();
  void EndCapture_GL();
  void Release_GL();
  void CopyOntoFrame_GL(const int* rect);

  unsigned int framebuffer_ = 0;
  unsigned int texture_ = 0;
  int width_ = 0, height_ = 0;
  int area_[4] = {0, 0, 0, 0};  // the part that differs from the clear colour
  int previous_draw_ = 0, previous_read_ = 0;
  char valid_ = 0;
  char capturing_ = 0;
  char usable_ = 0;  // the last DrawIfCurrent found a frame the cache can serve
  char copy_by_blit_ = 0;
  char upside_down_ = 0;  // the texture holds the picture's rows top first
  std::vector<unsigned char> key_, pending_key_;
  int copies_ = 0, captures_ = 0;
};
