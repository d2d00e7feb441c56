// The bridge to the computer players' Lua scripts. One embedded LuaJIT
// interpreter (running the scripts as Lua 5.1) serves the whole program; a request (pass, play or moon choice
// for one seat) runs the task's script file, compiled once and again only
// when the file's modification time or size changes (the files and their
// folders are watched, so an unchanged file is not even looked at), protected
// and under an instruction limit and a memory limit, and takes its answer
// through the registered functions. The interpreter opens only the base, string, table and math
// libraries, refuses precompiled chunks, and gives the scripts randomness
// only from the program's seeded generator. When a script fails or answers
// with a card that may not be played, the request falls back to a legal
// answer, so a computer seat always plays on.
#pragma once
#include <cstddef>

#include "Card.h"
#include "EngTypes.h"

class GameTableLink;
struct GameServerVars;

enum {
  SCRIPTS_TASK_NONE = 0,
  SCRIPTS_TASK_PASS = 1,
  SCRIPTS_TASK_PLAY = 2,
  SCRIPTS_TASK_MOON = 3,
};

// Makes the interpreter (once) and registers the functions the scripts call:
// the twelve of the scripts' contract, and ScriptsGetCardGroupCards (type,
// seat, list[, first]), which puts a group's cards from position first (1)
// on into the list as numbers, rank * 8 + suit, and answers its count.
char ScriptsSetupLua();
void ScriptsExitLua();
// The limit of Lua instructions for one request. A request runs without a
// count until a watchdog finds it still running after a twentieth of a
// second; from then on it may run this many instructions before it stops.
void ScriptsSetInstructionLimit(long limit);
// The limit of the bytes the interpreter holds (its scripts' data and its
// own), 64 MiB unless set; an allocation beyond it fails the request.
void ScriptsSetMemoryLimit(size_t bytes);
// The bytes the interpreter holds now (0 before ScriptsSetupLua).
size_t ScriptsGetMemoryUsed();

class Scripts {
 public:
  explicit Scripts(GameTableLink* table);
  Scripts(const Scripts&) = delete;
  Scripts& operator=(const Scripts&) = delete;

  void Tick() {}
  // The folder the seat's scripts are read from ("" = the working folder).
  void SetScriptFolder(int seat, const char* folder);
  // 1 when the seat's cards to pass are set (by the script or the fallback).
  char CalcCardsToPass(int seat, char force);
  // 1 when the seat's card to play is set to a legal card of its hand.
  char GetCardToPlay(int seat, char force);
  // 0 give the points to the others, 1 reduce own score.
  int GetComputerShootType(int seat);

  // How often the fallback answered instead of the script (tests and tools).
  int GetNumFallbacks() const { return num_fallbacks_; }

  // Used by the registered functions while this object's request runs.
  GameTableLink* GetTable() { return table_; }
  int GetTask() const { return task_; }
  int GetSeat() const { return seat_; }
  void SetCardFlag(char flag) { card_flag_ = flag; }

 private:
  char Claim();
  void Release();
  char CallLuaScript();
  // Whether card is legal, and when it is not, the lowest legal card of the
  // seat's hand into fallback; 0 when the seat has no card.
  char FindLegalPlay(int seat, const CardBasic* card, CardBasic* fallback, char* card_legal);
  char AreHeartsBrokenOnTable(const GameServerVars* vars);
  void FallbackPass(int seat);

  GameTableLink* table_;
  double last_pass_time_[5] = {0, 0, 0, 0, 0};
  double last_play_time_[5] = {0, 0, 0, 0, 0};
  int last_play_count_[5] = {0, 0, 0, 0, 0};
  int last_play_seat_ = -1;
  int task_ = SCRIPTS_TASK_NONE;
  int seat_ = -1;
  char card_flag_ = 0;
  char folders_[5][256];
  char paths_[5][4][512];  // per seat and task, the script file
  double next_busy_log_ = 0.0;
  int num_fallbacks_ = 0;
};
