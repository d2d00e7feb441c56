// Saved network games from the room's side (the HeartsMpRoom members under
// "Saved network games"): the host writes the game as it stands, the room's
// resume negotiation offers, checks and starts it through the four saved-game
// callbacks registered here.
#include <cstring>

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
}

namespace {
// The folder of the player's saved games (the local one's too).
const char kSavedGamesFolder[] = "SavedGames";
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

void* HeartsMpRoom::GetSavedGameCB(EngUInt32* size, char sending) {
  const char* func = __PRETTY_FUNCTION__;
  if (saved_game_file_.empty() || !size) return nullptr;
  const char* path = saved_game_file_.c_str();
  if (!EngFileExists(path, 0)) {
    DebugInfo("H> No saved network game <%s>.", path);
    return nullptr;
  }
  // A record of the first version is shorter.
  const EngUInt32 length = EngEncryptionCheckEncryptedFileSizeOk(path, HEARTS_MP_SAVED_GAME_FIRST_SIZE)
                               ? HEARTS_MP_SAVED_GAME_FIRST_SIZE
                               : HEARTS_MP_SAVED_GAME_SIZE;
  unsigned char* record = static_cast<unsigned char*>(EngMalloc(length, func, 0));
  if (!record) return nullptr;
  HeartsMpSavedGame game;
  std::string problem;
  if (!EngEncryptionReadFromFileAndDecrypt(path, record, length)) {
    DebugErrorAlt(func, "Saved network game <%s> refused: not a saved network game.", path);
  } else if (!HeartsMpSavedGameRead(record, length, -1, &game)) {
    problem = "The saved game cannot be resumed: it is damaged.";
  } else if ((problem = PlayersProblem(game)).empty()) {
    *size = length;
    if (sending) offered_own_game_ = 1;
    return record;
  }
  EngFree(record, 0, func);
  if (!problem.empty()) {
    // Everyone in the room hears why the game is dealt anew, once.
    DebugInfo("H> %s", problem.c_str());
    if (!told_resume_problem_) {
      told_resume_problem_ = 1;
      if (!room_->SendChatTextToAllPlayers(room_->IsHosting(), -1, -1, problem.c_str()))
        room_->ShowChatLine(nullptr, problem.c_str());
    }
  }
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
  // The room shows the settings the resumed game will have.
  resume_vars_ = game.room;
  return 1;
}

const HeartsMpRoomVars& HeartsMpRoom::GetNextGameVars() const {
  return room_->AreWeResumingAGame() ? resume_vars_ : vars_;
}

char HeartsMpRoom::StartSavedGameCB(const void* data, EngUInt32 size) {
  HeartsMpSavedGame game;
  if (!CheckSavedGameCB(data, size) || !HeartsMpSavedGameRead(data, size, room_->GetNumPlayers(), &game)) return 0;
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
