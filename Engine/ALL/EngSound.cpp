/*
 * Starts and stops the sound system and passes each sound's operations on to its OpenAL methods
 * while that system is chosen. EngSoundInit stores the choice and EngSoundUpdate starts it; this
 * has to happen before sounds are loaded, because the choice is tested again at each operation.
 * With no system chosen, an operation that gets as far as that test logs a note, and answers 0 if
 * it has a result. The flags es_sound_on and es_3d_enabled are shared by all sounds.
 */
#include "EngSound.h"

#include "EngDebug.h"
#include "EngFile.h"

EngSoundSystem es_sound_system = ENG_SOUND_SYSTEM_NONE;
char es_3d_enabled = 0;
EngSoundSystem es_last_sound_system_loaded = ENG_SOUND_SYSTEM_NONE;
char es_sound_on = 0;
float es_sound_3d_min_pos = 0.0f;
float es_sound_3d_max_pos = 0.0f;

namespace {

bool UsingOpenAL() { return es_sound_system == ENG_SOUND_SYSTEM_OPENAL; }

// Before a sound system is chosen every sound operation answers with this note.
void NoteNotImplemented(const char* func) {
  // The text is passed through "%s" so that a percent sign in it is not read as a format.
  DebugNoteAlt(0, func, "%s", DebugGetStringFromErrorNumber(NIMP));
}

bool SoundFileExists(const ENG_CHAR* path) { return path && path[0] && EngFileExists(path, 0); }

}  // namespace

// ---------------------------------------------------------------------------
// Module functions

char EngSoundInit(EngSoundSystem system, char enable_3d, char, char, const ENG_CHAR*, int) {
  // The choice is kept even when the start fails, so a later EngSoundUpdate can try again without
  // being given it.
  es_sound_system = system;
  es_3d_enabled = enable_3d;
  if (system == ENG_SOUND_SYSTEM_NONE) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Sound parameters not setup");
    return 0;
  }
  return EngSoundUpdate(nullptr);
}

char EngSoundUpdate(const ENG_CHAR*) {
  // A system that is already running is left alone, with neither exit nor init called. The first
  // test matters before EngSoundInit: both variables are then 0, and equality alone would answer 1
  // with nothing started.
  if (es_sound_system != ENG_SOUND_SYSTEM_NONE && es_sound_system == es_last_sound_system_loaded) return 1;
  es_last_sound_system_loaded = es_sound_system;
  // Whatever ran before is shut down first, so that init does not start on top of it.
  EngSoundExit_AL();
  if (es_sound_system == ENG_SOUND_SYSTEM_OPENAL) {
    if (EngSoundInit_AL(es_3d_enabled)) return 1;
    // A system that did not start is not "last started", so a later call tries again.
    es_last_sound_system_loaded = ENG_SOUND_SYSTEM_NONE;
    return 0;
  }
  DebugErrorAlt(__PRETTY_FUNCTION__, "Unknown sound system %d", es_sound_system);
  return 0;
}

// The chosen system is not cleared, only the record of the last start, so EngSoundUpdate can start
// the same system again after this.
void EngSoundExit() {
  EngSoundExit_AL();
  es_last_sound_system_loaded = ENG_SOUND_SYSTEM_NONE;
}

// Tells that a system was chosen, not that it is running: it still answers 1 after a failed start
// or after EngSoundExit.
char EngSoundIsSetup() { return es_sound_system != ENG_SOUND_SYSTEM_NONE; }

void EngSoundPauseWhenQuiet() {
  if (es_sound_system == ENG_SOUND_SYSTEM_OPENAL) EngSoundPauseWhenQuiet_AL();
}

char EngSoundIsDevicePaused() { return es_sound_system == ENG_SOUND_SYSTEM_OPENAL ? EngSoundIsDevicePaused_AL() : 0; }
void EngSoundOn() { es_sound_on = 0; }
void EngSoundOff() { es_sound_on = 1; }
// Set3dPosition obeys the new value at once, but EngSoundInit_AL receives it only when the system
// is next started.
void EngSoundEnable3dSound(char on) { es_3d_enabled = on; }
char EngSoundIs3DEnabled() { return es_3d_enabled; }

void EngSoundSet3dMinMaxValues(float min_pos, float max_pos) {
  es_sound_3d_min_pos = min_pos;
  es_sound_3d_max_pos = max_pos;
}

char EngSoundSetOverallVolume(float) {
  DebugStandardError(__PRETTY_FUNCTION__, NIMP);
  return 0;
}

// OpenAL keeps playing when the window loses the focus; nothing to switch.
void EngSoundAllowSoundsToPlayWhenApplicationLosesFocus(char) {}

// ---------------------------------------------------------------------------
// EngSound facade

EngSound::EngSound(const ENG_CHAR*) { ResetVars(); }

// A constructor has no result, so each failure is logged and leaves loaded at 0 for the owner to
// read through IsLoaded. The path is tested before the system, so a bad file name is reported even
// when no system is chosen.
EngSound::EngSound(const ENG_CHAR* filename, char, const ENG_CHAR*) {
  ResetVars();
  if (!filename || !filename[0]) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "No filename");
    return;
  }
  if (!SoundFileExists(filename)) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Filename does not exist <%s>", filename);
    return;
  }
  if (UsingOpenAL()) {
    loaded = InitAL(filename);
  } else {
    NoteNotImplemented(__PRETTY_FUNCTION__);
  }
  // Also reached when OpenAL is not chosen; that case logs the note first and then this error.
  if (!loaded) DebugErrorAlt(__PRETTY_FUNCTION__, "Could not load sound");
}

EngSound::EngSound(EngSound* other, const ENG_CHAR*) {
  ResetVars();
  if (!other) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "No sound passed in");
    return;
  }
  // The loaded flag is read instead of calling Exists, which would depend on the chosen system and
  // log a note of its own.
  if (!other->loaded) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "sound passed in not ok");
    return;
  }
  if (UsingOpenAL()) {
    loaded = InitAL(other);
    if (!loaded) DebugErrorAlt(__PRETTY_FUNCTION__, "Could not duplicate sound");
  } else {
    NoteNotImplemented(__PRETTY_FUNCTION__);
  }
}

EngSound::~EngSound() { Destroy(); }

// Releases nothing, so it suits a sound that holds no OpenAL objects yet. Called on one with a
// source, it would lose the names needed to free them.
void EngSound::ResetVars() {
  loaded = 0;
  created = 0;
  looping = 0;
  buffer = 0;
  source = 0;
  owns_buffer = 0;
}

char EngSound::LoadSoundFromFile(const ENG_CHAR* path, char) {
  if (UsingOpenAL()) return LoadSoundFromFileAL(path);
  NoteNotImplemented(__PRETTY_FUNCTION__);
  return 0;
}

// Music is not treated apart: it goes through the same loader as a sound.
char EngSound::LoadMusicFromFile(const ENG_CHAR* path, char, char) {
  if (UsingOpenAL()) return LoadSoundFromFileAL(path);
  NoteNotImplemented(__PRETTY_FUNCTION__);
  return 0;
}

// A sound that already has a source answers 1 without its path being compared, so a different file
// does not replace it; call Destroy first for that.
char EngSound::LoadSoundFromFileIfNeeded(const ENG_CHAR* path, char unused) {
  if (Exists()) return 1;
  return LoadSoundFromFile(path, unused);
}

char EngSound::LoadMusicFromFileIfNeeded(const ENG_CHAR* path, char unused1, char unused2) {
  if (Exists()) return 1;
  return LoadMusicFromFile(path, unused1, unused2);
}

char EngSound::LoadSoundFromOggFile(const ENG_CHAR* path, char, char) {
  if (UsingOpenAL()) return LoadSoundFromOggFileAL(path);
  NoteNotImplemented(__PRETTY_FUNCTION__);
  return 0;
}

char EngSound::Exists() {
  if (UsingOpenAL()) return ExistsAL();
  NoteNotImplemented(__PRETTY_FUNCTION__);
  return 0;
}

void EngSound::Destroy() {
  // Releasing works whatever system is chosen now: a sound keeps its OpenAL
  // objects until it is destroyed.
  DestroyAL();
}

// The switch is tested first, so a call while sounds are off answers 0 and logs nothing.
// EngSoundOff touches no source, so it blocks new starts but does not silence what is already
// playing; Stop is needed for that.
char EngSound::Play() {
  if (es_sound_on) return 0;
  if (UsingOpenAL()) return PlayAL();
  NoteNotImplemented(__PRETTY_FUNCTION__);
  return 0;
}

char EngSound::ResumePlaying() {
  if (es_sound_on) return 0;
  if (UsingOpenAL()) return ResumePlayingAL();
  NoteNotImplemented(__PRETTY_FUNCTION__);
  return 0;
}

char EngSound::PlayLooped() {
  if (es_sound_on) return 0;
  if (UsingOpenAL()) return PlayLoopedAL();
  NoteNotImplemented(__PRETTY_FUNCTION__);
  return 0;
}

void EngSound::Stop() {
  // StopAL has no result; the return only leaves before the note is logged.
  if (UsingOpenAL()) return StopAL();
  NoteNotImplemented(__PRETTY_FUNCTION__);
}

char EngSound::IsPlaying() {
  if (UsingOpenAL()) return IsPlayingAL();
  NoteNotImplemented(__PRETTY_FUNCTION__);
  return 0;
}

void EngSound::SetVolume(float volume) {
  if (UsingOpenAL()) return SetVolumeAL(volume);
  NoteNotImplemented(__PRETTY_FUNCTION__);
}

float EngSound::GetVolume() {
  if (UsingOpenAL()) return GetVolumeAL();
  NoteNotImplemented(__PRETTY_FUNCTION__);
  return 0.0f;
}

void EngSound::SetPitch(float pitch) {
  if (UsingOpenAL()) return SetPitchAL(pitch);
  NoteNotImplemented(__PRETTY_FUNCTION__);
}

float EngSound::GetPitch() {
  if (UsingOpenAL()) return GetPitchAL();
  NoteNotImplemented(__PRETTY_FUNCTION__);
  return 0.0f;
}

EngUInt32 EngSound::GetPlayBufferSize() {
  if (UsingOpenAL()) return GetPlayBufferSizeAL();
  NoteNotImplemented(__PRETTY_FUNCTION__);
  return 0;
}

EngUInt32 EngSound::GetPlayBufferPos() {
  if (UsingOpenAL()) return GetPlayBufferPosAL();
  NoteNotImplemented(__PRETTY_FUNCTION__);
  return 0;
}

char EngSound::SetPlayBufferPos(EngUInt32 pos) {
  if (UsingOpenAL()) return SetPlayBufferPosAL(pos);
  NoteNotImplemented(__PRETTY_FUNCTION__);
  return 0;
}

// With 3D off the position is dropped and not remembered, so it has to be sent again after 3D is
// switched on.
void EngSound::Set3dPosition(float x, float y, float z) {
  if (!es_3d_enabled) return;
  if (UsingOpenAL()) return Set3dPositionAL(x, y, z);
  NoteNotImplemented(__PRETTY_FUNCTION__);
}

// The 3D flag is not tested here, so under OpenAL this logs its error even with 3D off, where
// Set3dMinMaxValues stays silent.
void EngSound::Enable3dSound(char) {
  if (UsingOpenAL()) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Not supported");
    return;
  }
  NoteNotImplemented(__PRETTY_FUNCTION__);
}

void EngSound::Set3dMinMaxValues(float, float) {
  if (!es_3d_enabled) return;
  if (UsingOpenAL()) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Not supported");
    return;
  }
  NoteNotImplemented(__PRETTY_FUNCTION__);
}
