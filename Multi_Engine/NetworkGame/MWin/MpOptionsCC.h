// The network options page: the port for network games (and the next one),
// closing the router ports at exit, what the lobby's indicator box shows and
// the connection and chat sounds. The controls edit the player's MpOptions
// record in memory; the profile is saved by its owner.
//
// One controller serves both places the page appears: its own screen 'mpOL'
// (with a window and Back), and the Network category of the options screen,
// which appends the page's controls to its own window and passes their
// presses here.
//
// Main thread only.
#pragma once

#include <cstddef>

#include "EngTypes.h"
#include "MWinScreens.h"
#include "MpScreensLobbyLink.h"

struct MpOptions;
struct OptionsGameHooks;

// The loaded player's network options through the options hooks, or null.
MpOptions* MpOptionsOfPlayer(const OptionsGameHooks* hooks);

// The port rule: the game uses the port and the next one, so a first port
// is taken only from 1024 to 65534 and where neither meets the lobby
// server's two ports (lobby_port and the next). 1 with the port in *port
// for typed text that is such a number; else 0 and the reason, a sentence
// that names what was typed, in reason (size bytes).
char MpOptionsPortRefusal(const char* typed, EngUInt16 lobby_port, EngUInt16* port, char* reason, size_t size);

class MpOptionsCollectionController : public MWinCollectionController {
 public:
  enum {
    Bg, AutoLoginText, AutoLogin, PortText, Port, PortsCloseText, PortsClose, PortsCloseInfo, PortsText1, PortsText2,
    ShowOnlineText, ShowOnline, ShowOfflineText, ShowOffline, ShowNumOnlineText, ShowNumOnline, SoundsText, Sounds,
    ChatSoundsText, ChatSounds, PortInfo, AutoLoginInfo, Div1, Div2, Div3, ShowInfo, PortRefused, kNumControls
  };
  char CreateCollection(MWin* mwin) override;
  void RemoveVars() override;
  // Appends the controls to a window (the page's own or the options window).
  char AddMainWinWindowButtonsToWindowNormal(MWinWindow* window);
  static char AddPageControls(MWinCollectionController* c, MWinWindow* window);
  MWinButton* Control(int n) const { return n >= 0 && n < kNumControls ? controls_[n] : nullptr; }

 protected:
  ~MpOptionsCollectionController() = default;
  MWinButton* controls_[kNumControls] = {};
};

class MpOptionsCC final : public MpOptionsCollectionController {
 public:
  // hooks: the player's options (user_options); lobby: the lobby connection.
  MpOptionsCC(MWinScreens* screens, const OptionsGameHooks* hooks, const MpScreensLobbyLink* lobby);
  ~MpOptionsCC() = default;
  void SetHooks(const OptionsGameHooks* hooks) { hooks_ = hooks; }

  void StartingCB(void* data) override;
  void TickCB() override {}
  void RenderCB(MWinRenderStage) override {}
  char ButtonsCallback(MWinButton* button, MWinButtonCallbackInfo* info) override;

  // Binds the controls to the record, when the page is on show (else logs
  // "Not in online screen." unless quiet).
  void UpdateButtons(char quiet);
  // With apply the typed port is stored and handed to the lobby when the
  // port rule takes it, and refused with its reason under the ports line
  // when not; always the field and the ports line show the stored port.
  void PortCB(char apply);
  const char* GetPortRefusal() const { return port_refused_; }
  void DoneCB();

 private:
  MpOptions* Options() const;
  char IsOnShow() const;

  const OptionsGameHooks* hooks_;
  const MpScreensLobbyLink* lobby_;
  char ports_text_[32] = {0};
  char port_refused_[128] = {0};
};
