#include "StatsBenchGames.h"

#include <cstdio>
#include <cstring>

#include "GameRules.h"

namespace {
// A dozen games a day, and months of 28 days so that every date is a real
// one: a million games run over some 230 years.
const long kGamesPerDay = 12;
const long kDaysPerMonth = 28;

// Mixes the game's number into the scores and moons (splitmix64's
// finaliser), so that they vary as real ones do rather than in short cycles.
unsigned long long Mix(unsigned long long x) {
  x += 0x9E3779B97F4A7C15ULL;
  x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ULL;
  x = (x ^ (x >> 27)) * 0x94D049BB133111EBULL;
  return x ^ (x >> 31);
}
}  // namespace

StatsGame StatsBenchMakeGame(long n) {
  StatsGame g;
  memset(&g, 0, sizeof(g));
  // The day and the game's place in it make the record unique: the date
  // tells the day, the hands played (different for each game of a day) the
  // place.
  const long day = n / kGamesPerDay;
  const long place = n % kGamesPerDay;
  g.year = static_cast<EngUInt32>(2000 + day / (12 * kDaysPerMonth));
  g.month = static_cast<EngInt8>(1 + (day / kDaysPerMonth) % 12);
  g.day = static_cast<EngInt8>(1 + day % kDaysPerMonth);
  g.num_players = 4;
  g.local_seat = 0;
  g.hands_played = static_cast<EngInt16>(5 + place + kGamesPerDay * (day % 2));
  RulesSetDefaultRules(&g.rules);
  const unsigned long long mixed = Mix(static_cast<unsigned long long>(n));
  for (int i = 0; i < 4; i++) {
    StatsPlayer& p = g.players[i];
    snprintf(p.name, sizeof(p.name), i == 0 ? "Long Timer" : "Computer %d", i);
    p.ai_index = static_cast<EngInt8>(i);
    p.ai_level = 2;
    const unsigned bits = static_cast<unsigned>(mixed >> (16 * i)) & 0xFFFFu;
    p.score = static_cast<EngInt16>(static_cast<int>(bits % 130) - 26);
    p.moons = static_cast<EngUInt8>((bits >> 8) % 17 == 0);
  }
  return g;
}
