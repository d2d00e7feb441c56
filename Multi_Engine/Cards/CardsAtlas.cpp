// The card atlas (see CardsAtlas.h).
#include "CardsAtlas.h"

#include <GL/glew.h>

#include <cstring>

#include "Cards.h"
#include "EngDebug.h"
#include "EngDeviceGL.h"
#include "EngTexturePixels.h"

namespace {

const int kBackCell = 56;
const int kColumns = 8, kRows = 8;  // 53 pictures; 11 spare cells hold the back

bool PowerOfTwo(int n) { return n > 0 && (n & (n - 1)) == 0; }

// The face numbers in atlas order: hearts, spades, diamonds, clubs, ace to king.
int FaceAt(int index) { return (index / 13) * 14 + index % 13 + 1; }

}  // namespace

CardsAtlas::~CardsAtlas() { Release(); }

void CardsAtlas::Release() {
  texture_.Destroy();
  memset(cells_, 0, sizeof(cells_));
  ready_ = 0;
  opaque_inside_ = 0;
}

char CardsAtlas::IsStale(const Cards* cards) const {
  return !cards || !ready_ || cards->GetTexturesGeneration() != generation_;
}

char CardsAtlas::Build(Cards* cards) {
  Release();
  if (!cards || !eng_main_device_gl) return 0;
  EngTexture* pictures[53];
  for (int i = 0; i < 52; i++) pictures[i] = cards->GetCardFaceTexture(FaceAt(i), 0);
  pictures[52] = cards->GetBackTexture();
  int w = 0, h = 0;
  for (EngTexture* p : pictures) {
    if (!p || !p->IsOk() || p->GetNumChannels() != 4) {
      DebugInfoAlt(__PRETTY_FUNCTION__, "A card picture is missing or has no alpha: no atlas.");
      return 0;
    }
    if (w == 0) {
      w = p->GetWidth();
      h = p->GetHeight();
    }
    // The picture must fill its texture (no power-of-two padding) at one size.
    if (p->GetWidth() != w || p->GetHeight() != h || p->GetOrigWidth() != w || p->GetOrigHeight() != h) {
      DebugInfoAlt(__PRETTY_FUNCTION__, "Card pictures of different sizes: no atlas.");
      return 0;
    }
  }
  const int aw = w * kColumns, ah = h * kRows;
  if (!PowerOfTwo(w) || !PowerOfTwo(h) || aw > eng_main_device_gl->GetMaxTextureSize() ||
      ah > eng_main_device_gl->GetMaxTextureSize()) {
    DebugInfoAlt(__PRETTY_FUNCTION__, "Card pictures of %d x %d do not fit an atlas.", w, h);
    return 0;
  }
  if (!(GLEW_VERSION_3_0 || GLEW_ARB_framebuffer_object)) {
    DebugInfoAlt(__PRETTY_FUNCTION__, "The device makes no mipmaps: no atlas.");
    return 0;
  }
  // Made with room for its mipmap levels and filled cell by cell from each
  // picture's own texels: no copy of the whole atlas in memory on the way.
  if (!texture_.CreateMipmappedTexture(aw, ah)) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Could not make the atlas texture.");
    Release();
    return 0;
  }
  const int inset_x = static_cast<int>(static_cast<float>(w) * kOpaqueInset + 0.999f);
  const int inset_y = static_cast<int>(static_cast<float>(h) * kOpaqueInset + 0.999f);
  char opaque = 1;
  for (int cell = 0; cell < kColumns * kRows; cell++) {
    const int picture = cell < 52 ? cell : 52;
    EngTexture* p = pictures[picture];
    EngTextureGetPixelDataInfo info;
    memset(&info, 0, sizeof(info));
    if (!p->PrepareToGetPixelData(&info)) {
      DebugErrorAlt(__PRETTY_FUNCTION__, "Could not read card picture %d.", picture);
      Release();
      return 0;
    }
    const EngUInt8* data = p->GetPixelDataBuffer(&info);
    const int pitch = p->GetPixelDataPitch(&info);
    const int cx = (cell % kColumns) * w, cy = (cell / kColumns) * h;
    const char copied = data && texture_.SetTexturePart(cx, cy, w, h, data, pitch);
    for (int y = inset_y; copied && cell <= 52 && y < h - inset_y; y++) {
      const EngUInt8* row = data + static_cast<size_t>(y) * static_cast<size_t>(pitch);
      for (int x = inset_x; x < w - inset_x; x++) opaque = opaque && row[x * 4 + 3] == 255;
    }
    p->RestoreAfterGettingPixelData(&info);
    if (!copied) {
      DebugErrorAlt(__PRETTY_FUNCTION__, "Could not copy card picture %d.", picture);
      Release();
      return 0;
    }
    if (cell <= 52) {
      float s0 = 0, t0 = 0, s1 = 1, t1 = 1;
      p->GetTCs(&s0, &t0, &s1, &t1);
      Cell& c = cells_[picture < 52 ? FaceAt(picture) : kBackCell];
      // The picture's own texture coordinates, moved into its cell.
      c.s0 = (static_cast<float>(cx) + s0 * static_cast<float>(w)) / static_cast<float>(aw);
      c.s1 = (static_cast<float>(cx) + s1 * static_cast<float>(w)) / static_cast<float>(aw);
      c.t0 = (static_cast<float>(cy) + t0 * static_cast<float>(h)) / static_cast<float>(ah);
      c.t1 = (static_cast<float>(cy) + t1 * static_cast<float>(h)) / static_cast<float>(ah);
      c.back = picture == 52;
      c.used = 1;
    }
  }
  // Read from the one level nearest to a card's drawn size: a table's cards
  // are drawn at a few fixed sizes, where blending two levels shows no
  // difference a player could see and costs a software renderer twice the
  // texel reads.
  texture_.GenerateMipmaps();
  generation_ = cards->GetTexturesGeneration();
  opaque_inside_ = opaque;
  ready_ = 1;
  return 1;
}

char CardsAtlas::GetTexCoords(int face, float u, float v, float* s, float* t) const {
  const int index = face < 0 ? kBackCell : face;
  if (index > kBackCell || !cells_[index].used || !s || !t) return 0;
  const Cell& c = cells_[index];
  // The engine places a face from corner (-w/2, -h/2) to (w/2, h/2) and a
  // back from (-w/2, h/2) to (w/2, -h/2); the second corner takes the first
  // texture coordinates (s0, t0) and the first corner the second (s1, t1).
  if (c.back) {
    *s = c.s0 + (0.5f - u) * (c.s1 - c.s0);
    *t = c.t0 + (v + 0.5f) * (c.t1 - c.t0);
  } else {
    *s = c.s0 + (0.5f - u) * (c.s1 - c.s0);
    *t = c.t0 + (0.5f - v) * (c.t1 - c.t0);
  }
  return 1;
}
