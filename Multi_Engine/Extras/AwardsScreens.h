// The awards screen 'mTRO': every award task of the current player with its
// medal, its progress and the text of its next goal, alternating every 6 s
// (1 s fading out, 1 s fading in) with the text of what has been completed.
// The controller builds the collection "Awards" (window "MainWin" with Back
// and Transfer, the "Bg" back and the "Tasks" table), answers the table's
// cell callbacks and draws the medals over the rows. The awards come from
// the game through a getter, so the screen knows nothing of Hearts.
#pragma once

#include <functional>

#include "EngMath.h"
#include "EngScreenCache.h"
#include "EngTypes.h"
#include "MWinScreens.h"

class Awards;
class MWinTabPanel;

// The game's current awards engine (null while no player is loaded).
typedef Awards* (*AwardsScreensGetAwardsCB)(void* context);

enum : euint { AWARDS_SCREEN_ID = 0x6D54524Fu };  // 'mTRO'

class AwardsCollectionController : public MWinCollectionController {
 public:
  char CreateCollection(MWin* mwin) override;
  void RemoveVars() override;

 protected:
  ~AwardsCollectionController() = default;
  MWinButton* bg_ = nullptr;
  MWinTabPanel* tasks_ = nullptr;
};

class AwardsCC final : public AwardsCollectionController {
 public:
  AwardsCC(MWinScreens* screens, AwardsScreensGetAwardsCB get_awards, void* context);
  ~AwardsCC() = default;

  void StartingCB(void* data) override;
  // Leaving the screen also lets its picture go.
  void RemoveVars() override;
  void TickCB() override;
  void RenderCB(MWinRenderStage stage) override;
  char ButtonsCallback(MWinButton* button, MWinButtonCallbackInfo* info) override;
  void DoneCB();
  void CreateGraphics() {}
  void DestroyGraphics() { still_.Release(); }

  // The table's cells: row -1 is the heading. The results stay valid until the next call.
  const char* EntryText(int row, int column);
  const ColourRGBA* TextColour(int row, int column);
  const Vector2d* TextScale(int row, int column);
  // The medal drawn over a row: the level-0 lock centred in the task cell,
  // nothing for level 1, the medal in the medal cell from bronze up. Answers
  // the level drawn and where (-1: nothing).
  int MedalForRow(int row, const Dimension* task_cell, const Dimension* medal_cell, float* x, float* y,
                  float* size);
  // The table's extra drawing: the medals of the rows in view, cropped to the rows.
  void DrawMedals();
  // The screen's frame. Between two changes of what the toolkit shows only
  // the task texts fade: the rest of the frame (whatever render_rest draws,
  // the background and the toolkit's windows) is kept as a picture and
  // copied, and the task and progress texts are drawn over it, so a step of
  // a fade costs a copy and a few texts, not a whole frame. key_extra: what
  // else changes that picture without the toolkit asking for a frame (the
  // background's change count). Where the device keeps no picture every
  // frame is drawn whole. The frame starts cleared here.
  //
  // Where the window can show part of a frame and keep the rest
  // (EngDevice::PresentOnlyRectAtNextSwap), a frame drawn over the picture
  // is shown that way, and the next one, while the picture still holds and
  // the caller allows it (part_allowed: nothing else on the frame changed
  // or asked for the whole frame), redraws and shows only the cells of the
  // fading texts.
  void RenderFrame(const std::function<void()>& render_rest, EngUInt32 key_extra, char part_allowed = 0);
  // Frames drawn as the fading texts' part only (tests).
  int GetPartFrames() const { return part_frames_; }
  // Frames drawn whole and frames copied from the picture (tests).
  const EngScreenCache* GetStillPicture() const { return &still_; }
  // Whether a column's texts fade (the task and progress columns).
  char IsFadingColumn(int column) const { return column >= 0 && (column == col_task_ || column == col_progress_); }
  MWinTabPanel* GetTasksPanel() const { return tasks_; }

  int GetNumColumns() const { return num_columns_; }
  int GetColumn(int which) const;  // 0 name, 1 task, 2 progress, 3 medal; -1 absent
  char GetView() const { return view_; }
  EngInt8 GetFadeState() const { return fade_state_; }
  float GetFadeAlpha() const { return fade_alpha_; }
  double GetChangeTime() const { return change_time_; }
  // While the task column fades a frame is drawn each time its text's alpha
  // has moved by this much (five frames a second for the next-goal texts at
  // 0.7, two for the completed texts at 0.3): small, dim texts whose fade
  // reads as smooth, without drawing the whole screen at the full rate (a
  // frame of this screen costs a software renderer about 20 ms).
  static constexpr float kFadeTextAlphaStep = 0.14f;
  int FadeLevel() const;  // the step the texts show now
  double NextFadeTick() const;  // when the fade next needs a tick
  static constexpr double kFadeSeconds = 1.0;  // each half of the fade (out, then in)
  Awards* GetAwards() const { return awards_; }
  char IsTransferShown() const { return transfer_shown_; }

 private:
  AwardsScreensGetAwardsCB get_awards_;
  void* get_awards_context_;
  Awards* awards_ = nullptr;
  EngInt8 col_name_ = 0, col_task_ = 1, col_progress_ = 2, col_medal_ = 3;
  int num_columns_ = 4;
  char view_ = 0;             // 0 next goal, 1 completed
  double change_time_ = 0.0;  // 0: not set
  EngInt8 fade_state_ = 0;    // 1 fading in, 0 steady, -1 fading out
  float fade_alpha_ = 1.0f;
  double fade_start_ = 0.0;  // when the current half of the fade began
  int drawn_level_ = -1;  // the fade step of the last frame asked for (FadeLevel; -1 none yet)
  char transfer_shown_ = 0;
  ColourRGBA colour_;
  Vector2d scale_;
  EngScreenCache still_;  // the frame without its fading texts
  int part_box_[4] = {0, 0, 0, 0};  // the fading texts' cells in the frame last shown whole over the picture
  char part_box_set_ = 0;
  int part_frames_ = 0;
};

class AwardsScreens {
 public:
  AwardsScreens(MWinScreens* screens, AwardsScreensGetAwardsCB get_awards, void* context);
  ~AwardsScreens();
  AwardsScreens(const AwardsScreens&) = delete;
  AwardsScreens& operator=(const AwardsScreens&) = delete;

  char AddScreens();
  void ResetAllVars();
  void CreateGraphics();
  void DestroyGraphics();
  AwardsCC* GetController() const { return cc_; }

 private:
  MWinScreens* screens_;
  AwardsCC* cc_ = nullptr;
};
