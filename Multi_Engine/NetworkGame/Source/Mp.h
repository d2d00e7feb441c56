// The multiplayer facade of one period of online play: created by
// NetworkGame::Setup with the game type, the login details and the callbacks
// into the game, deleted by NetworkGame::RemoveNow. It owns the lobby network
// control, the connected-game record of a started lobby game and (with the
// room) the pre-game room, and hands them the game's tick, drawing, input and
// graphics in a fixed order.
//
// This file holds the facade's life cycle, its forwarding and the
// connected-game record; the login details, the saved players, the quit
// penalty and the result submissions join it with the lobby.
//
// Main thread, except CreateConnectedGame and DestroyConnectedGame (the lobby
// thread, under the lobby network control's mutex),
// NetworkControlThreadHasBeenDestroyed (which only sets a flag) and the
// result's game id (SetResultGameId and its kin, under their own mutex).
#pragma once

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

#include "EngProgram.h"
#include "EngTypes.h"

class EngFont;
class MWin;
class MpPreGameControl;
class NetworkControl;
class NetworkGameHost;
struct Dimension;
struct MpOptions;
struct MpSystemConnectedGame;
struct MpSystemUserInfo;

typedef EngUInt16 MpUserID;
struct EngMiscDate;
enum MpPgPlayerLeftReason : EngInt32;

// The quit-penalty record: 22 bytes at the end of the player's network
// options (saved with the profile); all zero when no quit is pending.
struct MpSystemPlayerQuittingGameVars {
  EngUInt8 started;    // 1 while leaving the game now would count as quitting
  EngUInt8 game_type;  // 2 or 3
  char room[16];       // zero-terminated
  EngUInt8 check;      // 99
  EngInt8 year;        // year modulo 1000 of the day it was set
  EngUInt8 month;      // 1 to 12
  EngUInt8 day;        // 1 to 31
};
static_assert(sizeof(MpSystemPlayerQuittingGameVars) == 22, "the quit-penalty record is 22 bytes");
enum { MP_QUITTING_CHECK_VALUE = 99 };

enum : MpUserID { MP_COMPETITIVE_USER_ID = 30090 };  // every account player's user id in rated play

// One player of a finished game, as its result is submitted.
struct MpResultPlayer {
  int player_number;  // the pre-game room's number, 0 to count - 1
  char name[64];
  MpUserID user_id;
  EngInt32 score;
  char state;  // 1 present, 0 left, 2 left by agreement
};

// One line of a game's chat log: the sender's player number (below 0 for
// the room's own lines) and the text.
struct MpChatLogLine {
  signed char player;
  const char* text;
};

// The players of the last competitive or casual game, for reports of
// players and the quit penalty: one record for the program (928 bytes).
struct MpSavedPlayer {
  EngUInt16 id;  // stays 0
  char name[64];
  signed char left_reason;  // -1 still present, else the room's reason for the departure
  char reported;            // set once the player was reported
};
struct MpSavedPlayers {
  EngUInt16 owner_user_id;
  char owner_user_name[64];
  char game_type;
  char network_program_name[32];
  char room[64];
  signed char player_count;
  MpSavedPlayer players[11];
  char finished;
  double time_stamp;  // engine seconds when made or last confirmed
};
static_assert(sizeof(MpSavedPlayers) == 928, "the saved players are 928 bytes");

// One player of the room as the saved players see it.
struct MpRoomPlayerState {
  const char* name;
  signed char left_reason;  // -1 still present
  char left_by_agreement;
};

// The settings of the two submission keys, with their defaults.
#define MP_SETTING_SUBMIT_GAME_KEY "SubmitGameCipherKey"
#define MP_DEFAULT_SUBMIT_GAME_KEY "QZR_WB_318"
#define MP_SETTING_SUBMIT_CHAT_KEY "SubmitChatCipherKey"
#define MP_DEFAULT_SUBMIT_CHAT_KEY "QZR_PLM_52"

// Reads the new levels of a result reply ("Y " then one decimal number a
// player, blank-separated) for 2, 3 or 4 players into values; the number
// read (0 for other player counts or a reply shorter than 5 bytes).
int Mp_ReadSubmittedRatings(const char* reply, int count, unsigned values[4]);

// Equal scores by name (byte order), else by score, ascending when the lower
// score comes first; for qsort.
int Mp_SortPlayersCB(const void* a, const void* b);

// Game types.
enum { MP_GAME_TYPE_OLD = 1, MP_GAME_TYPE_COMPETITIVE = 2, MP_GAME_TYPE_CASUAL = 3, MP_GAME_TYPE_PRIVATE = 10,
       MP_GAME_TYPE_LOCAL = 11 };

typedef void (*MP_GO_TO_SCREEN_CB)(char lobby, char options, void* context);
typedef void (*MP_GOT_OLD_VERSION_CB)(void* context);
typedef char (*MP_CAN_USE_LOGIN_NOW_CB)(void* context);
typedef void (*MP_ONLINE_OPTIONS_DONE_CB)(void* context);
typedef void (*MP_NETWORK_CONTROL_DESTROYED_CB)(void* context);
typedef char (*MP_SETUP_MP_PRE_GAME_CB)(void* context);
typedef char (*MP_GO_TO_MP_PRE_GAME_SCREEN_CB)(void* context);
typedef void (*MPSI_DRAW_AWARDS_CB)(Dimension* area, const char* extra_info, EngInt16 length, void* context);
typedef void (*MPS_GAME_HAS_STARTED_CB)(char started, void* context);

// Everything the facade is created with, in the order of its fields.
struct MpSetup {
  char game_type = 0;
  char lobby_debug = 0;
  const char* program_id = "";
  float version = 0;
  const char* room = "";
  MpUserID user_id = 0;
  const char* user_name = "";
  const char* country_code = "";
  const char* extra_user_info = "";
  char verified = 0;
  // The player's network options: the lobby server's address, the port, the
  // show-number-online option and the quit-penalty record live in them.
  MpOptions* options = nullptr;
  EngInt16 min_players = 2;
  EngInt16 max_players = 4;
  char announce_online = 1;
  char announce_offline = 1;
  EngFont* font = nullptr;
  MWin* mwin = nullptr;
  MP_GO_TO_SCREEN_CB go_to_screen = nullptr;
  MP_GOT_OLD_VERSION_CB got_old_version = nullptr;
  MP_CAN_USE_LOGIN_NOW_CB can_use_login_now = nullptr;
  MP_ONLINE_OPTIONS_DONE_CB online_options_done = nullptr;
  void* screen_context = nullptr;
  euint main_screen_id = 0;
  euint options_screen_id = 0;
  EngUInt16 port = 0;
  const char* overlay_texture = "";
  MPSI_DRAW_AWARDS_CB draw_awards = nullptr;
  void* draw_awards_context = nullptr;
  MP_NETWORK_CONTROL_DESTROYED_CB network_control_destroyed = nullptr;
  void* network_control_destroyed_context = nullptr;
  MP_SETUP_MP_PRE_GAME_CB setup_pre_game = nullptr;
  MP_GO_TO_MP_PRE_GAME_SCREEN_CB go_to_pre_game_screen = nullptr;
  void* pre_game_context = nullptr;
  char option_flags[13] = {0};  // the glue's option flags 2 to 14
};

class Mp {
 public:
  // In competitive and casual play the login identity is the connected
  // online account's (user id 30090, its name and country); without one the
  // game error "Internal error." is logged and no lobby network control made.
  Mp(NetworkGameHost* game, const MpSetup& setup);
  ~Mp();
  Mp(const Mp&) = delete;
  Mp& operator=(const Mp&) = delete;

  void Exit();
  void SetupNetworkControl();
  // Each asserts unless allow_none.
  NetworkControl* GetNetworkControl(char allow_none);
  NetworkGameHost* GetGame() const { return game_; }
  char GetGameType() const { return game_type_; }
  MpUserID GetUserID() const { return user_id_; }
  const char* GetUserName() const { return user_name_; }
  const char* GetCountryCode() const { return country_code_; }
  const char* GetExtraUserInfo() const { return extra_user_info_; }
  const char* GetRoom() const { return room_; }
  const char* GetProgramID() const { return program_id_; }
  float GetVersion() const { return version_; }
  EngInt16 GetMinPlayers() const { return min_players_; }
  EngInt16 GetMaxPlayers() const { return max_players_; }
  EngUInt16 GetPort() const { return port_; }
  const char* GetOverlayTexture() const { return overlay_texture_; }
  // Draws a lobby player's awards from the extra info the player logged in
  // with, through the game's callback (nothing without one).
  void DrawAwards(Dimension* area, const char* extra_info, EngInt16 length);

  // True only while the lobby sleeps because the window is minimised.
  char Tick();
  void Render();
  char ProcessInput(EngDesktopInputType type, EngInputParm1 parm1, EngInputParm2 parm2);
  char CanGameProcessInput();
  char CreateGraphics();
  void DestroyGraphics();
  void WindowWasMinimized(char minimised);
  void WindowWasResized();
  char IsChatModeOn();
  char AreWeInChatArea(char even_while_editing);
  // Fills the lobby client's login details (not the port or the valid
  // flag); "Bad parameters." or "Not setup." and false when they are
  // missing (no account, an empty account program name among them).
  char GetDetails(MpSystemUserInfo* info);
  // The game's answer whether a login may start now (allowed, with the
  // standard error NSTP, without a callback).
  char CanUserLogin();

  // From the lobby network control when its thread is gone: the control is
  // removed on the next Tick.
  void NetworkControlThreadHasBeenDestroyed() { lobby_thread_gone_ = 1; }

  // The quit-penalty record. Value 1 marks the current competitive or
  // casual game (type 2 or 3, unless force) as one whose abandonment counts,
  // dated today; 0 clears the record. A change is saved with the profile at
  // once.
  void UpdateLocalPlayerQuittingVar(char value, char force);
  // The local player's game ended before its end for the reason given: a
  // quit the player chose (a bad reason of the room) keeps the record for
  // the next set-up; a game lost to a fault (a lost connection or host, a
  // failed take-over) or left by agreement clears it, so that nobody is
  // reported as quitting what they did not leave.
  void LocalPlayerLeftGame(MpPgPlayerLeftReason reason);
  // At a competitive or casual set-up: a quit marked 0 to 3 days ago (by
  // day numbers, year * 366 + day of the year) is reported to the web
  // service and cleared on success; one 4 or more days old is cleared
  // without a report; a date later than today, an invalid one or a damaged
  // record is logged and kept. True only when a quit was reported.
  char PunishLocalPlayerForQuittingIfNeeded();
  char PunishLocalPlayerForQuittingIfNeeded(const EngMiscDate& today);
  MpSystemPlayerQuittingGameVars* GetQuittingVars() const;

  // Saved players. SaveCurrentPlayersIfNeeded makes or confirms the record
  // from the room's players (a record of other players is replaced), marks
  // it finished, or records the first departures of the game (not those by
  // agreement); only competitive and casual games keep one.
  char SaveCurrentPlayersIfNeeded(char finished, const MpRoomPlayerState* room_players, int count);
  // The record while it belongs to the current login (owner, program, game
  // type and room) and has a time stamp; otherwise it is deleted
  // ("Removing old saved players.") and null returned.
  MpSavedPlayers* GetSavedPlayers(char allow_none);
  void ClearSavedPlayers();
  void NewGameStarted() { ClearSavedPlayers(); }

  // The lobby's id of the start of the room's lobby game
  // (MpResultIsGameIdValid: 32 lowercase hexadecimal characters; anything
  // else is logged and changes nothing): the one ranked game of the start,
  // the first the room plays (see the web service's results module for the
  // interface). Set when the lobby hands the started game over; cleared when
  // the room is left, and when the room starts its next game (ResultGameStarting),
  // which the lobby never saw start. Any thread.
  void SetResultGameId(const char* gid);
  void ClearResultGameId();
  std::string GetResultGameId() const;
  // The room starts a game (each machine, each game, a resumed one too): the
  // first keeps the lobby's id, every later one clears it (logged), so that
  // none of them is submitted.
  void ResultGameStarting();

  // Queues a finished game's result for the web service (MpResultOutbox sends
  // it to "cgi-bin/network/SubmitGameIG.cgi" with the account's session, again
  // and again until the service answers): the players sorted by
  // Mp_SortPlayersCB, the rules text and the lobby's id of the game. True when
  // queued. A game without the lobby's id is not submitted (one log line);
  // casual games while casual games have no rankings and game types outside 2
  // to 4 are not submitted either; each false.
  char SubmitGameResult(const char* rules, const MpResultPlayer* players, int count, char lower_score_first);
  // The service's answer to the last result queued, handed over once: 1 when
  // it took it (*applied set when the answer carried one new level a player,
  // given in ratings[player number]), -1 when it refused it, 0 while none.
  int TakeSubmittedResultAnswer(EngUInt16* ratings, char* applied);
  // Submits a finished game's chat lines ("cgi-bin/network/SubmitChatTexts.cgi")
  // when at least min_lines of them count (a sender of 0 or more, 1 to 99
  // characters, no " started."); true when sent and answered 'Y', or when
  // there was too little to send.
  // *sent (when given) is set only when the lines went out and were taken.
  char SubmitGameChatTexts(const MpChatLogLine* lines, int num_lines, const char* const* player_names,
                           int num_players, EngUInt32 min_lines, char* sent = nullptr);

  // The empty connected-game record, replacing an existing one ("Already setup.").
  MpSystemConnectedGame* CreateConnectedGame();
  void DestroyConnectedGame();
  MpSystemConnectedGame* GetConnectedGame() const { return connected_game_; }

  // The pre-game room of a started lobby game (asserts unless allow_none).
  MpPreGameControl* GetMpPreGameControl(char allow_none);
  // Builds the pre-game room from the connected-game record: the game's
  // set-up-pre-game callback registers the room's screen callbacks, then the
  // room adopts the record's peer and players (MpPreGameControl::
  // SetupFromConnectedGame); started_cb is told when the room has started
  // (or could not). The saved players are deleted on success. False (and
  // no room) without a record, without the callback, when the callback
  // refuses or when the room cannot be set up from the record.
  char SetupConnectedGameForMpPreGame(MPS_GAME_HAS_STARTED_CB started_cb, void* context, char log_details);
  // Shows the room through the go-to-pre-game-screen callback; needs a GUI
  // root. The saved players are deleted on success.
  char GotToMpPreGameScreen();

  // The room-reading forms used at a game's end. SaveCurrentPlayersIfNeeded
  // takes the room's names and departures. NetworkGameHasBeenFinished (types
  // 2 to 4 with an account) marks the game finished in the saved players and,
  // unless casual games have no rankings, asks the account to refresh the
  // room's rating. SubmitGameToServer queues the room's players with the
  // scores and end states (1 at the table at the end, 0 left, 2 left by
  // agreement: the game's record decides them, so every machine sends the
  // same) by player number; the new levels of the service's answer reach the
  // room at a later Tick. SubmitGameChatTextsToServer sends the room's chat
  // log and removes it once the service took it. Each is false (logged)
  // without a room.
  char SaveCurrentPlayersIfNeeded(char finished);
  char NetworkGameHasBeenFinished();
  char SubmitGameToServer(const char* rules, const EngInt16* scores, const EngInt8* states, char lower_score_first);
  char SubmitGameChatTextsToServer(EngUInt32 min_lines, EngUInt16, EngUInt16);

 private:
  void CheckSubmittedResult();

  NetworkGameHost* game_;
  char game_type_;
  char program_id_[32];
  float version_;
  char room_[64];
  MpUserID user_id_;
  char user_name_[64];
  char country_code_[3];
  char extra_user_info_[64];
  char verified_;
  MpOptions* options_;
  EngInt16 min_players_, max_players_;
  char announce_online_, announce_offline_;
  MP_CAN_USE_LOGIN_NOW_CB can_use_login_now_;
  void* screen_context_;
  MP_NETWORK_CONTROL_DESTROYED_CB network_control_destroyed_;
  void* network_control_destroyed_context_;
  MP_SETUP_MP_PRE_GAME_CB setup_pre_game_;
  MP_GO_TO_MP_PRE_GAME_SCREEN_CB go_to_pre_game_screen_;
  void* pre_game_context_;
  char trace_;
  char lobby_debug_levels_[10];
  EngUInt16 port_;
  char overlay_texture_[64];
  MPSI_DRAW_AWARDS_CB draw_awards_;
  void* draw_awards_context_;
  NetworkControl* network_control_ = nullptr;
  MpSystemConnectedGame* connected_game_ = nullptr;
  MpPreGameControl* pre_game_ = nullptr;
  std::atomic<char> lobby_thread_gone_{0};
  mutable std::mutex gid_mutex_;
  std::string result_gid_;
  int result_games_ = 0;  // games the room started under result_gid_
  // The last result queued: its ticket and the players in the order sent,
  // to hand the answer's levels to the room's player numbers (at a Tick).
  EngUInt32 result_ticket_ = 0;
  std::vector<MpResultPlayer> result_sorted_;
  std::vector<MpResultPlayer> result_players_;
};

// Ends the multiplayer layer when the player's profile is unloaded.
void MpShutdown(char close_ports);
