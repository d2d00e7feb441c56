// The lobby network control, as far as the multiplayer facade and the
// network-game glue drive it: created by the facade for one period of online
// play, ticked, drawn and given input every frame, told when the window is
// minimised (the lobby sleeps, and Tick answers true) and asked to log in or
// out on its next tick. The lobby thread with its client, the lobby overlay
// and the chat box are the lobby screens' part of this class; without them
// a login request waits and nobody counts as logged in.
//
// Main thread only.
#pragma once

#include "EngProgram.h"
#include "EngTypes.h"

class Mp;

// The lobby's sound types (MpSounds.h); played on the main thread.
typedef int MpSystemSoundType;
typedef void (*MP_PLAY_SOUND_CB)(MpSystemSoundType type, void* context);

class NetworkControl {
 public:
  // debug_levels: the ten lobby debug levels (option flags 3 to 12 of the glue).
  NetworkControl(Mp* mp, MP_PLAY_SOUND_CB play_sound, void* sound_context, const char debug_levels[10]);
  ~NetworkControl();
  NetworkControl(const NetworkControl&) = delete;
  NetworkControl& operator=(const NetworkControl&) = delete;

  // Exit clears the lobby's state and ends its thread; FinalExit the rest.
  // Called in this order before deletion.
  void Exit();
  void FinalExit();

  // One main-thread frame of the lobby; true only while it sleeps because the
  // window is minimised.
  char Tick();
  void Render();
  char ProcessInput(EngDesktopInputType type, EngInputParm1 parm1, EngInputParm2 parm2);
  char CreateGraphics();
  void DestroyGraphics();
  void ResolutionChanged();
  void HandleWindowWasMinimized(char minimised);

  char IsUserLoggedIn() const { return logged_in_; }
  // Asks for a login on the next tick; true.
  char Login();
  // Asks for a logout on the next tick.
  void Logout();
  char IsLoginRequested() const { return login_requested_; }
  char IsLogoutRequested() const { return logout_requested_; }
  char IsAsleep() const { return asleep_; }

  char IsChatsChatModeOn() const { return 0; }
  char InChatArea(char even_while_editing) const;

  // Plays a lobby sound through the facade's sound callback.
  void PlaySound(MpSystemSoundType type);

 private:
  Mp* mp_;
  MP_PLAY_SOUND_CB play_sound_;
  void* sound_context_;
  char debug_levels_[10];
  char logged_in_ = 0;
  char login_requested_ = 0;
  char logout_requested_ = 0;
  char asleep_ = 0;
  char exited_ = 0;
};
