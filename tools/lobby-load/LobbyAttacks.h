// lobby-load's attacks: each repeats one of the attacks on the lobby server,
// its punch-through facilitator and the players that the server and the
// game's lobby client must withstand, against a fernhollow-lobby of its own,
// and prints the figure that says whether they did.
//
// - join: a stranger logs in, hosts a game, and sends two victims (a player
//   in no game and a player hosting a game of its own) invitations, join
//   forwards, join results and punch-through requests, with made-up LAN,
//   public and STUN addresses in its login, for --seconds. The figure: the
//   datagrams each victim sent towards an address it did not ask to reach
//   (connection attempts and datagrams outside a connection, less those to
//   the stranger's own endpoint that the lobby saw, which a host may help a
//   joining player at).
// - flood: connection requests of ENet (52 bytes each) from many source
//   addresses of the loopback network (standing for forged ones, which never
//   return what they are sent), or with --flood-victim from the honest
//   players' own address, at a rate, at the lobby's port and the
//   facilitator's, while honest clients connect and log in one after
//   another, directly or (--link) through net-relay with a link profile. The
//   figures: how many honest logins took at most 2 s, their times, and the
//   bytes the flood got back against the bytes it sent.
// - host: the same requests at a game's host (a peer as the game makes
//   one), while a guest connects to it again and again. The figure: how
//   many guests joined with one attempt of the game's.
// - tickets: online logins with made-up lobby tickets from many addresses,
//   as fast as the server takes them, against a server whose web service
//   takes connections and never answers, while honest players log in to an
//   online room with their accounts' tickets. The figures: the honest
//   logins' times (p50, p99, max).
// - chat: players behind one address (--neighbours, 12) each say a line
//   every 2 s. The figure: the lines the room heard and those refused as
//   too quick.
// - hoard: connections that never log in from a few addresses (--hoarders,
//   4), each address opening them as fast as its handshake budget lets it
//   (8 a second) and keeping them alive with a KEEP_ALIVE every 20 s that
//   the lobby refuses, and with --hoard-ports one of those addresses also
//   returning its real cookies from that many ports of its own; meanwhile
//   honest players of another address log in one after another, and at the
//   end a group behind one address (--neighbours, 32) logs in at once. The
//   figures: the connections the hoarders held at most, the honest logins'
//   times and how many of the group logged in.
// - log: one address repeats what the server refuses (join steps without a
//   join, forged ids, bad sizes, messages before a login, datagrams that are
//   not ours) as fast as its budget lets it, reconnecting every few seconds.
//   The figure: the bytes the server's log grew by, per minute.
// - seats, lobby-seats: strangers' hello-only connections at a waiting
//   game's host while guests join (LobbySeatsAttack.h).
// With --link the honest players (flood, tickets, hoard), the guests (host, seats)
// or all the players (chat, through a relay for each of their two
// addresses) reach the server through net-relay with that link profile.
#pragma once

#include <cstdint>
#include <string>

struct LobbyAttackOptions {
  std::string server_path;   // the fernhollow-lobby program
  double seconds = 30;       // how long the attack runs
  double flood_rate = 110;   // connection requests a second (flood)
  int flood_sources = 1100;  // source addresses (flood)
  bool flood_repeat = false; // each request sent twice in a row, a pair (flood, host)
  bool flood_victim = false; // the flood's sources on the honest players' own address (flood)
  int honest = 20;           // honest clients that log in (flood, tickets) or join (host) meanwhile
  std::string link;          // the honest clients' link to the lobby or host through net-relay (empty: none)
  int strangers = 40;        // strangers at a game's host (seats, lobby-seats)
  int neighbours = 0;        // players behind one address (chat 12, hoard 32 when 0)
  int hoarders = 4;          // addresses that hoard connections (hoard)
  int hoard_ports = 0;       // ports of the first hoarder returning their cookies (hoard)
  int server_cpu = -1;       // the processor the server is pinned to (-1: none)
};

// Runs the attack named ("join", "flood", "host", "tickets", "chat", "hoard",
// "log", "seats" or "lobby-seats"); prints its figures and
// answers the exit status (0 when it ran).
int LobbyRunAttack(const std::string& name, const LobbyAttackOptions& options);
