/*
 * Keeps the four screen corners: their places on a 640 by 480 layout, whether the pointer is over
 * a button, how far they have faded and how they are drawn. TurnOnMenuButton and TurnOffMenuButton
 * set visible_ and the hold times, Tick moves fade_ frame by frame to match, and
 * RenderScoreAndTime multiplies fade_ into the opacity. Options are read from the host at each
 * use, so a changed setting acts at once. Rectangles and text anchors are stored, so
 * UpdateButtonPositions must run again when the button sizes or the screen ratio change.
 */
#include "GameMisc.h"

#include <ctime>

#include "Battery.h"
#include "EngDebug.h"
#include "EngDevice.h"
#include "EngFont.h"
#include "EngMainClock.h"
#include "EngMiscMotion.h"
#include "EngProgram.h"
#include "GameTime.h"
#include "MWinSeam.h"
#include "PlatformVars.h"

namespace {
const float kFrame = 1.0f / 60.0f;
const double kHold = 2.0;
const double kClockRemake = 60.0;
const int kStageTable = 3;
const int kBatteryNever = 5;
}  // namespace

GameMisc::GameMisc(GameMiscHost* host) : host_(host) {
  if (!host_) DebugErrorAlt(__PRETTY_FUNCTION__, "No game");
  for (int i = 0; i < GAME_MISC_NUM_CORNERS; i++) corners_[i] = {0, 0, 0, 0};
  UpdateButtonPositions();
}

char GameMisc::CreateGraphics() {
  // Destroyed first, so that the call can be repeated without keeping the earlier texture.
  button_tex_.Destroy();
  button_tex_.Create();
  if (!button_tex_.LoadFromFile("MenuButtons.png", 1, 2)) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Could not load \"MenuButtons.png\".");
    return 0;
  }
  return 1;
}

void GameMisc::DestroyGraphics() { button_tex_.Destroy(); }

void GameMisc::UpdateButtonPositions() {
  // The constructor calls this even when it was given no host, so the sizes fall back to 70 by 26.
  const PlatformVars* pv = host_ ? host_->GetPlatformVars() : nullptr;
  const float w = (pv ? pv->buttons_sizes[0] : 70.0f) * MWinSeamWidescreenRatio();
  const float h = pv ? pv->buttons_sizes[1] : 26.0f;
  corners_[GAME_MISC_MENU] = {0.0f, 0.0f, w, h};
  corners_[GAME_MISC_SCORES] = {640.0f - w, 0.0f, w, h};
  corners_[GAME_MISC_TIME] = {640.0f - w, 480.0f - h, w, h};
  corners_[GAME_MISC_CLOCK] = {0.0f, 480.0f - h, w, h};
  for (int i = 0; i < GAME_MISC_NUM_CORNERS; i++) EngMathFillDimensionVars(&corners_[i], &anchors_[i]);
  // The battery stands above the clock corner.
  battery_render_settings.horizontal = 1;
  // With a 70 by 26 button the battery is 42 by 15.6 and its y is 480 - 26 - 15.6 - 4 = 434.4, so
  // it ends 4 units above the clock corner.
  battery_render_settings.w = 0.6f * w;
  battery_render_settings.h = 0.6f * h;
  battery_render_settings.x = 6.0f;
  battery_render_settings.y = 480.0f - h - battery_render_settings.h - 4.0f;
}

static bool Inside(const Dimension& d, float x, float y) {
  // The right and bottom edges are outside: a corner at x 0 with width 70 holds x 0 up to, but not
  // including, 70.
  return x >= d.x && x < d.x + d.width && y >= d.y && y < d.y + d.height;
}

void GameMisc::MouseMoved(float x, float y) {
  GameTableUserOptions o;
  host_->GetOptions(&o);
  // While the corners are hidden the two pointer flags keep their last values.
  if (o.hide_menu && fade_ <= 0.0f) return;
  over_menu_ = Inside(corners_[GAME_MISC_MENU], x, y);
  over_scores_ = Inside(corners_[GAME_MISC_SCORES], x, y);
}

float GameMisc::GetCornersBlendValue() {
  GameTableUserOptions o;
  host_->GetOptions(&o);
  return o.hide_menu ? 0.75f : o.corner_opacity;
}

const char* GameMisc::GetClockStr() {
  // clock_made_ starts at -1, which forces the first build. The text is then kept for 60 seconds
  // of engine time, and is made again early if the engine's time has gone back.
  if (clock_made_ < 0.0 || eng_main_current_time - clock_made_ >= kClockRemake || eng_main_current_time < clock_made_) {
    const time_t now = time(nullptr);
    struct tm t;
    localtime_r(&now, &t);
    GameMiscFormatClock(t.tm_hour, t.tm_min, clock_text_, sizeof(clock_text_));
    clock_made_ = eng_main_current_time;
  }
  return clock_text_;
}

void GameMisc::TurnOnMenuButton(char force) {
  GameTableUserOptions o;
  host_->GetOptions(&o);
  visible_ = 1;
  // With auto-hide on and no force, only visible_ changes here and Tick fades the corners in;
  // otherwise they are at full strength at once.
  if (!o.hide_menu || force) fade_ = 1.0f;
  // The lobby overlay's transparency follows here once network play exists.
  on_time_ = eng_main_current_time;
  // Drops a pending switch-off, so corners turned on again are not hidden by the earlier deadline.
  off_deadline_ = 0.0;
  host_->UpdateScores();
}

void GameMisc::TurnOffMenuButton(char force) {
  // An unforced switch-off within 2 seconds of the switch-on is only put off. Turned on at 10.0
  // and off at 11.5, the corners get the deadline 13.5, which Tick carries out; a first switch-off
  // at 12.5 acts immediately.
  if (!force && on_time_ > 0.0 && eng_main_current_time < on_time_ + kHold) {
    off_deadline_ = eng_main_current_time + kHold;
    return;
  }
  GameTableUserOptions o;
  host_->GetOptions(&o);
  // Only auto-hide lets the corners go; without it a switch-off puts them back to full strength.
  if (o.hide_menu) {
    visible_ = 0;
    host_->UpdateScores();
  } else {
    visible_ = 1;
    fade_ = 1.0f;
  }
  on_time_ = 0.0;
  off_deadline_ = 0.0;
}

char GameMisc::Tick(char screens_on) {
  GameTableUserOptions o;
  host_->GetOptions(&o);
  if (o.battery_show != kBatteryNever) BatteryRefreshIfDue();
  const float before = fade_;
  if (o.hide_menu && visible_ && host_->GetStage() == kStageTable) {
    if (fade_ < 1.0f) {
      // The fade rises by 2/60 a frame and falls by 1/60, so a full fade in takes about 30 frames
      // and a full fade out about 60. Both ends are clamped to keep fade_ within 0 and 1.
      fade_ += 2.0f * kFrame;
      if (fade_ > 1.0f) fade_ = 1.0f;
      host_->UpdateScores();
    }
  } else if (!screens_on && o.hide_menu && fade_ > 0.0f) {
    fade_ -= kFrame;
    if (fade_ < 0.0f) fade_ = 0.0f;
    host_->UpdateScores();
  }
  // The forced call skips the hold test and clears the deadline, so the tick request below is made
  // only for a deadline still ahead.
  if (off_deadline_ > 0.0 && eng_main_current_time >= off_deadline_ && visible_) TurnOffMenuButton(1);
  if (off_deadline_ > eng_main_current_time && visible_) EngMainTickNeededBy(off_deadline_);
  last_screens_on_ = screens_on;
  return fade_ != before;
}

void GameMisc::DrawButton(int corner, char highlighted, float alpha) {
  if (!button_tex_.IsOk()) return;
  const float shade = highlighted ? 1.0f : 0.85f;
  button_tex_.PositionRatioed(&corners_[corner]);
  button_tex_.SetColour(shade, shade, shade, alpha);
  button_tex_.DrawInParts(6.0f, 6.0f, 0.2f, 0.2f, 1);
  button_tex_.RestoreColour();
}

void GameMisc::RenderScoreAndTime() {
  if (!eng_main_device || !host_) return;
  GameTableUserOptions o;
  host_->GetOptions(&o);
  if (!o.show_time && !o.show_clock && o.hide_menu && fade_ <= 0.0f && !o.scores_always_shown) return;
  // Half faded in with auto-hide on gives 0.5 * 0.75 = 0.375.
  const float alpha = fade_ * GetCornersBlendValue();
  const bool corners = !o.hide_menu || fade_ > 0.0f;
  // From here on the device state is changed, and the last two calls put it back; a return added
  // in between would leave blending and the 2D set-up on for whatever is drawn next.
  eng_main_device->TurnOffLighting();
  eng_main_device->PrepareFor2D(1);
  eng_main_device->EnableBlendingType(0);
  if (o.show_time) DrawButton(GAME_MISC_TIME, 0, alpha);
  if (o.show_clock) DrawButton(GAME_MISC_CLOCK, 0, alpha);
  if (corners) {
    DrawButton(GAME_MISC_SCORES, over_scores_, alpha);
    DrawButton(GAME_MISC_MENU, over_menu_, alpha);
  }
  // The battery, by the player's choice: 3 always; otherwise on battery power
  // when low (at or below the warning level), or with 0 always, 2 at 25 % or
  // less, 1 at 50 % or less. Low charge throbs.
  if (o.battery_show != kBatteryNever && BatteryShouldShow(o.battery_show == 3)) {
    const BatteryDetails& b = battery_details;
    const bool known = b.percent >= 0;
    // A negative percent means the charge is not known; it never counts as low, so the throb needs
    // a real reading.
    const bool low = b.on_battery_power && known && b.percent <= o.battery_warning;
    bool show = o.battery_show == 3;
    if (!show && b.on_battery_power) {
      show = low || o.battery_show == 0 || (o.battery_show == 2 && b.percent <= 25) ||
             (o.battery_show == 1 && b.percent <= 50);
    }
    if (show) {
      // battery_alpha is a percentage: 40 gives an opacity of 0.4.
      battery_render_settings.a =
          low ? EngMiscThrobEffect(&battery_phase_, kFrame * 2.0f, nullptr) : o.battery_alpha / 100.0f;
      BatteryRender(0);
    }
  }
  EngFont* font = host_->GetFont();
  const PlatformVars* pv = host_->GetPlatformVars();
  if (font && pv) {
    char prepared = 0;
    EngFontPrepareForDrawingIfNeeded(1, &prepared);
    font->SetScale(&pv->buttons_text_scale);
    font->SetColour(0.8f, 0.8f, 0.8f, alpha);
    if (o.show_time) {
      const DimensionVars& a = anchors_[GAME_MISC_TIME];
      font->DrawStringAlign(a.center_x, a.center_y, 1, 1, host_->GetTimeStr(), 0);
    }
    if (o.show_clock) {
      const DimensionVars& a = anchors_[GAME_MISC_CLOCK];
      font->DrawStringAlign(a.center_x, a.center_y, 1, 1, GetClockStr(), 0);
    }
    if (corners) {
      const float grey_menu = over_menu_ ? 1.0f : 0.8f, grey_scores = over_scores_ ? 1.0f : 0.8f;
      font->SetColour(grey_menu, grey_menu, grey_menu, alpha);
      font->DrawStringAlign(anchors_[GAME_MISC_MENU].center_x, anchors_[GAME_MISC_MENU].center_y, 1, 1, "Menu", 0);
      font->SetColour(grey_scores, grey_scores, grey_scores, alpha);
      font->DrawStringAlign(anchors_[GAME_MISC_SCORES].center_x, anchors_[GAME_MISC_SCORES].center_y, 1, 1, "Scores",
                            0);
    }
    EngFontRestoreAfterDrawingIfNeeded();
  }
  eng_main_device->DisableBlending();
  eng_main_device->RestoreAfter2D();
}
