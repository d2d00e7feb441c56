// Animated-picture descriptions (".ttx" JSON), loaded and stepped on the
// clock; nothing is drawn (there is no device).
#include "EngMainClock.h"
#include "EngPicture.h"
#include "FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzQuietLog();
  FuzzWriteInput("in.ttx", data, size);
  EngPicture picture;
  if (picture.LoadFromFile(FuzzFolder().c_str(), "in.ttx", 0, 1)) {
    for (int i = 0; i < 8; i++) {
      eng_main_current_time += 0.75;
      picture.Tick(3.0f);
      for (eint s = 0; s < picture.GetNumSets(); s++) picture.GetStageAlpha(s, 1.0f);
    }
  }
  return 0;
}
