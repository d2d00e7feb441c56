#include "CardGroup.h"

#include "EngDebug.h"
#include "EngRandom.h"

char CardGroup_IsCompactCardGroupOK(const CardGroupCompact* group) {
  if (!group) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "No card group.");
    return 0;
  }
  if (group->num_cards < 0) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Bad num cards %d.", group->num_cards);
    return 0;
  }
  if (group->max_cards < 0) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Bad max cards %d.", group->max_cards);
    return 0;
  }
  if (group->num_cards > group->max_cards || group->num_cards > CARDS_GROUP_MAX_CARDS) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "To many cards %d (%d).", group->num_cards, group->max_cards);
    return 0;
  }
  for (int i = 0; i < group->num_cards; i++) {
    const CardCompact& c = group->cards[i];
    if (c.suit < 0 || c.suit > 3 || c.rank < 1 || c.rank > 14) {
      DebugErrorAlt(__PRETTY_FUNCTION__, "Bad card %d: [%d %d].", i, c.suit, c.rank);
      return 0;
    }
  }
  return 1;
}

char CardGroup_FillAFullDeckOrDecks(CardBasic* cards, int count, char aces_high) {
  if (!cards) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "No cards");
    return 0;
  }
  if (count != 52 && count != 104) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Invalid num cards to fill for deck");
    return 0;
  }
  int n = 0;
  for (int s = 0; n < count; s++) {
    for (int r = 1; r <= 13; r++) {
      cards[n].suit = static_cast<EngInt8>(s % 4);
      cards[n].rank = static_cast<EngInt8>((r == 1 && aces_high) ? 14 : r);
      n++;
    }
  }
  return 1;
}

static void SeedForShuffle(char use_seed, EngUInt32 seed, char keep_random_state) {
  if (keep_random_state) return;
  if (use_seed) {
    EngRandomInitWithSeed(seed);
  } else {
    EngRandomInit();
  }
}

char CardGroup_ShuffleNew(CardBasic* cards, int count, char use_seed, EngUInt32 seed, char keep_random_state) {
  if (!cards) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "No cards.");
    return 0;
  }
  if (count < 2) return 1;
  SeedForShuffle(use_seed, seed, keep_random_state);
  for (int n = count; n >= 2; n--) {
    const int r = static_cast<int>(EngRandomUnsigned() % static_cast<EngUInt32>(n));
    const CardBasic t = cards[n - 1];
    cards[n - 1] = cards[r];
    cards[r] = t;
  }
  return 1;
}

char CardGroup_ShuffleOld(CardBasic* cards, int count, char use_seed, EngUInt32 seed, char keep_random_state) {
  if (!cards) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "No cards.");
    return 0;
  }
  if (count < 2) return 1;
  SeedForShuffle(use_seed, seed, keep_random_state);
  const EngUInt32 span = static_cast<EngUInt32>(count - 1);
  for (int k = 0; k < 70000; k++) {
    const EngUInt32 j = 1 + EngRandomUnsigned() % span;
    EngUInt32 i;
    do {
      i = EngRandomUnsigned() % span;
    } while (i >= j);
    const CardBasic t = cards[i];
    cards[i] = cards[j];
    cards[j] = t;
  }
  return 1;
}
