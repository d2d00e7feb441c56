// The OpenAL half of the sound module: OpenAL Soft with ALUT.
#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>
#include <AL/alut.h>

#include <cstdio>
#include <cstdlib>

#include "EngDebug.h"
#include "EngFile.h"
#include "EngMainClock.h"
#include "EngMemory.h"
#include "EngProgram.h"
#include "EngSound.h"

// Nonzero from the moment EngSoundInit_AL has opened the device until EngSoundExit_AL. It says
// nothing about the context, which MakeContextIfNeeded creates later.
char csal_init_ok = 0;

// The game's sounds are short effects; a bigger file is not a sound of ours.
static constexpr EngUInt32 kMaxSoundFileBytes = 64u * 1024 * 1024;

namespace {

// While nothing plays, the device is paused (ALC_SOFT_pause_device): its
// mixer stops waking up many times a second to mix silence. A sound started
// resumes it first; the end of the last sound (by the clock, from the
// sounds' lengths) and a short margin pause it again.
struct QuietDevice {
  // Null unless the extension and both of its functions were found, so a non-null pause implies a
  // usable device and resume.
  ALCdevice* device = nullptr;
  LPALCDEVICEPAUSESOFT pause = nullptr;
  LPALCDEVICERESUMESOFT resume = nullptr;
  char paused = 0;
  // A loop has no end time to wait for, so a count above zero blocks the pause by itself.
  int looping = 0;       // sounds playing in a loop
  // The start value lies before the clock's zero, so a context that has played nothing yet can be
  // paused straight away.
  double until = -1.0;   // engine time the last sound started ends
};
QuietDevice quiet;
// Seconds added to the computed end: with until at 10.0 the device is not paused before 10.25.
const double kQuietMargin = 0.25;

// Needs a current context, because the device is taken from it. It starts from a fresh
// QuietDevice, which also clears the loop count and the end time.
void FindPauseFunctions() {
  quiet = QuietDevice();
  ALCcontext* context = alcGetCurrentContext();
  ALCdevice* device = context ? alcGetContextsDevice(context) : nullptr;
  if (!device || !alcIsExtensionPresent(device, "ALC_SOFT_pause_device")) return;
  quiet.device = device;
  quiet.pause = reinterpret_cast<LPALCDEVICEPAUSESOFT>(alcGetProcAddress(device, "alcDevicePauseSOFT"));
  quiet.resume = reinterpret_cast<LPALCDEVICERESUMESOFT>(alcGetProcAddress(device, "alcDeviceResumeSOFT"));
  // With one of the two functions missing the whole record is reset, so testing quiet.pause is
  // enough elsewhere.
  if (!quiet.pause || !quiet.resume) quiet = QuietDevice();
}

// A sound starts to play for the seconds (negative: until stopped).
void Playing(double seconds) {
  // The device has to be mixing again before the caller starts its source, which is why callers
  // run Playing ahead of alSourcePlay.
  if (quiet.paused && quiet.resume) {
    quiet.resume(quiet.device);
    quiet.paused = 0;
  }
  // A negative length counts as zero here, since loops are tracked by quiet.looping. The later end
  // wins: a 3 second sound started at 20 sets until to 23, and a 1 second sound started at 21 ends
  // at 22 and leaves it at 23.
  const double end = eng_main_current_time + (seconds < 0.0 ? 0.0 : seconds);
  if (end > quiet.until) quiet.until = end;
}

// The sound device (open from the start) and its context (made with the
// first sound).
ALCdevice* al_device = nullptr;
ALCcontext* al_context = nullptr;
// Kept from EngSoundInit_AL because the distance model can be set only once a context is current,
// which happens later.
char al_enable_3d = 0;

// Returns 1 at once when the context exists. After a failure al_context is null again, so the next
// call makes a new attempt.
char MakeContextIfNeeded() {
  if (al_context) return 1;
  if (!csal_init_ok || !al_device) return 0;
  al_context = alcCreateContext(al_device, nullptr);
  if (!al_context || !alcMakeContextCurrent(al_context)) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Could not make the sound context (ALC error 0x%x)", alcGetError(al_device));
    // Reached with a context when it was created but could not be made current; it is destroyed
    // here so that it does not leak.
    if (al_context) alcDestroyContext(al_context);
    al_context = nullptr;
    return 0;
  }
  // Drops a stale error so that the check below reports on alDistanceModel alone.
  alGetError();
  alDistanceModel(al_enable_3d ? AL_INVERSE_DISTANCE : AL_NONE);
  EngSoundErrorCheck_AL("EngSoundInit_AL", "alDistanceModel", 1);
  FindPauseFunctions();
  return 1;
}

// The length of a source's buffer at its pitch, in seconds.
double SourceSeconds(EngUInt32 source, EngUInt32 buffer) {
  // The zeros matter: a failed query leaves its value at 0, and the length then comes out as 0.
  // Example: 88200 bytes of 16-bit mono at 44100 Hz is 44100 * 1 * 2 = 88200 bytes a second, so
  // 1.0 second, or 0.5 at pitch 2.
  ALint size = 0, frequency = 0, channels = 0, bits = 0;
  alGetBufferi(buffer, AL_SIZE, &size);
  alGetBufferi(buffer, AL_FREQUENCY, &frequency);
  alGetBufferi(buffer, AL_CHANNELS, &channels);
  alGetBufferi(buffer, AL_BITS, &bits);
  ALfloat pitch = 1.0f;
  alGetSourcef(source, AL_PITCH, &pitch);
  // Clears errors raised by the queries, so that they are not blamed on the caller's next checked
  // call.
  alGetError();
  const double bytes_per_second = static_cast<double>(frequency) * channels * (bits / 8);
  // Guards the division below when a property is missing or zero.
  if (bytes_per_second <= 0.0) return 0.0;
  return size / bytes_per_second / (pitch > 0.0f ? pitch : 1.0f);
}

}  // namespace

// ---------------------------------------------------------------------------
// Module functions

char EngSoundInit_AL(char enable_3d) {
  // A repeated call succeeds without reopening the device, and its enable_3d is ignored.
  if (csal_init_ok) return 1;
  // The device is opened now, so that a machine without one is known at
  // start; its context, whose mixing voices take some megabytes, is made
  // when the first sound is loaded (MakeContextIfNeeded).
  if (!alutInitWithoutContext(nullptr, nullptr)) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "alutInit failed: %s", alutGetErrorString(alutGetError()));
    return 0;
  }
  al_device = alcOpenDevice(nullptr);
  if (!al_device) {
    // Without an audio device the game switches its sound off.
    DebugErrorAlt(__PRETTY_FUNCTION__, "alutInit failed: %s", "There was an error opening the ALC device");
    // Undoes the ALUT start here, because with csal_init_ok still 0 EngSoundExit_AL would skip it.
    alutExit();
    return 0;
  }
  al_enable_3d = enable_3d;
  csal_init_ok = 1;
  return 1;
}

// Shuts down in reverse order of creation. EngSound objects are not visited: a DestroyAL that
// follows finds csal_init_ok at 0, makes no AL calls and just clears its own fields.
void EngSoundExit_AL() {
  if (csal_init_ok) {
    // resume needs no null check, since paused is set only after a pause, and FindPauseFunctions
    // keeps the two functions together or not at all.
    if (quiet.paused) quiet.resume(quiet.device);
    if (al_context) {
      // The context is unbound before it is destroyed, and destroyed before the device is closed,
      // because alcCloseDevice fails while the device still has a context.
      alcMakeContextCurrent(nullptr);
      alcDestroyContext(al_context);
    }
    alcCloseDevice(al_device);
    alutExit();
  }
  al_context = nullptr;
  al_device = nullptr;
  quiet = QuietDevice();
  csal_init_ok = 0;
}

// Decides by the clock and the loop count, not by asking the sources. It does nothing while no
// pause function is known, which includes the time before the context exists. With until at 12.0,
// a call at 12.1 returns and one at 12.25 or later pauses.
void EngSoundPauseWhenQuiet_AL() {
  if (!csal_init_ok || !quiet.pause || quiet.paused || quiet.looping > 0) return;
  const double at = quiet.until + kQuietMargin;
  if (eng_main_current_time < at) {
    // Too early: the due time is passed on and the pausing is left to a later call of this
    // function.
    EngMainTickNeededBy(at);
    return;
  }
  quiet.pause(quiet.device);
  quiet.paused = 1;
}

char EngSoundIsDevicePaused_AL() { return quiet.paused; }

char EngSoundIsSetup_AL() { return csal_init_ok; }

// Generates one buffer and deletes it again at once, so no AL object remains. As a side effect it
// makes the context when there is none yet.
void EngSoundAlFixDeleteThenCreateProblem_AL() {
  if (!csal_init_ok || !MakeContextIfNeeded()) return;
  ALuint b = 0;
  alGenBuffers(1, &b);
  // The name in b is valid only if the generation succeeded, so the deletion depends on the check.
  if (EngSoundErrorCheck_AL("EngSoundAlFixDeleteThenCreateProblem_AL", "alGenBuffers", 1)) alDeleteBuffers(1, &b);
}

// Callers must use the returned pointer, not buffer: known codes return a literal and leave buffer
// untouched. For other codes the result lives only as long as the caller's buffer.
const char* EngSoundGetErrorText_AL(int error, char* buffer, int buffer_size) {
  switch (error) {
    case AL_INVALID_NAME: return "Invalid name parameter";
    case AL_INVALID_ENUM: return "Invalid enum parameter value";
    case AL_INVALID_VALUE: return "Invalid parameter";
    case AL_INVALID_OPERATION: return "Invalid operation";
    case AL_OUT_OF_MEMORY: return "Unable to allocate memory";
    default: snprintf(buffer, static_cast<size_t>(buffer_size), "Unknown Error 0x%x", error); return buffer;
  }
}

// Returns 1 for no error. Reading the flag also clears it, and AL keeps the first error since the
// last read. Callers that need the answer for one particular call therefore run alGetError just
// before it.
char EngSoundErrorCheck_AL(const char* caller, const char* operation, char report) {
  ALenum error = alGetError();
  if (error == AL_NO_ERROR) return 1;
  if (report) {
    // Large enough for the longest formatted text: 16 characters of "Unknown Error 0x", 8 hex
    // digits and the terminator make 25.
    char text[64];
    DebugErrorAlt(caller, "AL Error : %s (%s)", operation, EngSoundGetErrorText_AL(error, text, sizeof(text)));
  }
  return 0;
}

// ---------------------------------------------------------------------------
// EngSound, OpenAL half

char EngSound::InitAL(const ENG_CHAR* filename) { return LoadSoundFromFileAL(filename); }

char EngSound::InitAL(EngSound* other) { return LoadSoundFromOtherSoundAL(other); }

// Takes a WAV file through three stages: the raw image in memory, PCM samples decoded by ALUT, and
// an AL buffer with its source from LoadSoundFromDataAL. Each stage's memory is released here, on
// failure as well as on success.
char EngSound::LoadSoundFromFileAL(const ENG_CHAR* path) {
  if (!path || !path[0] || !EngFileExists(path, 0)) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Sound <%s> does not exist", EngReturnSafeString(path));
    return 0;
  }
  // ALUT decodes only with a current context.
  if (!csal_init_ok || !MakeContextIfNeeded()) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Sound not setup.");
    return 0;
  }
  // Checked before reading, so an oversized file is not loaded at all. The limit of 67108864 bytes
  // also lies well inside the range of ALsizei.
  const EngUInt32 file_size = EngFileGetFileSize(path, 0);
  if (file_size == 0 || file_size > kMaxSoundFileBytes) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Problem loading file <%s>", path);
    return 0;
  }
  EngUInt32 length = 0;
  ENG_CHAR* image = EngFileReadFileContentsToMemory(path, 0, 0, &length);
  if (!image) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Problem loading file <%s>", path);
    return 0;
  }
  // ALUT decodes the WAV image into PCM samples with their OpenAL format.
  ALenum format = 0;
  ALsizei size = 0;
  ALfloat frequency = 0.0f;
  void* data = alutLoadMemoryFromFileImage(image, static_cast<ALsizei>(length), &format, &size, &frequency);
  // The decoded samples are a separate block, so the image can go before the result is checked,
  // which covers the error paths below too.
  EngFree(image, 1, "LoadSoundFromFileAL");
  if (!data || size == 0 || format == 0) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Problem loading file <%s>", path);
    // ALUT allocates the samples with malloc, so they go back through free and not EngFree.
    if (data) free(data);
    return 0;
  }
  char ok = LoadSoundFromDataAL(data, format, size, static_cast<int>(frequency));
  // alBufferData has taken its own copy, so the samples are released whether or not the load
  // worked.
  free(data);
  if (!ok) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Problem loading sound from data");
    return 0;
  }
  EngSoundErrorCheck_AL("EngSound::LoadSoundFromFileAL", "alutUnloadWAV", 1);
  return 1;
}

// Builds a buffer and a source attached to it, and owns both. An object that already has a source
// is refused, whereas LoadSoundFromOtherSoundAL replaces it.
char EngSound::LoadSoundFromDataAL(const void* data, int format, int size, int frequency) {
  if (!csal_init_ok || !MakeContextIfNeeded()) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Sound not setup.");
    return 0;
  }
  if (created) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Sound already created");
    return 0;
  }
  if (format == 0 || size == 0 || !data) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Invalid parameters passed in for sound");
    return 0;
  }
  // Clears an older error, which would otherwise make the check after alGenBuffers fail.
  alGetError();
  ALuint b = 0;
  alGenBuffers(1, &b);
  if (!EngSoundErrorCheck_AL("EngSound::LoadSoundFromDataA", "alGenBuffers", 1)) return 0;
  buffer = b;
  owns_buffer = 1;
  ALuint s = 0;
  bool have_source = false;
  bool ok = false;
  alBufferData(b, format, data, size, frequency);
  if (EngSoundErrorCheck_AL("EngSound::LoadSoundFromDataA", "alBufferData", 1)) {
    alGenSources(1, &s);
    if (EngSoundErrorCheck_AL("EngSound::LoadSoundFromDataA", "alGenSources", 1)) {
      have_source = true;
      alSourcei(s, AL_BUFFER, static_cast<ALint>(b));
      ok = EngSoundErrorCheck_AL("EngSound::LoadSoundFromDataAL", "alSourcei", 1);
    }
  }
  // Rolls back in order: the source goes first, because AL refuses to delete a buffer that is
  // attached to a source. The final alGetError discards whatever the clean-up raised.
  if (!ok) {
    if (have_source) alDeleteSources(1, &s);
    alDeleteBuffers(1, &b);
    alGetError();
    buffer = 0;
    owns_buffer = 0;
    return 0;
  }
  source = s;
  // The source's gain is clamped to 0..1 after distance attenuation, so without attenuation a
  // volume of 1.5 sounds like 1.0. A failure to set either limit is logged, but the sound still
  // counts as created.
  alSourcef(s, AL_MIN_GAIN, 0.0f);
  EngSoundErrorCheck_AL("EngSound::LoadSoundFromDataAL", "AL_MIN_GAIN", 1);
  alSourcef(s, AL_MAX_GAIN, 1.0f);
  EngSoundErrorCheck_AL("EngSound::LoadSoundFromDataAL", "AL_MAX_GAIN", 1);
  // Set last, so that the other methods, which test created, do not touch a half-built sound.
  created = 1;
  return 1;
}

// Gives this object its own source on the other sound's buffer, so both play independently while
// the samples exist once. The other sound must own its buffer, so a copy cannot be copied again.
// Destroy copies before the owner: AL does not delete a buffer that a source still uses.
char EngSound::LoadSoundFromOtherSoundAL(EngSound* other) {
  if (!csal_init_ok) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Sound not setup.");
    return 0;
  }
  if (!other || !other->loaded || !other->owns_buffer || !other->created) {
    DebugStandardError(__PRETTY_FUNCTION__, BAPA);
    return 0;
  }
  // The earlier source is released first, so a failure further down leaves this sound empty.
  if (created) DestroyAL();
  alGetError();
  ALint shared = 0;
  // The buffer's name is read back from the other sound's source.
  alGetSourcei(other->source, AL_BUFFER, &shared);
  if (!EngSoundErrorCheck_AL("EngSound::LoadSoundFromOtherSoundAL", "alGetSourcei - AL_BUFFER", 1)) return 0;
  ALuint s = 0;
  alGenSources(1, &s);
  if (!EngSoundErrorCheck_AL("EngSound::LoadSoundFromOtherSoundAL", "alGenSources", 1)) return 0;
  alSourcei(s, AL_BUFFER, shared);
  if (!EngSoundErrorCheck_AL("EngSound::LoadSoundFromOtherSoundAL", "alSourcei - AL_BUFFER", 1)) {
    alDeleteSources(1, &s);
    alGetError();
    return 0;
  }
  source = s;
  buffer = static_cast<EngUInt32>(shared);
  // Keeps DestroyAL from deleting a buffer that belongs to the other sound.
  owns_buffer = 0;
  alSourcef(s, AL_MIN_GAIN, 0.0f);
  EngSoundErrorCheck_AL("EngSound::LoadSoundFromOtherSoundAL", "AL_MIN_GAIN", 1);
  alSourcef(s, AL_MAX_GAIN, 1.0f);
  EngSoundErrorCheck_AL("EngSound::LoadSoundFromOtherSoundAL", "AL_MAX_GAIN", 1);
  created = 1;
  return 1;
}

char EngSound::LoadSoundFromOggFileAL(const ENG_CHAR*) {
  DebugErrorAlt(__PRETTY_FUNCTION__, "Filled.");
  return 0;
}

// Stops and deletes the source, then the buffer if this sound owns it, since an attached buffer
// cannot be deleted. AL errors are logged without stopping the clean-up, and the fields are
// cleared in either case. Calling it twice is harmless.
void EngSound::DestroyAL() {
  if (!created) return;
  if (csal_init_ok) {
    // Objects of a context that was shut down are gone with it.
    ALuint s = source;
    alSourceStop(s);
    EngSoundErrorCheck_AL("EngSound::ReleaseAL", "alSourceStop", 1);
    alDeleteSources(1, &s);
    EngSoundErrorCheck_AL("EngSound::ReleaseAL", "alDeleteSources", 1);
    if (owns_buffer) {
      ALuint b = buffer;
      alDeleteBuffers(1, &b);
      EngSoundErrorCheck_AL("EngSound::ReleaseAL", "alDeleteBuffers", 1);
    }
  }
  // A loop destroyed without StopAL would otherwise keep the device awake. The test against zero
  // is needed because EngSoundExit_AL resets the count while sounds may still be marked as
  // looping.
  if (looping && quiet.looping > 0) quiet.looping--;
  owns_buffer = 0;
  buffer = 0;
  source = 0;
  created = 0;
  looping = 0;
}

char EngSound::ExistsAL() { return created; }

// Logs the standard error for a sound without a source while OpenAL is up.
#define ENG_SOUND_NEEDS_SOURCE(result)                                  \
  if (!created) {                                                       \
    if (csal_init_ok) DebugStandardError(__PRETTY_FUNCTION__, DNEX);    \
    return result;                                                      \
  }

// Playing runs before alSourcePlay so that a paused device is mixing again when the source starts.
// The result tells whether there was a source; an AL error on starting is just logged.
char EngSound::PlayAL() {
  ENG_SOUND_NEEDS_SOURCE(0)
  Playing(SourceSeconds(source, buffer));
  alSourcei(source, AL_LOOPING, AL_FALSE);
  // alSourcePlay on a playing source starts it again from the beginning.
  alSourcePlay(source);
  EngSoundErrorCheck_AL("EngSound::PlayAL", "alSourcePlay", 1);
  return 1;
}

// Unlike PlayAL it leaves AL_LOOPING as it is, and a paused source goes on from where it stood.
// The full length is still counted: a 3 second sound resumed at its second 2 when the clock is 10
// ends at 11, but until becomes 13, which errs towards staying awake.
char EngSound::ResumePlayingAL() {
  ENG_SOUND_NEEDS_SOURCE(0)
  Playing(SourceSeconds(source, buffer));
  alSourcePlay(source);
  EngSoundErrorCheck_AL("EngSound::ResumePlayingAL", "alSourcePlay", 1);
  return 1;
}

// Returns 0 when the sound is already looping, so that quiet.looping counts it once.
char EngSound::PlayLoopedAL() {
  ENG_SOUND_NEEDS_SOURCE(0)
  if (looping) return 0;
  // Wakes the device and moves until up to the present at most; from the next line on the loop
  // count holds off the pause.
  Playing(-1.0);
  quiet.looping++;
  alSourcei(source, AL_LOOPING, AL_TRUE);
  alSourcePlay(source);
  EngSoundErrorCheck_AL("EngSound::PlayLoopedAL", "alSourcePlay", 1);
  looping = 1;
  return 1;
}

// Stopping a one-shot sound does not bring quiet.until forward, so the device stays awake until
// that sound's computed end.
void EngSound::StopAL() {
  ENG_SOUND_NEEDS_SOURCE()
  alSourcei(source, AL_LOOPING, AL_FALSE);
  alSourceStop(source);
  EngSoundErrorCheck_AL("EngSound::StopAL", "alSourceStop", 1);
  if (looping && quiet.looping > 0) quiet.looping--;
  looping = 0;
}

// Asks AL for the state instead of using the clock. A paused source counts as not playing, and a
// sound without a source gives 0 without a log entry.
char EngSound::IsPlayingAL() {
  if (!created) return 0;
  alGetError();
  ALint state = AL_STOPPED;
  alGetSourcei(source, AL_SOURCE_STATE, &state);
  if (!EngSoundErrorCheck_AL("EngSound::IsPlayingAL", "AL_SOURCE_STATE", 1)) return 0;
  return state == AL_PLAYING;
}

void EngSound::SetVolumeAL(float volume) {
  ENG_SOUND_NEEDS_SOURCE()
  alSourcef(source, AL_GAIN, volume);
  EngSoundErrorCheck_AL("EngSound::SetVolumeAL", "AL_GAIN", 1);
}

float EngSound::GetVolumeAL() {
  ENG_SOUND_NEEDS_SOURCE(0.0f)
  return 0.0f;
}

// SourceSeconds reads the pitch when a sound is started, so the end time kept in quiet belongs to
// the pitch set before that start.
void EngSound::SetPitchAL(float pitch) {
  if (!created) {
    if (csal_init_ok) DebugErrorAlt(__PRETTY_FUNCTION__, "No buffer for sound");
    return;
  }
  alSourcef(source, AL_PITCH, pitch);
  EngSoundErrorCheck_AL("EngSound::SetPitchAL", "AL_PITCH", 1);
}

float EngSound::GetPitchAL() {
  if (!created) {
    if (csal_init_ok) DebugErrorAlt(__PRETTY_FUNCTION__, "No buffer for sound");
    return 0.0f;
  }
  alGetError();
  ALfloat pitch = 0.0f;
  alGetSourcef(source, AL_PITCH, &pitch);
  if (!EngSoundErrorCheck_AL("EngSound::GetPitchAL", "AL_PITCH", 1)) return 0.0f;
  return pitch;
}

// Counts bytes of decoded PCM, not of the file. A sound that shares another's buffer gets 0 and a
// log entry, as do the two position methods below.
EngUInt32 EngSound::GetPlayBufferSizeAL() {
  if (!created || !owns_buffer) {
    if (csal_init_ok) DebugErrorAlt(__PRETTY_FUNCTION__, created ? "No buffer for sound" : "Sound not created.");
    return 0;
  }
  alGetError();
  ALint size = 0;
  alGetBufferi(buffer, AL_SIZE, &size);
  if (!EngSoundErrorCheck_AL("EngSound::GetPlayBufferSizeAL", "AL_SIZE", 1) || size < 0) return 0;
  return static_cast<EngUInt32>(size);
}

// A byte offset into the decoded samples. 0 can mean the beginning or a failure.
EngUInt32 EngSound::GetPlayBufferPosAL() {
  if (!created || !owns_buffer) {
    if (csal_init_ok) DebugErrorAlt(__PRETTY_FUNCTION__, created ? "No buffer for sound" : "Sound not created");
    return 0;
  }
  alGetError();
  ALint pos = 0;
  alGetSourcei(source, AL_BYTE_OFFSET, &pos);
  if (!EngSoundErrorCheck_AL("EngSound::GetPlayBufferPosAL", "AL_BYTE_OFFSET", 1) || pos < 0) return 0;
  return static_cast<EngUInt32>(pos);
}

// AL rejects an offset beyond the buffer, and the result is then 0. On a source that is not
// playing, the offset takes effect at the next start.
char EngSound::SetPlayBufferPosAL(EngUInt32 pos) {
  if (!created || !owns_buffer) {
    if (csal_init_ok) DebugErrorAlt(__PRETTY_FUNCTION__, created ? "No buffer for sound" : "Sound not created");
    return 0;
  }
  alGetError();
  alSourcei(source, AL_BYTE_OFFSET, static_cast<ALint>(pos));
  return EngSoundErrorCheck_AL("EngSound::SetPlayBufferPosAL", "AL_BYTE_OFFSET", 1);
}

// AL places mono buffers in space; stereo ones play without regard to the position.
void EngSound::Set3dPositionAL(float x, float y, float z) {
  if (!created) return;
  alSource3f(source, AL_POSITION, x, y, z);
  EngSoundErrorCheck_AL("EngSound::Set3dPositionAL", "AL_POSITION", 1);
}
