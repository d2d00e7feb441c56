// Cameras: the default table, the look-at derived from a record, and the
// repairs of a bad current number and of an invalid record.
#include <gtest/gtest.h>

#include <cstring>

#include "Cameras.h"
#include "EngTestFiles.h"

TEST(Cameras, DefaultsAndTheViewTheyGive) {
  CameraOptionsNew o;
  memset(&o, 0, sizeof(o));
  CamerasSetDefaultOptions(&o, -1);
  EXPECT_FLOAT_EQ((&o.cam[1].fx)[2], 12.14954f);
  EXPECT_FLOAT_EQ((&o.cam[11].fx)[6], 31.1f);
  const CameraView v = CamerasGetView(&o.cam[1].fx);
  EXPECT_FLOAT_EQ(v.target.y, 1.71589f);
  EXPECT_FLOAT_EQ(v.eye.y, 1.71589f - 16.82251f);
  EXPECT_FLOAT_EQ(v.eye.z, 12.14954f + 100.2392f);
  // Restoring one camera leaves the others alone.
  (&o.cam[4].fx)[0] = 7.0f;
  (&o.cam[5].fx)[0] = 7.0f;
  CamerasSetDefaultOptions(&o, 5);
  EXPECT_FLOAT_EQ((&o.cam[5].fx)[0], 0.0f);
  EXPECT_FLOAT_EQ((&o.cam[4].fx)[0], 7.0f);
  LogReset();
  CamerasSetDefaultOptions(&o, 12);
  EXPECT_TRUE(LogContains("Bad num 12."));
}

TEST(Cameras, BadCurrentNumberAndInvalidRecordsAreRepaired) {
  CameraOptionsNew o;
  CamerasSetDefaultOptions(&o, -1);
  EngInt16 current = 12;
  Cameras cameras(&o, &current);
  LogReset();
  EXPECT_EQ(cameras.SetView(-1), 0);
  EXPECT_EQ(current, 0);
  EXPECT_TRUE(LogContains("Bad current camera 12 (12)"));
  (&o.cam[3].fx)[6] = 0.0f;  // field of view 0
  LogReset();
  EXPECT_EQ(cameras.SetView(3), 3);
  EXPECT_TRUE(LogContains("Camera 3 (0) not ok. Setting default values."));
  EXPECT_FLOAT_EQ((&o.cam[3].fx)[6], 30.0f);
  EXPECT_FLOAT_EQ(cameras.GetView().fov, 30.0f);
}
