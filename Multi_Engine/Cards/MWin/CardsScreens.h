// The deck screens: the decks screen 'cDEK' (deck, card back, colours and
// texture quality; New, Edit, Delete, Print, Upload), the print screen 'cPRT',
// the deck generator 'cDGN' with its seven element panels built into its
// own window, and the upload screen 'cPUB' (CardsPublish.h). The game hands the screens what they edit through a
// CardsScreensHost; the screens never see the game's types.
#pragma once

#include "CardsDeckChoice.h"
#include "CardsScreensRules.h"
#include "EngTexture.h"
#include "MWinScreens.h"

class GetFile;
class GetFileWin;

enum : euint {
  CARDS_DECKS_SCREEN_ID = 0x6344454Bu,   // 'cDEK'
  CARDS_DECKGEN_SCREEN_ID = 0x6344474Eu, // 'cDGN'
  CARDS_PRINT_SCREEN_ID = 0x63505254u,   // 'cPRT'
  CARDS_UPLOAD_SCREEN_ID = 0x63505542u,  // 'cPUB'
};

// Game state byte values the deck screens use.
enum { CARDS_STATE_MENUS = 2, CARDS_STATE_PLAYING = 3, CARDS_STATE_DECKS = 4, CARDS_STATE_DECKGEN = 5 };

// What the deck screens read and write of the game, the player and the
// start-up settings. Every pointer must stay valid while a screen shows.
struct CardsScreensHost {
  LoadCards* lc = nullptr;
  EngUInt8* texture_quality = nullptr;  // start-up setting 0..3
  EngInt8* game_state = nullptr;        // the game's state byte
  EngUInt8* decks_page = nullptr;       // 0 deck page, 1 card-back page
  EngUInt8* four_colour = nullptr;      // "Use 4 Colours when applicable"
  EngUInt8* edit_selection = nullptr;   // deck generator selection 0..8
  char* picture_folder = nullptr;       // 512 bytes: where the back chooser opens
  PrintCardsOptions* print = nullptr;
  char* editor = nullptr;               // 512 bytes: the picture editor program
  const char* game_name = "Fernhollow Hearts";
  // Back to the table or the previous screen (the game's options-screen close).
  void (*options_screen_done)(void* context) = nullptr;
  void* context = nullptr;
  // Where print runs write (null: the XDG Downloads folder and the data folder).
  const char* print_out_base = nullptr;
  const char* print_work_folder = nullptr;
  // The deck upload: the player's publisher name (66 bytes), name, country
  // code, numeric id, the start-up settings' flag that shows the start-up
  // window at the next start, and the product's compact name.
  char* publisher_name = nullptr;
  const char* player_name = nullptr;
  const char* country_code = nullptr;
  const EngUInt16* player_id = nullptr;
  EngUInt8* show_startup_window = nullptr;
  const char* compact_game_name = "FernhollowHearts";
};

// One control of a generated layout.
struct CardsControlDef {
  const char* id;
  MWinButtonType kind;
  const char* texbut;
  const char* text;
  float x, y, w, h;
  MWinTextAlign align;
  float sx, sy;
};
// Adds the controls in order to the window with font "Main", white text at
// alpha 0.7; 0 when any could not be added (all are tried).
char CardsAddControls(MWinWindow* window, const CardsControlDef* defs, int count);

// A language token's text, or the token itself when the texts lack it.
const char* CardsText(const char* token);

class DecksCC final : public MWinCollectionController {
 public:
  DecksCC(MWinScreens* screens, CardsScreensHost* host);
  ~DecksCC();
  char CreateCollection(MWin* mwin) override;
  void RemoveVars() override;
  // Appends the screen's controls to the window, the page background "Bg"
  // first; the screen then works on that window's controls.
  char AddMainWinWindowButtonsToWindowNormal(MWinWindow* window);
  // The options screen's Decks page: its controls and its finishing step
  // (DoneCB with the flag clear).
  static char AddPageControls(MWinCollectionController* decks, MWinWindow* window);
  static void PageDone(MWinCollectionController* decks);
  void StartingCB(void* data) override;
  void TickCB() override;
  void RenderCB(MWinRenderStage stage) override;
  char ButtonsCallback(MWinButton* button, MWinButtonCallbackInfo* info) override;
  void DoneCB(char leave);
  char CreateGraphics();
  void DestroyGraphics();
  void Exit();

  // Steps the tests and the game reach directly.
  void UpdateCB();
  void DeckCB();
  void FourColorsCB();
  void TexQualCB();
  void NewCB();
  void AfterNewPopupCB(signed char result);
  void EditCB();
  void DeleteCB();
  void AfterDeletePopupCB(signed char result);
  void PrintCB();
  void UploadCB();
  void CardCB(MWinButtonCallbackInfo* info, int slot);
  void CardEditCB(int slot);
  // The back-picture chooser's outcome (result 1: a file was chosen).
  void CardEditFileChosenCB(GetFile* browser, char result);
  GetFileWin* GetChooser() { return chooser_; }
  char LoadCardBackDesktop(int slot);
  char* GetNewNameBuffer() { return new_name_; }
  EngTexture* GetPreview(int k) { return &previews_[k]; }
  EngTexture* GetBack(int slot) { return &backs_[slot]; }
  const DecksBackPanel* GetBackPanel() const { return &panel_; }
  EngInt8 GetSavedGameState() const { return saved_state_; }

 private:
  char LoadDeckGraphics();
  void SetupPanel();
  void RestoreGameState();
  void ConfirmedDelete();
  void Notice(const char* token);
  void Apply(int mode);
  MWinButton* B(const char* id) const;

  CardsScreensHost* host_;
  EngInt8 saved_state_ = -1;
  EngTexture previews_[7];
  EngTexture backs_[DECKS_NUM_BACK_SLOTS];
  char new_name_[CARDS_DECK_NAME_SIZE] = {0};
  EngInt16 deck_before_load_ = 0;
  DecksBackPanel panel_;
  MWinWindow* window_ = nullptr;
  GetFileWin* chooser_ = nullptr;
  int card_edit_num_ = -1;
};

class PrintCC final : public MWinCollectionController {
 public:
  PrintCC(MWinScreens* screens, CardsScreensHost* host);
  char CreateCollection(MWin* mwin) override;
  void RemoveVars() override;
  void StartingCB(void* data) override;
  void TickCB() override {}
  void RenderCB(MWinRenderStage) override {}
  char ButtonsCallback(MWinButton* button, MWinButtonCallbackInfo* info) override;
  // The whole print run; 1 when the seven sheets were written.
  char DoCreateFiles();
  const char* GetLastOutputFolder() const { return out_folder_; }

 private:
  CardsScreensHost* host_;
  char out_folder_[1024] = {0};
};

class DeckGenCC;

// One element panel: its controls are added to the deck generator's window.
class DeckGenPanelCC final : public MWinCollectionController {
 public:
  DeckGenPanelCC(MWinScreens* screens, DeckGenCC* owner, const char* name, const CardsControlDef* defs, int count);
  char CreateCollection(MWin* mwin) override;
  void RemoveVars() override { collection_ = nullptr; MainWin = nullptr; }
  void StartingCB(void*) override {}
  void TickCB() override {}
  void RenderCB(MWinRenderStage) override {}
  char ButtonsCallback(MWinButton* button, MWinButtonCallbackInfo* info) override;
  char AddMainWinWindowButtonsToWindowNormal(MWinWindow* window);
  const char* GetName() const { return name_; }

 private:
  DeckGenCC* owner_;
  const char* name_;
  const CardsControlDef* defs_;
  int count_;
};

class DeckGenCC final : public MWinCollectionController {
 public:
  DeckGenCC(MWinScreens* screens, CardsScreensHost* host);
  ~DeckGenCC();
  char CreateCollection(MWin* mwin) override;
  void RemoveVars() override;
  void StartingCB(void* data) override;
  void TickCB() override;
  void RenderCB(MWinRenderStage stage) override;
  char ButtonsCallback(MWinButton* button, MWinButtonCallbackInfo* info) override;
  char CreateGraphics();
  void DestroyGraphics();
  void DoneCB();
  CardsScreensHost* GetHost() { return host_; }
  void Exit();

  void UpdateButtons();
  void UpdateButtonPictures();
  void RegeneateCurrentCards();
  void LoadElementTexture();
  void LoadCardGraphics(char all);
  void EditElemCB();
  void ConfigCB();
  void GetEditorFileDoneCB(GetFile* browser, char result);
  GetFileWin* GetChooser() { return chooser_; }
  char IsDeckChanged() const { return deck_changed_; }
  int GetRegenerations() const { return regenerations_; }
  EngTexture* GetPreview(int selection, int n) { return &previews_[selection][n]; }
  DeckGenFileWatch* GetFileWatch() { return &watch_; }

 private:
  void RestoreGameState();
  void RegenerateDeck();
  void GenerateIfNeeded();
  const char* ElementPath();
  void BindPanels();
  MWinButton* B(const char* id) const;
  int Selection() const;

  CardsScreensHost* host_;
  DeckGenPanelCC* panels_[7];
  EngInt8 saved_state_ = -1;
  char deck_changed_ = 0;
  int regenerations_ = 0;
  DeckGenFileWatch watch_;
  EngTexture previews_[DECKGEN_NUM_SELECTIONS][DECKGEN_MAX_PREVIEWS];
  EngTexture element_;
  char element_path_[1024] = {0};
  GetFileWin* chooser_ = nullptr;
  char editor_folder_[512] = {0};
};

class PublishCC;

// Creates and registers the four screens' controllers.
class CardsScreens {
 public:
  CardsScreens(MWinScreens* screens, CardsScreensHost* host);
  ~CardsScreens();
  char AddScreens();
  void CreateGraphics();
  void DestroyGraphics();
  DecksCC* GetDecks() { return decks_; }
  PrintCC* GetPrint() { return print_; }
  DeckGenCC* GetDeckGen() { return deckgen_; }
  PublishCC* GetPublish() { return publish_; }

 private:
  MWinScreens* screens_;
  DecksCC* decks_;
  PrintCC* print_;
  DeckGenCC* deckgen_;
  PublishCC* publish_;
};
