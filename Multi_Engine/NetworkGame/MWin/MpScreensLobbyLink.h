// What the network screens ask of the lobby connection manager, as hooks the
// game connects to it: whether one exists and is logged in, the login and
// logout requests, the port the options page changed, refreshing the lobby
// overlay's settings and leaving the options page through the manager. An
// unset hook counts as "no lobby connection" (or does nothing).
//
// Main thread only.
#pragma once

#include "EngTypes.h"

struct MpScreensLobbyLink {
  void* context = nullptr;
  // A lobby connection manager exists.
  char (*exists)(void* context) = nullptr;
  char (*is_logged_in)(void* context) = nullptr;
  void (*login)(void* context) = nullptr;
  void (*logout)(void* context) = nullptr;
  // The options page stored a new port; the manager opens it at its next login.
  void (*port_changed)(EngUInt16 port, void* context) = nullptr;
  // The overlay takes the options page's show settings again.
  void (*update_variables)(void* context) = nullptr;
  // Leaves the options page through the network game's options-done callback.
  void (*options_done)(void* context) = nullptr;
};

inline char MpScreensLobbyExists(const MpScreensLobbyLink* l) {
  return l && l->exists && l->exists(l->context);
}
