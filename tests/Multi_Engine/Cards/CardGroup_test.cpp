/*
 * Checks the plain card records and the free functions on them: filling and shuffling a deck,
 * validating a compact group, editing a small array, and turning cards into text or numbers. Each
 * test builds its own data, so they run in any order. An ace may carry rank 14 or 1, and the tests
 * pin down where the two count as equal.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "Card.h"
#include "CardGroup.h"

TEST(CardGroup, FillsAndShufflesReproducibly) {
  CardBasic deck[104];
  ASSERT_TRUE(CardGroup_FillAFullDeckOrDecks(deck, 52, 1));
  EXPECT_EQ(deck[0].suit, CARDS_SUIT_HEARTS);
  EXPECT_EQ(deck[0].rank, 14);
  EXPECT_EQ(deck[1].rank, 2);
  EXPECT_EQ(deck[13].suit, CARDS_SUIT_SPADES);
  EXPECT_EQ(deck[51].suit, CARDS_SUIT_CLUBS);
  // Each suit runs ace (14), then 2 to 13, so index 13 opens the second suit and 51 closes the
  // last.
  EXPECT_EQ(deck[51].rank, 13);
  EXPECT_FALSE(CardGroup_FillAFullDeckOrDecks(deck, 51, 1));

  CardBasic a[52], b[52];
  memcpy(a, deck, sizeof(a));
  memcpy(b, deck, sizeof(b));
  CardGroup_ShuffleNew(a, 52, 1, 1234, 0);
  CardGroup_ShuffleNew(b, 52, 1, 1234, 0);
  EXPECT_EQ(memcmp(a, b, sizeof(a)), 0);
  EXPECT_NE(memcmp(a, deck, sizeof(a)), 0);
  // Still a deck: every card once.
  int seen[4][15] = {};
  for (const CardBasic& c : a) seen[c.suit][c.rank]++;
  for (int s = 0; s < 4; s++) {
    for (int r = 2; r <= 14; r++) EXPECT_EQ(seen[s][r], 1);
  }
}

TEST(CardGroup, CompactRecordChecks) {
  static CardGroupCompact g;
  memset(&g, 0, sizeof(g));
  g.num_cards = 2;
  g.max_cards = 52;
  g.cards[0].suit = 0;
  g.cards[0].rank = 14;
  g.cards[1].suit = 3;
  g.cards[1].rank = 1;
  EXPECT_TRUE(CardGroup_IsCompactCardGroupOK(&g));
  g.cards[1].suit = 4;
  EXPECT_FALSE(CardGroup_IsCompactCardGroupOK(&g));
  // Suit made valid again, so that only the counts can cause the next refusal.
  g.cards[1].suit = 3;
  g.num_cards = 157;
  g.max_cards = 157;
  EXPECT_FALSE(CardGroup_IsCompactCardGroupOK(&g));
  g.num_cards = 2;
  g.max_cards = -1;
  EXPECT_FALSE(CardGroup_IsCompactCardGroupOK(&g));
}

TEST(Card, BasicGroupsAndTexts) {
  CardBasic group[4];
  signed char n = 0;
  const CardBasic th = {0, 10}, ac = {3, 14}, lac = {3, 1};
  EXPECT_TRUE(CardsAddCardBasicToCardBasicGroup(&th, group, &n, 4));
  EXPECT_TRUE(CardsAddCardBasicToCardBasicGroup(&ac, group, &n, 4));
  // With n at 2, a limit of 3 admits a duplicate; the next call finds n at 3 and is refused.
  EXPECT_TRUE(CardsAddCardBasicToCardBasicGroup(&th, group, &n, 3));
  EXPECT_FALSE(CardsAddCardBasicToCardBasicGroup(&th, group, &n, 3));
  EXPECT_EQ(n, 3);
  // The later of two equal cards goes.
  EXPECT_TRUE(CardsRemoveCardBasicFromCardBasicGroup(&th, group, &n));
  EXPECT_EQ(n, 2);
  // Th, Ac, Th became Th, Ac; dropping the first Th would leave rank 10 here.
  EXPECT_EQ(group[1].rank, 14);
  // Removal compares ranks exactly, so an ace of rank 1 does not match the stored 14.
  EXPECT_FALSE(CardsRemoveCardBasicFromCardBasicGroup(&lac, group, &n));
  char text[3];
  EXPECT_STREQ(CardsGetCardBasicAsString(&th, text), "Th");
  EXPECT_STREQ(CardsGetCardBasicAsString(&ac, text), "Ac");
  EXPECT_STREQ(CardsGetCardBasicAsString(&lac, text), "ac");
  const CardBasic none = {-1, -1};
  EXPECT_STREQ(CardsGetCardBasicDisplayString(&none), "--");
  EXPECT_EQ(CardsGetNumberFromSuitAndRank(3, 14), CardsGetNumberFromSuitAndRank(3, 1));
  EXPECT_EQ(CardsGetNumberFromSuitAndRank(1, 0), -1);
  EXPECT_EQ(CardsGetRankValueAces1Courts10(12), 10);
  EXPECT_EQ(CardsGetRankValueAces1(14), 1);
}
