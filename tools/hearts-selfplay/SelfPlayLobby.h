// Whole network games through the lobby, one process per machine: the
// account signs in at the web service, the host creates a competitive lobby
// game and starts it once the others have joined, the hand-over makes the
// room, and the games are played and submitted (see SelfPlayLobby.cpp).
#pragma once

#include "SelfPlayNet.h"

// Plays the games; 0 when every game was played to its end.
int SelfPlayLobbyRun(const SelfPlayNetOptions& options, const GameRules& rules, SelfPlayTable* table,
                     SelfPlayStats* stats);
