// The options screen 'OPTN': one window with a category choice across its
// top that shows one page of options at a time. The pages belong to other
// screen controllers; the game's screen set hands each page's controller,
// its control builder and its finishing step to the screen, which builds
// the page's controls into its own window, starts the page, passes it the
// presses, ticks and drawing, and places its controls under the choice.
// Main thread only.
#pragma once

#include "EngTypes.h"
#include "MWinScreens.h"

class MWinButton;
class MWinWindow;
struct UserOptions;

// Menu types in the order of the category choice.
enum OptionsMenuType {
  OPTIONS_MAIN = 0,
  OPTIONS_DISPLAY,
  OPTIONS_DECKS,
  OPTIONS_BOARDS,
  OPTIONS_STARTUP,
  OPTIONS_CAMERAS,
  OPTIONS_LIGHTS,
  OPTIONS_SYSTEM,
  OPTIONS_KEYS,
  OPTIONS_NETWORK,
  OPTIONS_NUM_MENU_TYPES
};

// One hosted page.
struct OptionsPage {
  MWinCollectionController* controller = nullptr;
  // Appends the page's desktop controls to the window, its page background first.
  char (*add_controls)(MWinCollectionController* controller, MWinWindow* window) = nullptr;
  // Finishes the page when it is left (its DoneCB with the flag clear); null: nothing to do.
  void (*done)(MWinCollectionController* controller) = nullptr;
  // The controllers that draw for this page in the menus and during a game (null: none).
  MWinCollectionController* render_in_menus = nullptr;
  MWinCollectionController* render_in_game = nullptr;
};

// What the screen asks of the game; an unset hook does nothing.
struct OptionsGameHooks {
  void* context = nullptr;
  // 2 in the menus, 3 at the table (other values: the decks screens over a game).
  char (*game_state)(void* context) = nullptr;
  // The loaded player's options; null without a player.
  UserOptions* (*user_options)(void* context) = nullptr;
  // Card sounds on or off and both volumes applied to the game's sounds.
  void (*apply_card_sounds)(void* context) = nullptr;
  // Saves the loaded player's record.
  void (*save_player)(void* context) = nullptr;
  // Game::OptionsScreenDone: back to the table.
  void (*options_screen_done)(void* context) = nullptr;
  // The board-set editor: whether its controls are in the options window,
  // closing it (its DoneCB without callback information), and forgetting it.
  char (*board_editor_open)(void* context) = nullptr;
  void (*board_editor_close)(void* context) = nullptr;
  void (*board_editor_forget)(void* context) = nullptr;
};

class OptionsCollectionController : public MWinCollectionController {
 public:
  char CreateCollection(MWin* mwin) override;
  void RemoveVars() override;
  MWinCollection* AddCollectionToDesktop(MWin* mwin, MWinDesktop* desktop);
  MWinWindow* AddMainWinWindowToCollectionNormal(MWinCollection* collection);
  char AddMainWinWindowButtonsToWindowNormal(MWinWindow* window);
  MWinButton* GetTypeBg() const { return type_bg_; }
  MWinButton* GetType() const { return type_; }

 protected:
  ~OptionsCollectionController() = default;
  MWinButton* type_bg_ = nullptr;
  MWinButton* type_ = nullptr;
};

class OptionsCC final : public OptionsCollectionController {
 public:
  // The screen registers itself as the one pages reach through OptionsCCGet.
  OptionsCC(MWinScreens* screens, const OptionsGameHooks* hooks);
  ~OptionsCC();

  void SetPage(int menu_type, const OptionsPage& page);
  const OptionsPage* GetPage(int menu_type) const;

  void StartingCB(void* data) override;
  void TickCB() override;
  void RenderCB(MWinRenderStage stage) override;
  char ButtonsCallback(MWinButton* button, MWinButtonCallbackInfo* info) override;

  void SetupTypes();
  void TypeCB(MWinButtonCallbackInfo* info);
  void BackCB(char leave);
  void MoveButtons(MWinButton* page_bg);
  char IsMenuType(EngInt8 index);
  char IsCurrentMenuTypeBoards() { return IsCurrent(OPTIONS_BOARDS); }
  char IsCurrentMenuTypeCameras() { return IsCurrent(OPTIONS_CAMERAS); }
  char IsCurrentMenuTypeDecks() { return IsCurrent(OPTIONS_DECKS); }
  char IsCurrentMenuTypeGeneral() { return IsCurrent(OPTIONS_MAIN); }
  char IsCurrentMenuTypeLights() { return IsCurrent(OPTIONS_LIGHTS); }
  char IsCurrentMenuTypeKeys() { return IsCurrent(OPTIONS_KEYS); }
  char IsCurrentMenuTypeNetwork() { return IsCurrent(OPTIONS_NETWORK); }
  const ENG_CHAR* GetTypeHeading(int index, MWinButton* button);
  static const ENG_CHAR* GetTypeHeading_Static(int index, MWinButton* button, void* options);
  // The window title of a category (the heading's long form); "?" for none.
  const ENG_CHAR* GetTypeTitle(int index);
  void OpenDisplayOptions() { OpenPage(OPTIONS_DISPLAY); }
  void OpenSetsOptions() { OpenPage(OPTIONS_BOARDS); }

  // The stored category (the player's options category; 0 without a player).
  EngInt8 GetCategory();
  int GetNumCategories() const { return num_categories_; }
  const char* GetPageBgID() const { return page_bg_id_; }

 private:
  char IsCurrent(int menu_type);
  void SetCategory(EngInt8 category);
  char GameState() const;
  void OpenPage(int menu_type);
  const OptionsPage* CurrentPage();

  const OptionsGameHooks* hooks_;
  OptionsPage pages_[OPTIONS_NUM_MENU_TYPES];
  char page_bg_id_[32];
  EngInt8 menu_index_[OPTIONS_NUM_MENU_TYPES];
  EngInt8 num_categories_ = 0;
  EngInt8 fallback_category_ = 0;  // used while no player is loaded
};

// The options screen the game created (null before and after).
OptionsCC* OptionsCCGet();
// OptionsCC::MoveButtons for pages: logs "No game" without a game and "No
// cc" without an options screen.
void OptionsControlMoveButtons(Game* game, MWinButton* page_bg);
