// The lobby connection manager's port opening before the first login: the
// router is asked (by UPnP, on the port-mapping worker's thread) to map the
// player's port and the one after it. The main thread only polls, once a
// frame, and the login waits for at most 6 seconds: a router that does not
// answer, the deadline or the player's "Cancel" lets it go ahead. The worker
// is never stopped from here: stopping waits for its thread, which may be in
// the middle of a request to the router. It ends by itself once it has an
// answer or has given up, and the program's shutdown stops it.
#include <cstdio>

#include "EngDebug.h"
#include "EngMainClock.h"
#include "EngSettings.h"
#include "MWin.h"
#include "Mp.h"
#include "MpBase.h"
#include "NetworkControl.h"
#include "PortMapping.h"
#include "Various.h"

namespace {

const double kPortsSeconds = 6.0;

// The port-mapping worker of the process.
class WorkerPortMapper : public NetworkControlPortMapper {
 public:
  int HasLocalPortBeenOpened(int port, std::uint16_t* external_port, char* lan_address, const char* description,
                             char debug) override {
    return PortMappingThreadedHasLocalPortBeenOpened2(port, external_port, lan_address, description, debug);
  }
};

WorkerPortMapper worker_port_mapper;

void CancelOpeningPortsCB(MWin*, signed char, void* context) {
  if (context) static_cast<NetworkControl*>(context)->CancelOpeningPortsCB();
}

void AfterPortErrorPopupCB(MWin*, signed char result, void*) {
  // "Forums" is the popup's second button.
  if (result != 1) VariousGoOnlineToFernhollow(nullptr, nullptr, "forums", 0, 0, 0, 0);
}

}  // namespace

NetworkControlPortMapper* NetworkControlDefaultPortMapper() { return &worker_port_mapper; }

char NetworkControlPortOpeningIsOn() {
  const char* on = EngSettingsGetString(NC_SETTING_OPEN_PORTS, "1");
  return on && on[0] && on[0] != '0' ? 1 : 0;
}

void NetworkControl::SetPortMapper(NetworkControlPortMapper* mapper) {
  port_mapper_ = mapper ? mapper : &worker_port_mapper;
}

void NetworkControl::CancelOpeningPortsCB() {
  if (LogOn()) DebugInfo("NC > Opening ports cancelled.");
  ports_deadline_ = eng_main_current_time;
  ports_done_ = 1;
}

void NetworkControl::PortsPopupOff() {
  if (ports_popup_on_ && LobbyScreenIsCurrent()) {
    if (MWin* mwin = GuiRoot()) {
      if (mwin->PopupIsOn()) mwin->PopupTurnOff();
    }
  }
  ports_popup_on_ = 0;
}

char NetworkControl::PortsOpened() {
  if (LogOn())
    DebugInfo("NC > Local lan IP: [%s] [LP: %u] [ELP: %u,%u]", lan_address_, static_cast<unsigned>(LocalPort()),
              static_cast<unsigned>(external_ports_[0]), static_cast<unsigned>(external_ports_[1]));
  return 1;
}

EngUInt16 NetworkControl::LocalPort() const { return mp_ ? mp_->GetPort() : 0; }

char NetworkControl::IsLocalPortOpened() {
  if (!MpBaseHasBeenInitialised()) {
    if (LogOn()) DebugInfo("NC> Initialising MpBase (ports)");
    if (!MpBaseInit(1)) return 0;
  }
  if ((external_ports_[0] && external_ports_[1]) || ports_done_) {
    if (ports_done_ && ports_popup_on_) ports_popup_on_ = 0;
    return PortsOpened();
  }
  const EngUInt16 port = LocalPort();
  if (!NetworkControlPortOpeningIsOn()) {
    if (LogOn()) DebugInfo("NC > Not opening ports (turned off in the settings).");
    ports_done_ = 1;
    return PortsOpened();
  }
  const double now = eng_main_current_time;
  if (ports_deadline_ == 0) {
    if (LogOn()) DebugInfo("NC > Opening ports...");
    MWin* mwin = GuiRoot();
    if (mwin && LobbyScreenIsCurrent() && !mwin->PopupIsOn()) {
      mwin->PopupChangeButtonTextsForNextPopup("Cancel", "Cancel");
      mwin->PopupMessage(nullptr, "Opening Ports...", ::CancelOpeningPortsCB, this);
      ports_popup_on_ = 1;
    }
    ports_deadline_ = now + kPortsSeconds;
    ports_done_ = 0;
  } else if (now >= ports_deadline_) {
    MWin* mwin = GuiRoot();
    if (mwin && LobbyScreenIsCurrent()) {
      if (ports_popup_on_ && mwin->PopupIsOn()) mwin->PopupTurnOff();
      char title[64];
      snprintf(title, sizeof(title), "Error opening port %d", port);
      mwin->PopupChangeButtonTextsForNextPopup("Ok", "Forums");
      mwin->PopupOkCancel(title, "You may have problems connecting.\n\nSee the game's forums for more information.",
                          AfterPortErrorPopupCB, this);
    }
    DebugErrorAlt(__PRETTY_FUNCTION__, "Error opening port %d", port);
    ports_popup_on_ = 0;
    external_ports_[0] = port;
    external_ports_[1] = static_cast<EngUInt16>(port + 1);
    return PortsOpened();
  }
  if (!mp_) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "No mp.");
    return 0;
  }
  MpSystemUserInfo details;
  if (!mp_->GetDetails(&details)) return 0;
  if (!details.network_program_name[0]) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Not opening ports as no login program name set.");
    return 1;
  }
  for (int i = 0; i < 2; i++) {
    if (external_ports_[i]) continue;
    std::uint16_t external = 0;
    char lan[16] = {0};
    const int answer =
        port_mapper_->HasLocalPortBeenOpened(port + i, &external, lan, details.network_program_name, debug_levels_[6]);
    if (answer == 0) return 0;  // asked again at the next tick
    if (answer < 0) {
      if (LogOn()) DebugInfo("NC > Ports could not be opened (No devices).");
      external_ports_[0] = port;
      external_ports_[1] = static_cast<EngUInt16>(port + 1);
      break;
    }
    external_ports_[i] = external;
    if (lan[0]) snprintf(lan_address_, sizeof(lan_address_), "%s", lan);
    if (i == 1 && LogOn()) DebugInfo("NC > Opened ports okay.");
  }
  PortsPopupOff();
  return PortsOpened();
}
