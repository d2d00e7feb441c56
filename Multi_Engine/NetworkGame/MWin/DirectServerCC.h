// The direct server screen 'mpDS': hosts a connection on the player's port
// without the lobby, shows the local and internet addresses for the opponent
// to type in (with copy buttons and a link to an address-lookup page) and
// counts the clients that connect. Every start of the screen hosts at once;
// "Stop Hosting" stops, and Quit ends the host and goes back. Once a client
// is connected "Start Game" hands the players (at most four, the host
// included; a full room starts by itself) to the game's pre-game room
// (NetworkGameHost::StartRoomFromConnectedGame).
//
// Main thread only; the address lookup and the host start block the frame.
#pragma once

#include "EngTypes.h"
#include "MWinScreens.h"

class MpDirectGame;
class NetworkGameHost;
struct MpOptions;
struct OptionsGameHooks;

// The address-lookup page (the setting "AddressLookupPage") and the host name
// its button shows.
const char* DirectServerAddressLookupPage();
const char* DirectServerAddressLookupHost();

// The waiting line for animation step 0 to 5: a "=" between angle brackets.
void DirectServerWaitingLine(int step, char* out, size_t size);

class DirectServerCollectionController : public MWinCollectionController {
 public:
  enum {
    PlayersText, CopyLIP1, LIP1, Status, LIP1Text, CopyIIP, IIP, IIPText, Port, PortText, Host, CopyLIP2, LIP2,
    LIP2Text, IIPTextNote, WhatIsMyIP, Quit, Title, StartGame, kNumControls
  };
  char CreateCollection(MWin* mwin) override;
  void RemoveVars() override;
  MWinButton* Control(int n) const { return n >= 0 && n < kNumControls ? controls_[n] : nullptr; }

 protected:
  ~DirectServerCollectionController() = default;
  MWinButton* controls_[kNumControls] = {};
};

class DirectServerCC final : public DirectServerCollectionController {
 public:
  DirectServerCC(MWinScreens* screens, const OptionsGameHooks* hooks);
  ~DirectServerCC();
  void SetHooks(const OptionsGameHooks* hooks) { hooks_ = hooks; }
  void SetDebugLevels(char info, char connection, char transport);
  // The game whose room the players go to, and the local player's name.
  void SetGame(NetworkGameHost* game) { game_host_ = game; }
  void SetPlayerNameCB(const char* (*cb)(void* context), void* context) {
    player_name_cb_ = cb;
    player_name_context_ = context;
  }

  void StartingCB(void* data) override;
  void TickCB() override;
  void RenderCB(MWinRenderStage) override {}
  char ButtonsCallback(MWinButton* button, MWinButtonCallbackInfo* info) override;

  void SetupButtons();
  void PortCB();
  void HostCB();
  bool HostGame();
  void CopyIpCB(int which);
  void ExitDirectServer();
  void QuitCB();
  // Hands the clients connected so far over to the room.
  void StartGameCB();

  char IsHosting() const { return hosting_; }
  int GetNumClients() const { return clients_; }
  MpDirectGame* GetHost() const { return host_; }

 private:
  MpOptions* Options() const;
  void GoToRoom();

  const OptionsGameHooks* hooks_;
  char hosting_ = 0;
  int clients_ = 0;
  char info_ = 0, connection_debug_ = 0, transport_debug_ = 0;
  double next_status_time_ = 0;
  unsigned char step_ = 0;
  MpDirectGame* host_ = nullptr;
  NetworkGameHost* game_host_ = nullptr;
  const char* (*player_name_cb_)(void* context) = nullptr;
  void* player_name_context_ = nullptr;
  int port_edit_ = 0;     // the port field's number
  char port_typed_ = 0;   // the field's editing ended: take its number
  char status_[96] = {0};
};
