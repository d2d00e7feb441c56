// The table and background surfaces of the current board set: a grey square
// picture receives the set's picture (tiled and mirrored) and its two-colour
// gradient; the table is cut to its shape and laid on a 5 x 4 mesh.
#include <strings.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "EngDebug.h"
#include "EngDevice.h"
#include "EngFile.h"
#include "EngFolders_MAC.h"
#include "EngImageLoad.h"
#include "EngMath.h"
#include "EngMiscString.h"
#include "EngTexture.h"
#include "EngTga.h"
#include "EngTriangleList.h"
#include "Sets.h"

namespace {

// The grey start: 128, so that the gradient rule c' = 255 - (255 - m)(255 - c) / 127
// gives exactly the gradient colour m on it.
const EngUInt32 kGreyWord = 0xFF808080u;

// Old contents are destroyed first, so the caller may pass a picture that was already used. On
// success it is size x size, 32 bits, with every pixel opaque grey; 0 means there is no picture to
// work on.
char MakeGreyPicture(EngTga* picture, int size) {
  picture->Destroy();
  if (!picture->Create(size, size, 32)) return 0;
  EngUInt32* data = picture->GetData();
  for (size_t i = 0, n = static_cast<size_t>(size) * static_cast<size_t>(size); i < n; i++) data[i] = kGreyWord;
  return 1;
}

// Decodes any picture file into an EngTga (alpha kept unless told otherwise).
char LoadPictureFile(const char* path, char alpha, EngTga* out) {
  int w = 0, h = 0, channels = 0;
  // JPEG files go through the JPEG reader, every other kind through the general one.
  EngUInt8* pixels = nullptr;
  if (EngImageIsJpegFile(path)) {
    pixels = EngTextureGL_JpegLoadTextureToData(path, 4, 0, &w, &h, &channels);
  } else {
    pixels = SOIL_load_OGL_texture_to_memory(path, 4, 0, &w, &h, &channels);
    if (!pixels) DebugErrorAlt("LoadPictureFile", "%s <%s>", SOIL_last_result(), path);
  }
  if (!pixels) return 0;
  char ok = out->Create(w, h, 32);
  if (ok) {
    EngUInt32* words = out->GetData();
    size_t n = static_cast<size_t>(w) * static_cast<size_t>(h);
    // Both readers are asked for 4 channels, so a pixel is four bytes in the order red, green,
    // blue, alpha. They are repacked with alpha in the top byte and blue in the lowest: bytes 10
    // 20 30 FF (hex) become the word FF102030. With alpha off, the top byte is 255 whatever the
    // file holds.
    for (size_t i = 0; i < n; i++) {
      const EngUInt8* p = pixels + i * 4;
      EngUInt32 a = alpha ? p[3] : 255u;
      words[i] = (a << 24) | (static_cast<EngUInt32>(p[0]) << 16) | (static_cast<EngUInt32>(p[1]) << 8) | p[2];
    }
  }
  // The decoded buffer belongs to this function and is released whether or not Create succeeded.
  free(pixels);
  return ok;
}

// Copies for a tiling value: 0 one, 1 and 2 two, 3 and 4 four; -1 outside 0..4.
int TilingCopies(int value) {
  static const int kCopies[5] = {1, 2, 2, 4, 4};
  return value >= 0 && value <= 4 ? kCopies[value] : -1;
}

// The even values mirror: 2 gives two copies and 4 gives four, as 1 and 3 do, but with alternate
// copies flipped.
bool TilingMirrors(int value) { return value == 2 || value == 4; }

}  // namespace

// Here w and h are the last column and row, not sizes, so the far edge reaches the full weight.
// With w = 511, type 3 gives 255 at x = 0, 127 at x = 256 and 0 at x = 511. Type 4 is diagonal:
// 255 at column 0 of the last row, 0 at the last column of row 0. Raising w and h to 1 keeps a
// one-pixel picture from dividing by zero.
int SetsGradientWeight1(int type, int x, int y, int w, int h) {
  if (type <= 0) return -1;
  if (w < 1) w = 1;
  if (h < 1) h = 1;
  switch (type) {
    case 2: return 255 * y / h;
    case 3: return 255 * (w - x) / w;
    case 4: return 255 * (y + w - x) / (w + h);
    case 5: return 255 * (x + y) / (w + h);
    case 6: return 255 * ((w - x) + (h - y)) / (w + h);
    case 7: return 255 * (x + h - y) / (w + h);
    default: return 255;  // 1, and 8 or more
  }
}

int Sets::TableSizeForQuality(int quality) { return quality >= 2 ? 2048 : (quality == 1 ? 1024 : 512); }

// The smallest size, 256, is also the least that BoardApplyTextureToData and
// BoardApplyGradientToData accept; a smaller one would be refused by both and stay grey.
int Sets::BackgroundSizeForQuality(int quality) { return quality >= 2 ? 1024 : (quality == 1 ? 512 : 256); }

// Only the rectangle is stored; an existing mesh keeps its place until BoardUpdateTablePosition
// runs. With centre_across set, x = 320 and width = 200 store a left edge of 220.
void Sets::BoardSetTableDimensions(int, float x, float y, float width, float depth, char centre_across,
                                   char centre_down) {
  board_version_++;
  table_rect_[0] = centre_across ? x - width / 2 : x;
  table_rect_[1] = centre_down ? y - depth / 2 : y;
  table_rect_[2] = width;
  table_rect_[3] = depth;
}

void Sets::BoardSetDimensionsToFillViewport(int) { DebugErrorAlt(__PRETTY_FUNCTION__, "Not implemented."); }

// Out-of-range values are clamped to 0..2. Pictures already built keep their size until
// BoardLoadTable and BoardLoadBackgroundTexture run again.
char Sets::BoardSetupTableAndBackgroundTexturesQuality(int quality) {
  board_version_++;
  quality_ = quality < 0 ? 0 : (quality > 2 ? 2 : quality);
  return 1;
}

void Sets::BoardAlterDataPart(int mode, int x, int y, EngUInt32* pixel, int width, int height, const float* c1,
                              const float* c2) {
  int w1 = SetsGradientWeight1(mode, x, y, width - 1, height - 1);
  if (w1 < 0 || !pixel) return;
  int w2 = 255 - w1;
  EngUInt32 word = *pixel;
  EngUInt32 out = word & 0xFF000000u;
  for (int ch = 0; ch < 3; ch++) {
    int shift = 16 - ch * 8;
    // The weights add up to 255, so blending two 0..1 colours lands directly on the 0..255 scale.
    int m = EngMathTruncate(c1[ch] * static_cast<float>(w1) + c2[ch] * static_cast<float>(w2));
    m = m < 0 ? 0 : (m > 255 ? 255 : m);
    int c = static_cast<int>((word >> shift) & 0xFF);
    // On the grey 128 the factor 127 / 127 cancels and v is m. Other pixels shift around that:
    // with m = 200, c = 255 gives 255 and c = 64 gives 173. Dark pixels under a dark colour go
    // below zero (m = 0, c = 64 gives -128), hence the clamp that follows. The alpha byte was
    // copied to out beforehand and is not touched.
    int v = 255 - (255 - m) * (255 - c) / 127;
    v = v < 0 ? 0 : (v > 255 ? 255 : v);
    out |= static_cast<EngUInt32>(v) << shift;
  }
  *pixel = out;
}

// Recolours the pixels already in the picture, so it has to run after BoardApplyTextureToData.
// Type 0 leaves them as they are and counts as success.
char Sets::BoardApplyGradientToData(char background, EngTga* picture) {
  if (!picture || !picture->GetData() || picture->GetBpp() != 32 || picture->GetWidth() < 256 ||
      picture->GetHeight() < 256) {
    return 0;
  }
  int type = background ? current_.bg_gradient_type : current_.table_gradient_type;
  const float* c1 = background ? current_.bg_col1 : current_.table_col1;
  const float* c2 = background ? current_.bg_col2 : current_.table_col2;
  if (type == 0) return 1;
  int w = picture->GetWidth(), h = picture->GetHeight();
  EngUInt32* data = picture->GetData();
  for (int y = 0; y < h; y++) {
    for (int x = 0; x < w; x++) {
      BoardAlterDataPart(type, x, y, data + static_cast<size_t>(y) * static_cast<size_t>(w) + x, w, h, c1, c2);
    }
  }
  return 1;
}

// Answers 1 with the grey untouched when the set names no picture, and 0 when a named file is
// missing or unreadable. The builders ignore the answer and go on to the gradient.
char Sets::BoardApplyTextureToData(char background, EngTga* picture) {
  if (!picture || !picture->GetData() || picture->GetBpp() != 32 || picture->GetWidth() < 256 ||
      picture->GetHeight() < 256) {
    return 0;
  }
  int type = background ? current_.bg_type : current_.table_type;
  const char* file = nullptr;
  if (type == 1) {
    file = GetStandardTextureFilenameDesktop(background ? current_.bg_std_tex : current_.table_std_tex);
  } else if (type == 2) {
    file = background ? current_.bg_filename : current_.table_filename;
  }
  if (!file || !file[0]) return 1;
  if (!EngFileExists(file, 0)) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "File does not exist: <%s>", file);
    return 0;
  }
  const char* ext = strrchr(file, '.');
  char alpha = !(ext && strcasecmp(ext, ".gif") == 0);
  // Only a regular file is read: a set naming a device or a pipe would block.
  struct stat st;
  bool regular = stat(EngTextToPlatform_MAC(file).c_str(), &st) == 0 && S_ISREG(st.st_mode);
  EngTga source;
  if (!regular || !LoadPictureFile(file, alpha, &source)) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Could not load file <%s>", file);
    return 0;
  }
  const EngInt32* tiling = background ? current_.bg_tiling : current_.table_tiling;
  int across = TilingCopies(tiling[0]), down = TilingCopies(tiling[1]);
  if (across < 0 || down < 0) return 1;  // the grey stays
  // The builders' sizes are powers of two and the copies number 1, 2 or 4, so the cells divide
  // evenly: 2048 in four copies gives cells of 512 with no strip left over.
  int cw = picture->GetWidth() / across, chh = picture->GetHeight() / down;
  for (int j = 0; j < down; j++) {
    for (int i = 0; i < across; i++) {
      // Only odd-numbered copies are flipped, so value 4 runs plain, flipped, plain, flipped and
      // neighbouring copies meet at the same edge of the picture.
      char mx = static_cast<char>(TilingMirrors(tiling[0]) && (i & 1));
      char my = static_cast<char>(TilingMirrors(tiling[1]) && (j & 1));
      picture->FillFromOtherTga(0, 0, -1, -1, &source, i * cw, j * chh, cw, chh, mx, my, 0, 0, 1, 0);
    }
  }
  return 1;
}

// The order matters: the gradient tints whatever the texture step left, and the shape comes last
// so that its darkened rim is not recoloured. A failed texture or shape still yields a usable
// table and answers 1; only a failed grey picture gives 0.
char Sets::BoardBuildTablePicture(EngTga* picture) {
  if (!picture || !MakeGreyPicture(picture, TableSizeForQuality(quality_))) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Could not create empty tga data");
    return 0;
  }
  char shape[64];
  // The sum is done in long long because table_shape may be any 32-bit value, and adding 1 to the
  // largest would overflow. Shape 0 names BoardShape1.png.
  snprintf(shape, sizeof(shape), "BoardShape%lld.png", static_cast<long long>(current_.table_shape) + 1);
  EngTga mask;
  char have_mask = current_.table_shape >= 0 && current_.table_shape < SETS_NUM_SHAPES && EngFileExists(shape, 0) &&
                   LoadPictureFile(shape, 1, &mask);
  if (!have_mask) DebugErrorAlt(__PRETTY_FUNCTION__, "No shape <%s>", shape);
  BoardApplyTextureToData(0, picture);
  BoardApplyGradientToData(0, picture);
  // Alpha rule 12 takes the mask's alpha (the outline) and darkens by its grey (the rim).
  if (have_mask) picture->FillFromOtherTga(0, 0, -1, -1, &mask, 0, 0, -1, -1, 0, 0, 12, 0, 1, 0);
  return 1;
}

char Sets::BoardBuildBackgroundPicture(EngTga* picture) {
  if (!picture || !MakeGreyPicture(picture, BackgroundSizeForQuality(quality_))) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Could not create empty tga data");
    return 0;
  }
  BoardApplyTextureToData(1, picture);
  BoardApplyGradientToData(1, picture);
  return 1;
}

// With table type 0 the old texture and mesh are kept, and BoardRender skips them by testing the
// type. Otherwise the texture is filled first, the mesh is created on it, and the mesh gets its
// positions last.
char Sets::BoardLoadTable() {
  board_version_++;
  if (current_.table_type == 0) return 1;
  EngTga picture;
  if (!BoardBuildTablePicture(&picture)) return 0;
  int size = picture.GetWidth();
  if (!table_texture_) table_texture_ = new EngTexture();
  if (!table_texture_) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "No tex.");
    return 0;
  }
  table_texture_->Destroy();
  if (!table_texture_->CreateEmptyTexture(size, size, 1)) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Could not create full empty texture");
    return 0;
  }
  if (!picture.FillTexture(table_texture_)) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Could not fill full texture with data");
    return 0;
  }
  if (!table_mesh_) table_mesh_ = new EngTriangleList();
  if (!table_mesh_) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "No tex 2.");
    return 0;
  }
  table_mesh_->Destroy();
  // 40 triangles: 5 x 4 cells of two each, matching the loops in BoardUpdateTablePosition.
  if (!table_mesh_->Create(3, table_texture_, 40)) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Could not create the table mesh");
    return 0;
  }
  BoardUpdateTablePosition();
  return 1;
}

void Sets::BoardUpdateTablePosition() {
  board_version_++;
  if (!table_mesh_ || !table_mesh_->IsCreated()) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "No tex.");
    return;
  }
  float x = table_rect_[0], y = table_rect_[1], w = table_rect_[2], d = table_rect_[3];
  // Extra size is a fraction added around the centre; zero or negative adds nothing. With x = 0, w
  // = 100 and 0.2 extra, a is 1.2, left is -10 and the table spans 120, in columns of 24.
  float a = current_.table_extra_size[0] > 0 ? current_.table_extra_size[0] + 1 : 1;
  float b = current_.table_extra_size[1] > 0 ? current_.table_extra_size[1] + 1 : 1;
  float left = a > 1 ? x - (a * w - w) / 2 : x;
  float top = b > 1 ? y - (b * d - d) / 2 : y;
  float cw = a * w / 5, cd = b * d / 4;
  table_mesh_->PrepareToAlterData();
  for (int j = 0; j < 4; j++) {
    for (int i = 0; i < 5; i++) {
      // Each cell owns two consecutive triangles: column 2 of row 1 has numbers 14 and 15.
      EngUInt32 t = static_cast<EngUInt32>((j * 5 + i) * 2);
      float x0 = left + cw * static_cast<float>(i), x1 = left + cw * static_cast<float>(i + 1);
      float y0 = top + cd * static_cast<float>(j), y1 = top + cd * static_cast<float>(j + 1);
      float u0 = 0.2f * static_cast<float>(i), u1 = 0.2f * static_cast<float>(i + 1);
      // v runs against y: the first row starts at 1 and the last ends at 0.
      float v0 = 1 - 0.25f * static_cast<float>(j), v1 = 1 - 0.25f * static_cast<float>(j + 1);
      // The list stores each triangle's second and third positions swapped (the
      // texture coordinates as given), so these clockwise triples face up toward
      // the cameras above the table.
      table_mesh_->SetPositions(t, x0, y0, 0, x1, y1, 0, x1, y0, 0);
      // These follow the stored corner order (x0 y0, x1 y0, x1 y1), not the order of the arguments
      // above; changing one call without the other skews the picture.
      table_mesh_->SetTextureCoordinates(t, u0, v0, u1, v0, u1, v1);
      table_mesh_->SetNormals(t, 0, 0, -1, 0, 0, -1, 0, 0, -1);
      table_mesh_->SetPositions(t + 1, x0, y0, 0, x0, y1, 0, x1, y1, 0);
      table_mesh_->SetTextureCoordinates(t + 1, u0, v0, u1, v1, u0, v1);
      table_mesh_->SetNormals(t + 1, 0, 0, -1, 0, 0, -1, 0, 0, -1);
    }
  }
  table_mesh_->DoneAlteringData();
}

char Sets::BoardLoadBackgroundTexture() {
  board_version_++;
  if (current_.bg_type == 0) {
    // The texture object survives, only emptied, so GetBackgroundTexture can still answer non-null
    // for a plain colour background.
    if (background_texture_) background_texture_->Destroy();
    return 1;
  }
  EngTga picture;
  if (!BoardBuildBackgroundPicture(&picture)) return 0;
  if (!eng_main_device) return 1;  // no graphics device: the picture is all there is
  if (!background_texture_) background_texture_ = new EngTexture();
  if (!background_texture_) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "No tex.");
    return 0;
  }
  background_texture_->Destroy();
  int size = picture.GetWidth();
  if (!background_texture_->CreateEmptyTexture(size, size, 1)) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Could not create empty texture");
    return 0;
  }
  if (!picture.FillTexture(background_texture_)) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Could not fill bg texture with data");
    return 0;
  }
  background_texture_->PositionRatioed(0, 0, 640, 480);
  return 1;
}

void Sets::BoardRender() {
  if (current_.table_type == 0 || !table_mesh_ || !table_mesh_->IsCreated() || !eng_main_device) return;
  eng_main_device->EnableBlendingType(0);
  // Lighting is switched back on only if it was switched off here, and blending, which the
  // alpha-cut outline relies on, is ended after the draw.
  char unlit = !current_.table_lit;
  if (unlit) eng_main_device->TurnOffLighting();
  table_mesh_->SetupAndDraw();
  if (unlit) eng_main_device->TurnOnLighting();
  eng_main_device->DisableBlending();
}

// The mesh goes before the texture it was created with. Nulling the pointers makes a second call
// harmless and lets the load methods create everything afresh.
void Sets::BoardDestroyGraphics() {
  board_version_++;
  delete table_mesh_;
  table_mesh_ = nullptr;
  delete table_texture_;
  table_texture_ = nullptr;
  delete background_texture_;
  background_texture_ = nullptr;
}
