// The game's sound effects: 34 slots of EngSound (card drops, pick-ups and
// deals for the card engine, the four table effects, the three game-over
// tunes, and ten slots for the network sounds), their volumes from the
// player's options, and the two free functions that start and stop the
// sound system for the whole program. Sound is on when the start-up
// settings' sound switch is set; the effect and game-over sounds also follow
// the player's "Game Sounds" option.
#pragma once
#include "EngTypes.h"
#include "MpSounds.h"

class EngSound;
class Game;

enum {
  SOUNDS_NUM_SLOTS = 34,
  SOUNDS_CARD_DROP = 0,    // 0..4
  SOUNDS_CARD_PICKUP = 5,  // 5..9
  SOUNDS_DEAL = 10,        // 10..14
  SOUNDS_BROKEN = 17,
  SOUNDS_BLACK_LADY = 18,
  SOUNDS_BONUS = 19,
  SOUNDS_MOON = 20,
  SOUNDS_WIN_GAME = 21,
  SOUNDS_MIDDLE_GAME = 22,
  SOUNDS_LOSE_GAME = 23,
  SOUNDS_FIRST_MP = 24,  // 24..33, the network sounds
};

// Starts the sound system when the start-up settings switch it on; a failure
// switches sound off for the rest of the run without changing the player's
// switch. 1 unless starting failed.
char SoundInit();
// Whether sound plays in this run: the start-up settings' switch is on and
// the sound system started.
char SoundIsOn();
void SoundExit();

// The network sounds (MpSounds) live in slots 24 to 33: Play hands those
// numbers to them, and they are loaded with the others.
class Sounds : public MpSoundSet {
 public:
  explicit Sounds(Game* game);
  ~Sounds() override;
  Sounds(const Sounds&) = delete;
  Sounds& operator=(const Sounds&) = delete;

  void Exit();
  char AreSoundsLoaded() const { return m_loaded; }
  char LoadAllSounds();
  void UpdateCardSoundsVolume();
  void Play(int slot);
  void PlayLooped(int slot);
  void Stop(int slot);
  void SetVolume(int, float) {}
  void SetFrequency(int, float) {}
  EngSound* GetSound(int slot);
  // The network sound number of a game slot (24..33 → 0..9), else -1.
  static int GetMpSoundNumFromNum(int slot);
  // MpSoundSet: a network sound file into its slot (24..33); -1 with the
  // reason logged for any other name or a failed load.
  int AddSound(const char* file) override;
  // The slot's sound when it is loaded; null (quietly) otherwise.
  EngSound* GetSoundObject(int slot) override;
  MpSounds* GetMpSounds() { return &m_mp_sounds; }
  // The card engine's sound callback; sounds is the game's Sounds.
  static void SoundPlay(int slot, void* sounds);

 private:
  char SoundAllowed(int slot) const;

  Game* m_game;
  char m_loaded;
  EngSound* m_slots[SOUNDS_NUM_SLOTS];
  MpSounds m_mp_sounds;
};
