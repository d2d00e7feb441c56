#include "NetworkControl.h"

#include <cstring>

#include "EngDebug.h"

NetworkControl::NetworkControl(Mp* mp, MP_PLAY_SOUND_CB play_sound, void* sound_context, const char debug_levels[10])
    : mp_(mp), play_sound_(play_sound), sound_context_(sound_context) {
  if (debug_levels)
    memcpy(debug_levels_, debug_levels, sizeof(debug_levels_));
  else
    memset(debug_levels_, 0, sizeof(debug_levels_));
}

NetworkControl::~NetworkControl() {
  if (!exited_) Exit();
}

void NetworkControl::Exit() {
  login_requested_ = logout_requested_ = 0;
  logged_in_ = 0;
  asleep_ = 0;
  exited_ = 1;
}

void NetworkControl::FinalExit() { mp_ = nullptr; }

char NetworkControl::Tick() {
  if (logout_requested_) {
    logout_requested_ = 0;
    if (logged_in_ && debug_levels_[9]) DebugInfo("NC > Logging out.");
    logged_in_ = 0;
  }
  return asleep_;
}

void NetworkControl::Render() {}

char NetworkControl::ProcessInput(EngDesktopInputType, EngInputParm1, EngInputParm2) { return 0; }

char NetworkControl::CreateGraphics() { return 1; }

void NetworkControl::DestroyGraphics() {}

void NetworkControl::ResolutionChanged() {}

void NetworkControl::HandleWindowWasMinimized(char minimised) { asleep_ = minimised ? 1 : 0; }

char NetworkControl::Login() {
  login_requested_ = 1;
  logout_requested_ = 0;
  return 1;
}

void NetworkControl::Logout() {
  logout_requested_ = 1;
  login_requested_ = 0;
}

char NetworkControl::InChatArea(char) const { return 0; }

void NetworkControl::PlaySound(MpSystemSoundType type) {
  if (play_sound_) play_sound_(type, sound_context_);
}
