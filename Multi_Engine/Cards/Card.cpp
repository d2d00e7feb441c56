#include "Card.h"

#include <cstdio>
#include <cstring>

#include "EngDebug.h"

EngInt16 CardsGetNumberFromSuitAndRank(CardsSuit suit, CardsRank rank) {
  if (rank < 1) return -1;
  if (suit < 0 || suit > 3 || rank > 14) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Invalid suit/rank [%d/%d]", suit, rank);
    return -1;
  }
  return static_cast<EngInt16>(suit * 14 + (rank == 14 ? 1 : rank));
}

int CardsGetRankValueAces1(CardsRank rank) {
  static const int kValues[16] = {0, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 1};
  if (rank < -1 || rank > 14) return 0;
  return kValues[rank + 1];
}

int CardsGetRankValueAces1Courts10(CardsRank rank) {
  static const int kValues[16] = {0, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 10, 10, 10, 1};
  if (rank < -1 || rank > 14) return 0;
  return kValues[rank + 1];
}

char CardsSetCardTiny(CardTiny* card, CardsSuit suit, CardsRank rank, char deck) {
  if (!card) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Invalid parameters.");
    return 0;
  }
  card->suit = static_cast<EngInt8>(suit);
  card->rank = static_cast<EngInt8>(rank);
  card->deck = static_cast<EngUInt8>(deck);
  return 1;
}

char CardsCopyCardTiny(CardTiny* to, const CardTiny* from) {
  if (!to || !from) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Invalid parameters.");
    return 0;
  }
  *to = *from;
  return 1;
}

char CardsSwapCardsTiny(CardTiny* a, CardTiny* b) {
  if (!a || !b) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Invalid parameters.");
    return 0;
  }
  const CardTiny t = *a;
  *a = *b;
  *b = t;
  return 1;
}

char CardsCopyCardBasic(CardBasic* to, const CardBasic* from) {
  if (!to || !from) {
    DebugStandardError(__PRETTY_FUNCTION__, BAPA);
    return 0;
  }
  *to = *from;
  return 1;
}

char CardsCopyCardFacedBasic(CardFacedBasic* to, const CardFacedBasic* from) {
  if (!to || !from) {
    DebugStandardError(__PRETTY_FUNCTION__, BAPA);
    return 0;
  }
  *to = *from;
  return 1;
}

char CardsGetSuitAsChar(CardsSuit suit) {
  static const char kSuits[] = "hsdc";
  return (suit >= 0 && suit <= 3) ? kSuits[suit] : '?';
}

char CardsGetRankAsChar(CardsRank rank) {
  static const char kRanks[] = "a23456789TJQKA";
  return (rank >= 1 && rank <= 14) ? kRanks[rank - 1] : '?';
}

const char* CardsGetCardBasicAsString(const CardBasic* card, char* out) {
  if (!card) return "??";
  out[0] = CardsGetRankAsChar(card->rank);
  out[1] = CardsGetSuitAsChar(card->suit);
  out[2] = 0;
  return out;
}

const char* CardsGetCardBasicAsString(const CardBasic* card) {
  static char buffer[3];
  return CardsGetCardBasicAsString(card, buffer);
}

const char* CardsGetCardBasicDisplayString(const CardBasic* card) {
  static char buffer[3];
  if (!card) return "??";
  buffer[0] = card->rank == -1 ? '-' : CardsGetRankAsChar(card->rank);
  buffer[1] = card->suit == -1 ? '-' : CardsGetSuitAsChar(card->suit);
  buffer[2] = 0;
  return buffer;
}

char CardsIsCardBasicInCardBasicGroup(const CardBasic* group, signed char count, const CardBasic* card) {
  if (!group) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "No group");
    return 0;
  }
  if (!card) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "No card.");
    return 0;
  }
  for (int i = 0; i < count; i++) {
    if (group[i].suit == card->suit && group[i].rank == card->rank) return 1;
  }
  return 0;
}

char CardsAddCardBasicToCardBasicGroup(const CardBasic* card, CardBasic* group, signed char* count, int max) {
  if (!card) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "No card.");
    return 0;
  }
  if (!group) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "No group");
    return 0;
  }
  if (!count) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "No group num cards");
    return 0;
  }
  if (*count < 0 || *count >= max) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "No space in group.");
    return 0;
  }
  group[*count] = *card;
  (*count)++;
  return 1;
}

char CardsRemoveCardBasicFromCardBasicGroup(const CardBasic* card, CardBasic* group, signed char* count) {
  if (!card) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "No card.");
    return 0;
  }
  if (!group) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "No group");
    return 0;
  }
  if (!count) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "No group num cards");
    return 0;
  }
  if (*count <= 0) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "No cards in group.");
    return 0;
  }
  for (int i = *count - 1; i >= 0; i--) {
    if (group[i].suit == card->suit && group[i].rank == card->rank) {
      memmove(&group[i], &group[i + 1], sizeof(CardBasic) * static_cast<size_t>(*count - 1 - i));
      (*count)--;
      return 1;
    }
  }
  char text[3];
  DebugErrorAlt(__PRETTY_FUNCTION__, "Card %s not in group.", CardsGetCardBasicAsString(card, text));
  return 0;
}

char CardsCopyCardBasicGroup(CardBasic* to, signed char* to_count, const CardBasic* from, signed char count) {
  if (!to || !to_count || !from || count < 0) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Bad parameters.");
    return 0;
  }
  memmove(to, from, sizeof(CardBasic) * static_cast<size_t>(count));
  *to_count = count;
  return 1;
}

char CardsPrintCardGroup(const char* label, const char* name, const CardBasic* group, signed char count,
                         char skip_if_empty) {
  if (!group) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "No group");
    return 0;
  }
  if (count < 0) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Bad num cards %d.", count);
    return 0;
  }
  if (skip_if_empty && count == 0) return 1;
  char line[512];
  if (label && name) {
    snprintf(line, sizeof(line), "%s: %s (%d): ", label, name, count);
  } else if (label || name) {
    snprintf(line, sizeof(line), "%s: (%d): ", label ? label : name, count);
  } else {
    snprintf(line, sizeof(line), "(%d): ", count);
  }
  for (int i = 0; i < count; i++) {
    const size_t len = strlen(line);
    snprintf(line + len, sizeof(line) - len, "%s%s", i ? " " : "", CardsGetCardBasicDisplayString(&group[i]));
  }
  DebugInfo("%s", line);
  return 1;
}
