// Whole network games with no window: this process is one machine of a
// network game, hosting (the host's address and port) or joining by address,
// through the real peer layer, pre-game room and transport, with the host's
// game server and each machine's client; every seat is a computer seat (a
// machine's own seat is played by its script). Each process writes the same
// game log as local self-play, read from its own client's copy of the state.
#pragma once
#include <chrono>
#include <functional>
#include <string>

#include "EngTypes.h"
#include "GameRules.h"
#include "SelfPlayTable.h"

class HeartsMpRoom;
class MpPreGameControl;

struct SelfPlayNetOptions {
  bool host = false;
  std::string address = "127.0.0.1";  // the host's, for a guest
  int port = 0;                        // the host's port (0: any, printed)
  int players = 2;                     // machines, the host included
  int seats = 4;                       // seats at the table (the rest are computer seats on the host)
  long games = 1;
  unsigned long seed = 1;
  double speed = 10.0;      // the engine clock runs this many times real time
  double timeout = 600.0;   // real seconds before the process gives up
  std::string port_file;    // the host writes its port here once it listens
  std::string internet_check;  // the connection watch's internet check page ("": no check)
  bool timing = false;      // a guest measures its cards' way to the host and back
  bool cpu = false;         // the process's share of a core, over the game and while waiting
  // After this many tricks of the game (-1: never) the host saves the game
  // to save_file and every machine ends, as players leaving mid-game.
  int save_after_tricks = -1;
  std::string save_file;
  // The saved game this machine offers in the room; every resume question
  // is answered yes.
  bool resume = false;
  std::string resume_file;
  // This player's name in a game by address (empty: "Host PID" or "Guest
  // PID"); its user id follows from it, so that a player is the same one
  // in every run.
  std::string name;
  // The picture this machine sends to the others (none: empty) and the
  // folder where the others' pictures are cached (empty: the data folder's).
  std::string avatar, avatar_cache;
  // Through the lobby (the server and the web service named by the
  // settings): the account to sign in with, a competitive game; without
  // one, a private room's game under the name.
  bool lobby = false;
  std::string account, password;
  // The moment of the game's second hand at which this process kills itself
  // (SIGKILL, as a crash or a pulled plug: nothing is said to the others):
  // "score" (the first hand scored), "deal" (its deal on the table), "pass"
  // (some of its passes in), "trick" (its third trick under way); in the pass
  // alone: "dealt" (this table dealt, the others still dealing), "pass0" to
  // "pass3" (the passes under way, that many seats' passes complete),
  // "passed" (the server moved the passes, their cards still arriving at this
  // table); in the room: "agreed" (a guest that agreed to resume another
  // player's saved game, as the saved game reaches it); empty: never.
  std::string crash_at;
  // Real seconds after its last game's final score at which this player
  // leaves the room, whatever the others do (below 0: it waits for them as
  // usual).
  double leave_after_end = -1;
};

// Whether name is one of the moments of SelfPlayNetOptions::crash_at.
bool SelfPlayNetIsMoment(const std::string& name);
// Whether the game on this table stands at the moment named as in
// SelfPlayNetOptions::crash_at (false for any other name).
bool SelfPlayNetAtMoment(const std::string& moment, Hearts* hearts);

// The engine clock of a headless network game: it runs speed times faster
// than real time so that whole games take seconds; the room's time-outs
// scale with it.
class SelfPlayNetClock {
 public:
  explicit SelfPlayNetClock(double speed);
  ~SelfPlayNetClock();
  SelfPlayNetClock(const SelfPlayNetClock&) = delete;
  SelfPlayNetClock& operator=(const SelfPlayNetClock&) = delete;
  double Real() const;
  void Set() const;

 private:
  double speed_;
  std::chrono::steady_clock::time_point start_;
};

// The room's chat lines go to standard output (context: a long counting the
// winners' lines).
void SelfPlayNetLogChatLine(MpPreGameControl* room, const char* name, const char* text, void* context);

// The room's resume popups printed, its questions answered yes (context:
// the HeartsMpRoom).
void SelfPlayNetAnswerResumePopup(MpPreGameControl* room, char question, const char* text, double seconds, char close,
                                  void* context);

// The host shares its rules, seats and seed with the room (a guest nothing).
void SelfPlayNetShareSettings(const SelfPlayNetOptions& o, const GameRules& rules, HeartsMpRoom* mp_room);

// Plays the room's games to their end and leaves; tick runs one frame of
// the room's owner (the room itself, or the facade that owns it). A room
// given the facade submits each game's result at its end.
int SelfPlayNetPlayRoom(const SelfPlayNetOptions& o, const SelfPlayNetClock& clock, MpPreGameControl* room,
                        HeartsMpRoom* mp_room, SelfPlayTable* table, SelfPlayStats* stats, const long* games_announced,
                        const std::function<void()>& tick);

// This player's name (--net-name, or "Host PID" / "Guest PID") and the user
// id that follows from it.
void SelfPlayNetName(const SelfPlayNetOptions& options, char* name, size_t size, EngUInt16* user_id);

// Plays the games; 0 when every game was played to its end.
int SelfPlayNetRun(const SelfPlayNetOptions& options, const GameRules& rules, SelfPlayTable* table,
                   SelfPlayStats* stats);
