// A saved game (from a backup or another machine: the file cipher's key is
// the same in every copy) resumed into a table and ticked, as Continue Game
// does. The input picks one of a few real games saved at moments of play and
// then edits its record: the first byte chooses the game (its top bit a local
// human seat), then each three bytes set one byte of the record, at an offset
// (two bytes, low first) into its fields: the table's block and the server
// state, then every card group's card count and each card's suit, rank and
// face. A record the saved game's check refuses goes no further, as in the
// game; one it accepts is resumed and played on. The file's own road (its
// size, cipher, version and players) has its tests; it is left out here so
// that a run is spent on the game.
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "EngEncryption.h"
#include "EngMainClock.h"
#include "EngMemory.h"
#include "EngRandom.h"
#include "EngTestFiles.h"
#include "FuzzSupport.h"
#include "Hearts.h"
#include "HeartsSavedGame.h"
#include "HeartsTestTable.h"
#include "PrefFolder.h"
#include "Scripts.h"

namespace {

const size_t kHeadBytes = offsetof(SavedGameRecord, deck) - offsetof(SavedGameRecord, table);
const int kGroups = 1 + SAVED_GAME_SEATS * SAVED_GAME_GROUPS_PER_SEAT;
const int kCardFields = 3;
const int kGroupSlots = 1 + CARDS_GROUP_MAX_CARDS * kCardFields;
const size_t kEditSpace = kHeadBytes + static_cast<size_t>(kGroups) * kGroupSlots;

struct BaseGame {
  int seats;
  std::vector<unsigned char> record;
};

std::unique_ptr<Hearts> NewTable(int seats, int local_seat) {
  std::unique_ptr<Hearts> t(new Hearts(nullptr));
  for (int s = 0; s < 5; s++) t->SetScriptFolder(s, TestResourceDir().c_str());
  HeartsTableSetup setup;
  HeartsTestTableSetup(seats, local_seat, nullptr, &setup);
  t->SetSetup(setup);
  return t;
}

void Restart() {
  eng_main_current_time = 1000.0;
  srand(7);
  EngRandomInitWithSeed(7);
}

// Plays a seeded headless game to a moment and keeps its plain record.
void AddBase(std::vector<BaseGame>* out, int seats, const std::function<bool(Hearts*)>& reached) {
  Restart();
  std::unique_ptr<Hearts> t = NewTable(seats, -1);
  if (!t->SetupNewGame(HEARTS_GAME_LOCAL)) abort();
  for (int i = 0; i < 20000 && !reached(t.get()); i++) {
    eng_main_current_time += 0.05;
    t->Tick();
  }
  const std::string file = FuzzFolder() + "/base.dat";
  if (!reached(t.get()) || !t->SaveCurrentGame(0, file.c_str())) abort();
  unsigned char* data = t->GetSavedGameData(file.c_str());
  if (!data) abort();
  out->push_back({seats, std::vector<unsigned char>(data, data + sizeof(SavedGameRecord))});
  EngFree(data, 1, "fuzz");
}

const std::vector<BaseGame>& Bases() {
  static std::vector<BaseGame> bases;
  if (!bases.empty()) return bases;
  setenv("HOME", FuzzFolder().c_str(), 1);
  setenv("XDG_DATA_HOME", (FuzzFolder() + "/data").c_str(), 1);
  PrefFolderSetup("Fernhollow Hearts", 0, nullptr, 1);
  EngEncryptionInit("FuzzPassword");
  ScriptsSetupLua();
  AddBase(&bases, 4, [](Hearts* t) { return t->GetMainState() == TABLE_MS_PASSING; });
  AddBase(&bases, 4, [](Hearts* t) {
    return t->GetMainState() == TABLE_MS_PLAYING && t->GetVars()->pv.num_tricks == 3 &&
           t->GetCardGroup(t->GetVars()->pv.leader, HEARTS_PLAY)->GetNumCards() == 1;
  });
  AddBase(&bases, 3, [](Hearts* t) { return t->GetMainState() == TABLE_MS_PLAYING && t->GetVars()->pv.num_tricks == 2; });
  AddBase(&bases, 4, [](Hearts* t) { return t->GetVars() && t->GetVars()->hands_played == 1 &&
                                            t->GetMainState() == TABLE_MS_DEALING; });
  return bases;
}

CardGroupCompact* Group(SavedGameRecord* r, int k) {
  if (k == 0) return &r->deck;
  k--;
  return &r->seats[k / SAVED_GAME_GROUPS_PER_SEAT][k % SAVED_GAME_GROUPS_PER_SEAT];
}

void Edit(SavedGameRecord* r, size_t at, unsigned char value) {
  if (at < kHeadBytes) {
    reinterpret_cast<unsigned char*>(&r->table)[at] = value;
    return;
  }
  at -= kHeadBytes;
  CardGroupCompact* g = Group(r, static_cast<int>(at / kGroupSlots));
  const size_t slot = at % kGroupSlots;
  if (slot == 0) {
    g->num_cards = static_cast<EngInt8>(value);
    return;
  }
  CardCompact& c = g->cards[(slot - 1) / kCardFields];
  switch ((slot - 1) % kCardFields) {
    case 0: c.suit = static_cast<EngInt8>(value); break;
    case 1: c.rank = static_cast<EngInt8>(value); break;
    default: c.face_up = value; break;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzQuietLog();
  const std::vector<BaseGame>& bases = Bases();
  if (size < 1) return 0;
  const BaseGame& base = bases[data[0] % 0x80 % bases.size()];
  std::vector<unsigned char> bytes = base.record;
  SavedGameRecord* r = reinterpret_cast<SavedGameRecord*>(bytes.data());
  for (size_t i = 1; i + 3 <= size; i += 3) Edit(r, (data[i] | data[i + 1] << 8) % kEditSpace, data[i + 2]);
  if (!HeartsSavedGameRecordIsSound(r, "fuzz")) return 0;

  Restart();
  std::unique_ptr<Hearts> t = NewTable(base.seats, data[0] & 0x80 ? 0 : -1);
  if (!t->ResumeGameFromRecord(r, (FuzzFolder() + "/resume.dat").c_str())) return 0;
  for (int i = 0; i < 120; i++) {
    eng_main_current_time += 0.05;
    t->Tick();
  }
  return 0;
}
