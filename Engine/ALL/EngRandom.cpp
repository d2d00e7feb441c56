/*
 * Two sources of random numbers feed the same kinds of draw: a 624-word Mersenne Twister state,
 * and the C library's rand. The rk_ functions work on a state passed by pointer, EngRandom wraps
 * one such state, and the free EngRandom functions forward to the single global object. A state
 * must be seeded before it is drawn from; seeding only fills the words, and the first draw then
 * regenerates the whole block. Both sources share one routine for stepped floats. Since each draw
 * advances its state, the number and order of draws are part of what a seed reproduces.
 */
#include "EngRandom.h"

#include <sys/time.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "EngDebug.h"

namespace {
const int kN = ENG_RANDOM_STATE_LEN;
const int kM = 397;
const EngUInt32 kMatrixA = 0x9908b0dfU;
const EngUInt32 kUpperMask = 0x80000000U;
const EngUInt32 kLowerMask = 0x7fffffffU;

// Thomas Wang's 32-bit integer hash, used to mix the fallback seed.
EngUInt32 WangHash(EngUInt32 key) {
  key += ~(key << 15);
  key ^= (key >> 10);
  key += (key << 3);
  key ^= (key >> 6);
  key += ~(key << 11);
  key ^= (key >> 16);
  return key;
}

// The stepped float below |max| shared by both sources: draw() gives the
// next raw number.
template <typename Draw>
float SteppedFloat(float max, char sign, Draw draw, const char* func) {
  // The sign of max is dropped here, so -5 and 5 give the same range. The step grows with the
  // range: 5 uses 0.001, which makes 5000 steps and results from 0 to 4.999, while 100 and above
  // give whole numbers.
  const float m = std::fabs(max);
  double step;
  if (m < 0.01f) {
    step = 0.000001;
  } else if (m < 0.1f) {
    step = 0.00001;
  } else if (m < 1.0f) {
    step = 0.0001;
  } else if (m < 10.0f) {
    step = 0.001;
  } else if (m < 100.0f) {
    step = 0.01;
  } else {
    step = 1.0;
  }
  // The number of steps, clamped before it becomes an integer (a huge or
  // non-finite range would not fit).
  double steps = step >= 1.0 ? static_cast<double>(m) : static_cast<double>(m) / step;
  // Written as a negated comparison so that NaN, which fails every comparison, also ends as zero
  // steps.
  if (!(steps >= 0.0)) steps = 0.0;
  if (steps > 4294967295.0) steps = 4294967295.0;
  const unsigned long count = static_cast<unsigned long>(steps);
  // Guards the modulo below against zero. It covers a zero or NaN max and one smaller than a
  // single step, and it returns before anything is drawn.
  if (count == 0) return 0.0f;
  const unsigned long r = static_cast<unsigned long>(draw()) % count;
  float result;
  // The two finest steps are multiplied in double and rounded to float once; the coarser ones are
  // multiplied in float. Swapping the paths can change the last bits of a result.
  if (step < 0.00005) {
    result = static_cast<float>(static_cast<double>(r) * step);
  } else {
    result = static_cast<float>(r) * static_cast<float>(step);
  }
  if (result >= m || result < 0.0f) DebugErrorAlt(func, "Function not working properly (%lu)", r);
  // A signed call takes a second raw number, so passing sign shifts every later draw from the same
  // source.
  if (sign && (draw() % 2) == 0) result = -result;
  return result;
}
}  // namespace

void rk_seed(EngUInt32 seed, rk_state* state) {
  state->key[0] = seed;
  for (int i = 1; i < kN; i++) {
    const EngUInt32 prev = state->key[i - 1];
    // Adding the index keeps a zero seed from giving an all-zero state: with seed 0 the words
    // start 0, 1, 1812433255.
    state->key[i] = 1812433253U * (prev ^ (prev >> 30)) + static_cast<EngUInt32>(i);
  }
  state->pos = kN;
}

int rk_randomseed(rk_state* state) {
  if (rk_devfill(state->key, sizeof(state->key), 0) == 0) {
    // Only the top bit of word 0 enters the recurrence. Setting it rules out the all-zero state,
    // from which the twister would produce nothing but zeros.
    state->key[0] |= 0x80000000U;
    state->pos = kN;
    state->has_gauss = 0;
    return 0;
  }
  struct timeval tv;
  gettimeofday(&tv, nullptr);
  // Each value is hashed before the XOR, so that small or slowly changing inputs such as the
  // process id affect the whole word.
  const EngUInt32 seed = WangHash(static_cast<EngUInt32>(getpid())) ^ WangHash(static_cast<EngUInt32>(tv.tv_sec)) ^
                         WangHash(static_cast<EngUInt32>(tv.tv_usec)) ^ WangHash(static_cast<EngUInt32>(clock()));
  rk_seed(seed, state);
  return 1;
}

// Hands out one word per call and rebuilds all 624 in place once they are used up.
EngUInt32 rk_random(rk_state* state) {
  if (state->pos >= kN) {
    int i = 0;
    // The block is rebuilt in two loops to avoid an index modulo. The first 227 words read the
    // word 397 places ahead, which is still old.
    for (; i < kN - kM; i++) {
      const EngUInt32 y = (state->key[i] & kUpperMask) | (state->key[i + 1] & kLowerMask);
      state->key[i] = state->key[i + kM] ^ (y >> 1) ^ ((y & 1U) ? kMatrixA : 0U);
    }
    for (; i < kN - 1; i++) {
      const EngUInt32 y = (state->key[i] & kUpperMask) | (state->key[i + 1] & kLowerMask);
      // From word 227 on, the source lies 227 places back and has already been renewed in this
      // pass, so the loops must run in ascending order.
      state->key[i] = state->key[i + (kM - kN)] ^ (y >> 1) ^ ((y & 1U) ? kMatrixA : 0U);
    }
    // The last word pairs with word 0, which is new by now.
    const EngUInt32 y = (state->key[kN - 1] & kUpperMask) | (state->key[0] & kLowerMask);
    state->key[kN - 1] = state->key[kM - 1] ^ (y >> 1) ^ ((y & 1U) ? kMatrixA : 0U);
    state->pos = 0;
  }
  EngUInt32 y = state->key[state->pos++];
  // Tempering works on a copy; the stored word stays untempered for the next rebuild.
  y ^= (y >> 11);
  y ^= (y << 7) & 0x9d2c5680U;
  y ^= (y << 15) & 0xefc60000U;
  y ^= (y >> 18);
  return y;
}

long rk_long(rk_state* state) { return static_cast<long>(rk_random(state) >> 1); }

unsigned long rk_ulong(rk_state* state) { return rk_random(state); }

// Masks draws to the smallest all-ones value covering max and redraws those above it, which avoids
// the bias of a modulo. For max 5 the mask is 7, and 6 and 7 are thrown away, so the number of
// draws varies.
unsigned long rk_interval(unsigned long max, rk_state* state) {
  if (max == 0) return 0;
  unsigned long mask = max;
  mask |= mask >> 1;
  mask |= mask >> 2;
  mask |= mask >> 4;
  mask |= mask >> 8;
  mask |= mask >> 16;
  mask |= mask >> 32;
  unsigned long value;
  while ((value = (rk_ulong(state) & mask)) > max) {
  }
  return value;
}

double rk_double(rk_state* state) {
  // The first draw gives the upper 27 bits and the second the lower 26; together they are divided
  // by 2 to the 53rd.
  const long a = rk_random(state) >> 5;
  const long b = rk_random(state) >> 6;
  return (a * 67108864.0 + b) / 9007199254740992.0;
}

// Bytes leave each word lowest first, whatever the machine's byte order. Five bytes cost two
// draws, four cost one.
void rk_fill(void* buffer, size_t size, rk_state* state) {
  unsigned char* out = static_cast<unsigned char*>(buffer);
  for (; size >= 4; size -= 4) {
    const EngUInt32 r = rk_random(state);
    *out++ = r & 0xFF;
    *out++ = (r >> 8) & 0xFF;
    *out++ = (r >> 16) & 0xFF;
    *out++ = (r >> 24) & 0xFF;
  }
  if (!size) return;
  EngUInt32 r = rk_random(state);
  for (; size; r >>= 8, size--) *out++ = static_cast<unsigned char>(r & 0xFF);
}

int rk_devfill(void* buffer, size_t size, int strong) {
  FILE* f = fopen(strong ? "/dev/random" : "/dev/urandom", "rb");
  if (!f) return 1;
  // Reading one item of the full size makes a short read count as failure; the buffer may then be
  // partly written. A size of 0 also reports 1.
  const size_t done = fread(buffer, size, 1, f);
  fclose(f);
  return done == 1 ? 0 : 1;
}

int rk_altfill(void* buffer, size_t size, int strong, rk_state* state) {
  const int result = rk_devfill(buffer, size, strong);
  // The generator overwrites the whole buffer, including anything a failed read left. The result
  // still tells which source was used.
  if (result) rk_fill(buffer, size, state);
  return result;
}

// Polar method: each accepted point yields two normal values, one returned and one kept for the
// next call, so every second call draws nothing.
double rk_gauss(rk_state* state) {
  if (state->has_gauss) {
    state->has_gauss = 0;
    return state->gauss;
  }
  double x, y, r;
  // Points outside the unit circle are redrawn, and so is the exact centre, where the logarithm
  // and the division below would fail.
  do {
    x = 2.0 * rk_double(state) - 1.0;
    y = 2.0 * rk_double(state) - 1.0;
    r = x * x + y * y;
  } while (r >= 1.0 || r == 0.0);
  const double f = std::sqrt(-2.0 * std::log(r) / r);
  state->gauss = f * x;
  state->has_gauss = 1;
  return f * y;
}

EngRandom::EngRandom() {
  memset(&state_, 0, sizeof(state_));
  rk_randomseed(&state_);
}

EngRandom::EngRandom(EngUInt32 seed) {
  // rk_seed writes only the words and the position, so this clearing is what starts has_gauss at
  // 0.
  memset(&state_, 0, sizeof(state_));
  rk_seed(seed, &state_);
}

int EngRandom::Init() { return rk_randomseed(&state_); }

void EngRandom::InitWithSeed(EngUInt32 seed) { rk_seed(seed, &state_); }

EngUInt32 EngRandom::RandomUnsigned() { return rk_random(&state_); }

EngInt32 EngRandom::RandomSigned() { return static_cast<EngInt32>(rk_random(&state_) % 2147483646U); }

float EngRandom::RandomFloat(float max, char sign) {
  return SteppedFloat(max, sign, [this] { return rk_random(&state_); }, __PRETTY_FUNCTION__);
}

int EngRandom::RandomSign() { return (rk_random(&state_) & 1U) ? 1 : -1; }

char EngRandom::RandomChance(int n) {
  if (n <= 0) return 0;
  // With n = 3 the remainder is 0 to 3 and three of the four values answer true.
  return (rk_random(&state_) % static_cast<EngUInt32>(n + 1)) != 0;
}

float EngRandom::RandomRangeFloat(float min, float max, char sign) {
  if (max <= min) {
    if (sign && (rk_random(&state_) % 2) == 0) return -min;
    return min;
  }
  // The offset is drawn unsigned and the sign applied to the sum, so 2 to 5 with sign gives values
  // in [2, 5) or their negatives, none between -2 and 2. The step depends on the width, here 3,
  // not on the bounds.
  float v = min + RandomFloat(max - min, 0);
  if (sign && (rk_random(&state_) % 2) == 1) v = -v;
  return v;
}

// Seeds itself during static initialisation, so constructors of static objects in other source
// files cannot count on it being ready.
EngRandom eng_random_main;

int EngRandomInit() { return eng_random_main.Init(); }
void EngRandomInitWithSeed(EngUInt32 seed) { eng_random_main.InitWithSeed(seed); }
EngUInt32 EngRandomUnsigned() { return eng_random_main.RandomUnsigned(); }
EngInt32 EngRandomSigned() { return eng_random_main.RandomSigned(); }
float EngRandomFloat(float max, char sign) { return eng_random_main.RandomFloat(max, sign); }
int EngRandomSign() { return eng_random_main.RandomSign(); }
char EngRandomChance(int n) { return eng_random_main.RandomChance(n); }
float EngRandomRangeFloat(float min, float max, char sign) { return eng_random_main.RandomRangeFloat(min, max, sign); }

float EngMiscRandFloat(float max, char sign) {
  return SteppedFloat(max, sign, [] { return static_cast<unsigned long>(rand()); }, __PRETTY_FUNCTION__);
}

// The range and the draw pass through float, so the result has only float precision.
double EngMiscRandDouble(double max, char sign) { return EngMiscRandFloat(static_cast<float>(max), sign); }

int EngMiscRandSign() { return (rand() % 2) * 2 - 1; }

char EngMiscRandChance(int n) {
  if (n <= 0) return 0;
  return (rand() % (n + 1)) != 0;
}

char EngMiscRand1InN(int n) {
  // Answers true without a draw for n below 2, zero and negatives included.
  if (n < 2) return 1;
  return (rand() % n) == 0;
}

float EngMiscRandRangeFloat(float min, float max, char sign) {
  if (max <= min) {
    if (sign && (rand() % 2) == 0) return -min;
    return min;
  }
  float v = min + EngMiscRandFloat(max - min, 0);
  if (sign && (rand() % 2) == 1) v = -v;
  return v;
}

double EngMiscRandRangeDouble(double min, double max, char sign) {
  if (max <= min) {
    if (sign && (rand() % 2) == 0) return -min;
    return min;
  }
  // Only the width is narrowed to float; min is added in double and keeps its precision.
  double v = min + EngMiscRandFloat(static_cast<float>(max - min), 0);
  if (sign && (rand() % 2) == 1) v = -v;
  return v;
}

int EngMiscRandRangeInt(int min, int max, char sign) {
  if (min >= max) {
    if (sign && (rand() % 2) == 0) return -min;
    return min;
  }
  int v = min + static_cast<int>(static_cast<unsigned>(rand()) % static_cast<unsigned>(max - min));
  if (sign && (rand() % 2) == 1) v = -v;
  return v;
}

unsigned long EngMiscRandRangeULong(unsigned long min, unsigned long max) {
  // An empty or reversed range gives min and leaves rand's sequence untouched.
  if (min >= max) return min;
  return min + static_cast<unsigned long>(rand()) % (max - min);
}
