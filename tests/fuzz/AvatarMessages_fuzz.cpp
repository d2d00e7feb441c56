// The avatar exchange's messages (details, parts, requests, reports) in any
// order to a host's or a guest's room, with the exchange's tick between them;
// pictures land in a cache folder of the run's own.
#include <string>

#include "EngFile.h"
#include "EngMainClock.h"
#include "FuzzSupport.h"
#include "MpPreGame.h"
#include "RoomSequence.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzQuietLog();
  eng_main_current_time = 100.0;
  static const std::string cache = FuzzFolder() + "/cache";
  static const std::string picture = FuzzWriteInput("Me.png", reinterpret_cast<const uint8_t*>("picture"), 7);
  EngFileCreateDirectory(cache.c_str(), 0);
  int game = 0;
  MpPreGameControl room(&game);
  room.AvatarsSetSources(picture.c_str(), 0, cache.c_str(), 1);
  room.SetDebugLevels(0, 0, 0, 2);
  FuzzRoomSequence(&room, data, size, [](MpPreGameControl* r) {
    r->AvatarsFillOurAvatarDetailsIfNeeded();
    r->AvatarsTick();
  });
  return 0;
}
