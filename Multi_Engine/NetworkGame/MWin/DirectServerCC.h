// The direct server screen 'mpDS': hosts a connection on the player's port
// without the lobby, shows the local and internet addresses for the opponent
// to type in (with copy buttons and a link to an address-lookup page) and
// counts the clients that connect. Every start of the screen hosts at once;
// "Stop Hosting" stops, and Quit ends the host and goes back. A connection
// made here is counted, never handed to a game.
//
// Main thread only; the address lookup and the host start block the frame.
#pragma once

#include "EngTypes.h"
#include "MWinScreens.h"

class MpClientServer;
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
    LIP2Text, IIPTextNote, WhatIsMyIP, Quit, Title, kNumControls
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

  char IsHosting() const { return hosting_; }
  int GetNumClients() const { return clients_; }
  MpClientServer* GetHost() const { return host_; }

 private:
  MpOptions* Options() const;

  const OptionsGameHooks* hooks_;
  char hosting_ = 0;
  int clients_ = 0;
  char info_ = 0, connection_debug_ = 0, transport_debug_ = 0;
  double next_status_time_ = 0;
  unsigned char step_ = 0;
  MpClientServer* host_ = nullptr;
  int port_edit_ = 0;     // the port field's number
  char port_typed_ = 0;   // the field's editing ended: take its number
  char status_[96] = {0};
};
