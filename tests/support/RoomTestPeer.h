// The other machine of a pre-game room test: a room without a game whose
// settings block and settings byte are the Hearts room's, and an engine
// clock that moves on a little at every reading.
#pragma once

#include <cstring>
#include <vector>

#include "EngMainClock.h"
#include "EngMemory.h"
#include "HeartsMpRoom.h"
#include "MpDirectGame.h"
#include "MpNetTestPeers.h"
#include "MpPreGame.h"
#include "PreMpGameScreen.h"

// The other machine: a room without a game, whose settings block and
// settings byte are the Hearts room's.
struct BareRoom {
  BareRoom() : room(this) {
    HeartsMpRoomVars v;
    HeartsMpRoomVarsSetDefaults(&v);
    vars.assign(HEARTS_MP_ROOM_VARS_SIZE, 0);
    HeartsMpRoomVarsWrite(v, vars.data());
    MpPgScreenCallbacks cb;
    cb.init_and_start_screen = [](MpPreGameControl*, void*) {};
    cb.server_vars = [](MpPreGameControl*, char get, const void* data, EngUInt32* size, void* ctx) -> void* {
      BareRoom* self = static_cast<BareRoom*>(ctx);
      if (get) {
        *size = static_cast<EngUInt32>(self->vars.size());
        void* block = EngMalloc(self->vars.size(), "vars", 0);
        memcpy(block, self->vars.data(), self->vars.size());
        return block;
      }
      const unsigned char* in = static_cast<const unsigned char*>(data);
      self->vars.assign(in, in + *size);
      self->vars_received++;
      return nullptr;
    };
    cb.fill_player_settings = [](MpPreGameControl*, void* buffer, EngUInt32* size, void*) {
      *size = 1;
      if (buffer) *static_cast<char*>(buffer) = 0;
    };
    cb.start_game = [](MpPreGameControl*, void* ctx) -> char {
      static_cast<BareRoom*>(ctx)->started++;
      return 1;
    };
    cb.disconnected = [](MpPreGameControl*, MpPgPlayerLeftReason reason, const char*, void* ctx) {
      static_cast<BareRoom*>(ctx)->disconnected = reason;
    };
    room.SetupCallbacks(cb, this);
  }
  // The host's settings as they arrived, read for a room of that many players.
  HeartsMpRoomVars Vars(int players = 2) const {
    HeartsMpRoomVars v;
    HeartsMpRoomVarsSetDefaults(&v);
    HeartsMpRoomVarsRead(vars.data(), vars.size(), players, &v);
    return v;
  }
  MpPreGameControl room;
  std::vector<unsigned char> vars;
  int vars_received = 0;
  int started = 0;
  int disconnected = -1;
};

// The engine clock of these tests: it moves on a little at every reading, as
// a real clock does, so that the room's short waits (which read the clock in
// a loop) end; the tests move it on by a frame's time besides.
struct MovingClock {
  MovingClock() {
    EngMainSetTimeSource(Source, this);
    EngMainUpdateCurrentTime();
  }
  ~MovingClock() {
    EngMainSetTimeSource(nullptr, nullptr);
    EngMainUpdateCurrentTime();
  }
  void Advance(double seconds) {
    now += seconds;
    EngMainUpdateCurrentTime();
  }
  static double Source(void* data) { return static_cast<MovingClock*>(data)->now += 0.005; }
  double now = 1000.0;
};


// The game's room screen and bare rooms meet by address on 127.0.0.1, the
// window's room of the game type given: the window hosts ("Ann" or as named)
// the others (named in turn), or, with one other room, joins it; false when
// they could not.
inline bool ConnectWindowAndBareRooms(PreMpGameCC* window, const std::vector<BareRoom*>& others, bool window_hosts,
                                      const char* window_name, const std::vector<const char*>& other_names,
                                      char game_type = MP_DIRECT_GAME_TYPE) {
  const size_t n = others.size();
  if (n < 1 || other_names.size() != n || (!window_hosts && n != 1)) return false;
  MpDirectGame host;
  std::vector<MpDirectGame> guests(n);
  if (!host.Host(0, static_cast<int>(n) + 1, window_hosts ? window_name : other_names[0], 1)) return false;
  for (size_t i = 0; i < n; i++) {
    const char* name = window_hosts ? other_names[i] : window_name;
    if (!guests[i].Join("127.0.0.1", host.GetPort(), name, static_cast<EngUInt16>(i + 2))) return false;
  }
  if (!MpTestEventually([&] {
        bool ready = host.Tick() && host.IsReady();
        for (MpDirectGame& g : guests) ready = g.Tick() && g.IsReady() && ready;
        return ready;
      })) {
    return false;
  }
  MpSystemConnectedGame window_record;
  if (!(window_hosts ? host : guests[0]).MakeRecord(&window_record)) return false;
  if (!window->StartRoomFromConnectedGame(&window_record, game_type)) return false;
  for (size_t i = 0; i < n; i++) {
    MpSystemConnectedGame record;
    if (!(window_hosts ? guests[i] : host).MakeRecord(&record)) return false;
    if (!others[i]->room.SetupFromConnectedGame(MP_DIRECT_GAME_TYPE, &record, nullptr, nullptr, 0, 0)) return false;
    others[i]->room.OnStartingCB();
  }
  return true;
}

inline bool ConnectWindowAndBareRoom(PreMpGameCC* window, BareRoom* other, bool window_hosts,
                                     const char* window_name = "Ann", const char* other_name = nullptr) {
  return ConnectWindowAndBareRooms(window, {other}, window_hosts, window_name,
                                   {other_name ? other_name : window_hosts ? "Bob" : "Hal"});
}
