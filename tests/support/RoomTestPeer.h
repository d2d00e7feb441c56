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
  HeartsMpRoomVars Vars() const {
    HeartsMpRoomVars v;
    HeartsMpRoomVarsSetDefaults(&v);
    HeartsMpRoomVarsRead(vars.data(), vars.size(), 2, &v);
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


// The game's room screen and a bare room meet by address on 127.0.0.1: the
// window hosts ("Ann" or as named) or joins; false when they could not.
inline bool ConnectWindowAndBareRoom(PreMpGameCC* window, BareRoom* other, bool window_hosts,
                                     const char* window_name = "Ann", const char* other_name = nullptr) {
  if (!other_name) other_name = window_hosts ? "Bob" : "Hal";
  MpDirectGame host, guest;
  if (!host.Host(0, 2, window_hosts ? window_name : other_name, 1)) return false;
  if (!guest.Join("127.0.0.1", host.GetPort(), window_hosts ? other_name : window_name, 2)) return false;
  if (!MpTestEventually([&] { return host.Tick() && guest.Tick() && host.IsReady() && guest.IsReady(); })) return false;
  MpSystemConnectedGame window_record, other_record;
  if (!(window_hosts ? host : guest).MakeRecord(&window_record)) return false;
  if (!(window_hosts ? guest : host).MakeRecord(&other_record)) return false;
  if (!window->StartRoomFromConnectedGame(&window_record, MP_DIRECT_GAME_TYPE)) return false;
  if (!other->room.SetupFromConnectedGame(MP_DIRECT_GAME_TYPE, &other_record, nullptr, nullptr, 0, 0)) return false;
  other->room.OnStartingCB();
  return true;
}
