// The program's graphics go with its device: what it destroys when the
// device goes is made again for the next one, never kept as a name of a
// context that is gone (drawn white in the next).
#include <gtest/gtest.h>

#include "Country.h"
#include "EngGLTestWindow.h"
#include "EngTexture.h"
#include "Platform.h"
#include "Program.h"

namespace {

class ProgramGraphics : public EngGLTestWindow {};

TEST_F(ProgramGraphics, TheFlagsAndDeviceIconsGoWithTheProgramsGraphics) {
  ASSERT_TRUE(PlatformCreateGraphics());
  ASSERT_TRUE(CountryCreateGraphics());
  ASSERT_NE(PlatformGetTexture(), nullptr);
  Program program;
  program.DestroyGraphicsObjectsCB();
  EXPECT_EQ(PlatformGetTexture(), nullptr);
  EXPECT_EQ(CountryGetFlagsTexture(), nullptr);
  ASSERT_TRUE(PlatformCreateGraphics());
  EXPECT_TRUE(PlatformGetTexture()->IsOk());
  PlatformDestroyGraphics();
}

}  // namespace
