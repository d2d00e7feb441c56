// The resume negotiation's messages (turns, answers, the saved game, ready
// and cancel) in any order to a host's or a guest's room with saved-game
// callbacks, with the negotiation's tick between them.
#include <cstring>

#include "EngMainClock.h"
#include "EngMemory.h"
#include "FuzzSupport.h"
#include "MpPreGame.h"
#include "RoomSequence.h"

namespace {
void* SavedGame(MpPreGameControl*, EngUInt32* size, char, void*) {
  *size = 64;
  void* copy = EngMalloc(64, "saved", 1);
  if (copy) memset(copy, 7, 64);
  return copy;
}
char Accept(MpPreGameControl*, const void*, EngUInt32 size, char, void*) { return size > 0; }
void Answer(MpPreGameControl* room, char question, const char*, double, char close, void*) {
  if (!question || close) return;
  if (room->GetResumeGameState() == MP_PG_RESUME_SHOWING_RESUME_POPUP) {
    room->ResumeOwnGamePopupAnswer(1);
  } else {
    room->ResumeRequestPopupAnswer(1);
  }
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzQuietLog();
  eng_main_current_time = 100.0;
  int game = 0;
  MpPreGameControl room(&game);
  room.SetupSavedGameCallbacks(SavedGame, Accept, Accept, nullptr, nullptr);
  room.SetResumePopupCallback(Answer, nullptr);
  room.SetDebugLevels(0, 0, 1, 0);
  FuzzRoomSequence(&room, data, size, [](MpPreGameControl* r) {
    if (r->GetResumeGameState() == MP_PG_RESUME_UNSET) r->ResumeResetVarsForNewGame(1);
    r->ResumeSavedGameTick();
  });
  return 0;
}
