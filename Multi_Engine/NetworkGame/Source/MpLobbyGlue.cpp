/*
 * Fills the screens' lobby link with captureless lambdas: the host travels as their context, and
 * all but options_done go through Control to reach the connection manager of the moment. While
 * Control finds none, the two queries answer 0 and the actions do nothing, so this need not be
 * called again when the manager comes or goes.
 */
#include "MpLobbyGlue.h"

#include "MpScreens.h"
#include "NetworkControl.h"
#include "NetworkGame.h"
#include "NetworkGameHost.h"

namespace {

NetworkControl* Control(void* context) {
  NetworkGameHost* host = static_cast<NetworkGameHost*>(context);
  NetworkGame* ng = host ? host->GetNetworkGame() : nullptr;
  return ng ? ng->GetNetworkControl(1) : nullptr;
}

}  // namespace

void MpScreensConnectToGame(MpScreens* screens, NetworkGameHost* host) {
  if (!screens) return;
  screens->SetHost(host);
  MpScreensLobbyLink* link = screens->GetLobbyLink();
  *link = MpScreensLobbyLink();
  // The link was emptied above, so a null host leaves no hook or context of an earlier host
  // behind.
  if (!host) return;
  link->context = host;
  link->exists = [](void* c) -> char { return Control(c) != nullptr; };
  link->is_logged_in = [](void* c) -> char {
    NetworkControl* nc = Control(c);
    return nc && nc->IsUserLoggedIn();
  };
  link->login = [](void* c) {
    if (NetworkControl* nc = Control(c)) nc->Login();
  };
  link->logout = [](void* c) {
    if (NetworkControl* nc = Control(c)) nc->Logout();
  };
  // A new port is used by the next login: a logged-in lobby logs out.
  link->port_changed = [](EngUInt16, void* c) {
    NetworkControl* nc = Control(c);
    if (nc && nc->IsUserLoggedInOrLoggingIn()) nc->Logout();
  };
  link->update_variables = [](void* c) {
    if (NetworkControl* nc = Control(c)) nc->ResolutionChanged();
  };
  link->options_done = [](void* c) { static_cast<NetworkGameHost*>(c)->OptionsScreenDone(); };
}
