// Saving, checking and resuming the local game (the Hearts members declared
// under "Saved games"); the table's card groups go in the card library's
// saved form.
#include "HeartsSavedGame.h"

#include <cstdio>
#include <cstring>

#include "EngDebug.h"
#include "EngEncryption.h"
#include "EngFile.h"
#include "EngFileName.h"
#include "EngMainClock.h"
#include "EngMemory.h"
#include "Hearts.h"
#include "Passing.h"
#include "PrefFolder.h"

namespace {
const char* const kSavedGamesFolder = "SavedGames";
const double kResumeSeconds = 3.0;
const double kResumeStep = 1.0 / 60.0;

bool IsDefaultFile(const char* file) { return file == nullptr || file[0] == 0; }

// A record that decrypted but whose contents cannot be a game of this table:
// caught here so a damaged file never reaches the server or the piles.
bool RecordContentsOk(const SavedGameRecord* r, const char* path) {
  static const char* const kFunc = "Hearts::GetSavedGameData";
  const int n = r->players.num_seats;
  if (r->vars.valid != 1 || r->vars.num_players != n) {
    DebugErrorAlt(kFunc, "Saved game <%s> is damaged: bad state (%d, %d players).", path,
                  r->vars.valid, r->vars.num_players);
    return false;
  }
  if (r->table.main_state > TABLE_MS_GAME_OVER || r->table.game_type != 1) {
    DebugErrorAlt(kFunc, "Saved game <%s> is damaged: bad table state (%d, %d).", path,
                  r->table.main_state, r->table.game_type);
    return false;
  }
  if (!CardGroup_IsCompactCardGroupOK(&r->deck)) {
    DebugErrorAlt(kFunc, "Saved game <%s> is damaged: bad deck.", path);
    return false;
  }
  for (int s = 0; s < n && s < SAVED_GAME_SEATS; s++) {
    for (int g = 0; g < SAVED_GAME_GROUPS_PER_SEAT; g++) {
      if (!CardGroup_IsCompactCardGroupOK(&r->seats[s][g])) {
        DebugErrorAlt(kFunc, "Saved game <%s> is damaged: bad group %d of seat %d.", path, g, s);
        return false;
      }
    }
  }
  return true;
}
}  // namespace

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
  if (path && EngFileExists(path, 0)) EngFileDelete(path, 1);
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
  const char ok = EngEncryptionEncryptAndWriteToFile(path, r, sizeof(*r));
  EngFree(r, 1, "SaveCurrentGame");
  if (ok) DebugInfo("H> Game saved to <%s>.", path);
  return ok;
}

unsigned char* Hearts::GetSavedGameData(const char* file) {
  const char* path = GetCurrentSavedGameFilename(0, file);
  if (!path || !EngFileExists(path, 0)) return nullptr;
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
  } else if (!RecordContentsOk(r, path_copy)) {
    ok = false;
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
  cards_->AnimCancel();
  passing_->CancelHoverCardSelect();
  EndGame();
  if (!SetupNewGame(HEARTS_GAME_LOCAL)) {
    EngFree(r, 1, "GetSavedGameData");
    return 0;
  }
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
    EngFree(r, 1, "GetSavedGameData");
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
    clients_[s]->ResetLastReceivedServerVarsTime();
  }
  // The groups come back as they were saved, with their places; one holding
  // more cards than the table ever puts there is left empty.
  auto restore = [this](CardGroup* group, const CardGroupCompact* saved, int max, char report) {
    if (saved->num_cards > max) {
      DebugErrorAlt("Hearts::DoResumeGame", "Group <%s> not restored (%d cards, at most %d).", group->GetName(),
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
  EngFree(r, 1, "GetSavedGameData");
  host_->GameResumed();
  GameLoaded();
  return 1;
}
