#include "MpOptionsCC.h"

namespace {

TEST(MpOptionsPort, ThePortRule) {
  const struct {
    long typed;
    EngUInt16 port;
  } cases[] = {{0, 1024},       {80, 1024},       {1023, 1024},     {1024, 1024}, {2993, 2993}, {2994, 2996},
               {2995, 2996},    {2997, 2997},     {43410, 43410},   {65535, 65535}, {65536, 65535}, {70000, 65535},
               {-5, 1024},      {999999, 65535}};
  for (const auto& c : cases) EXPECT_EQ(MpOptionsMendPort(c.typed), c.port) << c.typed;
}

}  // namespace
