/*
 * Loads sound files into numbered EngSound slots and passes play, loop and stop requests to them.
 * SoundInit has to run before LoadAllSounds, since loading is skipped while sound is off.
 * LoadAllSounds fills the slots from a table, lets the network sounds add theirs through AddSound,
 * then sets the volumes. Playing goes through SoundAllowed, which checks the loaded flag, the
 * switch, the slot range and the player's option, so a refused request is simply silent. Exit
 * empties the slots, and a later LoadAllSounds makes them anew.
 */
#include "Sounds.h"

#include <cstdio>
#include <cstring>

#include "EngDebug.h"
#include "EngSound.h"
#include "Resolution.h"
#include "UserClass.h"

namespace {

struct SoundFile {
  int slot;
  const char* file;
  const char* failure;
};

// Slots 15 and 16 have no entry, so their EngSound objects stay without a file. Slots from 24 up
// are filled through AddSound instead.
const SoundFile kFiles[] = {
    {0, "CardDrop1.wav", "Could not load card drop sound 1"},
    {1, "CardDrop2.wav", "Could not load card drop sound 2"},
    {2, "CardDrop3.wav", "Could not load card drop sound 3"},
    {3, "CardDrop4.wav", "Could not load card drop sound 4"},
    {4, "CardDrop5.wav", "Could not load card drop sound 5"},
    {5, "CardPickup1.wav", "Could not load card pickup sound 1"},
    {6, "CardPickup2.wav", "Could not load card pickup sound 2"},
    {7, "CardPickup3.wav", "Could not load card pickup sound 3"},
    {8, "CardPickup4.wav", "Could not load card pickup sound 4"},
    {9, "CardPickup5.wav", "Could not load card pickup sound 5"},
    {10, "Deal01.wav", "Could not load deal sound 1"},
    {11, "Deal02.wav", "Could not load deal sound 2"},
    {12, "Deal03.wav", "Could not load deal sound 3"},
    {13, "Deal04.wav", "Could not load deal sound 4"},
    {14, "Deal05.wav", "Could not load deal sound 5"},
    {17, "Broken.wav", "Could not load broken sound"},
    {18, "BlackLady.wav", "Could not load black lady sound"},
    {19, "Bonus.wav", "Could not load bonus sound"},
    {20, "Moon.wav", "Could not load moon sound"},
    {21, "WinGame.wav", "Could not load win game sound"},
    {22, "MiddleGame.wav", "Could not load middle game sound"},
    {23, "LoseGame.wav", "Could not load lose game sound"},
};

// A sound device that did not start silences this run only: the player's
// switch in the start-up settings is saved as they chose it, so the next
// start tries the device again.
char sound_device_failed = 0;

char SoundSwitchOn() { return SoundIsOn(); }

}  // namespace

char SoundIsOn() { return resolution.sounds_on != 0 && !sound_device_failed; }

char SoundInit() {
  // Cleared before the switch is read, because SoundIsOn would otherwise still report an earlier
  // failure and the device would not be tried again.
  sound_device_failed = 0;
  if (!SoundSwitchOn()) return 1;
  if (!EngSoundInit(ENG_SOUND_SYSTEM_OPENAL, 1, 1, 0, "Deal01.wav", SOUNDS_NUM_SLOTS)) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "EngSoundInit() Failed - turning off sound");
    sound_device_failed = 1;
    return 0;
  }
  EngSoundAllowSoundsToPlayWhenApplicationLosesFocus(1);
  return 1;
}

void SoundExit() {
  // After a failed start SoundIsOn is 0, so the engine's exit is not called for a system that
  // never started.
  if (SoundSwitchOn()) EngSoundExit();
}

Sounds::Sounds(Game* game) : m_game(game), m_loaded(0), m_mp_sounds(game, this) {
  DebugAssert(game != nullptr, __PRETTY_FUNCTION__, "No game");
  for (int i = 0; i < SOUNDS_NUM_SLOTS; i++) {
    m_slots[i] = new EngSound();
    DebugAssert(m_slots[i] != nullptr, __PRETTY_FUNCTION__, "No sound %d.", i);
  }
}

Sounds::~Sounds() {
  Exit();
  for (EngSound*& s : m_slots) {
    delete s;
    s = nullptr;
  }
}

void Sounds::Exit() {
  // With sound off the objects stay in their slots, and the destructor deletes them.
  if (SoundSwitchOn()) {
    for (EngSound*& s : m_slots) {
      if (!s) continue;
      s->Destroy();
      delete s;
      s = nullptr;
    }
  }
  m_loaded = 0;
}

char Sounds::LoadAllSounds() {
  if (m_loaded) return 1;
  // Exit leaves null slots behind; they are refilled here so that the loads below have an object
  // to work on.
  for (EngSound*& s : m_slots)
    if (!s) s = new EngSound();
  if (!SoundSwitchOn()) return 1;
  int loaded = 0;
  for (const SoundFile& f : kFiles) {
    if (m_slots[f.slot]->LoadSoundFromFile(f.file))
      loaded++;
    else
      DebugErrorAlt(__PRETTY_FUNCTION__, "%s", f.failure);
  }
  // Runs before m_loaded is set, so AddSound must not depend on that flag.
  m_mp_sounds.LoadSounds();
  // Only files from the table count: if none of them loads, m_loaded stays 0, SoundAllowed refuses
  // every slot, and the next call tries again.
  if (loaded > 0)
    m_loaded = 1;
  else
    DebugNote(0, "No sounds were loaded");
  // Must follow the setting of m_loaded, without which it returns at once.
  UpdateCardSoundsVolume();
  return 1;
}

void Sounds::UpdateCardSoundsVolume() {
  if (!m_loaded || !SoundSwitchOn()) return;
  // The broken-hearts slot stands for the whole set: if it holds no sound, no volume is changed.
  if (!m_slots[SOUNDS_BROKEN] || !m_slots[SOUNDS_BROKEN]->Exists()) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Sounds not loaded.");
    return;
  }
  const UserOptions* o = UserOptionsFromGame(m_game);
  if (!o) return;
  // Covers slots 0 to 14 with the card volume; the loop below gives 17 to 23 the game volume.
  for (int i = SOUNDS_CARD_DROP; i <= SOUNDS_DEAL + 4; i++)
    if (m_slots[i] && m_slots[i]->Exists()) m_slots[i]->SetVolume(o->card_sounds_volume);
  for (int i = SOUNDS_BROKEN; i <= SOUNDS_LOSE_GAME; i++)
    if (m_slots[i] && m_slots[i]->Exists()) m_slots[i]->SetVolume(o->game_sounds_volume);
}

int Sounds::GetMpSoundNumFromNum(int slot) {
  return slot >= SOUNDS_FIRST_MP && slot < SOUNDS_NUM_SLOTS ? slot - SOUNDS_FIRST_MP : -1;
}

char Sounds::SoundAllowed(int slot) const {
  if (!m_loaded || !SoundSwitchOn() || slot < 0 || slot >= SOUNDS_NUM_SLOTS) return 0;
  // The table's effect and game-over sounds follow the player's "Game Sounds".
  if (slot >= SOUNDS_BROKEN && slot <= SOUNDS_LOSE_GAME) {
    const UserOptions* o = UserOptionsFromGame(m_game);
    // Without options to consult, the sound is allowed.
    if (o && !o->game_sounds) return 0;
  }
  return m_slots[slot] && m_slots[slot]->Exists();
}

void Sounds::Play(int slot) {
  // A network sound plays (or stays silent) by the network options alone.
  const int mp = GetMpSoundNumFromNum(slot);
  // Slot 26 gives network sound 2, for example. A non-zero answer ends the request here; on 0 the
  // slot is tried like an ordinary one.
  if (mp >= 0 && m_mp_sounds.PlaySound(mp)) return;
  if (SoundAllowed(slot)) m_slots[slot]->Play();
}

int Sounds::AddSound(const char* file) {
  if (!file || !file[0]) {
    DebugStandardError(__PRETTY_FUNCTION__, BAPA);
    return -1;
  }
  int slot = -1;
  for (int t = 0; t < MPS_NUM_SOUNDS; t++)
    if (strcmp(file, MpSoundsFileName(t)) == 0) slot = SOUNDS_FIRST_MP + t;
  if (slot < 0) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Unuspported sound [%s]", file);
    return -1;
  }
  if (!m_slots[slot]) {
    DebugStandardError(__PRETTY_FUNCTION__, IERR);
    return -1;
  }
  if (!m_slots[slot]->LoadSoundFromFile(file)) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Could not mp sound %d.", slot);
    return -1;
  }
  return slot;
}

void Sounds::PlayLooped(int slot) {
  if (SoundAllowed(slot)) m_slots[slot]->PlayLooped();
}

void Sounds::Stop(int slot) {
  // The player's option is not consulted, so a sound started before the option was turned off can
  // still be stopped.
  if (m_loaded && SoundSwitchOn() && slot >= 0 && slot < SOUNDS_NUM_SLOTS && m_slots[slot]) m_slots[slot]->Stop();
}

EngSound* Sounds::GetSound(int slot) {
  if (slot < 0 || slot >= SOUNDS_NUM_SLOTS) {
    DebugStandardError(__PRETTY_FUNCTION__, DNEX);
    return nullptr;
  }
  // An empty slot is logged as an error here, whereas GetSoundObject returns null for it silently.
  if (!m_slots[slot] || !m_slots[slot]->Exists()) {
    DebugStandardError(__PRETTY_FUNCTION__, NSTP);
    return nullptr;
  }
  return m_slots[slot];
}

EngSound* Sounds::GetSoundObject(int slot) {
  if (slot < 0 || slot >= SOUNDS_NUM_SLOTS || !m_slots[slot] || !m_slots[slot]->Exists()) return nullptr;
  return m_slots[slot];
}

void Sounds::SoundPlay(int slot, void* sounds) {
  DebugAssert(sounds != nullptr, __PRETTY_FUNCTION__, "No user data");
  if (sounds) static_cast<Sounds*>(sounds)->Play(slot);
}
