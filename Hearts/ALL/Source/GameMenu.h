// The actions that take the player from the table to other screens and back:
// the keyboard accelerators read from the engine's key-state table every
// tick, the return to the main menu (Escape, the "Menu" corner, the end of a
// network game) and the one-call actions that open a given screen.
//
// Keys: an entry of eng_key_down is 2 while the key is down; an accelerator
// fires at 2 or more and clears the entry, so holding a key acts once.
// Letters are stored upper-case; Shift is entry 228 and Command 231 (Ctrl on
// this platform).
#pragma once
#include "EngTypes.h"

// Screen identifiers: four characters packed into 32 bits.
#define GAME_MENU_ID(a, b, c, d)                                                                      \
  ((static_cast<euint>(a) << 24) | (static_cast<euint>(b) << 16) | (static_cast<euint>(c) << 8) | \
   static_cast<euint>(d))
enum : euint {
  _MAIN_SCREEN_ID = GAME_MENU_ID('M', 'A', 'I', 'N'),
  _OPTIONS_SCREEN_ID = GAME_MENU_ID('O', 'P', 'T', 'N'),
  _GENERAL_SCREEN_ID = GAME_MENU_ID('G', 'E', 'N', 'L'),
  _HELP_SCREEN_ID = GAME_MENU_ID('H', 'E', 'L', 'P'),
  _KEYS_SCREEN_ID = GAME_MENU_ID('K', 'E', 'Y', 'S'),
  _DISPLAY_SCREEN_ID = GAME_MENU_ID('D', 'I', 'S', 'P'),
  _PAUSE_SCREEN_ID = GAME_MENU_ID('P', 'A', 'U', 'S'),
  _STARTUP_SCREEN_ID = GAME_MENU_ID('S', 'T', 'A', 'R'),
  _SETS_SCREEN_ID = GAME_MENU_ID('m', 'S', 'E', 'T'),
  _SET_EDITOR_SCREEN_ID = GAME_MENU_ID('m', 'S', 'E', 'D'),
  _CAMERAS_SCREEN_ID = GAME_MENU_ID('m', 'C', 'A', 'M'),
  _LIGHTING_SCREEN_ID = GAME_MENU_ID('m', 'L', 'I', 'G'),
  _DECKS_SCREEN_ID = GAME_MENU_ID('c', 'D', 'E', 'K'),
  _DECK_GEN_SCREEN_ID = GAME_MENU_ID('c', 'D', 'G', 'N'),
};

enum {
  GAME_MENU_KEY_ESCAPE = 27,
  GAME_MENU_KEY_SHIFT = 228,
  GAME_MENU_KEY_COMMAND = 231,
};

// What the menu actions need of the program around them. The game implements
// it; tests give their own.
class GameMenuHost {
 public:
  virtual ~GameMenuHost() {}
  virtual char HasGuiRoot() = 0;
  virtual int GetStage() = 0;
  virtual void SetStage(int stage) = 0;
  // The game's own screens (menus, options, help...).
  virtual char AreScreensOn() = 0;
  virtual void EndScreens() = 0;
  virtual void StartScreen(euint id) = 0;
  virtual void GotoScreen(euint id) = 0;
  virtual char IsPopupOn() = 0;
  virtual void ClosePopup() = 0;
  // The deck screens (stage 4 decks, 5 deck generator) leave through their own exits.
  virtual void ExitDeckScreens(int stage) = 0;
  // The table.
  virtual char IsNetworkGame() = 0;
  virtual char IsGameOver() = 0;
  virtual void PauseNetworkGame(char game_over) = 0;
  // Stores the clock's elapsed time and saves the local game.
  virtual void SaveLocalGame() = 0;
  virtual void SetLocalGameType() = 0;
  virtual void PauseGameClock() = 0;
  virtual void SetCamera(int n) = 0;
  virtual void CameraChanged() = 0;
  virtual int GetNumDesktopSets() = 0;
  virtual int GetCurrentSet() = 0;
  virtual void SetDesktopSet(int n) = 0;
  // The current deck is a player-made deck within the generated decks' range.
  virtual char IsCurrentDeckOwn() = 0;
  virtual void NewGame(char type) = 0;
  virtual void CloseProgram() = 0;
};

class GameMenu {
 public:
  explicit GameMenu(GameMenuHost* host);
  GameMenu(const GameMenu&) = delete;
  GameMenu& operator=(const GameMenu&) = delete;

  void HandleAccelerators();
  void StartScreen(euint id);
  void ReturnToMainMenu();

  // n = 'c' pauses the clock and opens the board sets; 0..sets-1 chooses one.
  void BoardsCB(char n);
  // n = 10 opens the cameras screen; a negative n does nothing; else camera n.
  void CameraCB(char n);
  void EditDeckCB();
  void EditSetCB();
  void OptionsCB();
  void SetsCB() { StartIfScreensOff(_SETS_SCREEN_ID); }
  void PauseCB() { StartIfScreensOff(_PAUSE_SCREEN_ID); }
  void LightingCB() { StartIfScreensOff(_LIGHTING_SCREEN_ID); }
  void StartupCB() { StartIfScreensOff(_STARTUP_SCREEN_ID); }
  void HelpCB() { GotoOrStart(_HELP_SCREEN_ID); }
  void KeysCB() { GotoOrStart(_KEYS_SCREEN_ID); }
  void DisplayCB() { GotoOrStart(_DISPLAY_SCREEN_ID); }
  void DeckCB() { GotoOrStart(_DECKS_SCREEN_ID); }
  void NewCB(char type);
  void MainMenuCB() { ReturnToMainMenu(); }
  void QuitCB();

 private:
  // Whether the key is down; when it is, the entry is cleared (acts once).
  static char TakeKey(int key);
  char GuiOk();
  void StartIfScreensOff(euint id);
  void GotoOrStart(euint id);

  GameMenuHost* host_;
};
