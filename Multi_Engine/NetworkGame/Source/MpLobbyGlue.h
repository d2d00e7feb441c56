// The game's one call that joins its network glue to the multiplayer
// screens: the game-type and lobby screens start and reach network play
// through the host, and the network screens' lobby hooks (exists, logged in,
// login, logout, a port change, the overlay's settings, leaving the options
// page) are answered by the host's current lobby connection manager
// (NetworkGame -> Mp -> NetworkControl), looked up at each call.
//
// Main thread only.
#pragma once

class MpScreens;
class NetworkGameHost;

// host may be null (the hooks then answer "no lobby connection").
void MpScreensConnectToGame(MpScreens* screens, NetworkGameHost* host);
