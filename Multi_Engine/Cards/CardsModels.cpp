// The card engine's texture and model store: face, back and shadow textures
// placed as card-sized quads, the face sheet, the letters picture and the
// deck-side model with its material hook.
#include <GL/glew.h>

#include <cstdio>
#include <cstring>

#include "Cards.h"
#include "CardsAtlas.h"
#include "EngDebug.h"
#include "EngFile.h"
#include "EngMemory.h"

// Turns suits and ranks into picture file names, loads the pictures and places them for the
// renderer to draw. Callbacks come first: path_cb_ supplies folders, tex_cb_ whole texture names
// and xfile_cb_ model names, and loaders that need one fail without it. Faces arrive either one
// file per card in faces_ or as cells of sheet_, and one_sheet_ tells DrawCardFace which to use.
// Both are indexed by card number, where number / 14 is the suit and number % 14 the rank. File
// names are built in member buffers, so the next call overwrites the last answer.
char CardsGetSuitAndRankFromNumber(int number, CardsSuit* suit, CardsRank* rank) {
  if (number > 55) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Invalid render num %d]", number);
    return 0;
  }
  // Multiples of 14 would decode to rank 0, which is no playing card, so they fail without a
  // message. Number 17 gives suit 1, rank 3.
  if (number < 0 || number % 14 == 0) return 0;
  if (suit) *suit = number / 14;
  if (rank) *rank = number % 14;
  return 1;
}

// Clears the callbacks too, so it has to run before they are set up.
void Cards::ModelsResetVars() {
  load_dims_[0] = load_dims_[1] = load_dims_[2] = load_dims_[3] = 1;
  tex_cb_ = nullptr;
  tex_cb_user_ = nullptr;
  xfile_cb_ = nullptr;
  xfile_cb_user_ = nullptr;
  path_cb_ = nullptr;
  path_cb_user_ = nullptr;
  EngSafeStrcpy(tex_ext_, ".bmp", sizeof(tex_ext_));
  file_letters_[0] = 0;
  letters_path_[0] = 0;
  tex_file_name_[0] = 0;
  one_sheet_ = 0;
}

// Names are built from tex_ext_ at load time, so this affects later loads only. The alpha flag
// also makes PrepareToRender switch blending on.
void Cards::SetFileTypesToTgas() {
  EngSafeStrcpy(tex_ext_, ".tga", sizeof(tex_ext_));
  tex_alpha_flag_ = 1;
  tex_alpha_rule_ = 9;
}

// A zero or negative argument keeps the value already stored, so one dimension can be changed
// alone.
void Cards::SetCardModelDimensionsForLoading(float width, float height, float depth, float scale) {
  if (width > 0) load_dims_[0] = width;
  if (height > 0) load_dims_[1] = height;
  if (depth > 0) load_dims_[2] = depth;
  if (scale > 0) load_dims_[3] = scale;
}

// Returns a pointer into tex_file_name_, valid until the next call. A png request overrides the
// current extension for this name only.
const char* Cards::GetTextureFileName(const char* name, CardsPathType type, char png) {
  // At most 59 characters pass, which leaves room in file[80] for the extension.
  if (!name || !name[0] || strlen(name) >= 60) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Invalid prefix");
    return nullptr;
  }
  char file[80];
  snprintf(file, sizeof(file), "%s%s", name, png ? ".png" : tex_ext_);
  // Type 4 is the card faces' folder type; with faces_from_output_ set, they need no path
  // callback.
  if (type == 4 && faces_from_output_) {
    snprintf(tex_file_name_, sizeof(tex_file_name_), "%s/%s", output_folder_, file);
    return tex_file_name_;
  }
  if (!path_cb_) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "No path filename cb setup");
    return nullptr;
  }
  const char* folder = path_cb_(type);
  if (folder && folder[0]) {
    snprintf(tex_file_name_, sizeof(tex_file_name_), "%s/%s", folder, file);
  } else {
    snprintf(tex_file_name_, sizeof(tex_file_name_), "%s", file);
  }
  return tex_file_name_;
}

const char* Cards::GetCardFacePicName(CardsSuit suit, CardsRank rank) {
  if (!path_cb_ && !faces_from_output_) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "No path filename cb setup");
    return nullptr;
  }
  return GetTextureFileName(GetCardFilenameLetters(suit, rank), 4, 0);
}

// Card pictures are drawn much smaller than their textures: mipmaps keep pips
// and letters smooth instead of breaking up.
static void MipmapCardTexture(EngTexture* texture) {
  // The minifying filter changes only once the mipmaps exist: OpenGL treats a texture with a
  // mipmap filter but no mip chain as incomplete.
  if (texture->IsOk() && texture->GenerateMipmaps()) texture->SetFilters_GL(GL_LINEAR_MIPMAP_LINEAR, GL_LINEAR);
}

// The two corners give the quad its size and its winding: a back runs from top left to bottom
// right, a face from bottom left to top right. RenderCard relies on the opposite windings when it
// culls a turning card.
void Cards::SetupCardTexture(EngTexture* texture, char back, char keep_orientation) {
  Vector3d a, b;
  if (back) {
    a = {-half_width_, half_height_, 0};
    b = {half_width_, -half_height_, 0};
  } else {
    a = {-half_width_, -half_height_, 0};
    b = {half_width_, half_height_, 0};
  }
  // Normal, draw direction and mirrored face coordinates belong to the first placement. Later
  // calls pass keep_orientation so that only the corners move.
  if (!keep_orientation) {
    texture->SetNormal(0, 0, -1);
    texture->Set3dDrawDir(0);
    if (!back) texture->SetTextureCoordinates(1, 0, 0, 1);
  }
  texture->Position3dVec3(ENG_TEXTURE_AXIS_XY, &a, &b);
}

char Cards::LoadCardFace(CardsSuit suit, CardsRank rank) {
  // Counted before any check, so an attempt that fails still marks the pictures as changed.
  textures_generation_++;
  const int n = CardsGetNumberFromSuitAndRank(suit, rank);
  if (n < 0) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Could not get mod tex num for [%d,%d]", suit, rank);
    return 0;
  }
  // Back to separate pictures: DrawCardFace stops using the sheet from here on.
  one_sheet_ = 0;
  if (use_3d_models_) return 1;
  const char* file = GetCardFacePicName(suit, rank);
  if (!file) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Cannot get card face pic name for card [%d,%d]", suit, rank);
    return 0;
  }
  EngTexture& t = faces_[n];
  t.Destroy();
  if (!t.LoadFromFileUsingExt(file, tex_alpha_flag_, tex_alpha_rule_,
                              EngTexture_GetFileExt(file, ENG_TEXTURE_FILE_EXT_NONE), 0)) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Could not load card texture [%d:%d]", suit, rank);
    return 0;
  }
  SetupCardTexture(&t, 0, 0);
  MipmapCardTexture(&t);
  t.NotEditingDataAnymore();
  return 1;
}

// Stops at the first face that fails; those loaded before it stay loaded.
char Cards::LoadCardFaces() {
  for (int s = 0; s < 4; s++) {
    for (int r = 1; r <= 13; r++) {
      if (!LoadCardFace(s, r)) return 0;
    }
  }
  return 1;
}

char Cards::LoadCardFacesFromTexture(int cell_w, int cell_h, const char* file) {
  textures_generation_++;
  if (cell_w <= 0 || cell_h <= 0) return 0;
  one_sheet_ = 1;
  sheet_.Destroy();
  if (!file || !sheet_.LoadFromFile(file, 1, 2)) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Could not load file <%s>", file ? file : "");
    return 0;
  }
  SetupCardTexture(&sheet_, 0, 0);
  const int W = sheet_.GetOrigWidth(), H = sheet_.GetOrigHeight();
  const int cols = W / cell_w;
  // The sheet must hold at least one whole cell each way; cols is also the divisor below.
  if (cols == 0 || H / cell_h == 0) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Invalid picture or parameters");
    return 0;
  }
  for (int n = 0; n < CARDS_NUM_FACE_TEXTURES; n++) {
    // Skips the unused number at the start of each suit, so the cells run on without gaps. With 13
    // columns, number 17 gives i = 17 - 1 - 1 = 15, which is column 2, row 1.
    const int i = n - n / 14 - 1;
    const int col = i % cols, row = i / cols;
    float* r = sheet_rects_[n];
    // Pixel positions become fractions of the sheet: left, top, right, bottom.
    r[0] = static_cast<float>(col * cell_w) / W;
    r[1] = static_cast<float>(row * cell_h) / H;
    r[2] = r[0] + static_cast<float>(cell_w) / W;
    r[3] = r[1] + static_cast<float>(cell_h) / H;
  }
  return 1;
}

// All cards share the one sheet_ texture, so its coordinates must be set again before each card's
// draw, as DrawCardFace does.
void Cards::UpdateCardTextureCoordinatesForOneTexForAllCards(int n) {
  if (n < 0 || n >= CARDS_NUM_FACE_TEXTURES) return;
  const float* r = sheet_rects_[n];
  sheet_.SetTextureCoordinates(r[0], r[1], r[2], r[3]);
}

// The pointer is to the store's own texture and must not be freed. A bad number is always logged;
// report only decides whether an unloaded face is.
EngTexture* Cards::GetCardFaceTexture(int n, char report) {
  if (n < 0 || n >= CARDS_NUM_FACE_TEXTURES) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Bad face model num %d.", n);
    return nullptr;
  }
  if (!faces_[n].IsOk()) {
    if (report) DebugErrorAlt(__PRETTY_FUNCTION__, "No texture for face model num %d.", n);
    return nullptr;
  }
  return &faces_[n];
}

char Cards::LoadCardBack(Game* game) {
  textures_generation_++;
  DebugAssertAlt(game != nullptr, __PRETTY_FUNCTION__, "No game");
  if (use_3d_models_) return 1;
  if (!tex_cb_) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Texture filename CB not setup");
    return 0;
  }
  char half = 0;
  // Each answer is copied: the callback may hand out one shared buffer.
  char custom[1024] = "", normal[1024] = "", fallback[1024] = "";
  // The fifth argument asks for the player's custom picture (1) or the normal one (0); a custom
  // name may be missing, the other two may not.
  const char* f = tex_cb_(game, this, 0, &half, 1, tex_cb_user_);
  if (f) EngSafeStrcpy(custom, f, sizeof(custom));
  f = tex_cb_(game, this, 0, &half, 0, tex_cb_user_);
  if (!f) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "No texture filename (normal)");
    return 0;
  }
  EngSafeStrcpy(normal, f, sizeof(normal));
  f = tex_cb_(game, this, 1, nullptr, 0, tex_cb_user_);
  if (!f) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "No texture filename (fallback)");
    return 0;
  }
  EngSafeStrcpy(fallback, f, sizeof(fallback));
  // With the same name twice, a failed load would only be tried again, so the custom step is
  // dropped.
  if (strcmp(custom, normal) == 0) custom[0] = 0;
  // The old back goes only after the required names are known; the failures above leave it in
  // place.
  back_.Destroy();
  const char* chosen = custom[0] ? custom : normal;
  if (custom[0] && !EngFileExists(custom, 0)) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Custom file does not exist - using normal.");
    chosen = normal;
  }
  if (!EngFileExists(chosen, 0)) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Normal texture does not exist - using fallback");
    chosen = fallback;
  }
  // Each attempt starts from an empty texture, so nothing of a failed one is left behind.
  auto load = [&](const char* file) {
    back_.Destroy();
    if (half) return back_.LoadFromFileAndShrinkToHalfSize(file, tex_alpha_flag_, tex_alpha_rule_);
    return back_.LoadFromFileUsingExt(file, tex_alpha_flag_, tex_alpha_rule_,
                                      EngTexture_GetFileExt(file, ENG_TEXTURE_FILE_EXT_NONE), 0);
  };
  char ok = load(chosen);
  // Compares pointers, not text: chosen points at one of the three buffers. A custom file that
  // exists but will not load is followed by normal, then by fallback.
  if (!ok && chosen == custom) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Could not load custom texture - trying normal");
    chosen = normal;
    ok = load(chosen);
  }
  if (!ok && chosen != fallback) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Could not load normal texture - trying fallback");
    ok = load(fallback);
  }
  if (!ok || !back_.IsOk()) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Could not load texture");
    return 0;
  }
  SetupCardTexture(&back_, 1, 0);
  MipmapCardTexture(&back_);
  return 1;
}

// Leaves textures_generation_ alone: BatchCard gathers faces and backs, while shadows are drawn
// one by one from shadow_.
char Cards::LoadCardShadow(Game* game) {
  DebugAssertAlt(game != nullptr, __PRETTY_FUNCTION__, "No game");
  if (use_3d_models_) return 1;
  if (!tex_cb_) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Texture filename CB not setup");
    return 0;
  }
  const char* f = tex_cb_(game, this, 2, nullptr, 0, tex_cb_user_);
  if (!f) return 0;
  shadow_.Destroy();
  if (!shadow_.LoadFromFileUsingExt(f, tex_alpha_flag_, tex_alpha_rule_, ENG_TEXTURE_FILE_EXT_TGA, 0)) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Could not load card shadow texture");
    return 0;
  }
  // Placed with the back's corners and winding.
  SetupCardTexture(&shadow_, 1, 0);
  return 1;
}

char Cards::LoadLettersTexture() {
  if (!path_cb_) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "No path filename cb setup");
    return 0;
  }
  const char* folder = path_cb_(6);
  if (folder && folder[0]) {
    snprintf(letters_path_, sizeof(letters_path_), "%s/Letters.png", folder);
  } else {
    snprintf(letters_path_, sizeof(letters_path_), "Letters.png");
  }
  // A missing file is no logged error, and letters loaded earlier stay in place.
  if (!EngFileExists(letters_path_, 0)) return 0;
  if (letters_.IsOk()) {
    DebugWarning(__PRETTY_FUNCTION__, "Warning: Already loaded.");
    letters_.Destroy();
  }
  if (!letters_.LoadFromFile(letters_path_, 1, 2)) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Could not load letters texture");
    return 0;
  }
  return 1;
}

static const char* CardsMaterialOverwrite(EngXfile* model, int material, const char* folder, const char* file,
                                          void* user1, void* user2) {
  // LoadModel passes the game as user1 and the Cards object as user2; only the second is used.
  Cards* cards = static_cast<Cards*>(user2);
  DebugAssertAlt(cards != nullptr, __PRETTY_FUNCTION__, "No cards");
  (void)user1;
  return cards ? cards->MaterialOverwrite(model, material, folder, file) : nullptr;
}

// Swaps texture names found inside a model for the current ones, so the deck side follows the
// chosen pictures. Names it does not know give nullptr.
const char* Cards::MaterialOverwrite(EngXfile* /*model*/, int /*material*/, const char* /*folder*/,
                                     const char* file) {
  if (!tex_cb_) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Texture Filename CB not setup");
    return nullptr;
  }
  if (!file) return nullptr;
  if (strcmp(file, "DeckSide.bmp") == 0) return tex_cb_(game_, this, 3, nullptr, 0, tex_cb_user_);
  if (strcmp(file, "Back.bmp") == 0) return tex_cb_(game_, this, 0, nullptr, 0, tex_cb_user_);
  // Either spelling leads to the current extension, so after SetFileTypesToTgas both ask for
  // Blank.tga.
  if (strcmp(file, "Blank.png") == 0 || strcmp(file, "Blank.bmp") == 0) return GetTextureFileName("Blank", 6, 0);
  return nullptr;
}

char Cards::LoadModel(Game* game, CardsXfileType type, EngXfile* model) {
  if (!path_cb_ || !xfile_cb_) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "No path or xfile filename callback specified");
    return 0;
  }
  if (!model) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Invalid xfile");
    return 0;
  }
  if (type < 0 || type >= 4) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Unknown xfile type [%d]", type);
    return 0;
  }
  XfileConvert convert;
  memset(&convert, 0, sizeof(convert));
  const char* folder = path_cb_(type);
  const char* name = xfile_cb_(type);
  // The fourth entry scales the other three: 2 x 3 x 0.5 with scale 2 loads as 4 x 6 x 1.
  const float s = load_dims_[3];
  return model->LoadFromFile(folder, name, load_dims_[0] * s, load_dims_[1] * s, load_dims_[2] * s, &convert, 1, 9,
                             CardsMaterialOverwrite, game, this);
}

// Borrows load_dims_ for one load and puts it back whether or not that succeeds. A negative size
// keeps the stored one, and the stored scale still applies.
char Cards::LoadDeckSide(Game* game, float width, float height, float depth) {
  float saved[4];
  memcpy(saved, load_dims_, sizeof(saved));
  if (width >= 0) load_dims_[0] = width;
  if (height >= 0) load_dims_[1] = height;
  if (depth >= 0) load_dims_[2] = depth;
  deck_side_.Destroy();
  char ok = LoadModel(game, 0, &deck_side_);
  memcpy(load_dims_, saved, sizeof(saved));
  if (!ok) DebugErrorAlt(__PRETTY_FUNCTION__, "Could not load deck side");
  return ok;
}

// Fits the loaded textures to the current half_width_ and half_height_ without reloading; empty
// ones are skipped.
void Cards::UpdateAllCardTextures() {
  for (EngTexture& t : faces_) {
    if (t.IsOk()) SetupCardTexture(&t, 0, 1);
  }
  if (sheet_.IsOk()) SetupCardTexture(&sheet_, 0, 1);
  for (EngTexture& t : spares_) {
    if (t.IsOk()) SetupCardTexture(&t, 0, 1);
  }
  if (back_.IsOk()) SetupCardTexture(&back_, 1, 1);
  if (shadow_.IsOk()) SetupCardTexture(&shadow_, 1, 1);
  if (letters_.IsOk()) SetupCardTexture(&letters_, 0, 1);
  if (special_.IsOk()) SetupCardTexture(&special_, 0, 1);
}

// Frees the textures and the atlas contents; the deck-side model stays loaded.
void Cards::ReleaseCardTextures() {
  textures_generation_++;
  if (atlas_) atlas_->Release();
  for (EngTexture& t : faces_) t.Destroy();
  sheet_.Destroy();
  for (EngTexture& t : spares_) t.Destroy();
  back_.Destroy();
  shadow_.Destroy();
  spaces_.Destroy();
  letters_.Destroy();
  special_.Destroy();
}

// Gives two letters, rank then suit: suit 1, rank 10 is "ts". Ranks 1 and 14 both give "a". Bad
// input yields question marks, not nullptr, so callers always get a string.
const char* Cards::GetCardFilenameLetters(CardsSuit suit, CardsRank rank) {
  static const char kRanks[] = "a23456789tjqka";
  static const char kSuits[] = "hsdc";
  // Ranks 0 and -1 name special pictures, and the suit is ignored for them.
  if (rank == 0) {
    EngSafeStrcpy(file_letters_, "ba", sizeof(file_letters_));
    return file_letters_;
  }
  if (rank == -1) {
    EngSafeStrcpy(file_letters_, "ds", sizeof(file_letters_));
    return file_letters_;
  }
  if (rank < 1 || rank > 14) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Invalid rank specified");
    EngSafeStrcpy(file_letters_, "??", sizeof(file_letters_));
    return file_letters_;
  }
  file_letters_[0] = kRanks[rank - 1];
  if (suit < 0 || suit > 3) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Invalid suit specified");
    file_letters_[1] = '?';
  } else {
    file_letters_[1] = kSuits[suit];
  }
  file_letters_[2] = 0;
  return file_letters_;
}
