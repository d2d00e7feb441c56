// Saved network games from the room's side (the HeartsMpRoom members under
// "Saved network games"): the host writes the game as it stands, the room's
// resume negotiation offers, checks and starts it through the saved-game
// callbacks registered here, and each machine keeps which games went on past
// their saves (a take-over's new term).
#include <cstring>
#include <vector>

#include "EngDebug.h"
#include "EngEncryption.h"
#include "EngFile.h"
#include "EngFileName.h"
#include "EngMemory.h"
#include "Hearts.h"
#include "HeartsMp.h"
#include "HeartsMpRoom.h"
#include "HeartsMpSavedGame.h"
#include "PrefFolder.h"

void HeartsMpRoom::RegisterSavedGameCallbacks() {
  MP_PG_GET_SAVED_GAME_CB get = [](MpPreGameControl*, EngUInt32* size, char sending, void* ctx) -> void* {
    return static_cast<HeartsMpRoom*>(ctx)->GetSavedGameCB(size, sending);
  };
  MP_PG_SAVED_GAME_CB check = [](MpPreGameControl*, const void* data, EngUInt32 size, char, void* ctx) -> char {
    return static_cast<HeartsMpRoom*>(ctx)->CheckSavedGameCB(data, size);
  };
  MP_PG_SAVED_GAME_CB start = [](MpPreGameControl*, const void* data, EngUInt32 size, char, void* ctx) -> char {
    return static_cast<HeartsMpRoom*>(ctx)->StartSavedGameCB(data, size);
  };
  MP_PG_SAVED_GAME_DECLINED_CB declined = [](MpPreGameControl*, void*) {
    // The file stays: the player may want it in another room.
    DebugInfo("H> Resuming the saved network game was declined.");
  };
  room_->SetupSavedGameCallbacks(get, check, start, declined, this);
  room_->SetResumeCancelledCallback([](MpPreGameControl*, signed char, char, char error, void* ctx) {
    // Another player knows the game went on after this machine's save: the
    // save is no longer anyone's last state.
    HeartsMpRoom* r = static_cast<HeartsMpRoom*>(ctx);
    if (error != MP_PG_RESUME_ERROR_PLAYED_PAST || !r->offered_own_game_ || r->saved_game_file_.empty()) return;
    r->offered_own_game_ = 0;
    if (!EngFileExists(r->saved_game_file_.c_str(), 0)) return;
    DebugInfo("H> The others played on after the saved game: removing <%s>.", r->saved_game_file_.c_str());
    EngFileDelete(r->saved_game_file_.c_str(), 1);
  });
  table_->GetMp()->SetGameTermListener(
      [](const void* data, EngUInt32 size, void* ctx) { static_cast<HeartsMpRoom*>(ctx)->GameTermCB(data, size); },
      this);
}

namespace {
// The folder of the player's saved games (the local one's too).
const char kSavedGamesFolder[] = "SavedGames";
const char kPlayedPastSuffix[] = ".past";

// A saved network game's record from its file (any of its versions), empty
// when there is none or it cannot be read.
std::vector<unsigned char> ReadSavedGameRecord(const char* path) {
  for (const EngUInt32 length : {static_cast<EngUInt32>(HEARTS_MP_SAVED_GAME_SIZE),
                                 static_cast<EngUInt32>(HEARTS_MP_SAVED_GAME_SECOND_SIZE),
                                 static_cast<EngUInt32>(HEARTS_MP_SAVED_GAME_FIRST_SIZE)}) {
    if (!EngEncryptionCheckEncryptedFileSizeOk(path, length)) continue;
    std::vector<unsigned char> record(length);
    if (EngEncryptionReadFromFileAndDecrypt(path, record.data(), length)) return record;
    break;
  }
  DebugErrorAlt(__PRETTY_FUNCTION__, "Saved network game <%s> refused: not a saved network game.", path);
  return std::vector<unsigned char>();
}
}  // namespace

std::string HeartsMpSavedGamePath(const char* player_name, char create) {
  // The player's name becomes a file name: one that could leave the folder
  // is refused.
  if (!player_name || !EngFileNameIsSafe(player_name, 63)) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Invalid player name for a saved network game.");
    return std::string();
  }
  const std::string name = std::string(player_name) + ".net";
  const char* path = PrefFolderGetSubFolderWithFileAppended(kSavedGamesFolder, name.c_str(), create);
  return path ? path : "";
}

void HeartsMpRoom::SaveUnfinishedGame() {
  if (saved_game_file_.empty() || !in_game_ || !room_->IsHosting()) return;
  GameServer* server = table_->GetGameServer();
  if (!server) return;
  const GameServerVars* v = server->GetVars();
  if (v->valid != 1 || v->game_over || v->main_state < GS_MS_DEALING || v->main_state > GS_MS_HAND_DONE ||
      table_->GetMainState() == TABLE_MS_GAME_OVER)
    return;
  if (SaveGame(saved_game_file_.c_str())) saved_this_game_ = 1;
}

void HeartsMpRoom::AnswerResumeQuestion(char yes) {
  if (room_->GetResumeGameState() == MP_PG_RESUME_SHOWING_RESUME_POPUP) {
    room_->ResumeOwnGamePopupAnswer(yes);
  } else {
    room_->ResumeRequestPopupAnswer(yes);
  }
}

char HeartsMpRoom::SaveGame(const char* file) {
  const char* func = __PRETTY_FUNCTION__;
  if (!file || !file[0]) {
    DebugStandardError(func, BAPA);
    return 0;
  }
  GameServer* server = table_->GetGameServer();
  if (!in_game_ || !server || !room_->IsHosting()) {
    DebugErrorAlt(func, "Only the host saves a network game, during the game.");
    return 0;
  }
  HeartsMpSavedGame game;
  memset(&game, 0, sizeof(game));
  game.players = RoomPlayers(game.player);
  game.has_players = 1;
  game.room = vars_;
  game.vars = *server->GetVars();
  if (game_.id == 0) game_.id = HeartsMpNewGameId();
  game.has_identity = 1;
  game.identity = game_;
  unsigned char record[HEARTS_MP_SAVED_GAME_SIZE];
  HeartsMpSavedGameWrite(game, record);
  // What is written must be what a room accepts later (a game under way).
  HeartsMpSavedGame check;
  if (!HeartsMpSavedGameRead(record, sizeof(record), game.players, &check)) {
    DebugErrorAlt(func, "No game to save.");
    return 0;
  }
  if (!EngEncryptionEncryptAndWriteToFile(file, record, sizeof(record))) {
    DebugErrorAlt(func, "Could not write the saved network game <%s>.", file);
    return 0;
  }
  DebugInfo("H> Network game saved to <%s> (hand %d, trick %d).", file, game.vars.hands_played,
            game.vars.pv.num_tricks);
  return 1;
}

int HeartsMpRoom::RoomPlayers(HeartsMpSavedPlayer out[HEARTS_MP_SAVED_GAME_MAX_PLAYERS]) const {
  memset(out, 0, sizeof(HeartsMpSavedPlayer) * HEARTS_MP_SAVED_GAME_MAX_PLAYERS);
  const int count = room_->GetNumPlayers();
  for (int p = 0; p < count && p < HEARTS_MP_SAVED_GAME_MAX_PLAYERS; p++) {
    const MpPgPlayerDetails* d = room_->GetPlayerDetails(static_cast<char>(p));
    if (!d) continue;
    memcpy(out[p].name, d->name, sizeof(out[p].name));
    out[p].name[sizeof(out[p].name) - 1] = 0;
    out[p].user_id = d->user_id;
  }
  return count < 0 ? 0 : count;
}

std::string HeartsMpRoom::PlayersProblem(const HeartsMpSavedGame& game) const {
  HeartsMpSavedPlayer here[HEARTS_MP_SAVED_GAME_MAX_PLAYERS];
  const int count = RoomPlayers(here);
  if (count > HEARTS_MP_SAVED_GAME_MAX_PLAYERS) return "The saved game cannot be resumed: too many players.";
  return HeartsMpSavedGamePlayersProblem(game, here, count);
}

namespace {
const char kPlayedPastProblem[] = "The saved game cannot be resumed: the others played on after it was saved.";
}  // namespace

void HeartsMpRoom::TellResumeProblem(const std::string& problem) {
  // Everyone in the room hears why the game is dealt anew, once.
  DebugInfo("H> %s", problem.c_str());
  if (told_resume_problem_) return;
  told_resume_problem_ = 1;
  if (!room_->SendChatTextToAllPlayers(room_->IsHosting(), -1, -1, problem.c_str()))
    room_->ShowChatLine(nullptr, problem.c_str());
}

void* HeartsMpRoom::GetSavedGameCB(EngUInt32* size, char sending) {
  const char* func = __PRETTY_FUNCTION__;
  if (saved_game_file_.empty() || !size) return nullptr;
  const char* path = saved_game_file_.c_str();
  if (!EngFileExists(path, 0)) {
    DebugInfo("H> No saved network game <%s>.", path);
    return nullptr;
  }
  const std::vector<unsigned char> record = ReadSavedGameRecord(path);
  if (record.empty()) return nullptr;
  HeartsMpSavedGame game;
  std::string problem;
  if (!HeartsMpSavedGameRead(record.data(), record.size(), -1, &game)) {
    problem = "The saved game cannot be resumed: it is damaged.";
  } else if (WasPlayedPast(game)) {
    // This machine heard of the game's later term: the save is no one's last
    // state, so it goes.
    problem = kPlayedPastProblem;
    DebugInfo("H> Removing the saved game played past <%s>.", path);
    EngFileDelete(path, 1);
  } else if ((problem = PlayersProblem(game)).empty()) {
    void* copy = EngMalloc(static_cast<EngUInt32>(record.size()), func, 0);
    if (!copy) return nullptr;
    memcpy(copy, record.data(), record.size());
    *size = static_cast<EngUInt32>(record.size());
    if (sending) offered_own_game_ = 1;
    return copy;
  }
  TellResumeProblem(problem);
  return nullptr;
}

char HeartsMpRoom::CheckSavedGameCB(const void* data, EngUInt32 size) {
  HeartsMpSavedGame game;
  if (!HeartsMpSavedGameRead(data, size, room_->GetNumPlayers(), &game)) return 0;
  const std::string problem = PlayersProblem(game);
  if (!problem.empty()) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "%s", problem.c_str());
    return 0;
  }
  // Resumable only by the machines whose last state it is: this one went on
  // with the game after it was saved.
  if (WasPlayedPast(game)) {
    TellResumeProblem(kPlayedPastProblem);
    return MP_PG_RESUME_ERROR_PLAYED_PAST;
  }
  // The room shows the settings the resumed game will have.
  resume_vars_ = game.room;
  return 1;
}

std::string HeartsMpRoom::PlayedPastFile() const {
  return saved_game_file_.empty() ? std::string() : saved_game_file_ + kPlayedPastSuffix;
}

namespace {
// The record of games played past in file (empty when there is none or it
// is damaged, which is logged).
HeartsMpPlayedPast LoadPlayedPast(const std::string& file) {
  HeartsMpPlayedPast past;
  memset(&past, 0, sizeof(past));
  if (file.empty() || !EngFileExists(file.c_str(), 0)) return past;
  unsigned char record[HEARTS_MP_PLAYED_PAST_SIZE];
  if (!EngEncryptionReadFromFileAndDecrypt(file.c_str(), record, sizeof(record)) ||
      !HeartsMpPlayedPastRead(record, sizeof(record), &past)) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "The record of games played past <%s> is damaged: starting it anew.",
                  file.c_str());
    memset(&past, 0, sizeof(past));
  }
  return past;
}
}  // namespace

char HeartsMpRoom::WasPlayedPast(const HeartsMpSavedGame& game) const {
  return game.has_identity && HeartsMpPlayedPastCovers(LoadPlayedPast(PlayedPastFile()), game.identity);
}

void HeartsMpRoom::NoteGamePlayedPast(const HeartsMpGameIdentity& game) {
  const std::string file = PlayedPastFile();
  if (file.empty()) {
    DebugInfo("H> No saved game file here: the game's term %u is not kept.", game.term);
    return;
  }
  HeartsMpPlayedPast past = LoadPlayedPast(file);
  HeartsMpPlayedPastNote(&past, game);
  unsigned char record[HEARTS_MP_PLAYED_PAST_SIZE];
  HeartsMpPlayedPastWrite(past, record);
  if (!EngEncryptionEncryptAndWriteToFile(file.c_str(), record, sizeof(record))) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Could not write the record of games played past <%s>.", file.c_str());
  }
  // This machine's own save of the game from an earlier term goes.
  const char* path = saved_game_file_.c_str();
  if (!EngFileExists(path, 0)) return;
  const std::vector<unsigned char> saved = ReadSavedGameRecord(path);
  HeartsMpSavedGame old;
  if (!saved.empty() && HeartsMpSavedGameRead(saved.data(), saved.size(), -1, &old) && old.has_identity &&
      old.identity.id == game.id && old.identity.term < game.term) {
    DebugInfo("H> Removing the saved game of an earlier term <%s>.", path);
    EngFileDelete(path, 1);
  }
}

void HeartsMpRoom::SendGameTerm() {
  unsigned char m[HEARTS_MP_GAME_IDENTITY_SIZE];
  HeartsMpGameIdentityWrite(game_, m);
  for (int p = 0; p < room_->GetNumPlayers(); p++) {
    if (p == room_->GetLocalPlayerNum() || room_->HasPlayerLeft(static_cast<signed char>(p))) continue;
    if (!table_->GetMp()->SendMessageToClient(p, HEARTS_MP_MSG_GAME_TERM, m, sizeof(m))) {
      DebugErrorAlt(__PRETTY_FUNCTION__, "Could not tell player %d the game's term.", p);
    }
  }
}

void HeartsMpRoom::GameTermCB(const void* data, EngUInt32 size) {
  HeartsMpGameIdentity in;
  if (!HeartsMpGameIdentityRead(data, size, &in)) return;
  if (in.id == game_.id && in.term < game_.term) {
    DebugInfo("H> Ignoring the game's term %u: it is in its term %u.", in.term, game_.term);
    return;
  }
  game_ = in;
  DebugInfo("H> The game %016llx is in its term %u.", static_cast<unsigned long long>(game_.id), game_.term);
  if (game_.term > 0) NoteGamePlayedPast(game_);
}

void HeartsMpRoom::GameServerRoleTakenOver() {
  // The first host's word of the game may not have come: the game is named now.
  if (game_.id == 0) game_.id = HeartsMpNewGameId();
  game_.term++;
  DebugInfo("H> The game %016llx is in its term %u: its saves made before are played past.",
            static_cast<unsigned long long>(game_.id), game_.term);
  NoteGamePlayedPast(game_);
  SendGameTerm();
}

const HeartsMpRoomVars& HeartsMpRoom::GetNextGameVars() const {
  return room_->AreWeResumingAGame() ? resume_vars_ : vars_;
}

char HeartsMpRoom::StartSavedGameCB(const void* data, EngUInt32 size) {
  HeartsMpSavedGame game;
  if (CheckSavedGameCB(data, size) != 1 || !HeartsMpSavedGameRead(data, size, room_->GetNumPlayers(), &game)) {
    return 0;
  }
  // Every machine takes the settings from the same saved game; the host's
  // table continues its state and the guests' tables follow the host's.
  vars_ = game.room;
  vars_set_ = 1;
  resumed_ = 1;
  resumed_own_ = offered_own_game_;
  offered_own_game_ = 0;
  resumed_hand_ = game.vars.hands_played;
  resumed_tricks_ = game.vars.pv.num_tricks;
  resumed_vars_ = game.vars;
  // The game keeps its identity; a save that had none is named anew by the host.
  game_ = game.has_identity ? game.identity : HeartsMpGameIdentity{room_->IsHosting() ? HeartsMpNewGameId() : 0, 0};
  if (!StartTable(room_->IsHosting() ? &game.vars : nullptr)) {
    resumed_ = 0;
    return 0;
  }
  // Resumed, the saved game is done with: no later room offers it again.
  // The host keeps the game anew should it be left before its end.
  if (resumed_own_ && !saved_game_file_.empty() && EngFileExists(saved_game_file_.c_str(), 0)) {
    DebugInfo("H> The saved game was resumed: removing <%s>.", saved_game_file_.c_str());
    EngFileDelete(saved_game_file_.c_str(), 1);
  }
  return 1;
}
