// The ten multiplayer sounds: loaded into the game's sound slots 24 to 33
// and played subject to the player's network options (the connection-sounds
// option: 0 none, 1 only types 4 to 7, otherwise all; the chat-sounds option
// for the chat line, which also needs the game's chat area). The game's sound
// set owns one MpSounds and hands it the game sound numbers 24 to 33.
//
// Main thread only; the lobby thread's sounds come through the lobby network
// control's queue.
#pragma once

#include "EngTypes.h"

class EngSound;
class Game;
class NetworkGame;

// The lobby's sound types, 0 to 9.
enum MpSystemSoundTypeValues {
  MPS_SOUND_LOGIN = 0,
  MPS_SOUND_LOGOUT = 1,
  MPS_SOUND_PLAYER_ONLINE = 2,
  MPS_SOUND_PLAYER_OFFLINE = 3,
  MPS_SOUND_INCOMING_REQUEST = 4,
  MPS_SOUND_CONNECT_OK = 5,
  MPS_SOUND_CONNECT_FAIL = 6,
  MPS_SOUND_START_GAME = 7,
  MPS_SOUND_FORCE_LOGOUT = 8,
  MPS_SOUND_CHAT = 9,
  MPS_NUM_SOUNDS = 10,
  MPS_FIRST_GAME_SOUND_NUM = 24,  // type n plays game sound number 24 + n
};
typedef int MpSystemSoundType;

// The game's sound set as the multiplayer sounds use it.
class MpSoundSet {
 public:
  virtual ~MpSoundSet() = default;
  // Loads a multiplayer sound file into its slot; the slot, or -1.
  virtual int AddSound(const char* file) = 0;
  // The sound object of a slot, or null.
  virtual EngSound* GetSoundObject(int slot) = 0;
};

// The file of a type ("MpLogin.wav" ...), null outside 0 to 9.
const char* MpSoundsFileName(int type);

class MpSounds {
 public:
  // game: whose player's options decide; set: the game's sound set.
  MpSounds(Game* game, MpSoundSet* set);
  ~MpSounds() = default;

  // Needs the sound engine ("Not setup." as a note otherwise); logs "Could
  // not load sound %d." for each type that did not load.
  void LoadSounds();
  // Types 0 to 9: true (whether or not the options let it sound); any other: false.
  char PlaySound(int type);
  void PlayMpSoundCB(MpSystemSoundType type);
  static void PlayMpSoundCB_Static(MpSystemSoundType type, void* sounds);
  void PlayChatTextSound() { PlaySound(MPS_SOUND_CHAT); }
  char IsSoundNumAMpSound(eint num) const;
  eint GetSoundNum(int type) const { return type >= 0 && type < MPS_NUM_SOUNDS ? nums_[type] : -1; }
  // The game's network glue, whose facade tells whether a chat area is shown.
  void SetNetworkGame(NetworkGame* network_game) { network_game_ = network_game; }

 private:
  Game* game_;
  MpSoundSet* set_;
  NetworkGame* network_game_ = nullptr;
  eint nums_[MPS_NUM_SOUNDS];
};
