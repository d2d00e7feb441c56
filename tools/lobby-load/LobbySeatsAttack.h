// lobby-load's attack on a waiting host's seats: strangers, each from an
// address of its own, hold hello-only connections to a game's host (they
// connect, say the peer layer's hello and nothing of the game's, and connect
// again whenever the host closes them) while honest guests join, and every
// game is played to its end. The host and its three guests are
// hearts-selfplay processes (beside this program), each with a home of its
// own:
// - seats: a game by address; with a link profile the guests reach the
//   host through net-relay;
// - lobby-seats: a private room's lobby game through a fernhollow-lobby of
//   the tool's own, the strangers at the host's lobby port (and then its
//   room's).
// The figures: the guests that joined at their first attempt and their
// times from start to seat (min/median/max), the games played to their end
// and their times, and what the strangers did.
#pragma once

#include <string>

#include "LobbyAttacks.h"

// Runs "seats" or "lobby-seats": games of four for every three of
// options.honest guests (at least one), options.strangers strangers; prints
// the figures and answers the exit status (0 when it ran).
int LobbySeatsAttack(const std::string& name, const LobbyAttackOptions& options);
