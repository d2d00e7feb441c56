/*
 * Exercises EngSound through OpenAL, using WAV files it writes itself. The fixture starts the
 * sound system and makes a three-second tone before each of its tests, and shuts the system down
 * afterwards; the EngSound objects are locals of the test bodies, so they are gone before that
 * shutdown. Results are read from return values, from the engine log, which is cleared before a
 * message is looked for, and from the device's paused state. The pause test sets the engine clock
 * by hand instead of waiting.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <AL/alc.h>
#include <unistd.h>

#include "EngDebug.h"
#include "EngMainClock.h"
#include "EngSound.h"
#include "EngTestFiles.h"

namespace {

// WAV numbers are little-endian, so the low byte goes first: 22050, which is 0x5622, becomes 22
// 56.
void Put16(std::vector<unsigned char>& v, unsigned x) {
  v.push_back(x & 0xff);
  v.push_back((x >> 8) & 0xff);
}
void Put32(std::vector<unsigned char>& v, unsigned x) {
  Put16(v, x & 0xffff);
  Put16(v, x >> 16);
}

// Writes a mono 16-bit PCM WAV of a sine tone.
std::string WriteWav(const char* name, double seconds, int rate = 22050) {
  const unsigned frames = static_cast<unsigned>(seconds * rate);
  std::vector<unsigned char> v;
  v.insert(v.end(), {'R', 'I', 'F', 'F'});
  // The RIFF size leaves out the 8 bytes up to and including itself: 36 is 4 for WAVE, 24 for the
  // format chunk and 8 for the data header. Three seconds at 22050 make 66150 frames, so 132336
  // here and 132300 in the data header.
  Put32(v, 36 + frames * 2);
  v.insert(v.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
  Put32(v, 16);
  Put16(v, 1);  // PCM
  Put16(v, 1);  // mono
  Put32(v, rate);
  Put32(v, rate * 2);
  Put16(v, 2);
  Put16(v, 16);
  v.insert(v.end(), {'d', 'a', 't', 'a'});
  Put32(v, frames * 2);
  for (unsigned i = 0; i < frames; ++i) {
    int s = static_cast<int>(std::lround(12000.0 * std::sin(2.0 * M_PI * 440.0 * i / rate)));
    // The cast and mask keep the low 16 bits in two's complement, so a sample of -1 is stored as
    // ff ff.
    Put16(v, static_cast<unsigned>(s) & 0xffff);
  }
  // The process id keeps test programs running at the same time from writing each other's files.
  std::string path = std::string(testing::TempDir()) + std::to_string(getpid()) + "_" + name;
  FILE* f = fopen(path.c_str(), "wb");
  fwrite(v.data(), 1, v.size(), f);
  fclose(f);
  return path;
}

class EngSoundTest : public testing::Test {
 protected:
  void SetUp() override {
    DebugClearLog(0);
    // A failed start here skips the test body, yet TearDown still runs.
    ASSERT_EQ(EngSoundInit(ENG_SOUND_SYSTEM_OPENAL, 1, 1, 0, "Deal01.wav", 34), 1);
    EngSoundOn();
    long_wav = WriteWav("eng_sound_long.wav", 3.0);
  }
  void TearDown() override {
    EngSoundExit();
    remove(long_wav.c_str());
  }
  std::string long_wav;
};

}  // namespace

TEST(EngSoundNoSystem, SystemZeroFailsAndSoundsAnswerNotImplemented) {
  DebugClearLog(0);
  EXPECT_EQ(EngSoundInit(ENG_SOUND_SYSTEM_NONE, 1, 1, 0, nullptr, 0), 0);
  EXPECT_TRUE(LogContains("Sound parameters not setup"));
  EXPECT_EQ(EngSoundIsSetup(), 0);
  EngSound s;
  DebugClearLog(0);
  EXPECT_EQ(s.Play(), 0);
  EXPECT_EQ(s.PlayLooped(), 0);
  EXPECT_EQ(s.IsPlaying(), 0);
  EXPECT_TRUE(LogContains("Not implemented."));
}

TEST_F(EngSoundTest, SecondInitKeepsTheRunningSystem) {
  EXPECT_EQ(EngSoundIsSetup_AL(), 1);
  EngSound s(long_wav.c_str(), 0, nullptr);
  ASSERT_EQ(s.IsLoaded(), 1);
  EXPECT_EQ(EngSoundInit(ENG_SOUND_SYSTEM_OPENAL, 1, 1, 0, nullptr, 0), 1);
  // The sound still has its source: OpenAL was not started again.
  EXPECT_EQ(s.Play(), 1);
  EXPECT_EQ(s.IsPlaying(), 1);
  s.Destroy();
}

TEST_F(EngSoundTest, LoadsPlaysAndReportsItsBuffer) {
  EngSound s;
  ASSERT_EQ(s.LoadSoundFromFile(long_wav.c_str()), 1);
  EXPECT_EQ(s.Exists(), 1);
  // The size is in bytes: 3 seconds of 22050 samples, 2 bytes each, make 132300.
  EXPECT_EQ(s.GetPlayBufferSize(), 3u * 22050u * 2u);
  EXPECT_EQ(s.IsPlaying(), 0);
  EXPECT_EQ(s.Play(), 1);
  EXPECT_EQ(s.IsPlaying(), 1);
  s.SetPitch(1.5f);
  EXPECT_FLOAT_EQ(s.GetPitch(), 1.5f);
  s.Stop();
  EXPECT_EQ(s.IsPlaying(), 0);

  // Loading into a sound that exists fails until it is destroyed.
  DebugClearLog(0);
  EXPECT_EQ(s.LoadSoundFromFile(long_wav.c_str()), 0);
  EXPECT_TRUE(LogContains("Sound already created"));
  s.Destroy();
  EXPECT_EQ(s.Exists(), 0);
  EXPECT_EQ(s.LoadSoundFromFile(long_wav.c_str()), 1);
}

TEST_F(EngSoundTest, PlayRestartsFromTheBeginning) {
  EngSound s;
  ASSERT_EQ(s.LoadSoundFromFile(long_wav.c_str()), 1);
  ASSERT_EQ(s.Play(), 1);
  const EngUInt32 middle = 22050u * 2u;  // one second in
  ASSERT_EQ(s.SetPlayBufferPos(middle), 1);
  EXPECT_GE(s.GetPlayBufferPos(), middle);
  ASSERT_EQ(s.Play(), 1);
  // The position is in bytes too. Half of middle is 22050 bytes, half a second, which leaves room
  // for the time between Play and this query while still telling a restart from playing on past
  // one second.
  EXPECT_LT(s.GetPlayBufferPos(), middle / 2);
  EXPECT_EQ(s.IsPlaying(), 1);
}

TEST_F(EngSoundTest, LoopingStartsOnceUntilStopped) {
  EngSound s;
  ASSERT_EQ(s.LoadSoundFromFile(long_wav.c_str()), 1);
  EXPECT_EQ(s.PlayLooped(), 1);
  EXPECT_EQ(s.IsPlaying(), 1);
  EXPECT_EQ(s.PlayLooped(), 0);
  // Play plays once from the start but leaves the sound marked as looping.
  EXPECT_EQ(s.Play(), 1);
  EXPECT_EQ(s.PlayLooped(), 0);
  s.Stop();
  EXPECT_EQ(s.IsPlaying(), 0);
  EXPECT_EQ(s.PlayLooped(), 1);
  s.Stop();
}

// The device is opened at start, its context (some megabytes of mixing
// voices) only with the first sound.
TEST_F(EngSoundTest, TheContextIsMadeWithTheFirstSound) {
  EXPECT_EQ(alcGetCurrentContext(), nullptr);
  EngSound s;
  ASSERT_EQ(s.LoadSoundFromFile(long_wav.c_str()), 1);
  EXPECT_NE(alcGetCurrentContext(), nullptr);
  EXPECT_EQ(s.Play(), 1);
  EXPECT_EQ(s.IsPlaying(), 1);
}

TEST_F(EngSoundTest, TheDevicePausesWhileNothingPlays) {
  EngSound s;
  ASSERT_EQ(s.LoadSoundFromFile(long_wav.c_str()), 1);
  // The device may already be paused at this point; if not, a pause is tried with the clock at 100
  // seconds. When that does not pause it either, the rest cannot be checked.
  if (!EngSoundIsDevicePaused()) {
    eng_main_current_time = 100.0;
    EngSoundPauseWhenQuiet();
  }
  if (!EngSoundIsDevicePaused()) GTEST_SKIP() << "the OpenAL device cannot pause (no ALC_SOFT_pause_device)";
  // A three-second sound resumes the device, which stays on until it ends.
  eng_main_current_time = 200.0;
  ASSERT_EQ(s.Play(), 1);
  EXPECT_FALSE(EngSoundIsDevicePaused());
  EXPECT_EQ(s.IsPlaying(), 1);
  // The sound started at 200 on the engine clock and lasts 3 seconds, so it ends at 203: 202.9 is
  // still inside, 203.5 is past it. Far less real time goes by, so the pause has to follow the
  // engine clock.
  eng_main_current_time = 202.9;
  EngSoundPauseWhenQuiet();
  EXPECT_FALSE(EngSoundIsDevicePaused()) << "still playing";
  eng_main_current_time = 203.5;
  EngSoundPauseWhenQuiet();
  EXPECT_TRUE(EngSoundIsDevicePaused()) << "every sound has ended";
  // A looped sound keeps it on until it stops.
  ASSERT_EQ(s.PlayLooped(), 1);
  EXPECT_FALSE(EngSoundIsDevicePaused());
  // This is over 90 seconds on, many times the length of the tone: a loop has no end time to wait
  // for.
  eng_main_current_time = 300.0;
  EngSoundPauseWhenQuiet();
  EXPECT_FALSE(EngSoundIsDevicePaused()) << "looping";
  s.Stop();
  EngSoundPauseWhenQuiet();
  EXPECT_TRUE(EngSoundIsDevicePaused());
  // A sound started on the paused device plays.
  ASSERT_EQ(s.Play(), 1);
  EXPECT_FALSE(EngSoundIsDevicePaused());
  EXPECT_EQ(s.IsPlaying(), 1);
}

TEST_F(EngSoundTest, SoundsOffSilencesPlayButStopStillWorks) {
  EngSound s;
  ASSERT_EQ(s.LoadSoundFromFile(long_wav.c_str()), 1);
  ASSERT_EQ(s.PlayLooped(), 1);
  EngSoundOff();
  EXPECT_EQ(es_sound_on, 1);  // inverted: 1 means off
  EXPECT_EQ(s.IsPlaying(), 1);  // a playing sound plays on
  s.Stop();
  EXPECT_EQ(s.IsPlaying(), 0);
  EXPECT_EQ(s.Play(), 0);
  EXPECT_EQ(s.PlayLooped(), 0);
  EXPECT_EQ(s.ResumePlaying(), 0);
  EXPECT_EQ(s.IsPlaying(), 0);
  EngSoundOn();
  EXPECT_EQ(s.Play(), 1);
  EXPECT_EQ(s.IsPlaying(), 1);
}

TEST_F(EngSoundTest, DuplicateSharesTheBufferAndOutlivesNothing) {
  EngSound original(long_wav.c_str(), 0, nullptr);
  ASSERT_EQ(original.IsLoaded(), 1);
  {
    // The inner scope destroys the duplicate while the original lives on, which is what the checks
    // after it depend on.
    EngSound copy(&original, nullptr);
    ASSERT_EQ(copy.IsLoaded(), 1);
    EXPECT_EQ(copy.Play(), 1);
    EXPECT_EQ(copy.IsPlaying(), 1);
    EXPECT_EQ(original.IsPlaying(), 0);  // its own source
    DebugClearLog(0);
    // A duplicate plays the shared data but answers 0 for its size, since the buffer counts as the
    // original's.
    EXPECT_EQ(copy.GetPlayBufferSize(), 0u);
    EXPECT_TRUE(LogContains("No buffer for sound"));
  }
  // Destroying the duplicate left the shared buffer alone.
  EXPECT_EQ(original.GetPlayBufferSize(), 3u * 22050u * 2u);
  DebugClearLog(0);
  EXPECT_EQ(original.Play(), 1);
  EXPECT_EQ(original.IsPlaying(), 1);
  EXPECT_FALSE(LogContains("AL Error"));
}

TEST_F(EngSoundTest, LoadFailuresAreReported) {
  struct Case {
    const char* path;
    const char* message;
  };
  std::string junk = std::string(testing::TempDir()) + std::to_string(getpid()) + "_eng_sound_junk.wav";
  FILE* f = fopen(junk.c_str(), "wb");
  // The text starts with the RIFF mark but holds no valid chunks, so the file is found and the
  // failure comes from loading it.
  fputs("RIFF this is not a sound", f);
  fclose(f);
  const Case cases[] = {
      {"/nonexistent/Deal01.wav", "does not exist <"},
      {junk.c_str(), "Problem loading file <"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    DebugClearLog(0);
    EngSound s(c.path, 0, nullptr);
    EXPECT_EQ(s.IsLoaded(), 0);
    EXPECT_TRUE(LogContains(c.message));
    EXPECT_EQ(s.Play(), 0);
  }
  DebugClearLog(0);
  EngSound empty;
  EXPECT_EQ(empty.Play(), 0);
  EXPECT_TRUE(LogContains("Does not exist."));
  EngSound ogg;
  EXPECT_EQ(ogg.LoadSoundFromOggFile(long_wav.c_str()), 0);
  EXPECT_TRUE(LogContains("Filled."));
  remove(junk.c_str());
  EngSound copy_of_empty(&empty, nullptr);
  EXPECT_EQ(copy_of_empty.IsLoaded(), 0);
  EXPECT_TRUE(LogContains("sound passed in not ok"));
}
