// Joining the card engine to the game: LoadCards configures the engine for
// the table (card size, deck folders, file-name callbacks), makes sure the
// player's deck is generated and loads its faces, back, shadow and deck side.
// The deck-choice functions hold the player's deck options and their
// defaults, turn the chosen card back into the generator's back and side
// elements, and offer the deck screens their operations on the current deck.
//
// The game hands LoadCards the player's deck options record, the card
// texture quality of the start-up settings and the four-colour choice; the
// functions below take the LoadCards in place of the game.
#pragma once

#include "Cards.h"

extern const float CARD_ORIG_WIDTH;
extern const float CARD_ORIG_HEIGHT;
extern const float CARD_ORIG_THICKNESS;

// The game's record of the deck last made ready.
struct DecksVars {
  DecksVars();
  int deck_num;          // -1: nothing made ready
  EngUInt8 quality;      // 255: nothing made ready
  EngUInt8 loader_value;
  char deck_name[CARDS_DECK_NAME_SIZE];  // the name of the deck last made ready
  int name_deck_num;                     // its number when it was made ready
};

typedef char (*LOADCARDS_FOUR_COLOUR_CB)(void* context);

enum { CARDS_NUM_STANDARD_BACKS = 20 };
// Back picture and side picture of the standard card backs.
extern const char cards_standard_backs[CARDS_NUM_STANDARD_BACKS][24];
extern const char cards_standard_sides[CARDS_NUM_STANDARD_BACKS][24];

// A deck name that may become a folder name: no '/', '\', "..", leading '.',
// or control bytes, 1 to 31 characters.
char CardsIsDeckNameSafe(const char* name);

class LoadCards {
 public:
  LoadCards(Game* game, Cards* cards);

  // The player's options, the game's deck record and the start-up quality.
  void SetPlayer(DeckOptionsNew* options, DecksVars* vars) {
    options_ = options;
    vars_ = vars;
  }
  void SetTextureQuality(int quality) { quality_ = quality; }
  int GetTextureQuality() const { return quality_; }
  DeckOptionsNew* GetOptions() const { return options_; }
  DecksVars* GetDecksVars() const { return vars_; }
  Cards* GetCards() const { return cards_; }
  Game* GetGame() const { return game_; }

  // Stores the callback; the card size; on the desktop the deck folders
  // ("./Deck Settings", "./Elements", gen_root or the data folder's
  // "DeckGen"), the three file-name callbacks and TGA file types.
  char Setup(LOADCARDS_FOUR_COLOUR_CB cb, void* context, const char* gen_root);
  void SetupDimensions(float base_width, float base_height);
  // 1, 0, or -1 without a game.
  int CreateGraphics();
  void DestroyGraphics();
  // -1 failure, 0 up to date, 1 generated.
  int GenerateDeckIfNeeded(char dont_load_faces, char for_print, char check_colours);
  // Told how far a generation of the deck's pictures has come (pictures
  // done of the total; the last call has done == total), so that the host
  // can show it: generating blocks the main loop for a second or so.
  void SetGenerateProgress(void (*cb)(int done, int total, void* context), void* context) {
    progress_cb_ = cb;
    progress_context_ = context;
  }
  char IsFourColorDeckNeeded();
  char LoadCardFaces(int n);
  char LoadCardFace(EngUInt8 option, CardsSuit suit, CardsRank rank);
  char LoadCardBack();
  char LoadCardShadow();
  char UpdateGenerationDetailsWithTextureQuality(char for_print);
  const char* GetMcTextureFilenameCB(CardsTextureFilenameType type, char* out_flag);

  float GetTableCardWidth() const { return width_; }
  float GetTableCardHeight() const { return height_; }
  float GetTableCardThickness() const { return thickness_; }

 private:
  Game* game_;
  Cards* cards_;
  LOADCARDS_FOUR_COLOUR_CB four_cb_;
  void* four_context_;
  char path_[1024];
  float width_, height_, thickness_;
  float base_w_, base_h_, base_mean_;
  float half_w_, half_h_;
  DeckOptionsNew* options_;
  DecksVars* vars_;
  int quality_;
  EngUInt8 option_byte_;
  void (*progress_cb_)(int done, int total, void* context) = nullptr;
  void* progress_context_ = nullptr;
};

void LoadCardsGetDefaultCardSizes(float* width, float* height, float* thickness);
void LoadCardsGetModelSizes(float* width, float* height, float* thickness);
CardsRank LoadCardsConvertRankToCardsRank(CardsRank rank);
const char* LoadCardsGetMcPathFilenameCB(CardsPathType type);
const char* LoadCardsGetMcXfileFilenameCB(CardsXfileType type);
const char* LoadCardsGetMcTextureFilenameCB(Game* game, Cards* cards, CardsTextureFilenameType type, char* flag,
                                            char custom, void* context);

// Deck options.
void DecksSetDefaultOptions(DeckOptionsNew* options, char clear_all);
void DeckGenSetDefaultOptions(DeckGenOptions* options);
void PrintCardsSetDefaultOptions(PrintCardsOptions* options);
EngInt16 DecksGetCurDeckNum(LoadCards* lc);
EngInt16 DecksGetNumDecks(LoadCards* lc, char standard_only);
int DecksGetNumStandardCardBacksDesktop();
const char* DecksGetCardShadowFilename(LoadCards* lc);
char DecksSetupElementPathsForCardBackAndDeckSide(LoadCards* lc, char no_overlay);
int DecksEnsureUsingCorrectDeck(LoadCards* lc);
// Mode 0 acts only when the deck or quality changed; 1 (new deck) and 2 (new
// back) always act. The notice hook, when given, is shown around the work.
char DecksCheckIfDeckChanged(LoadCards* lc, int mode, void (*notice)(int mode, char on, void* ctx), void* ctx);
char DeckGenLoadSettings(LoadCards* lc);
char DeckGenSaveSettings(LoadCards* lc);
char DeckGenApplyFilenameSettings(LoadCards* lc, int print_mode);
char DeckGenSetupElementsPathAndSettingsForCurDeck(LoadCards* lc, int print_mode);
char DeckGenSearchForDecks(LoadCards* lc);
int DeckGenGetDeckNumFromName(LoadCards* lc, const char* name);
const char* DeckGenGetCurrentDeckName(LoadCards* lc);
// 1 created, 0 failed, -1 a deck of that name exists, -2 folder not made.
int DeckGenCreateNewDeck(LoadCards* lc, const char* name);
char DeckGenDeleteCurrentDeck(LoadCards* lc);
char DeckGenDeleteGeneratedFilesForCurrentDeck(LoadCards* lc);
