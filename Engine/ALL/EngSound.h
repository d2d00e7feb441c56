// Sound: the sound system's switches and EngSound, one loaded WAV sound with
// its own buffer and source. EngSound is a facade: each operation tests the
// chosen sound system (es_sound_system 1 = OpenAL) and forwards to its AL half
// (Engine/ALL/AL/EngSoundAL.cpp). Main thread only.
#pragma once

#include "EngTypes.h"

typedef EngInt32 EngSoundSystem;
enum : EngSoundSystem {
  ENG_SOUND_SYSTEM_NONE = 0,
  ENG_SOUND_SYSTEM_OPENAL = 1,
};

extern EngSoundSystem es_sound_system;          // chosen by EngSoundInit
extern char es_3d_enabled;                      // 3D sound wanted (chooses the distance model)
extern EngSoundSystem es_last_sound_system_loaded;  // last started, 0 after EngSoundExit
extern char es_sound_on;                        // despite its name: 1 = sounds switched off
extern char csal_init_ok;                       // OpenAL has been initialised
extern float es_sound_3d_min_pos, es_sound_3d_max_pos;

// Stores the system and the 3D flag and starts the system (EngSoundUpdate).
// The last four arguments are ignored. 0 for system 0 ("Sound parameters not
// setup") or when the system does not start.
char EngSoundInit(EngSoundSystem system, char enable_3d, char unused1, char unused2,
                  const ENG_CHAR* unused_file, int unused_count);
// Starts the chosen system unless it is the one last started (then 1).
char EngSoundUpdate(const ENG_CHAR* unused);
// Shuts the sound system down; sounds must be destroyed first.
void EngSoundExit();
char EngSoundIsSetup();
void EngSoundOn();   // es_sound_on = 0: sounds play
void EngSoundOff();  // es_sound_on = 1: Play, PlayLooped and ResumePlaying do nothing
void EngSoundEnable3dSound(char on);
char EngSoundIs3DEnabled();
void EngSoundSet3dMinMaxValues(float min_pos, float max_pos);
char EngSoundSetOverallVolume(float volume);  // not provided: logs "Not implemented.", 0
void EngSoundAllowSoundsToPlayWhenApplicationLosesFocus(char allow);  // does nothing

// OpenAL half of the module functions.
char EngSoundInit_AL(char enable_3d);  // alutInit; 0 with ALUT's reason when it fails
void EngSoundExit_AL();
char EngSoundIsSetup_AL();
void EngSoundAlFixDeleteThenCreateProblem_AL();
// Pauses the audio device once every sound started has ended (its mixer
// then stops waking up); the next sound resumes it. The main loop calls it
// after each tick; until the end it asks for a tick at the end.
void EngSoundPauseWhenQuiet();
char EngSoundIsDevicePaused();
void EngSoundPauseWhenQuiet_AL();
char EngSoundIsDevicePaused_AL();
// Reads the OpenAL error: 1 when none; otherwise logs "AL Error : %s (%s)"
// under the caller label when report is set and answers 0.
char EngSoundErrorCheck_AL(const char* caller, const char* operation, char report);
// The text of an OpenAL error code.
const char* EngSoundGetErrorText_AL(int error, char* buffer, int buffer_size);

class EngSound {
 public:
  // An empty sound (the name is ignored).
  explicit EngSound(const ENG_CHAR* name = nullptr);
  // An empty sound, then loads the WAV file; IsLoaded tells whether it worked.
  EngSound(const ENG_CHAR* filename, char use_3d, const ENG_CHAR* name);
  // An empty sound, then a duplicate of other: its own source, other's buffer.
  EngSound(EngSound* other, const ENG_CHAR* name);
  ~EngSound();
  EngSound(const EngSound&) = delete;
  EngSound& operator=(const EngSound&) = delete;

  // Loads a PCM WAV file into a new buffer and source. 0 when the file is
  // missing or unreadable, or when the sound already exists.
  char LoadSoundFromFile(const ENG_CHAR* path, char unused = 0);
  char LoadMusicFromFile(const ENG_CHAR* path, char unused1 = 0, char unused2 = 0);
  char LoadSoundFromFileIfNeeded(const ENG_CHAR* path, char unused = 0);
  char LoadMusicFromFileIfNeeded(const ENG_CHAR* path, char unused1 = 0, char unused2 = 0);
  // Compressed Vorbis files are not supported: logs "Filled." and answers 0.
  char LoadSoundFromOggFile(const ENG_CHAR* path, char unused1 = 0, char unused2 = 0);
  char IsLoaded() const { return loaded; }
  char Exists();   // the sound has a source
  void Destroy();  // releases the source and an owned buffer

  char Play();           // once from the start (looping off); 1, or 0 while sounds are off
  char ResumePlaying();  // starts the source without touching looping
  char PlayLooped();     // 0 when already looping
  void Stop();
  char IsPlaying();
  void SetVolume(float volume);  // gain within 0 and 1
  float GetVolume();             // answers 0 (the gain is not read back)
  void SetPitch(float pitch);
  float GetPitch();
  EngUInt32 GetPlayBufferSize();  // bytes of an owned buffer
  EngUInt32 GetPlayBufferPos();   // play position in bytes
  char SetPlayBufferPos(EngUInt32 pos);
  void Set3dPosition(float x, float y, float z);
  void Enable3dSound(char on);
  void Set3dMinMaxValues(float min_pos, float max_pos);

  // OpenAL half.
  char InitAL(const ENG_CHAR* filename);
  char InitAL(EngSound* other);
  char LoadSoundFromFileAL(const ENG_CHAR* path);
  char LoadSoundFromDataAL(const void* data, int format, int size, int frequency);
  char LoadSoundFromOtherSoundAL(EngSound* other);
  char LoadSoundFromOggFileAL(const ENG_CHAR* path);
  void DestroyAL();
  char ExistsAL();
  char PlayAL();
  char ResumePlayingAL();
  char PlayLoopedAL();
  void StopAL();
  char IsPlayingAL();
  void SetVolumeAL(float volume);
  float GetVolumeAL();
  void SetPitchAL(float pitch);
  float GetPitchAL();
  EngUInt32 GetPlayBufferSizeAL();
  EngUInt32 GetPlayBufferPosAL();
  char SetPlayBufferPosAL(EngUInt32 pos);
  void Set3dPositionAL(float x, float y, float z);

 private:
  void ResetVars();

  char loaded = 0;
  // OpenAL half.
  char created = 0;      // the sound has a source
  char looping = 0;      // PlayLooped started it and no Stop followed
  EngUInt32 buffer = 0;  // OpenAL names
  EngUInt32 source = 0;
  char owns_buffer = 0;  // a duplicate shares another sound's buffer
};
