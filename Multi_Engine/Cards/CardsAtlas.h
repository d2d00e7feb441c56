// The card engine's faces and back gathered into one picture, so that a table
// can draw all its cards with one texture in one call. Each picture keeps its
// texels in a cell of its own size at a multiple of that size, so that the
// atlas's mipmap levels hold each card's own levels; cells left over hold the
// back. Built from the textures the engine loaded (the generated deck), on
// the main thread with the graphics device.
#pragma once
#include <vector>

#include "EngTexture.h"
#include "EngTypes.h"

class Cards;

class CardsAtlas {
 public:
  CardsAtlas() = default;
  ~CardsAtlas();
  CardsAtlas(const CardsAtlas&) = delete;
  CardsAtlas& operator=(const CardsAtlas&) = delete;

  // Copies the 52 faces and the back of cards into the atlas; 0 (nothing
  // kept, the reason logged at info level) when they are not all loaded, not
  // of one power-of-two size with four channels, or the atlas would be too
  // big for the device.
  char Build(Cards* cards);
  void Release();
  char IsReady() { return ready_ && texture_.IsOk(); }
  // Whether the engine's textures changed since the build.
  char IsStale(const Cards* cards) const;
  EngTexture* GetTexture() { return &texture_; }

  // Where a point of a card lies in the atlas: u and v from -0.5 to 0.5
  // across the card's width and height (v up the card), for a face number
  // (0 to 55) or the back (-1), mapped as the engine maps its face and back
  // quads. 0 for a number without a face.
  char GetTexCoords(int face, float u, float v, float* s, float* t) const;
  // Whether every card picture is fully opaque inside its border, inset by
  // the given fraction of its width and height: a card drawn over another
  // then hides what lies under that inner part.
  char IsOpaqueInside() const { return opaque_inside_; }
  // The inset checked by IsOpaqueInside: round corners, and the mipmap
  // levels a far card is drawn from, blur the border within it.
  static constexpr float kOpaqueInset = 0.08f;

 private:
  struct Cell {
    float s0, t0, s1, t1;  // the picture's corners in the atlas
    char back;             // placed as the engine places a back
    char used;
  };
  EngTexture texture_;
  Cell cells_[57] = {};  // faces 0..55, the back at 56
  char ready_ = 0;
  char opaque_inside_ = 0;
  EngUInt32 generation_ = 0;
};
