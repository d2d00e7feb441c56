#include "AwardsScreens.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Awards.h"
#include "EngColours.h"
#include "EngDevice.h"
#include "EngDebug.h"
#include "EngLayouts.h"
#include "EngMainClock.h"
#include "EngProgram.h"
#include "MWin.h"
#include "MWinButton.h"
#include "MWinDesktop.h"
#include "MWinSeam.h"
#include "MWinTabPanel.h"
#include "MWinWindow.h"
#include "ScreenLayout.h"

namespace {

// Medal sizes by screen layout (desktop, handheld portrait and landscape, tablet portrait and landscape).
const float awcc_medal_sizes[5] = {50, 50, 100, 40, 50};
const float awcc_locked_sizes[5] = {50, 50, 80, 40, 50};
const ColourRGBA awcc_completed_title_text_col = {0.498f, 1, 0.498f, 1};
// Dimmer than an award's own name, and still 4.5:1 on the rows.
const ColourRGBA awcc_locked_text_col = {0.72f, 0.72f, 0.72f, 1};
const Vector2d awcc_desc_text_scale = {0.8f, 0.8f};

int Layout() {
  int layout = EngLayoutsGetLayout(ENG_LAYOUT_CURRENT);
  return (layout >= 0 && layout < 5) ? layout : 0;
}

// The table's callbacks carry no context of their own: they reach the one
// awards screen through this pointer, set while the screen is shown.
AwardsCC* awcc_current = nullptr;

const ENG_CHAR* TasksEntryCB(int row, int column, MWinTabPanel*) {
  return awcc_current ? awcc_current->EntryText(row, column) : "";
}

const ColourRGBA* TasksTextColourCB(int row, int column, MWinTabPanel*) {
  return awcc_current ? awcc_current->TextColour(row, column) : nullptr;
}

const Vector2d* TasksTextScaleCB(int row, int column, MWinTabPanel*) {
  return awcc_current ? awcc_current->TextScale(row, column) : nullptr;
}

void TasksExtraRenderCB(MWinButton*, Dimension*, MWinTextureState, int, void* user) {
  static_cast<AwardsCC*>(user)->DrawMedals();
}

char FadingColumnCB(int column, void* user) { return static_cast<AwardsCC*>(user)->IsFadingColumn(column); }

}  // namespace

// ---- the layout

char AwardsCollectionController::CreateCollection(MWin* mwin) {
  if (!mwin || !mwin->GetDesktop()) return 0;
  collection_ = mwin->GetDesktop()->AddCollection("Awards");
  if (!collection_) return 0;
  MainWin = ScreenLayoutAddTitledWindow(collection_, this, "Awards", nullptr, 1, "Back", nullptr, "Transfer");
  if (!MainWin) return 0;
  bg_ = MainWin->AddButton("Bg", MWIN_BT_PUSH, "Back1", "", 20, 5, 600, 440);
  if (bg_) {
    bg_->SetFont("Main");
    bg_->SetTextColour(1, 1, 1, 0.7f);
    bg_->SetTextScale(1, 1);
    bg_->SetTextAlign(MWIN_ALIGN_CENTRE);
  }
  tasks_ = MainWin->AddTabPanel("Tasks", "MWIN_TEXBUT_NONE", 25, 15, 590, 420);
  if (tasks_) {
    tasks_->SetFont("Main");
    tasks_->SetTextColour(1, 1, 1, 0.7f);
    tasks_->SetTextScale(1, 1);
    tasks_->SetTextAlign(MWIN_ALIGN_CENTRE);
  }
  return 1;
}

void AwardsCollectionController::RemoveVars() {
  if (awcc_current == this) awcc_current = nullptr;
  collection_ = nullptr;
  MainWin = nullptr;
  bg_ = nullptr;
  tasks_ = nullptr;
}

// ---- the handler

AwardsCC::AwardsCC(MWinScreens* screens, AwardsScreensGetAwardsCB get_awards, void* context)
    : get_awards_(get_awards), get_awards_context_(context) {
  SetScreens(screens);
  colour_ = {1, 1, 1, 1};
  scale_ = {1, 1};
}

int AwardsCC::GetColumn(int which) const {
  switch (which) {
    case 0: return col_name_;
    case 1: return col_task_;
    case 2: return col_progress_;
    case 3: return col_medal_;
    default: return -1;
  }
}

void AwardsCC::StartingCB(void*) {
  awards_ = get_awards_ ? get_awards_(get_awards_context_) : nullptr;
  DebugAssertAlt(awards_ != nullptr, __PRETTY_FUNCTION__, "Does not exist.");
  if (EngLayoutsIsHandheldPotrait(ENG_LAYOUT_CURRENT)) {
    col_name_ = 0;
    col_medal_ = 1;
    col_task_ = -1;
    col_progress_ = -1;
    num_columns_ = 2;
  } else {
    col_name_ = 0;
    col_task_ = 1;
    col_progress_ = 2;
    col_medal_ = 3;
    num_columns_ = 4;
  }
  awcc_current = this;
  if (tasks_) {
    tasks_->SetPreferences(1, 1, 1, 0, 0, 0, -1.0f);
    tasks_->RemoveAllRows();
    const float rows_height = tasks_->GetRowsArea()->height;
    int rows = static_cast<int>(rows_height / awcc_medal_sizes[Layout()]);
    if (rows < 1) rows = 1;
    tasks_->SetEntryCallback(awards_ ? awards_->GetNumTasks() : 0, num_columns_, rows, TasksEntryCB);
    if (num_columns_ == 4) {
      tasks_->SetColumnWidthPercentage(col_name_, 25);
      tasks_->SetColumnWidthPercentage(col_task_, 45);
      tasks_->SetColumnWidthPercentage(col_progress_, 10);
      tasks_->SetColumnWidthPercentage(col_medal_, 20);
      tasks_->SetColumnTextAlign(col_task_, MWIN_ALIGN_LEFT);
      tasks_->SetColumnTextAlign(col_progress_, MWIN_ALIGN_CENTRE);
    } else {
      tasks_->SetColumnWidthPercentage(col_name_, 60);
      tasks_->SetColumnWidthPercentage(col_medal_, 40);
    }
    tasks_->SetColumnTextAlign(col_name_, MWIN_ALIGN_LEFT);
    tasks_->SetColumnTextAlign(col_medal_, MWIN_ALIGN_CENTRE);
    tasks_->SetEntryBgColourCallback(nullptr);
    tasks_->SetEntryTextColourCallback(TasksTextColourCB);
    tasks_->SetEntryTextScaleCallback(TasksTextScaleCB);
    tasks_->SetExtraRenderCB(TasksExtraRenderCB, 0, this);
  }
  transfer_shown_ = (awards_ && awards_->HasTransferCallback()) ? 1 : 0;
  if (MainWin && MainWin->GetExtraButton()) {
    if (transfer_shown_) {
      MainWin->GetExtraButton()->Show();
    } else {
      MainWin->GetExtraButton()->Hide();
    }
  }
}

const char* AwardsCC::EntryText(int row, int column) {
  if (row == -1) {
    if (column == col_name_) return "Name";
    if (column == col_task_) return view_ == 0 ? "Next Task" : "Completed";
    if (column == col_progress_) return view_ == 0 ? "Progress" : "";
    if (column == col_medal_) return "Medal";
    return "";
  }
  AwardsTask* task = awards_ ? awards_->GetTask(row, 0) : nullptr;
  if (!task) return "?";
  if (column == col_name_) return task->name.c_str();
  if (column == col_task_) {
    if (task->level == AWARDS_LEVEL_NONE) return "";
    if (view_ == 1) return task->completed_text.c_str();
    return task->level >= AWARDS_LEVEL_GOLD ? "" : task->next_text.c_str();
  }
  if (column == col_progress_) {
    if (view_ == 0 && task->level < AWARDS_LEVEL_GOLD) return task->progress_text.c_str();
    return "";
  }
  return "";
}

const ColourRGBA* AwardsCC::TextColour(int row, int column) {
  AwardsTask* task = (awards_ && row >= 0) ? awards_->GetTask(row, 0) : nullptr;
  if (!task) return nullptr;
  if (column == col_name_) {
    if (task->level == AWARDS_LEVEL_NONE) return &awcc_locked_text_col;
    if (task->level >= AWARDS_LEVEL_GOLD) return &awcc_completed_title_text_col;
    return nullptr;
  }
  if (column == col_task_) {
    // Readable text on the dark rows: 4.5:1 at least once faded in.
    colour_ = view_ == 0 ? ColourRGBA{0.85f, 0.85f, 0.85f, 0.85f * fade_alpha_}
                         : ColourRGBA{0.498f, 1, 0.498f, 0.85f * fade_alpha_};
    return &colour_;
  }
  if (column == col_progress_) {
    if (view_ == 1) return &eng_neutral_colour;
    float p = task->percent / 100.0f;
    if (p < 0) p = 0;
    if (p > 1) p = 1;
    colour_.r = eng_bad_colour.r + (eng_good_colour.r - eng_bad_colour.r) * p;
    colour_.g = eng_bad_colour.g + (eng_good_colour.g - eng_bad_colour.g) * p;
    colour_.b = eng_bad_colour.b + (eng_good_colour.b - eng_bad_colour.b) * p;
    // Lightened and opaque: the red of little progress reads at 4.5:1 on the
    // dark rows too.
    colour_.r += (1.0f - colour_.r) * 0.3f;
    colour_.g += (1.0f - colour_.g) * 0.3f;
    colour_.b += (1.0f - colour_.b) * 0.3f;
    colour_.a = fade_alpha_;
    return &colour_;
  }
  return nullptr;
}

const Vector2d* AwardsCC::TextScale(int, int column) {
  if (column >= 0 && (column == col_task_ || column == col_progress_)) return &awcc_desc_text_scale;
  return nullptr;
}

int AwardsCC::MedalForRow(int row, const Dimension* task_cell, const Dimension* medal_cell, float* x, float* y,
                          float* size) {
  AwardsTask* task = awards_ ? awards_->GetTask(row, 0) : nullptr;
  if (!task) return -1;
  const int layout = Layout();
  const Dimension* cell = nullptr;
  if (task->level == AWARDS_LEVEL_NONE) {
    cell = task_cell;
    *size = awcc_locked_sizes[layout];
  } else if (task->level >= AWARDS_LEVEL_BRONZE) {
    cell = medal_cell;
    *size = awcc_medal_sizes[layout];
  }
  if (!cell) return -1;
  *x = cell->x + cell->width / 2.0f;
  *y = cell->y + cell->height / 2.0f;
  return task->level > AWARDS_LEVEL_GOLD ? AWARDS_LEVEL_GOLD : task->level;
}

void AwardsCC::DrawMedals() {
  if (!tasks_ || !awards_ || !eng_main_device) return;
  const int task_col = col_task_ >= 0 ? col_task_ : col_medal_;
  tasks_->CropToTableRowsArea(1);
  eng_main_device->EnableBlendingType(0);
  const int last = tasks_->GetLastDisplayedRow() + 1;
  for (int row = tasks_->GetFirstDisplayedRow() - 2; row <= last; row++) {
    if (row < 0 || row >= awards_->GetNumTasks()) continue;
    Dimension task_cell, medal_cell;
    if (!tasks_->GetEntryDisplayedArea(row, task_col, &task_cell) ||
        !tasks_->GetEntryDisplayedArea(row, col_medal_, &medal_cell)) {
      continue;
    }
    float x, y, size;
    const int level = MedalForRow(row, &task_cell, &medal_cell, &x, &y, &size);
    if (level >= 0) awards_->DrawAward(level, x, y, size, 1, 1.0f, 1.0f);
  }
  eng_main_device->DisableBlending();
  tasks_->RestoreAfterCrop();
}

void AwardsCC::RemoveVars() {
  still_.Release();
  AwardsCollectionController::RemoveVars();
}

void AwardsCC::RenderFrame(const std::function<void()>& render_rest, EngUInt32 key_extra, char part_allowed) {
  if (!eng_main_device) return;
  const char had_box = part_box_set_;
  part_box_set_ = 0;
  // A popup lies over the table: the texts are then drawn with the rest.
  if (!tasks_ || (mwin_ && mwin_->PopupIsOn())) {
    eng_main_device->ClearScreen();
    render_rest();
    return;
  }
  // Whatever the toolkit changes asks it for a frame (MWinSeamRenderNeeded):
  // the picture is good while no other frame was asked for.
  struct {
    int requests;
    EngUInt32 extra;
    const AwardsCC* screen;
  } key;
  memset(&key, 0, sizeof(key));
  key.requests = MWinSeamGetRenderRequestCount();
  key.extra = key_extra;
  key.screen = this;
  // Only the fading texts changed since the frame the back buffer holds: their
  // cells alone are drawn again, over the picture, and shown.
  tasks_->SetTextsApart(FadingColumnCB, this);
  int box[4];
  if (part_allowed && had_box && eng_main_device->BackBufferHoldsLastFrame() && tasks_->GetTextsApartBox(box) &&
      memcmp(box, part_box_, sizeof(box)) == 0 && still_.DrawPartIfCurrent(&key, sizeof(key), box)) {
    tasks_->RenderTextsApart();
    tasks_->SetTextsApart(nullptr, nullptr);
    eng_main_device->PresentOnlyRectAtNextSwap(box[0], box[1], box[2], box[3]);
    part_box_set_ = 1;
    part_frames_++;
    return;
  }
  eng_main_device->ClearScreen();
  char apart = 1;
  if (!still_.DrawIfCurrent(&key, sizeof(key))) {
    // Without a picture (a multisampled frame) the table draws every text.
    apart = still_.BeginCapture();
    tasks_->SetTextsApart(apart ? FadingColumnCB : nullptr, this);
    render_rest();
    if (apart) still_.EndCapture();
  }
  if (apart) {
    tasks_->SetTextsApart(FadingColumnCB, this);
    tasks_->RenderTextsApart();
    // Shown so that the back buffer keeps it, for the next frame to build on.
    if (tasks_->GetTextsApartBox(part_box_)) {
      part_box_set_ = 1;
      eng_main_device->PresentOnlyRectAtNextSwap(0, 0, eng_main_window_width, eng_main_window_height);
    }
  }
  tasks_->SetTextsApart(nullptr, nullptr);
}

void AwardsCC::TickCB() {
  const EngInt8 was_fading = fade_state_;
  const char was_view = view_;
  const double now = eng_main_current_time;
  if (change_time_ == 0.0) change_time_ = now + 6.0;
  if (now >= change_time_ && fade_state_ == 0) {
    change_time_ = now + 6.0;  // the next change 6 s after this one began
    fade_state_ = -1;
    fade_start_ = now;
  }
  // Each half of the fade takes kFadeSeconds on the clock, however often
  // the screen ticks.
  const float part = static_cast<float>((now - fade_start_) / kFadeSeconds);
  if (fade_state_ == -1) {
    fade_alpha_ = 1.0f - part;
    if (fade_alpha_ <= 0.0f) {
      view_ = view_ ? 0 : 1;
      fade_state_ = 1;
      fade_alpha_ = 0.0f;
      fade_start_ = now;
    }
  } else if (fade_state_ == 1) {
    fade_alpha_ = part;
    if (fade_alpha_ >= 1.0f) {
      fade_alpha_ = 1.0f;
      fade_state_ = 0;
    }
  }
  // The task texts fade as they are drawn (TextColour): a frame is drawn for
  // each step of their alpha, the change of view and the end, and the screen
  // ticks only when the next of these is due; between fades the loop rests
  // until the next change.
  if (fade_state_ != 0) {
    EngMainTickNeededBy(NextFadeTick());
  } else {
    EngMainTickNeededBy(change_time_ ? change_time_ : now + 6.0);
  }
  const int level = FadeLevel();
  if (level != drawn_level_ || view_ != was_view || (was_fading && !fade_state_)) {
    drawn_level_ = level;
    // One frame, not through the toolkit: only the fading texts change, so
    // the picture of the rest stays good (RenderFrame).
    if (eng_main_program) eng_main_program->RenderNeededOnce();
  }
}

// The step of the fade the task texts show: their alpha (0.7 or 0.3 at full
// fade, TextColour) in steps of kFadeTextAlphaStep, a step reached when the
// alpha has fully moved into it (the top one only at the end of a fade).
int AwardsCC::FadeLevel() const {
  const float text_alpha = view_ == 0 ? 0.7f : 0.3f;
  return static_cast<int>(floorf(fade_alpha_ * text_alpha / kFadeTextAlphaStep + 0.001f));
}

// When the fade reaches its next step (FadeLevel), the change of view or
// its end; a millisecond late, so that the step has surely been reached.
double AwardsCC::NextFadeTick() const {
  const double text_alpha = view_ == 0 ? 0.7 : 0.3;
  const int level = FadeLevel();
  double alpha;  // the fade's alpha at its next step
  if (fade_state_ < 0) {
    alpha = level > 0 ? (level - 0.001) * kFadeTextAlphaStep / text_alpha : 0.0;
  } else {
    alpha = std::min(1.0, (level + 1 - 0.001) * kFadeTextAlphaStep / text_alpha);
  }
  const double part = fade_state_ < 0 ? 1.0 - alpha : alpha;
  return fade_start_ + part * kFadeSeconds + 0.001;
}

void AwardsCC::RenderCB(MWinRenderStage) {}

char AwardsCC::ButtonsCallback(MWinButton* button, MWinButtonCallbackInfo*) {
  if (!button || !MainWin) return 0;
  if (button == MainWin->GetExtraButton()) {
    if (awards_ && awards_->HasTransferCallback()) awards_->DoTransfer();
    return 1;
  }
  if (button == MainWin->GetHideButton()) {
    if (screens_) screens_->GoBack();
    return 1;
  }
  return 0;
}

void AwardsCC::DoneCB() {
  if (screens_) screens_->GoBack();
}

// ---- the registrar

AwardsScreens::AwardsScreens(MWinScreens* screens, AwardsScreensGetAwardsCB get_awards, void* context)
    : screens_(screens) {
  cc_ = new AwardsCC(screens, get_awards, context);
  if (!cc_) DebugErrorAlt(__PRETTY_FUNCTION__, "No memory (AwardsCC)");
}

AwardsScreens::~AwardsScreens() { delete cc_; }

char AwardsScreens::AddScreens() {
  if (!screens_ || !cc_) return 0;
  return screens_->AddScreen(AWARDS_SCREEN_ID, cc_);
}

void AwardsScreens::ResetAllVars() {
  if (cc_) cc_->RemoveVars();
}

void AwardsScreens::CreateGraphics() {
  if (cc_ && screens_ && screens_->GetCurrentScreen() == AWARDS_SCREEN_ID) cc_->CreateGraphics();
}

void AwardsScreens::DestroyGraphics() {
  if (cc_) cc_->DestroyGraphics();
}
