// Card animations on a set frame time: durations, which cards fly where, the
// arc and the turn, timed starts, ending, cancelling and the slots.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "Cards.h"
#include "EngMainClock.h"
#include "EngTestFiles.h"

namespace {

Game* FakeGame() {
  static int token;
  return reinterpret_cast<Game*>(&token);
}

const float kPi = 3.14159265f;

struct Calls {
  int finished = 0;
  int last_slot = -1;
  std::vector<int> events;  // +slot started, -(slot+1) ended
};

void OnFinished(int slot, void* ctx) {
  Calls* c = static_cast<Calls*>(ctx);
  c->finished++;
  c->last_slot = slot;
}

void OnStartedEnded(int slot, char started, char ended, void* ctx) {
  Calls* c = static_cast<Calls*>(ctx);
  if (started) c->events.push_back(slot);
  if (ended) c->events.push_back(-(slot + 1));
}

struct Table {
  Table() : cards(FakeGame()), from(&cards, "From"), to(&cards, "To") {
    cards.SetCardModelDimensionsForGame(5.8f, 8.12f, 0.05f, 1, 1, 1);
    from.Setup(&cards, "From", 52, 10, 0, 1, 0, 0, 0, 1, CARDS_ALIGN_STACK, 0, 0, 0, 0, 0, 0, 0, 0);
    for (int i = 0; i < 10; i++) from.GetCard(i)->SetSuitAndRank(i % 4, 1 + i);
    to.Setup(&cards, "To", 13, 0, 1, 1, 0, -20, 0, 1, CARDS_ALIGN_HORZ_CENTRED, 13, 0, 1.5f, 0, 1.5f, 0, 0, 0);
    eng_main_frames_per_second = 1.0f / 60;
  }
  // Frames until every slot is off (at most limit).
  int Run(int limit = 2000) {
    int frames = 0;
    while (cards.AnimAreAnyAnimsOn() && frames < limit) {
      cards.AnimTick();
      frames++;
    }
    return frames;
  }
  Cards cards;
  CardGroup from, to;
};

}  // namespace

TEST(CardsAnim, FlightTimeFollowsOverallAndCardSpeed) {
  struct Case {
    float overall, speed;
    int frames;
  } cases[] = {{1, 1, 60}, {2, 1, 30}, {1, 2, 30}, {0.5f, 1, 120}};
  for (const Case& c : cases) {
    Table t;
    Calls calls;
    t.cards.AnimSetOverallSpeed(c.overall);
    ASSERT_EQ(t.cards.AnimMoveSingleCardFromGroupToGroup(&t.from, &t.to, 1, c.speed, OnFinished, &calls, 0), 1);
    const int frames = t.Run();
    EXPECT_NEAR(frames, c.frames, 1) << c.overall << " " << c.speed;
    EXPECT_EQ(calls.finished, 1);
    EXPECT_EQ(t.to.GetNumCards(), 1);
    EXPECT_EQ(t.from.GetNumCards(), 9);
    EXPECT_TRUE(t.to.GetCard(0)->IsFaceUp());
    EXPECT_TRUE(t.to.GetCard(0)->Is(1, 10));  // the top card of the pile
  }
}

TEST(CardsAnim, TurningCardRisesAndTurnsHalfway) {
  Table t;
  t.cards.SetAnimExtraHeight(3);
  ASSERT_EQ(t.cards.AnimMoveSingleCardFromGroupToGroup(&t.from, &t.to, 1, 1, nullptr, nullptr, 0), 1);
  for (int f = 0; f < 30; f++) t.cards.AnimTick();
  const CardsAnimCard& c = t.cards.GetAnimSlot(0)->cards[0];
  ASSERT_NEAR(c.t, 0.5f, 1e-4);
  // Face down to face up, turn flag clear: pi + t pi; arc top = dz/2 + 3.
  EXPECT_NEAR(c.cur_rot.y, 1.5f * kPi, 1e-4);
  EXPECT_NEAR(c.cur_pos.z, c.start_pos.z + 0.5f * c.diff_pos.z + (c.diff_pos.z + 3), 1e-4);
  EXPECT_TRUE(c.cur_card.IsTwoSided());
  t.Run();
}

TEST(CardsAnim, GroupMoveLandsTogetherInOrder) {
  struct Case {
    int order;
    int first_rank;  // rank of the to group's first card
  } cases[] = {{1, 10}, {2, 8}};
  for (const Case& c : cases) {
    Table t;
    ASSERT_EQ(t.cards.AnimMoveCardsFromGroupToGroup(3, 3, c.order, &t.from, &t.to, 1, 1, nullptr, nullptr, 0), 1);
    EXPECT_NEAR(t.Run(), 60, 1);
    ASSERT_EQ(t.to.GetNumCards(), 3);
    EXPECT_EQ(t.to.GetCard(0)->GetRank(), c.first_rank) << c.order;
    EXPECT_EQ(t.from.GetNumCards(), 7);
    // Each card sits in its slot's layout place.
    for (int i = 0; i < 3; i++) EXPECT_NEAR(t.to.GetCard(i)->GetPos()->x, -9 + 1.5f * i, 1e-4);
  }
}

TEST(CardsAnim, TimedMoveStartsACardEveryThirdOfASecond) {
  Table t;
  t.to.SetMaxNumCards(13);
  ASSERT_EQ(t.cards.AnimMoveCardsFromGroupToGroup(10, 1, 1, 1, &t.from, &t.to, -1, 1, 1, nullptr, nullptr, 0), 1);
  _CardsAnim* a = t.cards.GetAnimSlot(0);
  std::vector<int> starts;
  int started = 0;
  for (int f = 1; f <= 240 && a->on; f++) {
    t.cards.AnimTick();
    while (started < a->progress) {
      starts.push_back(f);
      started++;
    }
  }
  ASSERT_GE(starts.size(), 4u);
  for (size_t i = 1; i < 4; i++) EXPECT_NEAR(starts[i] - starts[i - 1], 20, 1) << i;
  t.Run();
  EXPECT_EQ(t.to.GetNumCards(), 10);
}

TEST(CardsAnim, EndCallsBackCancelDoesNotAndShowsSourceCards) {
  Table t;
  Calls calls;
  t.cards.AnimSetAnyAnimStartedOrEndedCallback(OnStartedEnded, &calls);
  // A card from inside the pile is hidden in place while it flies.
  ASSERT_EQ(t.cards.AnimMoveSingleCardFromGroupToGroup(&t.from, &t.to, 4, 1, 1, OnFinished, &calls, 0), 1);
  t.cards.AnimTick();
  EXPECT_TRUE(t.from.GetCard(4)->IsHidden());
  t.cards.AnimCancel(0);
  EXPECT_EQ(calls.finished, 0);
  EXPECT_FALSE(t.cards.AnimIsOn(0));
  EXPECT_FALSE(t.from.GetCard(4)->IsHidden());
  EXPECT_EQ(t.from.GetNumCards(), 10);
  // A second set-up on a running slot is refused; another slot still works.
  ASSERT_EQ(t.cards.AnimMoveSingleCardFromGroupToGroup(&t.from, &t.to, 1, 1, OnFinished, &calls, 0), 1);
  LogReset();
  EXPECT_EQ(t.cards.AnimMoveSingleCardFromGroupToGroup(&t.from, &t.to, 1, 1, OnFinished, &calls, 0), 0);
  EXPECT_TRUE(LogContains("Animation already on"));
  ASSERT_EQ(t.cards.SetAnimationSetupNumber(2), 1);
  EXPECT_EQ(t.cards.AnimMoveSingleCardFromGroupToGroup(&t.from, &t.to, 3, 1, 1, OnFinished, &calls, 0), 1);
  t.Run();
  EXPECT_EQ(calls.finished, 2);
  const std::vector<int> expected = {0, -1, 0, 2, -1, -3};
  EXPECT_EQ(calls.events, expected);
}

namespace {
struct Chain {
  Table* t;
  int runs = 0;
};
// A finished callback that starts the next move in the same slot.
void StartAgain(int slot, void* ctx) {
  Chain* c = static_cast<Chain*>(ctx);
  c->runs++;
  if (c->runs < 3) {
    c->t->cards.SetAnimationSetupNumber(slot);
    EXPECT_EQ(c->t->cards.AnimMoveSingleCardFromGroupToGroup(&c->t->from, &c->t->to, 1, 4, StartAgain, c, 0), 1);
  }
}
}  // namespace

TEST(CardsAnim, FinishedCallbackMayRestartItsSlot) {
  Table t;
  Chain chain{&t};
  ASSERT_EQ(t.cards.AnimMoveSingleCardFromGroupToGroup(&t.from, &t.to, 1, 4, StartAgain, &chain, 0), 1);
  t.Run();
  EXPECT_EQ(chain.runs, 3);
  EXPECT_EQ(t.to.GetNumCards(), 3);
}

TEST(CardsAnim, RealignSwapAndInsert) {
  Table t;
  LogReset();
  EXPECT_EQ(t.cards.AnimRelaignCardsInGroup(&t.from, 1, 0, nullptr, nullptr, 0, 0, 0, 0, 0, 0), 0);
  EXPECT_TRUE(LogContains("Not supported for that alignment"));
  // A row of three; the top card of the pile is inserted in front.
  for (int i = 0; i < 3; i++) t.to.AddCard(1, 0, 2 + i, 0, 1);
  ASSERT_EQ(t.cards.AnimInsertCardFromGroupIntoGroup(&t.from, -1, &t.to, 0, 1, 1, nullptr, nullptr), 1);
  t.Run();
  ASSERT_EQ(t.to.GetNumCards(), 4);
  EXPECT_TRUE(t.to.GetCard(0)->Is(1, 10));
  for (int i = 0; i < 3; i++) EXPECT_TRUE(t.to.GetCard(i + 1)->Is(0, 2 + i)) << i;
  EXPECT_NEAR(t.to.GetCard(0)->GetPos()->x, -9, 1e-4);
  // Swap the first two; the row keeps its places.
  ASSERT_EQ(t.cards.AnimSwapTwoCardsInAGroup(&t.to, 0, 1, nullptr, nullptr, 2, 0), 1);
  t.Run();
  EXPECT_TRUE(t.to.GetCard(0)->Is(0, 2));
  EXPECT_TRUE(t.to.GetCard(1)->Is(1, 10));
  EXPECT_NEAR(t.to.GetCard(0)->GetPos()->x, -9, 1e-4);
  EXPECT_NEAR(t.to.GetCard(1)->GetPos()->x, -7.5f, 1e-4);
  // Turn the row face down in place.
  ASSERT_EQ(t.cards.AnimRelaignCardsInGroup(&t.to, 2, 2, nullptr, nullptr, 0, 0, 0, 0, 0, 0), 1);
  EXPECT_LE(t.Run(), 40);
  for (int i = 0; i < 4; i++) EXPECT_FALSE(t.to.GetCard(i)->IsFaceUp()) << i;
}

// With the motion not drawn (a table nobody watches) and the engine's clock
// given to each tick, every kind of move takes as many ticks, calls back as
// often and leaves the groups exactly as the drawn one does.
TEST(CardsAnim, UndrawnMotionOnAGivenClockEndsAsTheDrawnOne) {
  Table drawn, undrawn;
  undrawn.cards.AnimSetMotionDrawn(0);
  Calls drawn_calls, undrawn_calls;
  std::vector<int> drawn_frames, undrawn_frames;
  for (int pass = 0; pass < 2; pass++) {
    Table& t = pass ? undrawn : drawn;
    Calls* calls = pass ? &undrawn_calls : &drawn_calls;
    std::vector<int>& frames = pass ? undrawn_frames : drawn_frames;
    auto run = [&] {
      int n = 0;
      while (t.cards.AnimAreAnyAnimsOn() && n < 2000) {
        if (pass) {
          t.cards.AnimTickBy(1.0f / 60);
        } else {
          t.cards.AnimTick();
        }
        n++;
      }
      frames.push_back(n);
    };
    ASSERT_EQ(t.cards.AnimMoveSingleCardFromGroupToGroup(&t.from, &t.to, 1, 1.5f, OnFinished, calls, 0), 1);
    run();
    ASSERT_EQ(t.cards.AnimMoveCardsFromGroupToGroup(3, 3, 2, &t.from, &t.to, 1, 1, OnFinished, calls, 0), 1);
    run();
    ASSERT_EQ(t.cards.AnimMoveCardsFromGroupToGroup(4, 1, 1, 1, &t.from, &t.to, -1, 1, 2, OnFinished, calls, 0), 1);
    run();
    ASSERT_EQ(t.cards.AnimInsertCardFromGroupIntoGroup(&t.from, -1, &t.to, 2, 1, 1, OnFinished, calls), 1);
    run();
    ASSERT_EQ(t.cards.AnimSwapTwoCardsInAGroup(&t.to, 0, 3, OnFinished, calls, 2, 0), 1);
    run();
    ASSERT_EQ(t.cards.AnimRelaignCardsInGroup(&t.to, 2, 2, OnFinished, calls, 0, 0, 0, 0, 0, 0), 1);
    run();
  }
  EXPECT_EQ(undrawn_frames, drawn_frames);
  EXPECT_EQ(undrawn_calls.finished, drawn_calls.finished);
  EXPECT_EQ(drawn_calls.finished, 6);
  for (CardGroup* g : {&drawn.from, &drawn.to}) {
    CardGroup* u = g == &drawn.from ? &undrawn.from : &undrawn.to;
    ASSERT_EQ(u->GetNumCards(), g->GetNumCards());
    for (int i = 0; i < g->GetNumCards(); i++) {
      const Card* a = g->GetCard(i);
      const Card* b = u->GetCard(i);
      EXPECT_TRUE(b->Is(a->GetSuit(), a->GetRank())) << g->GetName() << " " << i;
      EXPECT_EQ(b->IsFaceUp(), a->IsFaceUp()) << i;
      EXPECT_NEAR(b->GetPos()->x, a->GetPos()->x, 1e-4) << i;
      EXPECT_NEAR(b->GetPos()->y, a->GetPos()->y, 1e-4) << i;
      EXPECT_NEAR(b->GetRot()->y, a->GetRot()->y, 1e-4) << i;
    }
  }
  EXPECT_EQ(drawn.to.GetNumCards(), 9);
}

// Flights nobody sees, ticked only when AnimSecondsToNextEnd says the first
// of them may end: each move takes one or two such ticks (the catch-up of its
// starts and landings in between), ends as soon as when ticked every frame,
// and leaves the groups as that does.
TEST(CardsAnim, UndrawnMovesTickedForTheirEndsEndAsWhenTickedEveryFrame) {
  struct Move {
    const char* name;
    int count, at_once;
    char timed;
  } moves[] = {{"single", 1, 1, 0}, {"one by one", 4, 1, 0}, {"group", 3, 3, 0}, {"timed", 5, 1, 1}};
  for (const Move& m : moves) {
    Table framed, rested;
    Calls framed_calls, rested_calls;
    int frames = 0, ticks = 0;
    float rested_time = 0;
    for (Table* t : {&framed, &rested}) {
      t->cards.AnimSetMotionDrawn(0);
      t->to.SetMaxNumCards(13);
      Calls* calls = t == &framed ? &framed_calls : &rested_calls;
      ASSERT_EQ(t->cards.AnimMoveCardsFromGroupToGroup(m.count, m.at_once, m.timed, 1, &t->from, &t->to, -1, 1, 1.5f,
                                                     OnFinished, calls, 0),
                1)
          << m.name;
    }
    while (framed.cards.AnimAreAnyAnimsOn() && frames < 2000) {
      framed.cards.AnimTickBy(1.0f / 60);
      frames++;
    }
    while (rested.cards.AnimAreAnyAnimsOn() && ticks < 100) {
      const float next = rested.cards.AnimSecondsToNextEnd();
      ASSERT_LT(next, 100.0f) << m.name;
      rested.cards.AnimTickBy(next + 1e-4f);
      rested_time += next + 1e-4f;
      ticks++;
    }
    EXPECT_LE(ticks, m.timed ? 2 : 1) << m.name;
    EXPECT_EQ(rested_calls.finished, 1) << m.name;
    EXPECT_EQ(framed_calls.finished, 1) << m.name;
    // The framed move ends within the frame after the rested one; a timed
    // card that starts within a step flies from the step's start, up to a
    // card's interval (a third of a second) before its own.
    EXPECT_LE(rested_time, frames / 60.0f + 1e-3f) << m.name;
    EXPECT_GE(rested_time, (frames - 1) / 60.0f - (m.timed ? 1.0f / 3 : 0.0f) - 1e-3f) << m.name;
    for (CardGroup* g : {&framed.from, &framed.to}) {
      CardGroup* r = g == &framed.from ? &rested.from : &rested.to;
      ASSERT_EQ(r->GetNumCards(), g->GetNumCards()) << m.name;
      for (int i = 0; i < g->GetNumCards(); i++) {
        const Card* a = g->GetCard(i);
        const Card* b = r->GetCard(i);
        EXPECT_TRUE(b->Is(a->GetSuit(), a->GetRank())) << m.name << " " << g->GetName() << " " << i;
        EXPECT_NEAR(b->GetPos()->x, a->GetPos()->x, 1e-4) << m.name << " " << i;
        EXPECT_NEAR(b->GetPos()->y, a->GetPos()->y, 1e-4) << m.name << " " << i;
      }
    }
  }
}
