// Random numbers. EngRandom is a Mersenne Twister (MT19937) with the standard
// seeding and tempering; eng_random_main is the process-wide instance that the
// card library shuffles with, so a seed reproduces a deal. The EngMiscRand
// functions draw from the C library's rand (seeded once by the program), which
// animation jitter, thinking delays and the computer players' scripts use.
// Main thread only; nothing here is for secrets.
#pragma once
#include "EngTypes.h"

enum { ENG_RANDOM_STATE_LEN = 624 };

// The generator's state, in this order.
struct rk_state {
  EngUInt32 key[ENG_RANDOM_STATE_LEN];
  EngInt32 pos;  // 624: regenerate before the next draw
  EngInt32 has_gauss;
  double gauss;
};

void rk_seed(EngUInt32 seed, rk_state* state);
int rk_randomseed(rk_state* state);  // 0 from the system source, 1 from the fallback seed
EngUInt32 rk_random(rk_state* state);
long rk_long(rk_state* state);
unsigned long rk_ulong(rk_state* state);
unsigned long rk_interval(unsigned long max, rk_state* state);  // uniform in [0, max]
double rk_double(rk_state* state);                              // uniform in [0, 1), 53 bits
void rk_fill(void* buffer, size_t size, rk_state* state);
int rk_devfill(void* buffer, size_t size, int strong);  // 0 on success
int rk_altfill(void* buffer, size_t size, int strong, rk_state* state);
double rk_gauss(rk_state* state);

class EngRandom {
 public:
  EngRandom();                             // cleared, then seeded from the system
  explicit EngRandom(EngUInt32 seed);      // cleared, then seeded from the number
  int Init();                              // 0 system source read, 1 fallback used
  void InitWithSeed(EngUInt32 seed);
  EngUInt32 RandomUnsigned();
  EngInt32 RandomSigned();                 // 0 to 2147483645
  float RandomFloat(float max, char sign); // stepped value below |max|
  int RandomSign();                        // 1 for an odd draw, else -1
  char RandomChance(int n);                // odds n to 1; false for n <= 0
  float RandomRangeFloat(float min, float max, char sign);
  rk_state* GetState() { return &state_; }

 private:
  rk_state state_;
};

extern EngRandom eng_random_main;

int EngRandomInit();
void EngRandomInitWithSeed(EngUInt32 seed);
EngUInt32 EngRandomUnsigned();
EngInt32 EngRandomSigned();
float EngRandomFloat(float max, char sign);
int EngRandomSign();
char EngRandomChance(int n);
float EngRandomRangeFloat(float min, float max, char sign);

// C library based draws; "sign" negates the result with probability one half.
float EngMiscRandFloat(float max, char sign);
double EngMiscRandDouble(double max, char sign);
int EngMiscRandSign();
char EngMiscRandChance(int n);
char EngMiscRand1InN(int n);
float EngMiscRandRangeFloat(float min, float max, char sign);
double EngMiscRandRangeDouble(double min, double max, char sign);
int EngMiscRandRangeInt(int min, int max, char sign);  // [min, max)
unsigned long EngMiscRandRangeULong(unsigned long min, unsigned long max);
