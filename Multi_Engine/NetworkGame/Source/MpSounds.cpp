/*
 * Loads the multiplayer sound files into the game's sound set and plays them when the loaded
 * player's options allow it. LoadSounds must run first: it fills nums_ with the slot of each type,
 * and PlaySound looks the slot up there. Lobby sounds arrive through PlayMpSoundCB_Static, whose
 * context is the MpSounds object, and end in the same PlaySound as the chat sound.
 */
#include "MpSounds.h"

#include "EngDebug.h"
#include "EngSound.h"
#include "Mp.h"
#include "NetworkGame.h"
#include "UserClass.h"

namespace {
// Indexed by sound type, so the order must follow the MPS_SOUND_ values.
const char* const kFiles[MPS_NUM_SOUNDS] = {
    "MpLogin.wav",       "MpLogout.wav",      "MpPlOnline.wav",    "MpPlOffline.wav", "MpIncomingReq.wav",
    "MpConnectOk.wav",   "MpConnectFail.wav", "MpStartGame.wav",   "MpForceLogout.wav", "MpChat.wav",
};
}  // namespace

const char* MpSoundsFileName(int type) { return type >= 0 && type < MPS_NUM_SOUNDS ? kFiles[type] : nullptr; }

MpSounds::MpSounds(Game* game, MpSoundSet* set) : game_(game), set_(set) {
  DebugAssert(game != nullptr, __PRETTY_FUNCTION__, "No game.");
  // -1 marks a type without a slot; PlaySound skips it silently.
  for (eint& n : nums_) n = -1;
}

void MpSounds::LoadSounds() {
  if (!EngSoundIsSetup()) {
    DebugNoteAlt(2, __PRETTY_FUNCTION__, "Not setup.");
    return;
  }
  if (!set_) {
    DebugStandardError(__PRETTY_FUNCTION__, NSTP);
    return;
  }
  for (int t = 0; t < MPS_NUM_SOUNDS; t++) nums_[t] = set_->AddSound(kFiles[t]);
  for (int t = 0; t < MPS_NUM_SOUNDS; t++)
    if (nums_[t] < 0) DebugErrorAlt(__PRETTY_FUNCTION__, "Could not load sound %d.", t);
}

char MpSounds::PlaySound(int type) {
  if (!set_) {
    DebugStandardError(__PRETTY_FUNCTION__, NSTP);
    return 0;
  }
  if (type < 0 || type > MPS_SOUND_CHAT) return 0;
  // Without a loaded player there are no options to allow a sound.
  UserClass* user = UserFromGameIfAny(game_);
  const UserOptions* options = user && user->IsLoaded() ? user->GetOptions() : nullptr;
  if (!options) return 1;
  bool play;
  if (type == MPS_SOUND_CHAT) {
    Mp* mp = network_game_ ? network_game_->GetMp(1) : nullptr;
    play = options->mp.chat_sounds && mp && mp->AreWeInChatArea(1);
  } else {
    const int setting = options->mp.connection_sounds;
    // With setting 1, type 3 stays silent and type 5 sounds.
    play = setting != 0 && (setting != 1 || (type >= MPS_SOUND_INCOMING_REQUEST && type <= MPS_SOUND_START_GAME));
  }
  if (play && nums_[type] >= 0) {
    if (EngSound* s = set_->GetSoundObject(nums_[type])) s->Play();
  }
  return 1;
}

// Lets through types 0 to 8 only, so the chat sound (9) cannot be started from this callback.
void MpSounds::PlayMpSoundCB(MpSystemSoundType type) {
  if (type >= 0 && type <= MPS_SOUND_FORCE_LOGOUT) PlaySound(type);
}

void MpSounds::PlayMpSoundCB_Static(MpSystemSoundType type, void* sounds) {
  if (!sounds) {
    DebugStandardError(__PRETTY_FUNCTION__, IERR);
    return;
  }
  static_cast<MpSounds*>(sounds)->PlayMpSoundCB(type);
}

char MpSounds::IsSoundNumAMpSound(eint num) const {
  // Types that did not load hold -1 in nums_, so a negative number would match them by mistake.
  if (num < 0) {
    DebugStandardError(__PRETTY_FUNCTION__, BAPA);
    return 0;
  }
  for (eint n : nums_)
    if (n == num) return 1;
  return 0;
}
