// The lobby screen 'mpNW': the layout class NetworkCollectionController (one
// titled window "MainWin" with the players online, the lobby games, the
// current game's players, the chat box and their buttons) and the handler
// NetworkCC, which forwards the screen's start, tick and buttons to the
// game's lobby connection manager (NetworkControl). The lists, the status
// line and the Join, Create, Invite, Start and End actions are the lobby
// overlay's; NetworkControl connects them to these controls.
//
// Main thread only.
#pragma once

#include "MWinScreens.h"

class NetworkControl;
class NetworkGameHost;

class NetworkCollectionController : public MWinCollectionController {
 public:
  char CreateCollection(MWin* mwin) override;
  void RemoveVars() override;

  // The control with a layout id ("Players", "ChatEntry", ...), or null.
  MWinButton* GetControl(const char* id) const;

  MWinButton* PlayersText = nullptr;
  MWinButton* Players = nullptr;
  MWinButton* ReportPlayer = nullptr;
  MWinButton* PlayersInfo = nullptr;
  MWinButton* Info = nullptr;
  MWinButton* Status = nullptr;
  MWinButton* GamesText = nullptr;
  MWinButton* Games = nullptr;
  MWinButton* JoinGame = nullptr;
  MWinButton* CreateGame = nullptr;
  MWinButton* GameText = nullptr;
  MWinButton* GameBg = nullptr;
  MWinButton* GamePlayers = nullptr;
  MWinButton* GameInvite = nullptr;
  MWinButton* GameStart = nullptr;
  MWinButton* GameEnd = nullptr;
  MWinButton* Sleep = nullptr;
  MWinButton* SleepInfo = nullptr;
  MWinButton* ChatTitleText = nullptr;
  MWinButton* ChatTexts = nullptr;
  MWinButton* ChatSend = nullptr;
  MWinButton* ChatEntry = nullptr;
  MWinButton* ChatInfo = nullptr;

 protected:
  ~NetworkCollectionController() = default;
};

class NetworkCC final : public NetworkCollectionController {
 public:
  // host: the game's network glue; its NetworkGame's NetworkControl serves
  // the screen. Null until the game offers one.
  NetworkCC(MWinScreens* screens, NetworkGameHost* host);
  ~NetworkCC() = default;
  void SetHost(NetworkGameHost* host) { host_ = host; }

  // Without a NetworkControl: the start logs "Internal error." and goes
  // back; a press logs it, goes back and is not handled; the tick does nothing.
  void StartingCB(void* data) override;
  void TickCB() override;
  // The lobby is drawn by the game after the GUI (NetworkControl::Render).
  void RenderCB(MWinRenderStage) override {}
  char ButtonsCallback(MWinButton* button, MWinButtonCallbackInfo* info) override;

 private:
  NetworkControl* Control() const;
  NetworkGameHost* host_;
};
