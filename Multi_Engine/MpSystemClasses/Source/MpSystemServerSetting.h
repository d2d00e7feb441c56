// Where the lobby server is: the settings "LobbyServerAddress" (an IPv4
// address, default "127.0.0.1") and "LobbyServerPort" (default 2994) of the
// settings file, used when the player's network options name no server.
#pragma once

#include "EngTypes.h"

#define MPS_SETTINGS_LOBBY_SERVER_ADDRESS "LobbyServerAddress"
#define MPS_SETTINGS_LOBBY_SERVER_PORT "LobbyServerPort"

// The address text (at most 15 characters); a setting that is not a dotted
// IPv4 address is logged and the default used.
const char* MpSystemSettingsLobbyServerAddress();
// The port; a setting outside 1 to 65535 is logged and 2994 used.
EngUInt16 MpSystemSettingsLobbyServerPort();
