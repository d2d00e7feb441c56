/*
 * Drives a particle system through its creation checks, emission, ageing, fading and starting
 * positions. Each test fills a parameter set, creates a system from it, advances it with explicit
 * times and then looks at the live count, the particles or the log. Time moves only through the
 * values passed to the ticks, so the results do not depend on the speed of the machine. The order
 * of ticks matters, because emission and ageing are measured from earlier ones.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "EngDebug.h"
#include "Particles/EngParticles.h"

namespace {

int CountLog(const char* text) {
  int n = 0;
  // A message counts once however often the text occurs in it.
  for (int i = 0; i < DebugGetNumMessages(); ++i) n += strstr(DebugGetMessage(i)->text, text) ? 1 : 0;
  return n;
}

// A still system: no spread, no movement, life 1 s.
EngParticleSystemParms StillParms() {
  // Everything not set below stays 0, the emission counts and rate included, so a system made from
  // this emits nothing until a test asks for it.
  EngParticleSystemParms p{};
  p.tick_kind = 2;
  p.life_min = p.life_max = 1.0f;
  p.speed = 1.0f;
  p.spread_divisor = 1.0f;
  p.alpha_start = 1.0f;
  p.alpha_end = 0.0f;
  p.size_start = 1.0f;
  p.size_end = 3.0f;
  p.colour_start[0] = p.colour_start[1] = p.colour_start[2] = 1.0f;
  p.colour_end[0] = p.colour_end[1] = p.colour_end[2] = 0.5f;
  return p;
}

}  // namespace

TEST(EngParticles, CreateChecks) {
  EngParticles ps;
  EngParticleSystemParms p = StillParms();
  DebugClearLog(0);
  EXPECT_EQ(ps.Create(10, nullptr, 0), 0);
  EXPECT_EQ(CountLog("No parms"), 1);
  EXPECT_EQ(ps.Create(0, &p, 0), 0);
  EXPECT_EQ(CountLog("Bad num max particles [0]"), 1);
  // A tick before any successful Create answers -1, apart from the 0 for "nothing alive" and the 1
  // for "running".
  EXPECT_EQ(ps.TickUpdate(1.0f, 1), -1);
  ASSERT_EQ(ps.Create(10, &p, 0), 1);
  EXPECT_EQ(ps.Create(10, &p, 0), 0);
  EXPECT_EQ(CountLog("System already created"), 1);
  // With 1 as the last argument an existing system is replaced and the pool grows from 10 to 20;
  // with 0 the call is refused.
  EXPECT_EQ(ps.Create(20, &p, 1), 1);
  EXPECT_EQ(ps.GetMaxParticles(), 20);
  EXPECT_EQ(ps.CountLiveParticles(), 0);
  EXPECT_EQ(ps.CreateGraphics(), 1);
}

TEST(EngParticles, EmissionTable) {
  struct Step {
    // A negative time ends the list for cases with fewer than three steps.
    float time;
    char mode;
    int live_after;
  };
  struct Case {
    const char* name;
    EngUInt8 tick_kind;
    EngUInt32 per_second;
    // The start count belongs to the mode-1 tick and the tick count to mode-0 ticks. In "start and
    // rate", 5 and the whole part of 10 * 0.27 = 2.7 make 7.
    int count_start, count_tick;
    // The least time between two emissions: in "interval" the tick at 1.3 comes too early, while
    // 1.6 is 0.6 s after the first and adds 3 more.
    float interval;
    int max;
    Step steps[3];
  };
  const Case cases[] = {
      // A mode-1 tick right after creation adds the start count and the rate's share.
      {"start only", 0, 0, 5, 0, 0.0f, 100, {{0.25f, 1, 5}, {-1, 0, 0}, {-1, 0, 0}}},
      {"start and rate", 0, 10, 5, 0, 0.0f, 100, {{0.27f, 1, 7}, {-1, 0, 0}, {-1, 0, 0}}},
      // 2.7 makes 2 and carries 0.7; emission-only ticks measure time from the
      // last moving tick (none yet: from 0), so the second wants 5.4 + 0.7.
      {"carry", 0, 9, 0, 0, 0.0f, 100, {{0.3f, 0, 2}, {0.6f, 0, 8}, {-1, 0, 0}}},
      // Never more than the pool.
      {"cap", 0, 0, 50, 0, 0.0f, 10, {{0.5f, 1, 10}, {-1, 0, 0}, {-1, 0, 0}}},
      // Emissions 0.3 s apart with an interval of 0.5: only the first.
      {"interval", 0, 0, 0, 3, 0.5f, 100, {{1.0f, 0, 3}, {1.3f, 0, 3}, {1.6f, 0, 6}}},
      // Move-only ticks never emit.
      {"move only", 1, 0, 5, 5, 0.0f, 100, {{0.5f, 1, 5}, {0.6f, 0, 5}, {-1, 0, 0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    srand(7);
    EngParticleSystemParms p = StillParms();
    p.tick_kind = c.tick_kind;
    p.emit_per_second = c.per_second;
    p.emit_count_start = c.count_start;
    p.emit_count_tick = c.count_tick;
    p.emit_interval = c.interval;
    // Long enough that no particle dies during the steps, so the live count is the sum of what was
    // emitted.
    p.life_min = p.life_max = 100.0f;
    EngParticles ps;
    ASSERT_EQ(ps.Create(c.max, &p, 0), 1);
    for (const Step& s : c.steps) {
      if (s.time < 0) break;
      EXPECT_EQ(ps.TickUpdate(s.time, s.mode), 1);
      EXPECT_EQ(ps.CountLiveParticles(), s.live_after) << "at " << s.time;
    }
  }
}

TEST(EngParticles, AllDeadTickAnswersZero) {
  EngParticleSystemParms p = StillParms();
  p.emit_count_start = 4;
  p.life_min = p.life_max = 0.5f;
  EngParticles ps;
  ASSERT_EQ(ps.Create(8, &p, 0), 1);
  ASSERT_EQ(ps.TickUpdate(0.1f, 1), 1);
  EXPECT_EQ(ps.CountLiveParticles(), 4);
  // A moving tick after their life: every particle dies.
  p.tick_kind = 1;
  *ps.GetParms() = p;
  EXPECT_EQ(ps.TickUpdate(1.0f, 0), 0);
  EXPECT_EQ(ps.CountLiveParticles(), 0);
}

TEST(EngParticles, FadeInThenLinearAlphaAndGrowingSize) {
  EngParticleSystemParms p = StillParms();
  p.fade_in = 1;
  p.alpha_start = 1.0f / 64.0f;  // also the fade-in time
  p.alpha_end = 0.0f;
  p.emit_count_start = 1;
  p.tick_kind = 1;
  p.life_min = p.life_max = 1.0f;
  EngParticles ps;
  ASSERT_EQ(ps.Create(1, &p, 0), 1);
  // Two steps make up the fade-in time of 1/64. Powers of two are exact in a float, so the end of
  // the fade falls exactly on the second step.
  const float step = 1.0f / 128.0f;
  float t = 0.25f;
  // A moving tick with nothing alive answers 0 and starts the time steps here.
  EXPECT_EQ(ps.TickUpdate(t, 0), 0);
  // This tick emits but does not move. The next one therefore ages the particle by the whole step
  // since the moving tick at 0.25, not by the half step since it was emitted.
  ASSERT_EQ(ps.TickUpdate(t + step / 2, 1), 1);
  // The pool has one slot, so this pointer follows the same particle through the ticks below.
  const EngParticle* q = ps.GetParticle(0);
  ASSERT_NE(q, nullptr);
  EXPECT_EQ(q->fading_in, 1);
  // The alpha rises with the age while fading in.
  t += step;
  ASSERT_EQ(ps.TickUpdate(t, 0), 1);
  EXPECT_FLOAT_EQ(q->colour_alpha, step);
  EXPECT_EQ(q->fading_in, 1);
  t += step;
  ASSERT_EQ(ps.TickUpdate(t, 0), 1);
  EXPECT_EQ(q->fading_in, 0);
  EXPECT_FLOAT_EQ(q->alpha, 1.0f / 64.0f);
  // Then linearly to alpha_end by the end of its life.
  const float age = q->age;
  t += 0.5f;
  ASSERT_EQ(ps.TickUpdate(t, 0), 1);
  // The fall is spread over the life left after the fade-in. With an age of 1/64 at that point,
  // half a second uses 0.5 / (63/64) = 0.508 of it, which leaves an alpha of about 0.0077.
  const float expected = (1.0f / 64.0f) * (1.0f - (q->age - age) / (1.0f - age));
  EXPECT_NEAR(q->alpha, expected, 1e-5f);
  EXPECT_NEAR(q->colour_alpha, expected, 1e-5f);
  // The size grows from size_start to size_end over the life.
  EXPECT_NEAR(q->size, 1.0f + 2.0f * q->age, 1e-4f);
}

TEST(EngParticles, SpreadOutlineOfASquare) {
  srand(11);
  EngParticleSystemParms p = StillParms();
  // This kind places particles on the outline of a square whose sides lie 1 and 3 units from the
  // emitter in x and y, so the emitter is outside it.
  p.spread_type = 3;
  p.spread_min = 1.0f;
  p.spread_max = 3.0f;
  p.spread_divisor = 1.0f;
  p.emit_count_start = 200;
  p.emitter_pos = Vector3d{10.0f, 20.0f, 0.0f};
  EngParticles ps;
  ASSERT_EQ(ps.Create(200, &p, 0), 1);
  ASSERT_EQ(ps.TickUpdate(0.5f, 1), 1);
  ASSERT_EQ(ps.CountLiveParticles(), 200);
  int sides[4] = {0, 0, 0, 0};
  for (int i = 0; i < 200; ++i) {
    const EngParticle* q = ps.GetParticle(i);
    const float x = q->pos.x - 10.0f, y = q->pos.y - 20.0f;
    const bool on_x = std::fabs(x - 1.0f) < 1e-4f || std::fabs(x - 3.0f) < 1e-4f;
    const bool on_y = std::fabs(y - 1.0f) < 1e-4f || std::fabs(y - 3.0f) < 1e-4f;
    EXPECT_TRUE(on_x || on_y) << x << ", " << y;
    EXPECT_GE(x, 1.0f - 1e-4f);
    EXPECT_LE(x, 3.0f + 1e-4f);
    EXPECT_GE(y, 1.0f - 1e-4f);
    EXPECT_LE(y, 3.0f + 1e-4f);
    if (std::fabs(x - 1.0f) < 1e-4f) ++sides[0];
    if (std::fabs(x - 3.0f) < 1e-4f) ++sides[1];
    if (std::fabs(y - 1.0f) < 1e-4f) ++sides[2];
    if (std::fabs(y - 3.0f) < 1e-4f) ++sides[3];
  }
  // An even share would be 50 a side. The bound of 20 leaves room for chance but still catches a
  // side that is seldom chosen.
  for (int s : sides) EXPECT_GT(s, 20);
}

TEST(EngParticles, SpreadEntriesNeedTwoAndReportThreeTimes) {
  EngParticleSpreadEntry one[1] = {{5, 5}};
  EngParticleSpreadEntry* entries = one;
  EngParticleSystemParms p = StillParms();
  p.spread_type = 8;
  p.spread_min = 0.0f;
  p.spread_max = 10.0f;
  p.emit_count_start = 5;
  p.emitter_pos = Vector3d{1.0f, 2.0f, 3.0f};
  EngParticles_SetParmsSpreadEntries(&p, 1, &entries);
  EXPECT_EQ(p.spread_entry_count, 1u);
  EXPECT_EQ(p.spread_width, 0);
  EngParticles ps;
  ASSERT_EQ(ps.Create(5, &p, 0), 1);
  DebugClearLog(0);
  ASSERT_EQ(ps.TickUpdate(0.5f, 1), 1);
  // One entry makes no pattern, so all five particles start at the emitter; the message stops
  // after the third.
  EXPECT_EQ(CountLog("No spread entries"), 3);
  for (int i = 0; i < 5; ++i) {
    EXPECT_FLOAT_EQ(ps.GetParticle(i)->pos.x, 1.0f);
    EXPECT_FLOAT_EQ(ps.GetParticle(i)->pos.y, 2.0f);
  }

  // With a pattern, particles start on it, scaled into [lo, hi].
  EngParticleSpreadEntry two[2] = {{0, 0}, {4, 8}};
  entries = two;
  EngParticles_SetParmsSpreadEntries(&p, 2, &entries);
  EXPECT_EQ(p.spread_min_x, 0);
  EXPECT_EQ(p.spread_width, 4);
  EXPECT_EQ(p.spread_height, 8);
  ASSERT_EQ(ps.Create(5, &p, 1), 1);
  ASSERT_EQ(ps.TickUpdate(0.5f, 1), 1);
  for (int i = 0; i < 5; ++i) {
    const float dx = ps.GetParticle(i)->pos.x - 1.0f;
    const float dy = ps.GetParticle(i)->pos.y - 2.0f;
    // Each axis is scaled by its own extent: 4 / 4 * 10 and 8 / 8 * 10 both give 10. Only the two
    // entries themselves are possible starts, never a point between them.
    EXPECT_TRUE((dx == 0.0f && dy == 0.0f) || (dx == 10.0f && dy == 10.0f)) << dx << ", " << dy;
  }
  // A count of 0 removes the pattern, even though a valid list is passed.
  EngParticles_SetParmsSpreadEntries(&p, 0, &entries);
  EXPECT_EQ(p.spread_entries, nullptr);
}
