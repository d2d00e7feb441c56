// A player's statistics file (".sta") as the game reads it once deciphered
// and inflated: the input is the JSON text, deflated here with its zero as
// the file holds it. The first byte picks the game-type filter (-1..4). The
// records are loaded, counted for the awards and the statistics screen, and
// written back.
#include <cstring>
#include <string>

#include "EngMemory.h"
#include "EngZlibUtils.h"
#include "FuzzSupport.h"
#include "HeartsAwards.h"
#include "Stats.h"
#include "StatsScreen.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzQuietLog();
  if (size < 1) return 0;
  const int filter = data[0] % (STATS_NUM_GAME_TYPES + 1) - 1;
  const std::string text = std::string(reinterpret_cast<const char*>(data + 1), size - 1) + '\0';
  EngUInt32 packed_length = 0;
  unsigned char* packed =
      EngZlibCompressData(text.data(), static_cast<EngUInt32>(text.size()), &packed_length, 0);
  if (!packed) return 0;
  Stats stats(nullptr);
  char user[STATS_NAME_SIZE];
  if (stats.LoadGameType(filter, 0, nullptr, packed, packed_length, user)) {
    HeartsAwardsCounts counts;
    HeartsAwards::CountFromStats(&stats, &counts);
    ScCurStats set;
    StatsInitSet(&set);
    for (int i = 0; i < stats.GetNumStatsGames(); i++) StatsAddGameToSet(&set, stats.GetStatsGame(i, 1));
    StatsFinaliseSet(&set);
    euint length = 0;
    void* again = stats.SaveGamesToData(&length, user);
    if (again) EngFree(again, 1, "fuzz");
  }
  EngFree(packed, 1, "fuzz");
  return 0;
}
