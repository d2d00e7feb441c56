#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "EngDebug.h"
#include "EngSound.h"

// A machine without an audio device: the sound system reports that it did
// not start, so the game can switch its sound off. Kept in its own program
// because OpenAL reads its driver list once per process.
TEST(EngSoundNoDevice, FailedDeviceStartIsReported) {
  setenv("ALSOFT_DRIVERS", "no-such-driver", 1);
  DebugClearLog(0);
  EXPECT_EQ(EngSoundInit(ENG_SOUND_SYSTEM_OPENAL, 1, 1, 0, nullptr, 0), 0);
  EXPECT_EQ(EngSoundIsSetup_AL(), 0);
  bool found = false;
  for (int i = 0; i < DebugGetNumMessages(); ++i) {
    if (strstr(DebugGetMessage(i)->text, "alutInit failed: ")) found = true;
  }
  EXPECT_TRUE(found);
  // Not remembered as started: a second attempt tries again and fails again.
  EXPECT_EQ(EngSoundInit(ENG_SOUND_SYSTEM_OPENAL, 1, 1, 0, nullptr, 0), 0);
}
