// An awards transfer file ("HeartsAwards.dat", a statistics file with its
// owner's name, as a player may be handed one) imported as the awards screen
// does: the input is the JSON text, written deflated and enciphered; the file
// is read for its owner, then merged into statistics that already hold a
// game, counted for the awards and written back.
#include <cstdlib>
#include <cstring>
#include <string>

#include "EngEncryption.h"
#include "EngMemory.h"
#include "EngZlibUtils.h"
#include "FuzzSupport.h"
#include "HeartsAwards.h"
#include "Stats.h"

namespace {

StatsGame HeldGame() {
  StatsGame g;
  memset(&g, 0, sizeof(g));
  g.year = 2026;
  g.month = 3;
  g.day = 2;
  g.num_players = 4;
  g.hands_played = 9;
  RulesSetDefaultRules(&g.rules);
  for (int i = 0; i < 4; i++) g.players[i].score = static_cast<EngInt16>(26 * i);
  return g;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzQuietLog();
  static bool ready = false;
  if (!ready) {
    ready = true;
    EngEncryptionInit("FuzzPassword");
  }
  const std::string text = std::string(reinterpret_cast<const char*>(data), size) + '\0';
  EngUInt32 packed_length = 0;
  unsigned char* packed = EngZlibCompressData(text.data(), static_cast<EngUInt32>(text.size()), &packed_length, 0);
  if (!packed) return 0;
  const std::string path = FuzzFolder() + "/HeartsAwards.dat";
  const char written = EngEncryptionEncryptAndWriteToFile(path.c_str(), packed, packed_length);
  EngFree(packed, 1, "fuzz");
  if (!written) abort();

  Stats file_stats(nullptr);
  char owner[STATS_NAME_SIZE] = {0};
  if (!file_stats.LoadGameType(-1, 0, path.c_str(), nullptr, 0, owner)) return 0;
  Stats held(nullptr);
  held.AddStatsGame(HeldGame());
  if (!held.LoadGameType(-1, 1, path.c_str())) return 0;
  HeartsAwardsCounts counts;
  HeartsAwards::CountFromStats(&held, &counts);
  held.SaveGamesToFile((FuzzFolder() + "/merged.sta").c_str(), owner);
  return 0;
}
