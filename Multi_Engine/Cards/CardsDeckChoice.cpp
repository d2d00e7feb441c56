// The deck loader and the player's deck choice.
#include "CardsDeckChoice.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "CardsFiles.h"
#include "EngDebug.h"
#include "EngFile.h"
#include "EngMemory.h"
#include "PrefFolder.h"

// Keeps the card engine in step with the player's deck options and loads the resulting pictures
// for the table. LoadCards::Setup hands the engine its folders and file-name callbacks;
// GenerateDeckIfNeeded then turns the chosen deck and back into generator elements, has the deck
// made, and records its name in DecksVars. The load methods fetch faces, back, shadow and side.
// The free functions below work on the same options record and Cards object, both reached through
// a LoadCards. SetPlayer must come before any generation, which returns -1 without options.
const float CARD_ORIG_WIDTH = 5.8f;
const float CARD_ORIG_HEIGHT = 8.12f;
const float CARD_ORIG_THICKNESS = 0.05f;

// Entry i here pairs with entry i of cards_standard_sides, so both tables must keep the same order
// and length. Back number 6, for example, gives "Back Hearts" with "Side Dark Blue 2". A name has
// room for 23 characters and its terminator.
const char cards_standard_backs[CARDS_NUM_STANDARD_BACKS][24] = {
    "Back Indo Black", "Back Indo Red",  "Back Red 1",       "Back Red 5",      "Back Ostwyn",
    "Back Polish",     "Back Hearts",    "Back Blue",        "Back Hedgehog",   "Back Skeleton",
    "Back Bananas",    "Back Gold Petals", "Back Tamsel",    "Back Space",      "Back Classic",
    "Back Fernhollow", "Back Flowers",   "Back White Flowers", "Back Red Squares", "Back Blue Squares"};
const char cards_standard_sides[CARDS_NUM_STANDARD_BACKS][24] = {
    "Side Dark Gray",   "Side Dark Red",  "Side Dark Gray 2", "Side Dark Gray",   "Side Dark Gray",
    "Side Dark Gray",   "Side Dark Blue 2", "Side Dark Blue 2", "Side Dark Gray", "Side Dark Gray",
    "Side Dark Gray",   "Side Dark Gray", "Side Dark Gray",   "Side Dark Red",    "Side Dark Gray",
    "Side Dark Gray",   "Side Dark Gray 2", "Side Dark Gray", "Side Dark Red",    "Side Dark Blue 2"};

char CardsIsDeckNameSafe(const char* name) {
  if (!name || !name[0] || strlen(name) > 31 || name[0] == '.') return 0;
  if (strstr(name, "..")) return 0;
  // Read as unsigned bytes so that values from 128 up, as in UTF-8 names, are not negative and do
  // not fall under the control-byte test. The length limit above counts bytes too, not letters.
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(name); *p; p++) {
    if (*p < 32 || *p == 127 || *p == '/' || *p == '\\') return 0;
  }
  return 1;
}

// The starting -1 matches no deck number in the list, so the first mode 0 call of
// DecksCheckIfDeckChanged does its work. The empty name makes GenerateDeckIfNeeded skip its lookup
// by name until a deck has been made ready.
DecksVars::DecksVars() : deck_num(-1), quality(255), loader_value(0), name_deck_num(-1) { deck_name[0] = 0; }

// ---------------------------------------------------------------------------
// LoadCards

static LoadCards* g_texture_cb_owner = nullptr;

// The base factors start at 1, so SetupDimensions(0, 0) yields the plain card size until a caller
// gives a scale.
LoadCards::LoadCards(Game* game, Cards* cards)
    : game_(game),
      cards_(cards),
      four_cb_(nullptr),
      four_context_(nullptr),
      width_(0),
      height_(0),
      thickness_(0),
      base_w_(1),
      base_h_(1),
      base_mean_(1),
      half_w_(0),
      half_h_(0),
      options_(nullptr),
      vars_(nullptr),
      quality_(2),
      option_byte_(0) {
  DebugAssertAlt(game != nullptr, __PRETTY_FUNCTION__, "No game");
  DebugAssertAlt(cards != nullptr, __PRETTY_FUNCTION__, "No cards");
  path_[0] = 0;
}

// A factor of zero or less keeps the one stored before. That lets Setup and CreateGraphics pass 0,
// 0 to recompute the sizes without losing a scale set earlier.
void LoadCards::SetupDimensions(float base_width, float base_height) {
  if (!game_) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "No game.");
    return;
  }
  if (base_width > 0 || base_height > 0) {
    if (base_width > 0) base_w_ = base_width;
    if (base_height > 0) base_h_ = base_height;
    base_mean_ = (base_w_ + base_h_) / 2;
  }
  // The desktop layouts' table multipliers are 1 and 1.
  const float wm = 1, hm = 1;
  // With factors 2 and 1 the card is 11.6 wide and 8.12 high; their mean of 1.5 gives a thickness
  // of 0.075.
  width_ = base_w_ * 5.8f * wm;
  height_ = base_h_ * CARD_ORIG_HEIGHT * hm;
  thickness_ = base_mean_ * 0.05f;
  half_w_ = width_ / 2;
  half_h_ = height_ / 2;
  cards_->SetCardModelDimensionsForGame(width_, height_, thickness_, wm * base_w_, hm * base_h_, base_mean_);
}

// The callbacks are registered even when DecksSetPaths fails; its result is what the caller gets
// back.
char LoadCards::Setup(LOADCARDS_FOUR_COLOUR_CB cb, void* context, const char* gen_root) {
  four_cb_ = cb;
  four_context_ = context;
  SetupDimensions(0, 0);
  char root[512];
  if (gen_root && gen_root[0]) {
    EngSafeStrcpy(root, gen_root, sizeof(root));
  } else {
    EngSafeStrcpy(root, PrefFolderGetSubFolder("DeckGen", 1), sizeof(root));
  }
  char ok = cards_->DecksSetPaths("./Deck Settings", "./Elements", nullptr, root);
  // Kept for LoadCardsGetMcTextureFilenameCB when it is called with a null context. The latest
  // object to run Setup takes the place of any earlier one.
  g_texture_cb_owner = this;
  cards_->SetPathFilenameCB(LoadCardsGetMcPathFilenameCB, this);
  cards_->SetXfileFilenameCB(LoadCardsGetMcXfileFilenameCB, this);
  cards_->SetTextureFilenameCB(LoadCardsGetMcTextureFilenameCB, this);
  cards_->SetFileTypesToTgas();
  return ok;
}

char LoadCards::IsFourColorDeckNeeded() {
  if (!four_cb_) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Callback not setup");
    return 0;
  }
  return four_cb_(four_context_);
}

char LoadCards::UpdateGenerationDetailsWithTextureQuality(char for_print) {
  return cards_->DecksSetDeckTextureQuality(quality_, for_print);
}

// Checks the choice first, then passes elements, quality and colours to the engine, and only then
// asks for the deck, since the engine needs those settings to judge and generate it. It may
// rewrite deck_desktop in the player's options: to follow a deck's name, to replace a number out
// of range, or to fall back to deck 0.
int LoadCards::GenerateDeckIfNeeded(char dont_load_faces, char for_print, char check_colours) {
  if (!game_) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "No game.");
    return -1;
  }
  if (!options_) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Internal error.");
    return -1;
  }
  // Refreshes the deck list before any number or name is checked against it.
  cards_->DecksGetDecksDesktop();
  // The choice is kept by name too: when decks were added or removed, the
  // player keeps the deck they chose rather than whatever took its place.
  // A number the player has not changed but that now names another deck
  // follows the name.
  if (vars_ && vars_->deck_name[0] && options_->deck_desktop == vars_->name_deck_num &&
      strcmp(cards_->DecksGetDeckNameDesktop(options_->deck_desktop), vars_->deck_name) != 0) {
    // Say "Mine" was deck 5 and an earlier deck has gone: number 5 still equals name_deck_num but
    // names another deck, so the lookup moves the choice to 4. Had the player picked 3 meanwhile,
    // 3 would differ from name_deck_num and stand.
    const int by_name = DeckGenGetDeckNumFromName(this, vars_->deck_name);
    if (by_name >= 0) options_->deck_desktop = static_cast<EngInt16>(by_name);
  }
  // Must follow the lookup by name: resetting the number first would usually make it differ from
  // name_deck_num, and the name would no longer be consulted.
  if (options_->deck_desktop < 0 || options_->deck_desktop >= cards_->DecksGetNumDecks()) options_->deck_desktop = 0;
  DecksSetupElementPathsForCardBackAndDeckSide(this, 0);
  if (!cards_->DecksSetDeckTextureQuality(quality_, for_print)) return dont_load_faces ? 1 : 0;
  // Stays 1 when colours are not checked, so the faces are then loaded below even if nothing was
  // generated.
  char changed = 1;
  // Printing passes 0 and does not ask the four-colour callback.
  if (check_colours) changed = cards_->DecksSetFourColourSetting(for_print ? 0 : IsFourColorDeckNeeded());
  // The host hears of the generation's progress while it runs here.
  struct ProgressFor {
    // The destructor unhooks the callback on every return path below, so the engine does not hold
    // on to the host's context after this call. Without a progress callback cards is null and it
    // does nothing.
    Cards* cards;
    ~ProgressFor() {
      if (cards) cards->GenerateSetProgressCallback(nullptr, nullptr);
    }
  } progress_for = {progress_cb_ ? cards_ : nullptr};
  if (progress_cb_) cards_->GenerateSetProgressCallback(progress_cb_, progress_context_);
  int r = cards_->DecksGenerateDeckIfNeeded(options_->deck_desktop, for_print, 0);
  if (r < 0) {
    // A standard deck that fails ends the call. A player's own deck gets a second chance as deck
    // 0, and that replacement is written to the options.
    if (options_->deck_desktop < cards_->DecksGetNumStandardDecks()) {
      DebugErrorAlt(__PRETTY_FUNCTION__, "Could not generate deck.");
      return -1;
    }
    DebugErrorAlt(__PRETTY_FUNCTION__, "Generating deck failed, trying deck 0.");
    options_->deck_desktop = 0;
    r = cards_->DecksGenerateDeckIfNeeded(0, for_print, 0);
    if (r < 0) {
      DebugErrorAlt(__PRETTY_FUNCTION__, "Could not generate deck.");
      return -1;
    }
  }
  // Recorded only after success and from the number finally used, so after a fallback the record
  // names deck 0 and not the deck that failed.
  if (vars_) {
    EngSafeStrcpy(vars_->deck_name, cards_->DecksGetDeckNameDesktop(options_->deck_desktop), sizeof(vars_->deck_name));
    vars_->name_deck_num = options_->deck_desktop;
  }
  // Faces are loaded here only when the generator returned 0. A positive result goes straight
  // back; CreateGraphics and DecksCheckIfDeckChanged call LoadCardFaces themselves.
  if (changed && r == 0) {
    if (!dont_load_faces && !LoadCardFaces(-1)) {
      DebugErrorAlt(__PRETTY_FUNCTION__, "LoadCards::LoadCardFaces() failed");
      return -1;
    }
    return 0;
  }
  return r;
}

// Sets the model dimensions before the load, as another caller may have changed them. The option
// is remembered because LoadCardFaces passes the stored one for each card it loads.
char LoadCards::LoadCardFace(EngUInt8 option, CardsSuit suit, CardsRank rank) {
  cards_->SetCardModelDimensionsForLoading(0.029f, CARD_ORIG_HEIGHT * 0.005f, 0.0381971f, 1);
  option_byte_ = option;
  return cards_->LoadCardFace(suit, LoadCardsConvertRankToCardsRank(rank));
}

// A negative n loads all 52 faces and stops at the first failure. Otherwise n is 14 * suit + rank
// - 1, so 16 means suit 1, rank 3. Each suit spans 14 numbers but uses 13: n = 13 matches no card,
// and the result is still 1.
char LoadCards::LoadCardFaces(int n) {
  for (int s = 0; s < 4; s++) {
    for (int r = 1; r <= 13; r++) {
      if (n >= 0 && 14 * s + r - 1 != n) continue;
      if (!LoadCardFace(option_byte_, s, r)) return 0;
    }
  }
  return 1;
}

char LoadCards::LoadCardBack() { return cards_->LoadCardBack(game_); }

char LoadCards::LoadCardShadow() { return cards_->LoadCardShadow(game_); }

// Returns 0 only when the faces cannot be loaded even after a regeneration. A missing back or deck
// side is logged and the result is still 1.
int LoadCards::CreateGraphics() {
  if (!game_) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "No game.");
    return -1;
  }
  SetupDimensions(0, 0);
  cards_->SetCardModelDimensionsForLoading(0.029f, CARD_ORIG_HEIGHT * 0.005f, 0.0381971f, 1);
  cards_->LoadLettersTexture();
  // Asked not to load the faces, because the next step loads them itself and can react to a
  // failure.
  GenerateDeckIfNeeded(1, 0, 1);
  if (!LoadCardFaces(-1)) {
    // A face that cannot be read (a damaged file) gets one regeneration.
    cards_->SetCardsNeedGeneratingFlag();
    // Leaves out the colour check, which the first call already asked for.
    GenerateDeckIfNeeded(1, 0, 0);
    if (!LoadCardFaces(-1)) {
      DebugErrorAlt(__PRETTY_FUNCTION__, "LoadCards::LoadCardFaces() failed");
      return 0;
    }
  }
  if (!LoadCardBack()) DebugErrorAlt(__PRETTY_FUNCTION__, "LoadCards::LoadCardBack() failed");
  LoadCardShadow();
  // The first two sizes are 98% of the card model's 0.029 and 0.0406.
  if (!cards_->LoadDeckSide(game_, 0.02842f, CARD_ORIG_HEIGHT * 0.005f * 0.98f, 0.01f)) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "CardsLoadDeckSide() failed");
  }
  return 1;
}

void LoadCards::DestroyGraphics() { cards_->ReleaseAll(); }

// Types 0 and 3 name files in the generated deck's folder and give null while that folder or file
// does not exist. Their result points into path_, so the next such call overwrites it: use or copy
// it first.
const char* LoadCards::GetMcTextureFilenameCB(CardsTextureFilenameType type, char* out_flag) {
  if (out_flag) *out_flag = 0;
  const char* letters = nullptr;
  switch (type) {
    case 0:
      letters = "ba.tga";
      break;
    case 1:
      return "Back Blue.jpg";
    case 2:
      return DecksGetCardShadowFilename(this);
    case 3:
      letters = "ds.tga";
      break;
    default:
      return nullptr;
  }
  const char* folder = cards_->GenerateGetGeneratedCardsPath();
  if (!folder || !folder[0]) return nullptr;
  snprintf(path_, sizeof(path_), "%s/%s", folder, letters);
  return EngFileExists(path_, 0) ? path_ : nullptr;
}

void LoadCardsGetDefaultCardSizes(float* width, float* height, float* thickness) {
  if (width) *width = 5.8f;
  if (height) *height = CARD_ORIG_HEIGHT;
  if (thickness) *thickness = 0.05f;
}

void LoadCardsGetModelSizes(float* width, float* height, float* thickness) {
  if (width) *width = 0.029f;
  if (height) *height = CARD_ORIG_HEIGHT * 0.005f;
  if (thickness) *thickness = 0.0381971f;
}

// Rank 14 and rank 1 are the same card to the engine. LoadCardFaces stays within 1 to 13, so this
// matters to direct callers of LoadCardFace.
CardsRank LoadCardsConvertRankToCardsRank(CardsRank rank) { return rank == 14 ? 1 : rank; }

const char* LoadCardsGetMcPathFilenameCB(CardsPathType /*type*/) { return nullptr; }

const char* LoadCardsGetMcXfileFilenameCB(CardsXfileType type) { return type == 0 ? "DeckSide4.x" : nullptr; }

const char* LoadCardsGetMcTextureFilenameCB(Game* /*game*/, Cards* /*cards*/, CardsTextureFilenameType type,
                                            char* flag, char /*custom*/, void* context) {
  DebugAssertAlt(context != nullptr, __PRETTY_FUNCTION__, "No context");
  // Gives null when there is neither a context nor a LoadCards that has run Setup.
  LoadCards* lc = context ? static_cast<LoadCards*>(context) : g_texture_cb_owner;
  return lc ? lc->GetMcTextureFilenameCB(type, flag) : nullptr;
}

// ---------------------------------------------------------------------------
// Deck options

void DecksSetDefaultOptions(DeckOptionsNew* o, char clear_all) {
  DebugAssertAlt(o != nullptr, __PRETTY_FUNCTION__, "No deck options");
  if (!o) return;
  // clear_all decides only whether the player's custom back paths survive; the chosen deck and
  // back are reset either way.
  if (clear_all) {
    memset(o->custom_backs, 0, sizeof(o->custom_backs));
    o->custom_back_loaded_mobile = 0;
  }
  o->deck_desktop = 1;
  o->back_desktop = 0;
  o->deck_mobile = 0;
  o->back_mobile = 0;
  o->custom_back_loaded_mobile = 0;
}

void DeckGenSetDefaultOptions(DeckGenOptions* o) {
  DebugAssertAlt(o != nullptr, __PRETTY_FUNCTION__, "No deck options");
  if (!o) return;
  memset(o, 0, sizeof(*o));
}

void PrintCardsSetDefaultOptions(PrintCardsOptions* o) {
  if (!o) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "No options.");
    return;
  }
  o->size = o->shape = o->blur = 0;
}

// Without options this reports deck 0, so the DeckGen functions built on it then act on the first
// deck.
EngInt16 DecksGetCurDeckNum(LoadCards* lc) {
  return (lc && lc->GetOptions()) ? lc->GetOptions()->deck_desktop : 0;
}

EngInt16 DecksGetNumDecks(LoadCards* lc, char standard_only) {
  Cards* c = lc->GetCards();
  return static_cast<EngInt16>(standard_only ? c->DecksGetNumStandardDecks() : c->DecksGetNumDecks());
}

int DecksGetNumStandardCardBacksDesktop() { return CARDS_NUM_STANDARD_BACKS; }

// The null makes the shadow type of GetMcTextureFilenameCB yield no file name.
const char* DecksGetCardShadowFilename(LoadCards* /*lc*/) { return nullptr; }

// Numbers 0 to 19 pick a standard back with its matching side; from 20 on they index the custom
// backs, so 23 is custom_backs[3], and the side is a fixed one. A negative number is corrected in
// the player's options, while one past the end is left there. Results are gathered with &=, so one
// failure does not stop the other elements from being set.
char DecksSetupElementPathsForCardBackAndDeckSide(LoadCards* lc, char no_overlay) {
  DeckOptionsNew* o = lc->GetOptions();
  Cards* c = lc->GetCards();
  if (!o) return 0;
  if (o->back_desktop < 0) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Bad cur back desktop %d.", o->back_desktop);
    o->back_desktop = 0;
  }
  char ok = 1;
  if (o->back_desktop < CARDS_NUM_STANDARD_BACKS) {
    ok &= c->GenerateSetElementPathAndFilename(CARDS_ELEMENT_BACK, ".", cards_standard_backs[o->back_desktop]);
    ok &= c->GenerateSetElementPathAndFilename(CARDS_ELEMENT_SIDE, ".", cards_standard_sides[o->back_desktop]);
  } else {
    const int k = o->back_desktop - CARDS_NUM_STANDARD_BACKS;
    if (k < CARDS_NUM_CUSTOM_BACKS) {
      char path[CARDS_CUSTOM_BACK_PATH];
      EngSafeStrcpy(path, o->custom_backs[k], sizeof(path));
      ok &= c->GenerateSetElementFilename(CARDS_ELEMENT_BACK, path);
    } else {
      // Numbers past the twelve custom backs name nothing: the first back.
      ok &= c->GenerateSetElementPathAndFilename(CARDS_ELEMENT_BACK, ".", cards_standard_backs[0]);
    }
    ok &= c->GenerateSetElementPathAndFilename(CARDS_ELEMENT_SIDE, ".", "Side Dark Gray 2");
  }
  if (no_overlay) {
    // Clears any overlay set earlier; the result is not counted in ok.
    c->GenerateSetElementPathAndFilename(CARDS_ELEMENT_BACK_OVERLAY, nullptr, nullptr);
  } else {
    ok &= c->GenerateSetElementPathAndFilename(CARDS_ELEMENT_BACK_OVERLAY, ".", "Back Overlay");
  }
  return ok;
}

int DecksEnsureUsingCorrectDeck(LoadCards* lc) { return lc->GenerateDeckIfNeeded(0, 0, 1); }

// Mode 0 compares deck and quality but not the back, so a change of back needs mode 2. The return
// value reflects the faces alone.
char DecksCheckIfDeckChanged(LoadCards* lc, int mode, void (*notice)(int mode, char on, void* ctx), void* ctx) {
  DecksVars* v = lc->GetDecksVars();
  DeckOptionsNew* o = lc->GetOptions();
  if (!v || !o) return 0;
  if (mode == 0 && v->deck_num == o->deck_desktop && v->quality == static_cast<EngUInt8>(lc->GetTextureQuality())) {
    return 1;
  }
  // Stored before the work, so if generation falls back to deck 0 the options differ from this
  // record and the next mode 0 call runs again.
  v->deck_num = o->deck_desktop;
  v->quality = static_cast<EngUInt8>(lc->GetTextureQuality());
  if (notice) notice(mode, 1, ctx);
  lc->GenerateDeckIfNeeded(0, 0, 1);
  char ok = lc->LoadCardFaces(-1);
  lc->LoadCardBack();
  lc->LoadCardShadow();
  const char* side = lc->GetMcTextureFilenameCB(3, nullptr);
  // The side picture is opaque: no alpha is asked for (the model has none).
  if (side) lc->GetCards()->GetDeckSideModel()->SetMaterialTextureFromFile(0, side, 0, 0, 0);
  if (notice) notice(mode, 0, ctx);
  return ok;
}

char DeckGenLoadSettings(LoadCards* lc) {
  const int n = DecksGetCurDeckNum(lc);
  if (!lc->GetCards()->DecksLoadDeckSettings(n)) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Could not load settings for deck %d", n);
    return 0;
  }
  return 1;
}

char DeckGenSaveSettings(LoadCards* lc) { return lc->GetCards()->DecksSaveDeckSettings(DecksGetCurDeckNum(lc)); }

char DeckGenApplyFilenameSettings(LoadCards* lc, int print_mode) {
  return lc->GetCards()->DecksApplyDeckSettings(DecksGetCurDeckNum(lc), print_mode);
}

// A failed load is logged but does not stop the apply step, whose result alone is returned.
char DeckGenSetupElementsPathAndSettingsForCurDeck(LoadCards* lc, int print_mode) {
  DeckGenLoadSettings(lc);
  return DeckGenApplyFilenameSettings(lc, print_mode);
}

char DeckGenSearchForDecks(LoadCards* lc) { return lc->GetCards()->DecksGetDecksDesktop(); }

// Finds the first exact, case-sensitive match. It does not refresh the deck list, so callers do
// that first when folders may have changed.
int DeckGenGetDeckNumFromName(LoadCards* lc, const char* name) {
  if (!name) return -1;
  Cards* c = lc->GetCards();
  for (int i = 0; i < c->DecksGetNumDecks(); i++) {
    if (strcmp(c->DecksGetDeckNameDesktop(i), name) == 0) return i;
  }
  return -1;
}

const char* DeckGenGetCurrentDeckName(LoadCards* lc) {
  lc->GetCards()->DecksGetDecksDesktop();
  return lc->GetCards()->DecksGetDeckNameDesktop(DecksGetCurDeckNum(lc));
}

// Only makes the folder: the deck list is not refreshed and the new deck is not selected, which is
// left to the caller.
int DeckGenCreateNewDeck(LoadCards* lc, const char* name) {
  if (!CardsIsDeckNameSafe(name)) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Invalid deck name.");
    return 0;
  }
  Cards* c = lc->GetCards();
  const char* dir = c->DecksGetUserDecksDirectory(name, 1, 1);
  if (!dir) return 0;
  const std::string folder(dir);
  if (EngFileExists(folder.c_str(), 0)) return -1;
  // Filled under a temporary name and renamed when complete, so a failed
  // copy never leaves a half-made deck in the list.
  const std::string temp = folder + ".partial";
  // Clears what an earlier unfinished attempt may have left under the temporary name.
  CardsDeleteFolderAndFiles(temp.c_str(), 0);
  if (!EngFileCreateDirectory(temp.c_str(), 1)) return -2;
  static const char* const kFiles[8] = {"Settings.dat", "Base.jpg",   "Suits.jpg",  "Ranks.jpg",
                                        "Aces.jpg",     "Kings.jpg",  "Queens.jpg", "Jacks.jpg"};
  int copied = 0;
  for (const char* f : kFiles) {
    const std::string from = std::string("./Elements/Element Empty/") + f, to = temp + "/" + f;
    if (!EngFileCopyFile(from.c_str(), to.c_str(), 1)) break;
    copied++;
  }
  // Must equal the number of entries in kFiles; a file added there changes this count too.
  if (copied != 8) {
    CardsDeleteFolderAndFiles(temp.c_str(), 0);
    return 0;
  }
  if (!EngFileRenameDirectory(temp.c_str(), folder.c_str())) return 0;
  return 1;
}

char DeckGenDeleteCurrentDeck(LoadCards* lc) {
  Cards* c = lc->GetCards();
  DeckOptionsNew* o = lc->GetOptions();
  if (!o) return 0;
  c->DecksGetDecksDesktop();
  const int n = o->deck_desktop;
  // Standard decks come first in the list, so only numbers from their count up to the total may be
  // deleted.
  if (n < c->DecksGetNumStandardDecks() || n >= c->DecksGetNumDecks()) return 0;
  const char* dir = c->DecksGetUserDecksDirectory(c->DecksGetDeckNameDesktop(n), 0, c->DecksGetDeckKind(n));
  if (!dir) return 0;
  CardsDeleteFolderAndFiles(dir, 1);
  // Compared before the list is refreshed, while n still means the deleted deck; afterwards the
  // numbers may have shifted.
  if (c->DecksGetCurrentDeck() == n) c->GenerateDeleteGeneratedFilesAndDirectory();
  c->DecksGetDecksDesktop();
  // The number is kept where possible, so the following deck becomes current. Deleting deck 5 of
  // six leaves five decks, and the choice moves to 4. An empty list would give -1, which the next
  // line turns into 0.
  if (o->deck_desktop >= c->DecksGetNumDecks()) o->deck_desktop = static_cast<EngInt16>(c->DecksGetNumDecks() - 1);
  if (o->deck_desktop < 0) o->deck_desktop = 0;
  return 1;
}

char DeckGenDeleteGeneratedFilesForCurrentDeck(LoadCards* lc) {
  return lc->GetCards()->GenerateDeleteGeneratedFilesAndDirectory();
}
