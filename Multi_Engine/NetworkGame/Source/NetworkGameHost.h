// What the multiplayer system's glue needs of the game that owns it: the
// loaded player and account, the screens and the game's answers about its own
// state. The game implements it; tests give a host of their own.
#pragma once

#include "EngTypes.h"

class Account;
class EngFont;
class MWin;
class MWinScreens;
class MpPreGameControl;
class MpSounds;
struct MpSystemConnectedGame;
class NetworkGame;
class UserClass;

class NetworkGameHost {
 public:
  virtual ~NetworkGameHost() = default;
  virtual UserClass* GetUser() = 0;      // null when the game has none
  virtual Account* GetAccount() = 0;     // null without an online account
  virtual MWin* GetMWin() = 0;
  virtual MWinScreens* GetScreens() = 0;
  virtual EngFont* GetFont() = 0;
  virtual MpSounds* GetMpSounds() = 0;   // null when the game has no sound set
  virtual NetworkGame* GetNetworkGame() = 0;
  virtual euint GetMainScreenID() = 0;
  virtual euint GetOptionsScreenID() = 0;
  // A network game of cards is being played (or set up).
  virtual char IsMultiplayerGame() = 0;
  virtual void ReturnToMainMenu() = 0;
  virtual void OptionsScreenDone() = 0;
  // The start-up settings ask for the version check at the next start.
  virtual void AskForVersionCheckAtNextStart() = 0;
  // A started lobby game's room was made: the game's pre-game side registers
  // its screen callbacks with it (MpPreGameControl::SetupCallbacks) and
  // answers 1; 0 refuses the room. A game without a pre-game side refuses.
  virtual char SetupPreMpGame(MpPreGameControl* room);
  // The players came together by direct address (or the lobby): the game
  // opens its pre-game room from the record, whose peer it takes. 0 when it
  // could not (a game without a room always); a peer still left in the
  // record is then the caller's to free.
  // The computer goes to sleep (1) or wakes (0) while a network game is set
  // up or played: the game's room announces it. 0 without a room.
  virtual char LocalPlayerSuspendingMpGame(char suspending) {
    (void)suspending;
    return 0;
  }
  // The network game is about to be removed, and with it the room the lobby
  // handed over: the game lets go of that room now.
  virtual void NetworkGameRemoving() {}
  // The program ends while the local player is in a network game's room or
  // game: the game tells the room that the player left for the reason (a
  // quit that counts, 3, or one that does not, 5), so that the others go on
  // at once, and lets go of the room. Nothing without a room.
  virtual void LocalPlayerExitingMpGame(int reason) { (void)reason; }
  virtual char StartRoomFromConnectedGame(MpSystemConnectedGame* record, char game_type) {
    (void)record;
    (void)game_type;
    return 0;
  }
};
