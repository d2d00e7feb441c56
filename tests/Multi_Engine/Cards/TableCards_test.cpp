/*
 * Checks single table cards and the groups that hold them, without graphics. Cards are built
 * directly or added to groups made by one helper, then changed, and read back through the getters.
 * Both are also written to fixed-size compact records, restored into fresh objects and written
 * again, and the two records must match byte for byte. Steps within a test build on the slots left
 * by earlier steps, so their order matters.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "Card.h"
#include "CardGroup.h"
#include "EngDebug.h"

namespace {
std::unique_ptr<CardGroup> MakeGroup(const char* name, int max) {
  std::unique_ptr<CardGroup> g(new CardGroup(nullptr, name));
  // A group refuses cards until Setup has run, so the constructor alone is not enough. The 7 near
  // the end is the tag that the tests read back with GetTag(0) and as tag1 in the record.
  g->Setup(nullptr, name, max, 0, 1, 1, 1.0f, 2.0f, 0.0f, 0, 3, 13, 0.2f, 0.5f, 0.2f, 0.3f, 0, 7, 0);
  return g;
}
}  // namespace

TEST(TableCard, StateAndTexts) {
  Card c;
  EXPECT_STREQ(c.GetDisplayString(), "--");
  // The cast picks the constructor that takes a Cards pointer; a bare nullptr names no type.
  Card d(static_cast<Cards*>(nullptr));
  d.SetSuitAndRank(2, 10);
  EXPECT_EQ(d.GetTextureNumber(), 2 * 14 + 10);
  d.SetSuitAndRank(-1, 0);  // keeps both
  EXPECT_TRUE(d.Is(2, 10));
  // An ace may have rank 14 or 1. Suit * 14 + rank would give 56 and 43, yet both must share one
  // texture, while Is still tells them apart.
  Card ace_hi(3, 14, 0), ace_lo(3, 1, 0);
  EXPECT_EQ(ace_hi.GetTextureNumber(), ace_lo.GetTextureNumber());
  EXPECT_FALSE(ace_hi.Is(&ace_lo));
  EXPECT_STREQ(ace_lo.GetDisplayString(), "ac");
  const Vector3d one = {1, 1, 1}, two = {2, 1, 1};
  // Null position and rotation are allowed here, so only the scale is given.
  ace_hi.SetPosRotAndScale(nullptr, nullptr, &one);
  EXPECT_FALSE(ace_hi.IsScaled());
  ace_hi.SetPosRotAndScale(nullptr, nullptr, &two);
  EXPECT_TRUE(ace_hi.IsScaled());
}

TEST(TableCard, CompactFormRoundTrip) {
  Card c(1, 12, 1);
  const Vector3d pos = {1.5f, -2.25f, 0.125f}, rot = {0.0f, 0.3f, 1.2f}, scale = {1.1f, 0.9f, 1.0f};
  c.SetPosRotAndScale(&pos, &rot, &scale);
  c.SetOrigPos(4.0f, 5.0f, 6.0f, 1);
  c.SetExtraSpacingWithinGroup(0.5f, 0.25f);
  c.SetHidden(1);
  c.SetSelected(1);
  c.SetTwoSided(1);
  CardCompact a, b;
  // The 0xAB fill exposes bytes that FillCompactCard leaves unwritten. The offsets checked below
  // must come out as zero, since the records are compared with memcmp.
  memset(&a, 0xAB, sizeof(a));
  ASSERT_TRUE(c.FillCompactCard(&a));
  for (int i : {5, 6, 7, 81, 82, 83, 129, 130, 131}) EXPECT_EQ(reinterpret_cast<unsigned char*>(&a)[i], 0) << i;
  Card back;
  ASSERT_TRUE(back.SetupFromCompactCard(&a));
  ASSERT_TRUE(back.FillCompactCard(&b));
  EXPECT_EQ(memcmp(&a, &b, sizeof(a)), 0);
  // The matrix must match bit for bit, with no tolerance for rounding.
  EXPECT_EQ(memcmp(back.GetMatrix()->e, c.GetMatrix()->e, sizeof(float) * 16), 0);
  EXPECT_FALSE(c.FillCompactCard(nullptr));
}

TEST(TableCardGroup, MembershipKeepsSlots) {
  auto g = MakeGroup("Hand0", 13);
  EXPECT_EQ(g->GetTag(0), 7);
  for (int r = 2; r <= 4; r++) ASSERT_TRUE(g->AddCard(1, CARDS_SUIT_CLUBS, r, 0, 1));
  // Removing slot 1 moves the 4 of clubs down from slot 2. The second argument of GetCard below
  // reaches past the count, where the old copy remains but no longer belongs to a group.
  ASSERT_TRUE(g->RemoveCard(1, 1));
  EXPECT_EQ(g->GetNumCards(), 2);
  EXPECT_TRUE(g->GetCard(0)->Is(CARDS_SUIT_CLUBS, 2));
  EXPECT_TRUE(g->GetCard(1)->Is(CARDS_SUIT_CLUBS, 4));
  Card* stale = g->GetCard(2, 1);
  EXPECT_TRUE(stale->Is(CARDS_SUIT_CLUBS, 4));
  EXPECT_EQ(stale->GetGroup(), nullptr);
  Card extra(CARDS_SUIT_HEARTS, 9, 0);
  ASSERT_TRUE(g->InsertCard(&extra, 2, 0, 0, 1));  // at the count: added at the end
  EXPECT_TRUE(g->GetTopCard()->Is(CARDS_SUIT_HEARTS, 9));
  // The group is now 9 of hearts, 2 and 4 of clubs, 9 of hearts. Removal by suit and rank takes
  // the one in slot 3, leaving slot 0 alone.
  ASSERT_TRUE(g->InsertCard(&extra, 0, 0, 0, 1));
  EXPECT_TRUE(g->GetCard(0)->Is(CARDS_SUIT_HEARTS, 9));
  EXPECT_EQ(g->GetNumCards(), 4);
  EXPECT_TRUE(g->HasSuit(CARDS_SUIT_HEARTS));
  ASSERT_TRUE(g->RemoveCard(CARDS_SUIT_HEARTS, 9, 0, 1));  // the last one goes
  EXPECT_TRUE(g->GetCard(0)->Is(CARDS_SUIT_HEARTS, 9));
  EXPECT_EQ(g->GetCardNumberOfFirstCardThatIs(nullptr, 0), -1);
  const CardBasic want[3] = {{0, 9}, {3, 2}, {3, 4}};
  EXPECT_TRUE(g->IsSameAsCardBasicGroup(want, 3, 1, 1));
  ASSERT_TRUE(g->AddCard(1, CARDS_SUIT_SPADES, 5, 0, 1));
  ASSERT_TRUE(g->AddCard(1, CARDS_SUIT_SPADES, 6, 0, 1));
  // Lowering the maximum drops cards from the end: of five, the 9 of hearts and the 2 of clubs
  // stay.
  ASSERT_TRUE(g->SetMaxNumCards(2));
  EXPECT_EQ(g->GetNumCards(), 2);
  EXPECT_EQ(g->GetMaxNumCards(), 2);
  EXPECT_FALSE(g->AddCard(1, CARDS_SUIT_SPADES, 7, 0, 1));
  auto to = MakeGroup("Win0", 52);
  // The destination comes first. The 2 of clubs leaves the end of g.
  ASSERT_TRUE(CardsMoveCardFromEndOfGroupToEndOfGroup(to.get(), g.get(), 0));
  EXPECT_EQ(g->GetNumCards(), 1);
  EXPECT_TRUE(to->GetTopCard()->Is(CARDS_SUIT_CLUBS, 2));
  // A group that is not set up takes nothing and says nothing.
  CardGroup idle(nullptr, "Idle");
  DebugClearLog(0);
  EXPECT_FALSE(idle.AddCard(1, 0, 5, 0, 1));
  EXPECT_EQ(DebugGetNumMessages(), 0);
}

TEST(TableCardGroup, CompactFormAndShuffles) {
  auto g = MakeGroup("Deck", 52);
  for (int s = 0; s < 4; s++) {
    // Only suit 0 gets deck number 1, so slots 0 to 12 differ in deck from those of the second
    // group below.
    for (int r = 2; r <= 14; r++) g->AddCard(0, s, r, s == 0 ? 1 : 0, 1);
  }
  // Static storage starts zeroed, so bytes that neither fill writes still compare equal.
  static CardGroupCompact a, b;
  ASSERT_TRUE(g->FillCompactCardGroup(&a, 1));
  EXPECT_EQ(a.num_cards, 52);
  EXPECT_EQ(a.tag1, 7);
  CardGroup back(nullptr, "Other");
  ASSERT_TRUE(back.SetupFromCompactCardGroup(nullptr, &a, 1, 0));
  EXPECT_EQ(back.GetSpaceModelNum(), -1);
  ASSERT_TRUE(back.FillCompactCardGroup(&b, 1));
  EXPECT_EQ(memcmp(&a, &b, sizeof(a)), 0);
  EXPECT_STREQ(back.GetName(), "Deck");
  // Shuffles with one seed agree, whatever the deck numbers.
  auto other = MakeGroup("Deck2", 52);
  for (int s = 0; s < 4; s++) {
    for (int r = 2; r <= 14; r++) other->AddCard(0, s, r, 0, 1);
  }
  g->ShuffleNew(1, 99, 0);
  other->ShuffleNew(1, 99, 0);
  // Is compares suit and rank but not the deck number, so slot 0 matches although its deck is 1
  // here and 0 in the other group.
  for (int i = 0; i < 52; i++) EXPECT_TRUE(g->GetCard(i)->Is(other->GetCard(i))) << i;
  EXPECT_EQ(g->GetCard(0)->GetDeck(), 1);  // deck numbers stay with their slots
  // Bad records.
  static CardGroupCompact bad;
  bad = a;
  // The count exceeds the record's own maximum of 52. Starting again from a before each case keeps
  // it to a single damaged field.
  bad.num_cards = 157;
  EXPECT_FALSE(back.SetupFromCompactCardGroup(nullptr, &bad, 1, 0));
  bad = a;
  bad.max_cards = -1;
  EXPECT_FALSE(back.SetupFromCompactCardGroup(nullptr, &bad, 1, 0));
  bad = a;
  // Suits run from 0 to 3, but one card out of range does not make the whole record fail.
  bad.cards[3].suit = 4;
  EXPECT_TRUE(back.SetupFromCompactCardGroup(nullptr, &bad, 1, 0));
  bad = a;
  // A record of a group that was not set up is accepted, and it empties the target and leaves it
  // not set up.
  bad.setup = 0;
  EXPECT_TRUE(back.SetupFromCompactCardGroup(nullptr, &bad, 0, 1));
  EXPECT_EQ(back.GetNumCards(), 0);
  EXPECT_FALSE(back.IsSetup());
}
