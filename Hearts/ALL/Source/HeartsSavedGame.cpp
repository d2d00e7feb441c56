// Saving, checking and resuming the local game (the Hearts members declared
// under "Saved games"); the table's card groups go in the card library's
// saved form.
#include "HeartsSavedGame.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "EngDebug.h"
#include "EngEncryption.h"
#include "EngFile.h"
#include "EngFileName.h"
#include "EngMainClock.h"
#include "EngMemory.h"
#include "EngMisc.h"
#include "Hearts.h"
#include "Passing.h"
#include "Playing.h"
#include "PrefFolder.h"

namespace {
const char* const kSavedGamesFolder = "SavedGames";
const double kResumeSeconds = 3.0;
const double kResumeStep = 1.0 / 60.0;

bool IsDefaultFile(const char* file) { return file == nullptr || file[0] == 0; }

// The table's own block: its pass and play records index seats, the three
// passed cards and the pile of a seat, and its status line is printed.
void CheckTableState(const TableState& t, const GameServerVars& v, int n, GameStateCheck* c) {
  c->In("game type", t.game_type, 1, 1);
  c->In("table state", t.main_state, TABLE_MS_UNSET, TABLE_MS_GAME_OVER);
  c->Text("status line", t.status, sizeof(t.status));
  for (int s = 0; s < SAVED_GAME_SEATS; s++) {
    const PassSeatRecord& r = t.pass.seats[s];
    c->In("cards chosen to pass", r.count, 0, v.cards_to_pass);
    for (const CardBasic& card : r.chosen) c->Card("card chosen to pass", card, true);
    c->Number("time of a pass", r.send_time, 0.0, 1e12);
  }
  c->In("raised card", t.pass.raised, -1, GS_MAX_CARDS_IN_HAND - 1);
  const PlayRecord& p = t.play;
  // While the hand is played the record's seats, leader and player to play
  // index the table directly; before, Playing::Init fills them afresh.
  const bool playing = t.main_state == TABLE_MS_PLAYING;
  c->In("seats of the play record", p.num_players, playing ? n : 0, n);
  c->In("trick of the play record", p.trick_num, 0, GS_MAX_TRICKS);
  c->In("leader of the play record", p.leader, playing ? 0 : -1, n - 1);
  c->In("player to play", p.cur_player, playing ? 0 : -1, n - 1);
  c->In("trick winner of the play record", p.winner, playing && p.play_state == PLAY_STATE_AT_ROUND_END ? 0 : -1, n - 1);
  for (const PlaySeatRecord& seat : p.seats) {
    c->Text("name in the play record", seat.name, sizeof(seat.name));
    c->In("type in the play record", seat.type, -1, 2);
    c->Card("card in the play record", {seat.suit, seat.rank}, true);
    c->In("claim in the play record", seat.claim, -1, 1);
    c->In("moon in the play record", seat.moon, -1, 1);
  }
}
}  // namespace

char HeartsSavedGameRecordIsSound(const SavedGameRecord* r, const char* path) {
  static const char* const kFunc = "Hearts::GetSavedGameData";
  if (!r || !path) {
    DebugStandardError(kFunc, BAPA);
    return 0;
  }
  const int n = r->players.num_seats;
  GameStateCheck c;
  if (c.In("seat count", n, 3, 4) && c.In("seat count of the state", r->vars.num_players, n, n)) {
    GameServer_AreVarsSound(&r->vars, &c);
    CheckTableState(r->table, r->vars, n, &c);
  }
  if (!c.Ok()) {
    DebugErrorAlt(kFunc, "Saved game <%s> is damaged: bad %s.", path, c.Why());
    return 0;
  }
  if (!CardGroup_IsCompactCardGroupOK(&r->deck)) {
    DebugErrorAlt(kFunc, "Saved game <%s> is damaged: bad deck.", path);
    return 0;
  }
  for (int s = 0; s < SAVED_GAME_SEATS; s++) {
    for (int g = 0; g < SAVED_GAME_GROUPS_PER_SEAT; g++) {
      // The seats beyond the table's are restored too, so they must be empty.
      const CardGroupCompact& group = r->seats[s][g];
      if (s < n ? !CardGroup_IsCompactCardGroupOK(&group) : group.num_cards != 0) {
        DebugErrorAlt(kFunc, "Saved game <%s> is damaged: bad group %d of seat %d.", path, g, s);
        return 0;
      }
    }
  }
  return 1;
}

// --- Hearts members ------------------------------------------------------------

const char* Hearts::GetCurrentSavedGameFilename(char create, const char* file) {
  if (!IsDefaultFile(file)) return file;
  if (!setup_.local_name[0]) {
    DebugStandardError(__PRETTY_FUNCTION__, NOGM);
    return nullptr;
  }
  // The player's name becomes a file name: one that could leave the folder
  // ("/", "..") is refused.
  if (!EngFileNameIsSafe(setup_.local_name, GS_NAME_SIZE - 1)) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Invalid player name for a saved game.");
    return nullptr;
  }
  char name[GS_NAME_SIZE + 8];
  snprintf(name, sizeof(name), "%s.dat", setup_.local_name);
  const char* path = PrefFolderGetSubFolderWithFileAppended(kSavedGamesFolder, name, create);
  if (!path) return nullptr;
  EngSafeStrcpy(saved_game_path_, path, sizeof(saved_game_path_));
  return saved_game_path_;
}

void Hearts::RemoveSavedGameForCurrentGame(const char* file) {
  if (!IsDefaultFile(file)) return;
  const char* path = GetCurrentSavedGameFilename(0, nullptr);
  if (!path) return;
  if (EngFileExists(path, 0) && !EngFileDelete(path, 1)) {
    EngSafeStrcpy(saved_game_outdated_, path, sizeof(saved_game_outdated_));
    return;
  }
  if (strcmp(path, saved_game_outdated_) == 0) saved_game_outdated_[0] = 0;
}

char Hearts::SaveCurrentGame(char, const char* file) {
  if (!server_ || server_->GetVars()->valid != 1 || state_.game_type != HEARTS_GAME_LOCAL) return 0;
  const char* path = GetCurrentSavedGameFilename(1, file);
  if (!path) return 0;
  if (state_.game_over || server_->GetVars()->game_over) {
    RemoveSavedGameForCurrentGame(file);
    return 1;
  }
  FinishAnyAnimations();
  if (state_.game_over || server_->GetVars()->game_over) {
    RemoveSavedGameForCurrentGame(file);
    return 1;
  }
  passing_->CancelHoverCardSelect();
  SavedGameRecord* r = static_cast<SavedGameRecord*>(EngMalloc(sizeof(SavedGameRecord), "SaveCurrentGame", 1));
  if (!r) return 0;
  r->version = SAVED_GAME_VERSION;
  r->players = setup_.players;
  r->table = state_;
  r->vars = *server_->GetVars();
  deck_->FillCompactCardGroup(&r->deck, 1);
  const int n = setup_.players.num_seats;
  for (int s = 0; s < n && s < SAVED_GAME_SEATS; s++) {
    for (int g = 0; g < SAVED_GAME_GROUPS_PER_SEAT; g++) groups_[s][g]->FillCompactCardGroup(&r->seats[s][g], 1);
  }
  char path_copy[sizeof(saved_game_path_)];
  EngSafeStrcpy(path_copy, path, sizeof(path_copy));
  const char ok = EngEncryptionEncryptAndWriteToFile(path_copy, r, sizeof(*r));
  const int error = errno;
  EngFree(r, 1, "SaveCurrentGame");
  if (ok) {
    DebugInfo("H> Game saved to <%s>.", path_copy);
    if (strcmp(path_copy, saved_game_outdated_) == 0) saved_game_outdated_[0] = 0;
    return 1;
  }
  // Whatever the file holds now is an earlier state of this game: it is not
  // offered as if it were the game the player left.
  if (IsDefaultFile(file)) EngSafeStrcpy(saved_game_outdated_, path_copy, sizeof(saved_game_outdated_));
  EngMiscTellPlayerNotSaved("Game Not Saved", "Your game", error);
  return 0;
}

unsigned char* Hearts::GetSavedGameData(const char* file) {
  const char* path = GetCurrentSavedGameFilename(0, file);
  if (!path || !EngFileExists(path, 0)) return nullptr;
  if (IsDefaultFile(file) && strcmp(path, saved_game_outdated_) == 0) {
    DebugInfo("Saved game <%s> is older than the game last left: not offered.", path);
    return nullptr;
  }
  char path_copy[1024];
  EngSafeStrcpy(path_copy, path, sizeof(path_copy));
  SavedGameRecord* r = static_cast<SavedGameRecord*>(EngMalloc(sizeof(SavedGameRecord), "GetSavedGameData", 1));
  if (!r) return nullptr;
  bool ok = EngEncryptionReadFromFileAndDecrypt(path_copy, r, sizeof(*r)) != 0;
  if (!ok) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Saved game <%s> refused: not a saved game of %u bytes.", path_copy,
                  static_cast<unsigned>(sizeof(*r)));
  } else if (r->version != SAVED_GAME_VERSION) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Saved game <%s> refused: version %d.", path_copy, r->version);
    ok = false;
  } else if (memcmp(&r->players, &setup_.players, sizeof(r->players)) != 0) {
    DebugInfo("Saved game <%s> refused: made with other players.", path_copy);
    ok = false;
  } else if (!HeartsSavedGameRecordIsSound(r, path_copy)) {
    // A damaged game stays on disk as it is, for the player to keep or
    // report; it is only ever replaced by a new game's save.
    EngFree(r, 1, "GetSavedGameData");
    return nullptr;
  }
  if (!ok) {
    EngFree(r, 1, "GetSavedGameData");
    RemoveSavedGameForCurrentGame(file);
    return nullptr;
  }
  return reinterpret_cast<unsigned char*>(r);
}

char Hearts::IsSavedGameOk(const char* file) {
  unsigned char* data = GetSavedGameData(file);
  if (!data) return 0;
  EngFree(data, 1, "GetSavedGameData");
  return 1;
}

char Hearts::ResumeSavedGame(char c, const char* file) {
  if (!IsSavedGameOk(file)) return 0;
  return DoResumeGame(c, file);
}

char Hearts::DoResumeGame(char, const char* file) {
  SavedGameRecord* r = reinterpret_cast<SavedGameRecord*>(GetSavedGameData(file));
  if (!r) return 0;
  const char ok = ResumeGameFromRecord(r, file);
  EngFree(r, 1, "GetSavedGameData");
  return ok;
}

char Hearts::ResumeGameFromRecord(const SavedGameRecord* r, const char* file) {
  if (!r) {
    DebugStandardError(__PRETTY_FUNCTION__, BAPA);
    return 0;
  }
  cards_->AnimCancel();
  passing_->CancelHoverCardSelect();
  EndGame();
  if (!SetupNewGame(HEARTS_GAME_LOCAL)) return 0;
  // Lets the new game reach the deal; the clock moves inside the loop.
  const double stop = eng_main_current_time + kResumeSeconds;
  while (state_.main_state < TABLE_MS_DEALING && eng_main_current_time < stop) {
    DebugGameInfo(GetGameName(), "Tick");
    MainTick();
    eng_main_current_time += kResumeStep;
  }
  if (state_.main_state < TABLE_MS_DEALING || !server_ || !vars_) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Game did not start.");
    AbortGame();
    RemoveSavedGameForCurrentGame(file);
    return 0;
  }
  cards_->AnimCancel();
  state_ = r->table;
  *server_->GetVarsForChange() = r->vars;
  const int n = r->players.num_seats;
  for (int s = 0; s < n && s < SAVED_GAME_SEATS; s++) {
    if (!clients_[s]) continue;
    clients_[s]->SetVarsFromSavedGame(&r->vars);
    clients_[s]->UpdatePlayerTypesInServerVars();
  }
  // The groups come back as they were saved, with their places; one holding
  // more cards than the table ever puts there is left empty.
  auto restore = [this](CardGroup* group, const CardGroupCompact* saved, int max, char report) {
    if (saved->num_cards > max) {
      DebugErrorAlt("Hearts::ResumeGameFromRecord", "Group <%s> not restored (%d cards, at most %d).", group->GetName(),
                    saved->num_cards, max);
      group->Reset(cards_.get(), 1);
      return;
    }
    group->SetupFromCompactCardGroup(cards_.get(), saved, report, 1);
  };
  restore(deck_.get(), &r->deck, GS_DECK_SIZE, 1);
  for (int s = 0; s < SAVED_GAME_SEATS; s++) {
    for (int g = 0; g < SAVED_GAME_GROUPS_PER_SEAT; g++) {
      restore(groups_[s][g].get(), &r->seats[s][g], GetCardGroupMaximum(g), s < 3 ? 1 : 0);
    }
  }
  host_->GameResumed();
  GameLoaded();
  return 1;
}
