// The face generator: composes a deck's 52 faces, back and deck side from
// eleven element pictures and the deck's CardsGenSettings on the CPU, halves
// and blurs them, and writes 32-bit TGA files into the deck's folder.
#include <sys/stat.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "Cards.h"
#include "CardsFiles.h"
#include "EngDebug.h"
#include "EngFile.h"
#include "EngFolders_MAC.h"
#include "EngImageLoad.h"
#include "EngJpeg.h"
#include "EngMath.h"
#include "EngMemory.h"

namespace {

// Main pip layouts per rank (x, y, turned), fractions of the card.
struct PipEntry {
  // x and y give a pip's centre, with y growing downwards. Pips with the turned flag set are
  // handed to DrawCell upside down, so the card reads the same from either end.
  float x, y;
  char turned;
};
struct PipRow {
  // Bounds the drawing loop; the entries of e past count are zero-filled by the initialiser and
  // must not be drawn, as they would land on the top left corner.
  int count;
  PipEntry e[10];
};
// Indexed directly by rank, so row 0 is a filler and the ace is row 1. The rows for 11 to 13 are
// empty because court cards skip the centre pips. A new layout has room for ten pips at most.
const PipRow mcg_main_pips[14] = {
    {0, {}},
    {1, {{0.5f, 0.5f, 0}}},
    {2, {{0.5f, 0.29f, 0}, {0.5f, 0.71f, 1}}},
    {3, {{0.5f, 0.2f, 0}, {0.5f, 0.5f, 0}, {0.5f, 0.8f, 1}}},
    {4, {{0.28f, 0.2f, 0}, {0.72f, 0.2f, 0}, {0.28f, 0.8f, 1}, {0.72f, 0.8f, 1}}},
    {5, {{0.28f, 0.2f, 0}, {0.72f, 0.2f, 0}, {0.5f, 0.5f, 0}, {0.28f, 0.8f, 1}, {0.72f, 0.8f, 1}}},
    {6,
     {{0.28f, 0.2f, 0}, {0.72f, 0.2f, 0}, {0.28f, 0.5f, 0}, {0.72f, 0.5f, 0}, {0.28f, 0.8f, 1}, {0.72f, 0.8f, 1}}},
    {7,
     {{0.28f, 0.2f, 0},
      {0.72f, 0.2f, 0},
      {0.5f, 0.35f, 0},
      {0.28f, 0.5f, 0},
      {0.72f, 0.5f, 0},
      {0.28f, 0.8f, 1},
      {0.72f, 0.8f, 1}}},
    {8,
     {{0.28f, 0.2f, 0},
      {0.72f, 0.2f, 0},
      {0.5f, 0.35f, 0},
      {0.28f, 0.5f, 0},
      {0.72f, 0.5f, 0},
      {0.5f, 0.65f, 1},
      {0.28f, 0.8f, 1},
      {0.72f, 0.8f, 1}}},
    {9,
     {{0.28f, 0.18f, 0},
      {0.72f, 0.18f, 0},
      {0.28f, 0.4f, 0},
      {0.72f, 0.4f, 0},
      {0.5f, 0.5f, 0},
      {0.28f, 0.6f, 1},
      {0.72f, 0.6f, 1},
      {0.28f, 0.82f, 1},
      {0.72f, 0.82f, 1}}},
    {10,
     {{0.28f, 0.18f, 0},
      {0.72f, 0.18f, 0},
      {0.5f, 0.29f, 0},
      {0.28f, 0.4f, 0},
      {0.72f, 0.4f, 0},
      {0.28f, 0.6f, 1},
      {0.72f, 0.6f, 1},
      {0.5f, 0.71f, 1},
      {0.28f, 0.82f, 1},
      {0.72f, 0.82f, 1}}},
    {0, {}},
    {0, {}},
    {0, {}},
};
// The two entries are point reflections of each other: 0.28 + 0.72 and 0.17 + 0.83 both make 1.
// The offsets from the settings are applied with opposite signs to keep that symmetry.
const PipEntry mcg_court_pips[2] = {{0.28f, 0.17f, 0}, {0.72f, 0.83f, 1}};
// Corner pips, placed below the rank letters of the next table: 0.27 against 0.12 of the card's
// height at the top, mirrored at the bottom.
const PipEntry mcg_number_pips[2] = {{0.1f, 0.27f, 0}, {0.9f, 0.73f, 1}};
const PipEntry mcg_number_parts[2] = {{0.1f, 0.12f, 0}, {0.9f, 0.88f, 1}};

// The order must match the CARDS_ELEMENT_ numbers, since the element number is the index. Each
// name is a file name without its extension; the extension is looked up later.
const char* const kDeckFolderNames[CARDS_NUM_GEN_ELEMENTS] = {"Shape", "Base",  "Suits", "Ranks",
                                                              "Aces",  "Kings", "Queens", "Jacks",
                                                              "Back",  "Back Overlay", "Side"};
// Holds the same fifteen endings as kLoadExts in another order. An ending added to only one list
// would let a file pass the existence check and then fail to load, or load without ever being
// found by the check.
const char* const kCheckExts[] = {".png", ".tga", ".jpg", ".bmp", ".gif", ".Png", ".Tga", ".Jpg",
                                  ".Bmp", ".Gif", ".PNG", ".TGA", ".JPG", ".BMP", ".GIF"};
// The order is the preference when a folder holds an element in several formats: PNG in any of the
// three spellings comes before TGA, then JPEG, BMP and GIF.
const char* const kLoadExts[] = {".png", ".Png", ".PNG", ".tga", ".Tga", ".TGA", ".jpg", ".Jpg",
                                 ".JPG", ".bmp", ".Bmp", ".BMP", ".gif", ".Gif", ".GIF"};

// Pixel arithmetic on values from a deck's settings: a value is first held
// to a million pixels either way (far outside any card), so that the sums of
// a few such values below stay within int whatever the settings hold.
const float kFarPixels = 1e6f;
// Infinities come out as plus or minus a million too, so the conversion to int that follows stays
// within range for them.
float Near(float v) { return v > kFarPixels ? kFarPixels : (v < -kFarPixels ? -kFarPixels : v); }
int Trunc(float v) { return EngMathTruncate(Near(v)); }
// Integer division drops the fraction towards zero, so an odd size loses one pixel: Half(295) is
// 147. Code that needs the rest computes n - Half(n).
int Half(int n) { return n / 2; }
int Round(float v) { return EngMathRound(Near(v)); }

// Keeps a drawn rectangle (no larger than the canvas) inside the canvas.
void ClampRect(int* x, int* y, int w, int h, int cw, int ch) {
  // The far edges are handled first and zero last, so a negative result of the first step is still
  // corrected. On a 512 canvas a 100 wide pip at x 450 moves to 412.
  if (*x > cw - w) *x = cw - w;
  if (*y > ch - h) *y = ch - h;
  if (*x < 0) *x = 0;
  if (*y < 0) *y = 0;
}

bool FileExistsPlain(const char* path) {
  struct stat st;
  // Only a regular file counts, so a folder that happens to be called "Suits.png" is not taken for
  // a picture.
  return stat(EngTextToPlatform_MAC(path).c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

}  // namespace

// Brings the generator back to the state before GenerateInit. With gen_initialised_ at 0,
// GeneratePrepare refuses to run until GenerateInit is called again, and the settings, output
// folder and size must be set anew as well.
void Cards::GenerateResetVars() {
  gen_initialised_ = 0;
  size_set_ = 0;
  output_set_ = 0;
  tex_w_ = tex_h_ = 32;
  halvings_ = 0;
  blur_ = 0;
  memset(suit_origins_, 0, sizeof(suit_origins_));
  memset(rank_origins_, 0, sizeof(rank_origins_));
  memset(&gen_settings_, 0, sizeof(gen_settings_));
  for (EngTga& cell : col_suits_) cell.Destroy();
  needs_generating_ = 0;
  work_path_[0] = 0;
  output_folder_[0] = 0;
  faces_from_output_ = 0;
  for (CardsGenElement& e : elements_) {
    e.path[0] = 0;
    e.tga.Destroy();
    e.cell_w = e.cell_h = 0;
    e.loaded = 0;
    e.alpha_kind = 0;
  }
  progress_cb_ = nullptr;
  progress_context_ = nullptr;
}

// Clears the elements only; settings, texture size and output folder keep their values. Element
// paths therefore have to be set after this call, not before it.
void Cards::GenerateInit() {
  for (CardsGenElement& e : elements_) {
    e.path[0] = 0;
    e.tga.Destroy();
    e.loaded = 0;
    e.alpha_kind = 0;
    e.cell_w = e.cell_h = 0;
  }
  gen_initialised_ = 1;
}

// Takes a copy, so the caller's record may go away afterwards. Null gives an all-zero record: the
// fade then counts as 1, no pips or ranks are drawn, and court cards are refused because their
// picture size is 0. Call it before setting the element paths, whose checks read num_aces_pics.
void Cards::GenerateSetSettings(const CardsGenSettings* settings) {
  if (settings) {
    gen_settings_ = *settings;
  } else {
    memset(&gen_settings_, 0, sizeof(gen_settings_));
  }
}

char Cards::DecksSetDeckTextureQuality(int quality, int print_value) {
  // A print value overrides the quality: cards stay at 1024 without halving, and the value less
  // one is the number of blur passes, so 3 blurs twice.
  if (print_value != 0) return GenerateSetCardTextureSize(1024, 0, print_value - 1);
  // These sizes are the ones composed at; the one halving makes the files half as large. Quality 2
  // and 3 both write 256 pixel cards, 3 with one blur pass, and an unknown quality gives 64
  // pixels.
  switch (quality) {
    case 1:
      return GenerateSetCardTextureSize(256, 1, 0);
    case 2:
      return GenerateSetCardTextureSize(512, 1, 0);
    case 3:
      return GenerateSetCardTextureSize(512, 1, 1);
    default:
      return GenerateSetCardTextureSize(128, 1, 0);
  }
}

char Cards::GenerateSetCardTextureSize(int size, int halvings, int blur) {
  // Only these powers of two are let through, which keeps halving exact and meets the blur's
  // demand for a square power of two. A refused size clears size_set_ but leaves the former
  // measures in place.
  if (size != 32 && size != 64 && size != 128 && size != 256 && size != 512 && size != 1024) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Size not ok (%d)", size);
    size_set_ = 0;
    return 0;
  }
  tex_w_ = tex_h_ = size;
  // The limit of 2 matches the two intermediate pictures that GenerateASingleCard has room for.
  halvings_ = halvings < 0 ? 0 : (halvings > 2 ? 2 : halvings);
  blur_ = blur;
  size_set_ = 1;
  return 1;
}

// An empty path is the mark for "no element chosen". The cell size is left as it was, so code must
// look at loaded before using it.
static void ClearElement(CardsGenElement* e) {
  e->path[0] = 0;
  e->tga.Destroy();
  e->loaded = 0;
  e->alpha_kind = 0;
}

char Cards::GenerateSetElementPathAndFilename(int element, const char* folder, const char* name) {
  if (element < 0 || element >= CARDS_NUM_GEN_ELEMENTS) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Invalid element num %d", element);
    return 0;
  }
  CardsGenElement& e = elements_[element];
  // Both arguments null is the way to remove an element on purpose and counts as success; one null
  // alone is an error.
  if (!folder && !name) {
    ClearElement(&e);
    return 1;
  }
  if (!folder || !name || !folder[0] || !name[0] || strlen(folder) + strlen(name) >= 502) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Invalid path/filename for element %d", element);
    ClearElement(&e);
    return 0;
  }
  // The name comes without an extension, since the check below appends each known ending in turn.
  snprintf(e.path, sizeof(e.path), "%s/%s", folder, name);
  if (!GenerateCheckElementFileExists(element, 1)) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Element %d does not exist <%s>", element, e.path);
    ClearElement(&e);
    return 0;
  }
  return 1;
}

// Same contract as GenerateSetElementPathAndFilename but with one ready path, again without
// extension. On failure the element is left empty and does not keep its former path.
char Cards::GenerateSetElementFilename(int element, const char* path) {
  if (element < 0 || element >= CARDS_NUM_GEN_ELEMENTS) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Invalid element num %d", element);
    return 0;
  }
  CardsGenElement& e = elements_[element];
  if (!path || !path[0] || strlen(path) >= 503) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Invalid filename for element %d", element);
    ClearElement(&e);
    return 0;
  }
  EngSafeStrcpy(e.path, path, sizeof(e.path));
  if (!GenerateCheckElementFileExists(element, 1)) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Element %d does not exist <%s>", element, e.path);
    ClearElement(&e);
    return 0;
  }
  return 1;
}

// Returns the first existing file for the element, or null. The result points into work_path_,
// which the next call overwrites, so copy it if it has to last.
const char* Cards::GenerateGetElementFilename(int element, char report) {
  if (element < 0 || element >= CARDS_NUM_GEN_ELEMENTS) return nullptr;
  // With no ace pictures in the deck a missing file is normal, so this returns null without a log
  // line even when report is set.
  if (element == CARDS_ELEMENT_ACES && gen_settings_.num_aces_pics == 0) return nullptr;
  const CardsGenElement& e = elements_[element];
  if (!e.path[0]) {
    if (report) DebugErrorAlt(__PRETTY_FUNCTION__, "Element %d - no filename", element);
    return nullptr;
  }
  for (const char* ext : kCheckExts) {
    snprintf(work_path_, sizeof(work_path_), "%s%s", e.path, ext);
    if (FileExistsPlain(work_path_)) return work_path_;
  }
  if (report) DebugErrorAlt(__PRETTY_FUNCTION__, "Part %d : file not found <%s>", element, e.path);
  return nullptr;
}

char Cards::GenerateCheckElementFileExists(int element, char report) {
  // Here the same case counts as present, so a deck without ace pictures passes the check. The
  // answer depends on the settings at the time of the call.
  if (element == CARDS_ELEMENT_ACES && gen_settings_.num_aces_pics == 0) return 1;
  return GenerateGetElementFilename(element, report) != nullptr;
}

// Returns 1 when each front element was found, 0 when some were missing, and -1 when the folder
// itself cannot be used. The back, its overlay and the side keep their paths, as the loops stop at
// the jacks.
int Cards::GenerateSetFrontElementsPath(const char* folder, char report) {
  for (int i = 0; i <= CARDS_ELEMENT_JACKS; i++) ClearElement(&elements_[i]);
  if (!folder || !folder[0] || strlen(folder) > 502) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Invalid Path");
    return -1;
  }
  if (!EngFileDirectoryExists(folder)) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Directory not found <%s>", folder);
    return -1;
  }
  int result = 1;
  for (int i = 0; i <= CARDS_ELEMENT_JACKS; i++) {
    snprintf(elements_[i].path, sizeof(elements_[i].path), "%s/%s", folder, kDeckFolderNames[i]);
    if (!GenerateCheckElementFileExists(i, report)) {
      // A missing element is emptied and the search goes on, so the elements that were found
      // remain usable after a result of 0.
      ClearElement(&elements_[i]);
      result = 0;
    }
  }
  return result;
}

char Cards::GenerateSetGeneratedCardsPath(const char* base, const char* name, char create, char faces_from_here) {
  // Cleared first, so that a failed call leaves no output folder in force, not even the former
  // one.
  output_set_ = 0;
  // A null base counts as one character because "." takes its place below. The limit leaves space
  // for the separator.
  if (!name || !name[0] || (base ? strlen(base) : 1) + strlen(name) >= 493) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Invalid Path");
    return 0;
  }
  faces_from_output_ = faces_from_here;
  snprintf(output_folder_, sizeof(output_folder_), "%s/%s", (base && base[0]) ? base : ".", name);
  if (!EngFileDirectoryExists(output_folder_)) {
    if (!create) {
      DebugErrorAlt(__PRETTY_FUNCTION__, "Directory not found <%s>", output_folder_);
      return 0;
    }
    if (!EngFileCreateDirectory(output_folder_, 1)) {
      DebugErrorAlt(__PRETTY_FUNCTION__, "Could not create directory <%s>", output_folder_);
      return 0;
    }
  }
  output_set_ = 1;
  return 1;
}

// Gives an empty string, not null, while no folder is set, so the result can be printed or
// compared directly.
const char* Cards::GenerateGetGeneratedCardsPath() { return output_set_ ? output_folder_ : ""; }

// Answers from the cheapest test to the dearest: the flag, the output folder, the presence of the
// files, and last the size of one decoded picture.
char Cards::GenerateDoCardsNeedGenerating() {
  if (needs_generating_) return 1;
  if (!output_set_) return 1;
  char path[1024];
  // Every one of the 54 pictures is checked, the kings, back and side too:
  // a missing king would otherwise never be made again and the faces would
  // fail to load.
  for (int s = 0; s < 4; s++) {
    for (int r = -1; r <= 13; r++) {
      // The side (-1) and back (0) exist once, so only suit 0 looks for them: 15 names for suit 0
      // and 13 for each of the other three make 54.
      if (r <= 0 && s > 0) continue;
      snprintf(path, sizeof(path), "%s/%s.tga", output_folder_, GetCardFilenameLetters(s, r));
      if (!FileExistsPlain(path)) return 1;
    }
  }
  snprintf(path, sizeof(path), "%s/qc.tga", output_folder_);
  // One face stands for the deck's size, as the pictures of a run share it. This is what notices a
  // changed texture quality: composing at 512 with one halving expects 256.
  EngTga qc;
  if (!qc.LoadFromFile(path, 1)) return 1;
  const int expect = tex_w_ >> halvings_;
  return !(qc.GetWidth() == expect && qc.GetHeight() == expect);
}

// Decodes a picture file into 32-bit words with the generator's alpha rules.
char Cards::GenerateLoadElementTgaData(int n) {
  // Leaves alpha_kind as 1 for TGA, 2 for PNG and 0 for formats whose alpha is made up here;
  // LayerRule picks the blend from it. A missing back overlay is not logged because a deck may do
  // without one.
  CardsGenElement& e = elements_[n];
  if (!e.path[0]) {
    if (n != CARDS_ELEMENT_BACK_OVERLAY) DebugErrorAlt(__PRETTY_FUNCTION__, "Invalid filename in element %d", n);
    return 0;
  }
  const char* found = nullptr;
  char path[1024];
  for (const char* ext : kLoadExts) {
    snprintf(path, sizeof(path), "%s%s", e.path, ext);
    if (FileExistsPlain(path)) {
      // found points into path, so the loop has to stop here; another round would overwrite the
      // name.
      found = path;
      break;
    }
  }
  if (!found) {
    if (n != CARDS_ELEMENT_BACK_OVERLAY) {
      DebugErrorAlt(__PRETTY_FUNCTION__, "Could not load element %d <%s>", n, e.path);
    }
    return 0;
  }
  const float fade = gen_settings_.fade_level > 0 ? gen_settings_.fade_level : 1.0f;
  EngTextureFileExt kind = EngTexture_GetFileExt(found, ENG_TEXTURE_FILE_EXT_NONE);
  e.tga.Destroy();
  if (kind == ENG_TEXTURE_FILE_EXT_TGA) {
    if (!e.tga.LoadFromFile(found, 1)) {
      DebugErrorAlt(__PRETTY_FUNCTION__, "Could not load element texture <%s>", found);
      return 0;
    }
    // Only the TGA branch fades while loading. The factor is capped at 1 because a deck's fade may
    // be larger, and the shape is left out so that it keeps its full alpha.
    if (n != CARDS_ELEMENT_SHAPE) e.tga.FadeAlpha(fade > 1 ? 1 : fade);
    e.alpha_kind = 1;
    return 1;
  }
  int w = 0, h = 0, ch = 0;
  // JPEG goes to the JPEG reader; the general reader takes the other formats.
  EngUInt8* px = EngImageIsJpegFile(found) ? EngJpegReadFileToBufferWithAlpha(found, 0, &w, &h)
                                           : SOIL_load_OGL_texture_to_memory(found, SOIL_LOAD_RGBA, 0, &w, &h, &ch);
  // From here on px belongs to this function, and each way out has to free it, including the
  // failure of Create.
  if (!px) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Could not load element texture <%s>", found);
    return 0;
  }
  if (!e.tga.Create(w, h, 32)) {
    free(px);
    DebugErrorAlt(__PRETTY_FUNCTION__, "Could not create tga data <%s>", found);
    return 0;
  }
  EngUInt32* out = e.tga.GetData();
  const size_t count = static_cast<size_t>(w) * static_cast<size_t>(h);
  // Both readers are used as giving four bytes per pixel in the order red, green, blue, alpha,
  // whatever the file held.
  for (size_t i = 0; i < count; i++) {
    const EngUInt8* p = px + i * 4;
    EngUInt32 a = p[3];
    if (kind == ENG_TEXTURE_FILE_EXT_PNG) {
      e.alpha_kind = 2;
    } else if (kind == ENG_TEXTURE_FILE_EXT_GIF) {
      // GIF pixels are made opaque, and kind 0 then leaves transparency to the deck's own setting.
      a = 255;
      e.alpha_kind = 0;
    } else {
      // JPEG and BMP: the shape's alpha is its brightest channel; the other
      // elements keep their darkest channel (255 - min, inverted).
      const EngUInt8 mx = p[0] > p[1] ? (p[0] > p[2] ? p[0] : p[2]) : (p[1] > p[2] ? p[1] : p[2]);
      const EngUInt8 mn = p[0] < p[1] ? (p[0] < p[2] ? p[0] : p[2]) : (p[1] < p[2] ? p[1] : p[2]);
      // A pixel of 200, 120, 40 gets alpha 200 in the shape but 40 in another element.
      a = n == CARDS_ELEMENT_SHAPE ? mx : mn;
      e.alpha_kind = 0;
    }
    // Packs alpha, red, green, blue from the highest byte down. The recolouring and base tint code
    // relies on this layout for its masks and shifts.
    out[i] = (a << 24) | (static_cast<EngUInt32>(p[0]) << 16) | (static_cast<EngUInt32>(p[1]) << 8) | p[2];
  }
  free(px);
  return 1;
}

// Success does not mean that a picture is there: absent ace pictures, court pictures without a
// path and a failed overlay also return 1 with loaded at 0. Callers have to test loaded before
// drawing.
char Cards::GenerateLoadElementPart(int n) {
  if (n < 0 || n >= CARDS_NUM_GEN_ELEMENTS) return 0;
  CardsGenElement& e = elements_[n];
  e.tga.Destroy();
  e.loaded = 0;
  e.alpha_kind = 0;
  if (n == CARDS_ELEMENT_ACES && gen_settings_.num_aces_pics == 0) return 1;
  if ((n == CARDS_ELEMENT_KINGS || n == CARDS_ELEMENT_QUEENS || n == CARDS_ELEMENT_JACKS) && !e.path[0]) return 1;
  if (!GenerateLoadElementTgaData(n)) {
    if (n == CARDS_ELEMENT_BACK_OVERLAY) return 1;
    DebugErrorAlt(__PRETTY_FUNCTION__, "Could not load element <%d> <%s>", n, e.path);
    return 0;
  }
  if (e.tga.GetWidth() <= 0 || e.tga.GetHeight() <= 0) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Invalid tga data");
    e.tga.Destroy();
    return 0;
  }
  // The cell is the whole picture for now. Elements that hold a grid get their real cell size
  // later, in GenerateLoadElementOrEmpty or GeneratePrepare.
  e.cell_w = e.tga.GetWidth();
  e.cell_h = e.tga.GetHeight();
  e.loaded = 1;
  return 1;
}

// In a two-colour deck diamonds borrow the hearts' colour and clubs the spades'. Hearts, and any
// number outside the four suits, keep the starting value.
void Cards::GenerateSuitColour(int s, float* rgb) const {
  const float* c = gen_settings_.hearts_col;
  switch (s) {
    case CARDS_SUIT_SPADES:
      c = gen_settings_.spades_col;
      break;
    case CARDS_SUIT_DIAMONDS:
      c = four_colour_ ? gen_settings_.diamonds_col : gen_settings_.hearts_col;
      break;
    case CARDS_SUIT_CLUBS:
      c = four_colour_ ? gen_settings_.clubs_col : gen_settings_.spades_col;
      break;
    default:
      break;
  }
  rgb[0] = c[0];
  rgb[1] = c[1];
  rgb[2] = c[2];
}

// Treats the source as dark ink on white: white stays white, black becomes the full colour, greys
// fall between. Alpha is kept from the target. Source and target may be the same picture, as each
// pixel is read before it is written, and the callers here use it that way.
char Cards::GenerateOverwriteDataColourWhiteTrans(float r, float g, float b, const EngTga* source, EngTga* target) {
  if (!source || !target || !source->GetData() || !target->GetData()) return 0;
  if (source->GetWidth() != target->GetWidth() || source->GetHeight() != target->GetHeight()) return 1;
  int C[3];
  const float col[3] = {r, g, b};
  for (int k = 0; k < 3; k++) {
    C[k] = Trunc(col[k] * 255);
    if (C[k] > 255) C[k] = 255;
    if (C[k] < 0) C[k] = 0;
  }
  const EngUInt32* in = source->GetData();
  EngUInt32* out = target->GetData();
  const size_t count = static_cast<size_t>(source->GetWidth()) * static_cast<size_t>(source->GetHeight());
  for (size_t i = 0; i < count; i++) {
    const EngUInt32 w = in[i];
    int mn = (w >> 16) & 0xFF;
    if (static_cast<int>((w >> 8) & 0xFF) < mn) mn = (w >> 8) & 0xFF;
    if (static_cast<int>(w & 0xFF) < mn) mn = w & 0xFF;
    const int d = 255 - mn;
    EngUInt32 o = out[i] & 0xFF000000u;
    for (int k = 0; k < 3; k++) {
      // With a colour channel of 0.5, C is 127. A grey of 155 gives d = 100, then 100 * 128 / 255
      // = 50, so the channel becomes 205.
      const EngUInt32 v = static_cast<EngUInt32>(255 - (d * (255 - C[k])) / 255);
      o |= v << (16 - 8 * k);
    }
    out[i] = o;
  }
  return 1;
}

// Copies one cell of an element into a picture of the cell's size.
static char CopyCell(const EngTga& src, int x, int y, int w, int h, EngTga* cell) {
  cell->Destroy();
  return cell->Create(w, h, 32) && cell->FillFromOtherTga(x, y, w, h, &src, 0, 0, w, h, 0, 0, 0, 0, 1, 0);
}

// Each suit's pip in its colour, the pip's cell alone: a card draws only its
// own suit's cell, so the other three cells need no coloured copies.
char Cards::GenerateSetupSuitAndRankDatas() {
  // Needs the suit cell size and suit_origins_, so GeneratePrepare calls it after working those
  // out. The ranks are only checked here; a rank letter is cut and coloured when its card is made.
  const CardsGenElement& su = elements_[CARDS_ELEMENT_SUITS];
  const CardsGenElement& ra = elements_[CARDS_ELEMENT_RANKS];
  if (!su.loaded || !ra.loaded) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Elements not ok");
    return 0;
  }
  for (int s = 0; s < 4; s++) {
    if (!CopyCell(su.tga, suit_origins_[s][0], suit_origins_[s][1], su.cell_w, su.cell_h, &col_suits_[s])) return 0;
    // With suits_no_colours set the pips keep the colours of their picture. The rank letters are
    // recoloured regardless of this setting.
    if (!gen_settings_.suits_no_colours) {
      float rgb[3];
      GenerateSuitColour(s, rgb);
      GenerateOverwriteDataColourWhiteTrans(rgb[0], rgb[1], rgb[2], &col_suits_[s], &col_suits_[s]);
    }
  }
  return 1;
}

// The elements only a few cards use: the ace and court pictures, the back
// and its overlay, the side.
static bool IsPictureElement(int n) {
  // GenerateAllCards leaves these out of the first loading round and brings them in later by rank.
  // An element added here also needs a place in its groups table, or its picture would not be
  // loaded there.
  return n == CARDS_ELEMENT_ACES || n == CARDS_ELEMENT_KINGS || n == CARDS_ELEMENT_QUEENS ||
         n == CARDS_ELEMENT_JACKS || n == CARDS_ELEMENT_BACK || n == CARDS_ELEMENT_BACK_OVERLAY ||
         n == CARDS_ELEMENT_SIDE;
}

char Cards::GenerateLoadElementOrEmpty(int n) {
  CardsGenElement& e = elements_[n];
  if (!GenerateLoadElementPart(n) && n != CARDS_ELEMENT_KINGS && n != CARDS_ELEMENT_QUEENS &&
      n != CARDS_ELEMENT_JACKS && n != CARDS_ELEMENT_BACK_OVERLAY) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Could not create element part %d - creating empty data", n);
    e.tga.Destroy();
    if (!e.tga.CreateWithColour(tex_w_, tex_h_, 32, 1, 1, 1, 0)) {
      DebugErrorAlt(__PRETTY_FUNCTION__, "Could not create empty tga data (part %d)", n);
      return 0;
    }
    e.loaded = 1;
    e.cell_w = tex_w_;
    e.cell_h = tex_h_;
  }
  // A court picture holds the four suits' faces, two by two.
  if (n == CARDS_ELEMENT_KINGS || n == CARDS_ELEMENT_QUEENS || n == CARDS_ELEMENT_JACKS) {
    e.cell_w = e.tga.GetWidth() / 2;
    e.cell_h = e.tga.GetHeight() / 2;
  }
  return 1;
}

// Loads the picture elements too, so any card can be made afterwards with GenerateASingleCard.
int Cards::GeneratePrepareForGenerating() { return GeneratePrepare(1); }

// Returns -1 when generating cannot go on, 0 when an element could not even be replaced by an
// empty picture, and 1 otherwise. GenerateAllCards stops only on the negative result.
int Cards::GeneratePrepare(char with_pictures) {
  if (!gen_initialised_) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Error - Call Cards::Init() first");
    return -1;
  }
  int result = 1;
  for (int n = 0; n < CARDS_NUM_GEN_ELEMENTS; n++) {
    if ((with_pictures || !IsPictureElement(n)) && !GenerateLoadElementOrEmpty(n)) result = 0;
  }
  CardsGenElement& su = elements_[CARDS_ELEMENT_SUITS];
  CardsGenElement& ra = elements_[CARDS_ELEMENT_RANKS];
  su.cell_w = su.tga.GetWidth() / 2;
  su.cell_h = su.tga.GetHeight() / 2;
  ra.cell_w = ra.tga.GetWidth() / 4;
  ra.cell_h = ra.tga.GetHeight() / 4;
  const int cw = su.cell_w, ch = su.cell_h;
  // In suit order the cells run clockwise from the origin: first, right of it, diagonally
  // opposite, below it.
  const int origins[4][2] = {{0, 0}, {cw, 0}, {cw, ch}, {0, ch}};
  memcpy(suit_origins_, origins, sizeof(origins));
  for (int r = 1; r <= 13; r++) {
    int col, row;
    if (r == 1) {
      col = 0;
      row = 3;
    } else {
      // Ranks 2 to 13 fill the first three rows in order and the ace opens the fourth. Rank 12
      // gives 10 % 4 = 2 and 10 / 4 = 2, the third cell of the third row.
      col = (r - 2) % 4;
      row = (r - 2) / 4;
    }
    rank_origins_[r - 1][0] = col * ra.cell_w;
    rank_origins_[r - 1][1] = row * ra.cell_h;
  }
  if (!GenerateSetupSuitAndRankDatas()) return -1;
  CardsGenElement& base = elements_[CARDS_ELEMENT_BASE];
  // Tints the base in place: the darkest channel serves as brightness and is multiplied by the
  // deck's colour, with alpha kept. A brightness of 200 and a colour of 0.5 give 100. The base is
  // loaded afresh by each GeneratePrepare, so the tint does not build up.
  if (gen_settings_.use_base_col && base.loaded) {
    EngUInt32* d = base.tga.GetData();
    const size_t count = static_cast<size_t>(base.tga.GetWidth()) * static_cast<size_t>(base.tga.GetHeight());
    for (size_t i = 0; i < count; i++) {
      const EngUInt32 w = d[i];
      int m = (w >> 16) & 0xFF;
      if (static_cast<int>((w >> 8) & 0xFF) < m) m = (w >> 8) & 0xFF;
      if (static_cast<int>(w & 0xFF) < m) m = w & 0xFF;
      EngUInt32 o = w & 0xFF000000u;
      for (int k = 0; k < 3; k++) {
        int v = Trunc(gen_settings_.base_col[k] * static_cast<float>(m));
        if (v > 255) v = 255;
        if (v < 0) v = 0;
        o |= static_cast<EngUInt32>(v) << (16 - 8 * k);
      }
      d[i] = o;
    }
  }
  return result;
}

// Frees the pixels but keeps the paths, so the same elements can be prepared again without being
// chosen again.
void Cards::GenerateCleanupAfterGenerating() {
  for (CardsGenElement& e : elements_) {
    e.tga.Destroy();
    e.loaded = 0;
  }
  for (EngTga& cell : col_suits_) cell.Destroy();
}

// The blend of a layer by the element's alpha kind and the deck's
// transparency setting.
static int LayerRule(int with_alpha_rule, EngUInt8 alpha_kind, EngUInt8 trans) {
  // A picture with its own alpha takes the rule the caller asks for: 9 for pips and ranks, 4 for
  // aces and courts. Only pictures without one follow the deck's transparency setting.
  if (alpha_kind == 1 || alpha_kind == 2) return with_alpha_rule;
  if (trans == 0) return 6;
  if (trans == 1) return 5;
  return 1;
}

// Draws one cell of an element into the canvas, clamped inside it.
static char DrawCell(EngTga* canvas, int rule, const EngTga* src, int sx, int sy, int sw, int sh, int x, int y,
                     int w, int h, char turned, float fade, char clamp) {
  // Nothing to draw is a success, so a size of zero in the settings just hides the part.
  if (w <= 0 || h <= 0 || !src || !src->GetData() || sw <= 0 || sh <= 0) return 1;
  // The size is capped before the position is held, since ClampRect counts on a rectangle no
  // larger than the canvas. The pictures of courts and aces arrive with clamp 0 because their
  // caller has already fitted them.
  if (w > canvas->GetWidth()) w = canvas->GetWidth();
  if (h > canvas->GetHeight()) h = canvas->GetHeight();
  if (clamp) ClampRect(&x, &y, w, h, canvas->GetWidth(), canvas->GetHeight());
  return canvas->FillFromOtherTga(sx, sy, sw, sh, src, x, y, w, h, turned, turned, rule, 0, fade, 0);
}

// Composes one card from the bottom layer up and writes it to the output folder. Rank 0 is the
// back and -1 the side; for these the suit only goes into the file name and messages. The elements
// must have been prepared; a layer that is not loaded is left out.
char Cards::GenerateASingleCard(CardsSuit s, CardsRank r) {
  const CardsGenSettings& g = gen_settings_;
  if (r >= 1) {
    if (s < 0 || s > 3 || r > 13) {
      DebugErrorAlt(__PRETTY_FUNCTION__, "Invalid suit or rank: %d,%d", s, r);
      return 0;
    }
    // Only court cards are refused for a missing picture size; aces and number cards can do
    // without one.
    if (r >= 11 && (g.court_w <= 0 || g.court_h <= 0)) {
      DebugErrorAlt(__PRETTY_FUNCTION__, "Problem with mcg_settings");
      return 0;
    }
  } else if (r != 0 && r != -1) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Invalid rank: %d", r);
    return 0;
  }
  const int W = tex_w_, H = tex_h_;
  // At 512 pixels the margins are 15.36 and 5.12, leaving an inner area of 481.28 by 501.76. The
  // part sizes below are given in 256ths of that inner area.
  const float mx = 0.03f * static_cast<float>(W), my = 0.01f * static_cast<float>(H);
  const float IW = static_cast<float>(W) - 2 * mx, IH = static_cast<float>(H) - 2 * my;
  const float fade = g.fade_level > 0 ? g.fade_level : 1.0f;
  const float fW = static_cast<float>(W), fH = static_cast<float>(H);

  // The lower edge of a top-left index without a bottom-right partner.
  int e = 0;
  // Applies when neither the rank letter nor the corner pip has a partner at the bottom right. The
  // free space then lies lower on the card, and half of e is later added to move pictures and
  // centre pips down into it.
  if ((g.side_pips_on == 0 || g.side_pips_on == 1) && (g.ranks_on == 0 || g.ranks_on == 2)) {
    if (g.ranks_on == 2) {
      const int rh = Trunc(g.rank_h * 36 * IH / 256);
      // Rebuilds the letter's lower edge as it is placed further down, before clamping. At 512
      // with rank_h 1 and rank_y 0, rh is 70 and er is 26 + 35 = 61, which moves the middle down
      // by 30. Change both places together.
      const int er = Trunc((g.rank_y + 0.12f) * fH - static_cast<float>(Half(rh))) + (rh - Half(rh));
      if (er > e) e = er;
    }
    if (g.side_pips_on == 1) {
      const int sh = Trunc(static_cast<float>(Trunc(36 * IH / 256)) * g.side_h);
      // This is already the lower edge, not the top, because the corner pips are drawn one full
      // height higher than this value.
      const int es = Trunc((g.side_y + 0.27f) * fH - static_cast<float>(Half(sh)));
      if (es > e) e = es;
    }
  }

  EngTga canvas;
  // Starts as transparent white, so what no layer covers stays see-through in the saved file.
  if (!canvas.CreateWithColour(W, H, 32, 1, 1, 1, 0)) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Problem creating card [%d,%d]", s, r);
    return 0;
  }
  const CardsGenElement* el = elements_;
  // The side is composed without the shape and base beneath it.
  if (r >= 0) {
    char ok = 1;
    const CardsGenElement& shape = el[CARDS_ELEMENT_SHAPE];
    const CardsGenElement& base = el[CARDS_ELEMENT_BASE];
    if (shape.loaded) ok = ok && canvas.FillFromOtherTga(0, 0, -1, -1, &shape.tga, 0, 0, -1, -1, 0, 0, 2, 1, 1, 0);
    if (base.loaded) ok = ok && canvas.FillFromOtherTga(0, 0, -1, -1, &base.tga, 0, 0, -1, -1, 0, 0, 1, 0, 1, 0);
    if (!ok) {
      DebugErrorAlt(__PRETTY_FUNCTION__, "Problem creating card [%d,%d]", s, r);
      return 0;
    }
  }
  if (r == -1 && el[CARDS_ELEMENT_SIDE].loaded) {
    canvas.FillFromOtherTga(0, 0, -1, -1, &el[CARDS_ELEMENT_SIDE].tga, 0, 0, -1, -1, 0, 0, 0, 0, 1, 0);
  }
  if (r == 0) {
    if (el[CARDS_ELEMENT_BACK].loaded) {
      canvas.FillFromOtherTga(0, 0, -1, -1, &el[CARDS_ELEMENT_BACK].tga, 0, 0, -1, -1, 0, 0, 1, 0, 1, 0);
    }
    if (el[CARDS_ELEMENT_BACK_OVERLAY].loaded) {
      canvas.FillFromOtherTga(0, 0, -1, -1, &el[CARDS_ELEMENT_BACK_OVERLAY].tga, 0, 0, -1, -1, 0, 0, 4, 0, 1, 0);
    }
  }
  if (r >= 1) {
    const CardsGenElement& suits = el[CARDS_ELEMENT_SUITS];
    // A null cs switches off the court, centre and corner pips together when the suit has no cell.
    // The cell is already cut out, so its source position is 0, 0.
    const EngTga* cs = col_suits_[s].GetData() ? &col_suits_[s] : nullptr;
    const int scx = 0, scy = 0, scw = suits.cell_w, sch = suits.cell_h;
    const int pip_rule = LayerRule(9, suits.alpha_kind, static_cast<EngUInt8>(g.suits_trans));
    const bool court = r >= 11;

    // a. Court pips.
    if (court && (g.add_pips_to_courts == 1 || g.add_pips_to_courts == 2) && cs) {
      // These go on before the picture, so the court figure lies over them. A setting of 1 draws
      // them along with the corner pips, 2 draws them without, and 0 leaves only the corner pips.
      const int w = Trunc(g.court_pips_w * 48 * IW / 256), h = Trunc(g.court_pips_h * 42 * IH / 256);
      for (int k = 0; k < 2; k++) {
        const PipEntry& p = mcg_court_pips[k];
        // When only the top left corner pip is wanted, the lower court pip goes as well.
        if (p.turned && g.side_pips_on == 1) continue;
        const float sgn = p.turned ? -1.0f : 1.0f;
        // The sign keeps the pair symmetric: court_pips_x of 0.2 moves the upper pip from 0.28 to
        // 0.38 and the lower one from 0.72 to 0.62.
        const float dx = g.court_pips_x * 0.5f * sgn, dy = g.court_pips_y * 0.5f * sgn;
        // Scaling by the width less mx and adding half of mx draws the positions in towards the
        // middle while 0.5 still falls exactly on the card's centre.
        const int x = Trunc((fW - mx) * (p.x + dx) - static_cast<float>(Half(w)) + mx / 2);
        const int y = Trunc((fH - my) * (p.y + dy) - static_cast<float>(Half(h)) + my / 2);
        DrawCell(&canvas, pip_rule, cs, scx, scy, scw, sch, x, y, w, h, p.turned, fade, 1);
      }
    }

    // b. Court and ace pictures.
    const int pic_el = r == 1 ? CARDS_ELEMENT_ACES
                              : (r == 11 ? CARDS_ELEMENT_JACKS : (r == 12 ? CARDS_ELEMENT_QUEENS
                                                                          : (r == 13 ? CARDS_ELEMENT_KINGS : -1)));
    if (pic_el >= 0 && el[pic_el].loaded) {
      const CardsGenElement& pic = el[pic_el];
      const int rule = LayerRule(4, pic.alpha_kind, static_cast<EngUInt8>(g.court_trans));
      // Both measures are factors of the inner height, so equal values give a square picture.
      int cw = Round(g.court_w * IH), ch = Round(g.court_h * IH);
      if (cw > W) cw = W;
      if (ch > H) ch = H;
      bool draw = true, mirrored = false;
      int sx = 0, sy = 0, sw = pic.tga.GetWidth(), sh = pic.tga.GetHeight();
      if (r == 1) {
        if (g.num_aces_pics == 1) {
          // A single ace picture belongs to the ace of spades alone. Its height is fixed at 150 of
          // 256 parts, 294 pixels at 512, so court_h has no effect on it, while court_w still sets
          // the width.
          draw = s == CARDS_SUIT_SPADES;
          ch = Trunc(150 * IH / 256);
        } else if (g.num_aces_pics == 4) {
          sw = pic.tga.GetWidth() / 2;
          sh = pic.tga.GetHeight() / 2;
          // Four ace pictures are arranged like the suits picture, so a suit whose pip cell starts
          // at a nonzero position takes the second column or row here.
          sx = suit_origins_[s][0] ? sw : 0;
          sy = suit_origins_[s][1] ? sh : 0;
        } else {
          draw = false;
        }
      } else {
        sw = pic.cell_w;
        sh = pic.cell_h;
        sx = (s == CARDS_SUIT_SPADES || s == CARDS_SUIT_DIAMONDS) ? sw : 0;
        sy = (s == CARDS_SUIT_DIAMONDS || s == CARDS_SUIT_CLUBS) ? sh : 0;
        mirrored = g.court_mirrored != 0;
      }
      if (draw) {
        // The offset counts in half cards, so court_x of 0.1 moves the picture by a twentieth of
        // the width. The limits after it keep the picture on the canvas, since DrawCell is told
        // not to clamp.
        int x = Half(W - cw) + Round(fW * g.court_x * 0.5f);
        if (x < 0) x = 0;
        if (x + cw > W) x = W - cw;
        const int yo = Round(fH * g.court_y * 0.5f);
        if (!mirrored) {
          int y = Half(H - ch) + Half(e);
          if (y + ch > H) y = H - ch;
          if (y < 0) y = 0;
          // The offset is added to a position already inside the card, and the limits are then
          // applied once more, because the offset can push the picture out again.
          y += yo;
          if (y + ch > H) y = H - ch;
          if (y < 0) y = 0;
          DrawCell(&canvas, rule, &pic.tga, sx, sy, sw, sh, x, y, cw, ch, 0, fade, 0);
        } else {
          if (ch > H) ch = H;
          // A mirrored court draws its whole cell twice, each time scaled to half the height, the
          // second time turned, so the cell has to hold one half of the figure. With an odd height
          // the last row stays uncovered: 295 gives two halves of 147.
          const int hh = Half(ch);
          int y = yo + Half(e) + Half(H) - hh;
          if (y + ch > H) y = H - ch;
          if (y < 0) y = 0;
          DrawCell(&canvas, rule, &pic.tga, sx, sy, sw, sh, x, y, cw, hh, 0, fade, 0);
          DrawCell(&canvas, rule, &pic.tga, sx, sy, sw, sh, x, y + hh, cw, hh, 1, fade, 0);
        }
      }
    }

    // c. Centre pips.
    if (r <= 10 && g.main_pips_on != 0 && cs) {
      const int pw0 = Trunc(56 * IW / 256), ph0 = Trunc(44 * IH / 256);
      int pw = Trunc(g.main_pip_w * static_cast<float>(pw0)), ph = Trunc(g.main_pip_h * static_cast<float>(ph0));
      bool draw = true;
      int v = 0;
      if (r == 1) {
        // The ace of spades gets a pip two and a half times the normal size, other aces one and a
        // half times; aces_center_pip of 2 gives spades the smaller size too. A width of 105
        // becomes 262 or 157.
        if (s == CARDS_SUIT_SPADES && g.aces_center_pip != 2) {
          pw = (pw * 5) / 2;
          ph = (ph * 5) / 2;
          draw = g.aces_center_pip != 0;
        } else {
          pw = (pw * 3) / 2;
          ph = (ph * 3) / 2;
          // The other aces drop their pip only when aces_center_pip is 0 and the deck has four ace
          // pictures, so an ace without a picture still shows its suit.
          draw = g.aces_center_pip != 0 || g.num_aces_pics != 4;
        }
        v = g.ace_pip_offsets[s] != 0 ? Trunc(IH * g.ace_pip_offsets[s]) : 0;
      }
      if (draw) {
        const PipRow& row = mcg_main_pips[r];
        for (int k = 0; k < row.count; k++) {
          const PipEntry& p = row.e[k];
          const int L = Trunc((fW - mx) * p.x - static_cast<float>(Half(pw)) + mx / 2);
          const int T = Trunc((fH - my) * p.y - static_cast<float>(Half(ph)) + my / 2);
          const float fpw = static_cast<float>(W - pw), fph = static_cast<float>(H - ph);
          // main_pips_w blends between the centred position at 0 and the table's position at 1. At
          // 512 with a pip 105 wide, the left pip of a four has L = 94; a spread of 0.5 gives 101
          // + 47 = 148, halfway to the centre at about 203.
          const int x = Trunc(g.main_pips_x * fpw) + Trunc((1 - g.main_pips_w) * fpw * 0.5f) +
                        Trunc(static_cast<float>(L) * g.main_pips_w);
          // The same blend downwards, plus the ace's own offset and the shift for a missing bottom
          // index.
          const int y = v + Trunc(g.main_pips_y * fph) + Trunc(static_cast<float>(T) * g.main_pips_h) +
                        Trunc((1 - g.main_pips_h) * fph * 0.5f) + Half(e);
          DrawCell(&canvas, pip_rule, cs, scx, scy, scw, sch, x, y, pw, ph, p.turned, fade, 1);
        }
      }
    }

    // d. Corner pips.
    if (g.side_pips_on != 0 && cs && (!court || g.add_pips_to_courts <= 1)) {
      const int sw = Trunc(g.side_w * static_cast<float>(Trunc(36 * IW / 256)));
      const int sh = Trunc(g.side_h * static_cast<float>(Trunc(36 * IH / 256)));
      for (int k = 0; k < 2; k++) {
        const PipEntry& p = mcg_number_pips[k];
        if (p.turned && g.side_pips_on == 1) continue;
        const int gs = p.turned ? -1 : 1;
        const float fg = static_cast<float>(gs);
        // The extra gs * sw moves the upper pip a full width towards its edge and the turned one
        // the other way. With side_x 0.1 and a 67 wide pip at 512 the positions are 2 and 443,
        // which leaves 2 pixels on either side.
        const int x = Trunc(fW * (p.x + fg * g.side_x) - static_cast<float>(Half(sw))) - gs * sw;
        const int y = Trunc(fH * (p.y + fg * g.side_y) - static_cast<float>(Half(sh))) - gs * sh;
        DrawCell(&canvas, pip_rule, cs, scx, scy, scw, sch, x, y, sw, sh, p.turned, fade, 1);
        // A setting of 3 repeats each pip on the opposite side of the card, so the four corners
        // are filled: x of 2 with a width of 67 gives 512 - 69 = 443.
        if (g.side_pips_on == 3) {
          DrawCell(&canvas, pip_rule, cs, scx, scy, scw, sch, canvas.GetWidth() - (x + sw), y, sw, sh, p.turned,
                   fade, 1);
        }
      }
    }

    // e. Rank letters.
    const CardsGenElement& ranks = el[CARDS_ELEMENT_RANKS];
    // The card's rank letter in its suit's colour, that cell alone.
    EngTga rank_cell;
    if (ranks.loaded && g.ranks_on != 0 && ranks.cell_w > 0 && ranks.cell_h > 0 &&
        CopyCell(ranks.tga, rank_origins_[r - 1][0], rank_origins_[r - 1][1], ranks.cell_w, ranks.cell_h,
                 &rank_cell)) {
      float rgb[3];
      GenerateSuitColour(s, rgb);
      GenerateOverwriteDataColourWhiteTrans(rgb[0], rgb[1], rgb[2], &rank_cell, &rank_cell);
      const int rule = LayerRule(9, ranks.alpha_kind, static_cast<EngUInt8>(g.rank_trans));
      const int rw = Trunc(g.rank_w * 42 * IW / 256), rh = Trunc(g.rank_h * 36 * IH / 256);
      for (int k = 0; k < 2; k++) {
        const PipEntry& p = mcg_number_parts[k];
        // Only ranks_on of 1 draws both letters; any other nonzero value draws just the top left
        // one. The calculation of e relies on 2 meaning this.
        if (p.turned && g.ranks_on != 1) continue;
        const int gs = p.turned ? -1 : 1;
        const float fg = static_cast<float>(gs);
        // Like the corner pips, but the shift is half a letter instead of a full one; the lower
        // edge worked out for e depends on that.
        const int x = Trunc(fW * (p.x + fg * g.rank_x) - static_cast<float>(Half(rw))) - gs * Half(rw);
        const int y = Trunc(fH * (p.y + fg * g.rank_y) - static_cast<float>(Half(rh))) - gs * Half(rh);
        DrawCell(&canvas, rule, &rank_cell, 0, 0, ranks.cell_w, ranks.cell_h, x, y, rw, rh, p.turned, fade, 1);
      }
    }
  }

  // Halve, blur faces, save.
  EngTga halves[2];
  // Points at the latest picture while the halving reads the previous one, so the canvas and both
  // halves have to live until the file is saved.
  EngTga* final_pic = &canvas;
  for (int i = 0; i < halvings_ && i < 2; i++) {
    if (!halves[i].CreateFromTwiceSizeData(final_pic, 1)) {
      DebugErrorAlt(__PRETTY_FUNCTION__, "Problem creating card [%d,%d]", s, r);
      return 0;
    }
    final_pic = &halves[i];
  }
  // The blur comes after the halving, so its passes work on the pixels of the finished file. Its
  // result is not needed: a picture too small to blur is saved as it is.
  if (r >= 1) CardsGenerateApplyBlurToData(blur_, final_pic);
  char path[1024];
  snprintf(path, sizeof(path), "%s/%s.tga", output_folder_, GetCardFilenameLetters(s, r));
  if (!final_pic->SaveToFile(path)) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Problem creating card [%d,%d]", s, r);
    return 0;
  }
  return 1;
}

// The pictures only a few cards use are loaded for those cards and freed
// after them, one group at a time, so that generating a deck (on a first
// start) holds the common elements and one picture group at most.
int Cards::GenerateAllCards() {
  // Only a negative result ends the run; after a 0 the cards are still made from what was loaded.
  if (GeneratePrepare(0) < 0) {
    GenerateCleanupAfterGenerating();
    return -1;
  }
  int result = 1;
  int done = 0;
  const int total = 54;
  // A failed card turns the result to 0 but does not stop the others, and progress is reported for
  // it too, so the count reaches the total: 36 number cards, 16 aces and courts, the back and the
  // side.
  const auto make = [&](CardsSuit s, CardsRank r) {
    if (!GenerateASingleCard(s, r)) result = 0;
    if (progress_cb_) progress_cb_(++done, total, progress_context_);
  };
  for (int r = 2; r <= 10; r++) {
    for (int s = 0; s < 4; s++) make(s, r);
  }
  // Rank 0 is the back, -1 the side: one picture each.
  const struct {
    int rank;
    // The back is the one group with two pictures; -1 marks an empty second slot and is skipped
    // when loading and freeing.
    int elements[2];
  } groups[] = {{1, {CARDS_ELEMENT_ACES, -1}},
                {11, {CARDS_ELEMENT_JACKS, -1}},
                {12, {CARDS_ELEMENT_QUEENS, -1}},
                {13, {CARDS_ELEMENT_KINGS, -1}},
                {0, {CARDS_ELEMENT_BACK, CARDS_ELEMENT_BACK_OVERLAY}},
                {-1, {CARDS_ELEMENT_SIDE, -1}}};
  for (const auto& g : groups) {
    for (int n : g.elements) {
      // The result can be ignored because GenerateASingleCard checks loaded and leaves out a
      // picture that is not there.
      if (n >= 0) GenerateLoadElementOrEmpty(n);
    }
    if (g.rank >= 1) {
      for (int s = 0; s < 4; s++) make(s, g.rank);
    } else {
      make(0, g.rank);
    }
    for (int n : g.elements) {
      if (n < 0) continue;
      // Freed before the next group is loaded, which is what keeps the memory down to one group at
      // a time.
      elements_[n].tga.Destroy();
      elements_[n].loaded = 0;
    }
  }
  GenerateCleanupAfterGenerating();
  // Cleared even if a card failed. A file that is absent is still noticed by
  // GenerateDoCardsNeedGenerating, which looks for each one.
  needs_generating_ = 0;
  return result;
}

// Runs level passes of a three by three average over the picture in place. A level below 1 is a
// success without work. The picture must be a square power of two, larger than 32 and at most 2048
// pixels wide, else it is left untouched and 0 is returned.
char CardsGenerateApplyBlurToData(int level, EngTga* pic) {
  if (level < 1) return 1;
  if (!DebugCheckOk(pic && pic->GetData(), __PRETTY_FUNCTION__, "Invalid data")) return 0;
  const int w = pic->GetWidth(), h = pic->GetHeight();
  if (!DebugCheckOk(w > 32 && h > 32, __PRETTY_FUNCTION__, "Invalid data dimensions")) return 0;
  if (!DebugCheckOk(w == h && w <= 2048 && (w & (w - 1)) == 0, __PRETTY_FUNCTION__, "Invalid data dimensions (2)")) {
    return 0;
  }
  const size_t count = static_cast<size_t>(w) * static_cast<size_t>(h);
  EngUInt32* tmp = static_cast<EngUInt32*>(EngMalloc(count * sizeof(EngUInt32), "blur", 0));
  if (!tmp) return 0;
  EngUInt32* d = pic->GetData();
  for (int pass = 0; pass < level; pass++) {
    // Each pass reads from a copy, since a pixel must be averaged with its neighbours' values from
    // before the pass and not with those already written.
    memcpy(tmp, d, count * sizeof(EngUInt32));
    for (int y = 0; y < h; y++) {
      for (int x = 0; x < w; x++) {
        float sum[4] = {0, 0, 0, 0};
        float wsum = 0;
        for (int dy = -1; dy <= 1; dy++) {
          for (int dx = -1; dx <= 1; dx++) {
            const int nx = x + dx, ny = y + dy;
            // Neighbours beyond the edge are left out of both the sum and the weight, so borders
            // do not darken: the weights add up to 4 inside, 3 along an edge and 2.25 in a corner.
            if (nx < 0 || ny < 0 || nx >= w || ny >= h) continue;
            const float wt = (dx == 0 && dy == 0) ? 1.0f : ((dx == 0 || dy == 0) ? 0.5f : 0.25f);
            const EngUInt32 p = tmp[static_cast<size_t>(ny) * w + nx];
            // The four bytes, alpha among them, are averaged separately and go back to the same
            // place, so the order of the channels does not matter.
            for (int c = 0; c < 4; c++) sum[c] += wt * static_cast<float>((p >> (8 * c)) & 0xFF);
            wsum += wt;
          }
        }
        EngUInt32 o = 0;
        for (int c = 0; c < 4; c++) {
          int v = static_cast<int>(sum[c] / wsum);
          if (v > 255) v = 255;
          o |= static_cast<EngUInt32>(v) << (8 * c);
        }
        d[static_cast<size_t>(y) * w + x] = o;
      }
    }
  }
  EngFree(tmp, 0, "blur");
  return 1;
}

char Cards::GenerateDeleteGeneratedFilesAndDirectory() {
  if (!output_set_) return 0;
  const char ok = CardsDeleteFolderAndFiles(output_folder_, 1);
  // The folder is forgotten whether or not deleting worked, so GenerateSetGeneratedCardsPath has
  // to be called before the next run.
  output_set_ = 0;
  return ok;
}
