/*
 * Keeps a list of award tasks and a queue of popups that announce new levels. The game adds tasks,
 * loads stored levels and then runs CheckTasksCompleted, which lets the game's callback set
 * levels, rebuilds the texts and queues a popup for each rise. Tick moves the popups through
 * waiting, fading in, shown and fading out on the engine clock, and Render draws what is visible
 * using the medal texture from CreateGraphics. The changed_ flag links checking to storage: a rise
 * sets it, a successful write clears it, and loading is refused while it is set. Loading therefore
 * has to come before the first check.
 */
#include "Awards.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "EngDebug.h"
#include "EngDevice.h"
#include "EngFile.h"
#include "EngFont.h"
#include "EngJson.h"
#include "EngLayouts.h"
#include "EngMainClock.h"
#include "EngMemory.h"
#include "EngSound.h"
#include "EngWindow.h"

namespace {

// Popup geometry per screen layout (desktop, handheld portrait and
// landscape, tablet portrait and landscape).
const float awards_box_text_scales[5][2] = {{1.2f, 1.0f}, {3.5f, 1.7f}, {3.0f, 3.3f}, {1.2f, 1.0f}, {1.2f, 1.0f}};
// Total for both sides: the title is centred in a box of its own width plus this, so 32 leaves 16
// units at each end.
const float awards_title_x_margins[5] = {32, 50, 32, 32, 32};
const float awards_box_heights[5] = {100, 200, 250, 100, 100};
const float awards_title_y_margins[5] = {16, 22, 22, 16, 16};
const float awards_title_heights[5] = {16, 20, 60, 16, 16};
const float awards_title_ygaps[5] = {5, 20, 10, 5, 5};
// Space left below the medal; the space above it comes from the title's margin, height and gap.
const float awards_medal_y_margins[5] = {16, 30, 46, 16, 16};

// Indexed by level. Level 0 has no sound, which is why the loops that create and load sounds start
// at 1.
const char* const awards_sound_files[AWARDS_NUM_LEVELS] = {nullptr, "Unlock.wav", "Bronze.wav", "Silver.wav",
                                                           "Gold.wav"};

// Each fade takes 60 frames of 1/60 s.
const float kFadeStep = 1.0f / 60.0f;

// Any layout outside 0 to 4 falls back to the desktop entry, so the result can index the
// five-entry tables directly.
int CurrentLayout() {
  int layout = EngLayoutsGetLayout(ENG_LAYOUT_CURRENT);
  return (layout >= 0 && layout < 5) ? layout : 0;
}

}  // namespace

// The tables are all indexed by level, from none to gold. The game and font pointers are only
// borrowed, as the destructor does not delete them; the sound objects are owned and stay empty
// until FinishedAddingTasks loads them.
Awards::Awards(Game* game, EngFont* font) : game_(game), font_(font) {
  static const TexCoords cells[AWARDS_NUM_LEVELS] = {
      {0.046875f, 0.30859375f, 0.265625f, 0.603515625f},
      {0.28125f, 0.30859375f, 0.5390625f, 0.603515625f},
      {0.6953125f, 0.0078125f, 0.98828125f, 0.294921875f},
      {0.349609375f, 0.0078125f, 0.642578125f, 0.294921875f},
      {0.013671875f, 0.0078125f, 0.3046875f, 0.294921875f},
  };
  static const float sizes[AWARDS_NUM_LEVELS] = {0.5f, 0.5f, 0.8f, 0.9f, 1.0f};
  static const float alphas[AWARDS_NUM_LEVELS] = {0.3f, 0.7f, 1.0f, 1.0f, 1.0f};
  // The unlocked overlay colour is never set by the game; a pale grey reads as "not yet a medal".
  static const ColourRGBA overlays[AWARDS_NUM_LEVELS] = {
      {0, 0, 0, 0.1f}, {0.8f, 0.8f, 0.8f, 1}, {1, 0.749f, 0.6745f, 1}, {1, 1, 1, 1}, {1, 0.8471f, 0, 1}};
  for (int i = 0; i < AWARDS_NUM_LEVELS; i++) {
    medal_cells_[i] = cells[i];
    size_factors_[i] = sizes[i];
    alpha_factors_[i] = alphas[i];
    overlay_colours_[i] = overlays[i];
    sounds_[i] = nullptr;
  }
  for (int i = 1; i < AWARDS_NUM_LEVELS; i++) sounds_[i] = new EngSound();
  box_colour_ = {1, 1, 1, 1};
  box_cell_ = {0.5f, 0.75f, 1.0f, 1.0f};
  overlay_file_[0] = 0;
}

// DestroyGraphics has to run before this: textures that still exist are reported here, not freed.
Awards::~Awards() {
  if (medal_tex_ || overlay_tex_) DebugStandardError(__PRETTY_FUNCTION__, IERR);
  RemoveAllTasks();
  for (int i = 0; i < AWARDS_NUM_LEVELS; i++) {
    delete sounds_[i];
    sounds_[i] = nullptr;
  }
}

void Awards::SetCheckTasksCompletedCallback(AwardsCallback func, void* context) {
  check_func_ = func;
  check_context_ = context;
}

void Awards::SetTransferCallback(AwardsCallback func, void* context) {
  transfer_func_ = func;
  transfer_context_ = context;
}

char Awards::DoTransfer() {
  if (!transfer_func_) return 0;
  transfer_func_(this, transfer_context_);
  return 1;
}

// Thresholds are only stored and used in texts; comparing counts with them is left to the check
// callback. Ids are not checked for duplicates.
char Awards::AddTask(euint id, EngInt32 unlock, EngInt32 bronze, EngInt32 silver, EngInt32 gold, const char* name,
                     const char* description) {
  if (!name || !name[0] || !description || !description[0]) {
    DebugStandardError(__PRETTY_FUNCTION__, BAPA);
    return 0;
  }
  AwardsTask* task = new AwardsTask();
  // The position is taken before the push, so it equals the task's slot. CheckTasksCompleted and
  // RemoveAllTasks compare the two to detect a damaged record.
  task->index = static_cast<euint>(tasks_.size());
  task->id = id;
  task->level = AWARDS_LEVEL_NONE;
  task->percent = 0;
  task->name = name;
  task->description = description;
  task->thresholds[0] = -1;
  task->thresholds[1] = unlock;
  task->thresholds[2] = bronze;
  task->thresholds[3] = silver;
  task->thresholds[4] = gold;
  tasks_.push_back(task);
  return 1;
}

// Also drops queued popups and destroys the loaded sounds, but keeps the sound objects so that
// FinishedAddingTasks can load them again. The changed_ flag is left alone, so levels still to be
// stored must be saved before this call.
void Awards::RemoveAllTasks() {
  for (size_t i = 0; i < tasks_.size(); i++) {
    if (tasks_[i] && tasks_[i]->index != i) {
      DebugErrorAlt(__PRETTY_FUNCTION__, "Invalid task %d (%d).", static_cast<int>(i),
                    static_cast<int>(tasks_[i]->index));
    }
    delete tasks_[i];
  }
  tasks_.clear();
  for (AwardsPopup* popup : popups_) delete popup;
  popups_.clear();
  for (int i = 1; i < AWARDS_NUM_LEVELS; i++) {
    if (sounds_[i]) sounds_[i]->Destroy();
  }
}

void Awards::FinishedAddingTasks() {
  for (int i = 1; i < AWARDS_NUM_LEVELS; i++) {
    if (!sounds_[i]) sounds_[i] = new EngSound();
    // Sounds already loaded are skipped, so a repeated call does not read the files again.
    if (!sounds_[i]->IsLoaded()) sounds_[i]->LoadSoundFromFile(awards_sound_files[i]);
  }
}

// With report 0 an index out of range quietly gives null, which suits callers that probe rows,
// such as the awards table. An empty slot inside the range is reported either way.
AwardsTask* Awards::GetTask(eint index, char report) {
  if (index < 0 || index >= static_cast<eint>(tasks_.size())) {
    if (report) DebugStandardError(__PRETTY_FUNCTION__, DNEX);
    return nullptr;
  }
  if (!tasks_[index]) DebugStandardError(__PRETTY_FUNCTION__, IERR);
  return tasks_[index];
}

// Searches in list order, so with duplicate ids the first task added wins.
AwardsTask* Awards::GetTaskFromID(euint id) {
  for (AwardsTask* task : tasks_) {
    if (task && task->id == id) return task;
  }
  DebugStandardError(__PRETTY_FUNCTION__, DNEX);
  return nullptr;
}

const AwardsPopup* Awards::GetPopup(eint index) const {
  if (index < 0 || index >= static_cast<eint>(popups_.size())) return nullptr;
  return popups_[index];
}

// For "Win # game$", 5 gives "Win 5 games" and 1 gives "Win 1 game"; 0 and negative numbers take
// the "s" too.
std::string Awards::ExpandDescription(const std::string& description, EngInt32 number) {
  std::string out;
  out.reserve(description.size() + 32);
  // The longest 32-bit value, -2147483648, needs 11 characters and the terminator, so 16 is
  // enough.
  char digits[16];
  snprintf(digits, sizeof(digits), "%d", number);
  for (char c : description) {
    if (c == '#') {
      out += digits;
    } else if (c == '$') {
      if (number != 1) out += 's';
    } else {
      out += c;
    }
  }
  return out;
}

// Zero bytes are left out, so an id padded by TextToId turns back into its short text.
std::string Awards::IdToText(euint id) {
  std::string text;
  for (int shift = 24; shift >= 0; shift -= 8) {
    char c = static_cast<char>((id >> shift) & 0xFF);
    if (c) text += c;
  }
  return text;
}

// Short or null text is padded with zero bytes at the low end, and characters after the fourth are
// ignored: "AB" becomes 0x41420000.
euint Awards::TextToId(const char* text) {
  euint id = 0;
  for (int i = 0; i < 4; i++) {
    unsigned char c = (text && *text) ? static_cast<unsigned char>(*text++) : 0;
    id = (id << 8) | c;
  }
  return id;
}

// The completed text uses the threshold of the level held, the next text the one above it. At
// bronze these are thresholds[2] and thresholds[3]; at gold both use thresholds[4]. At level none
// the completed text is built from the -1 in thresholds[0], and the awards screen shows no task
// text for that level.
void Awards::BuildTexts(AwardsTask* task) {
  const int level = task->level < 0 ? 0 : (task->level > AWARDS_LEVEL_GOLD ? AWARDS_LEVEL_GOLD : task->level);
  const int next = level >= AWARDS_LEVEL_SILVER ? AWARDS_LEVEL_GOLD : level + 1;
  task->completed_text = ExpandDescription(task->description, task->thresholds[level]);
  task->next_text = ExpandDescription(task->description, task->thresholds[next]);
  char progress[32];
  snprintf(progress, sizeof(progress), " %d%%", task->percent);
  task->progress_text = progress;
}

char Awards::CheckTasksCompleted() {
  if (!check_func_) {
    DebugStandardError(__PRETTY_FUNCTION__, NSTP);
    return 0;
  }
  if (tasks_.empty()) return 0;
  // Levels are copied before the callback so that rises can be found afterwards. The callback must
  // not change the number of tasks, since this copy is indexed by the list's later size.
  std::vector<AwardsLevel> before(tasks_.size());
  for (size_t i = 0; i < tasks_.size(); i++) before[i] = tasks_[i] ? tasks_[i]->level : 0;
  check_func_(this, check_context_);
  char ok = 1;
  for (size_t i = 0; i < tasks_.size(); i++) {
    AwardsTask* task = tasks_[i];
    if (!task || task->index != i) {
      DebugErrorAlt(__PRETTY_FUNCTION__, "Invalid task %d.", static_cast<int>(i));
      ok = 0;
      continue;
    }
    BuildTexts(task);
  }
  for (size_t i = 0; i < tasks_.size(); i++) {
    AwardsTask* task = tasks_[i];
    // Only the end level counts: a jump from none to silver queues a single silver popup, and a
    // fall queues nothing and does not mark the levels as changed.
    if (task && task->index == i && task->level > before[i]) {
      changed_ = 1;
      AddAwardPopup(task);
    }
  }
  return ok;
}

char Awards::AddAwardPopup(const AwardsTask* task) {
  if (!task || task->name.empty()) {
    DebugStandardError(__PRETTY_FUNCTION__, BAPA);
    return 0;
  }
  if (!game_ || !font_) {
    DebugStandardError(__PRETTY_FUNCTION__, IERR);
    return 0;
  }
  if (task->level <= AWARDS_LEVEL_NONE) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Task not completed.");
    return 0;
  }
  const int layout = CurrentLayout();
  AwardsPopup* popup = new AwardsPopup();
  popup->title = task->name;
  popup->level = task->level > AWARDS_LEVEL_GOLD ? AWARDS_LEVEL_GOLD : task->level;
  // The width depends on the scale, so it is set before measuring, from the same table that Render
  // uses for drawing the title.
  font_->SetScaleIncWidescreen(awards_box_text_scales[layout][0], awards_box_text_scales[layout][1]);
  const float title_w = font_->GetStringWidth(popup->title.c_str());
  popup->box_w = title_w + awards_title_x_margins[layout];
  popup->box_h = awards_box_heights[layout];
  // The box is placed against the right edge of the 640-unit layout and grows leftwards with the
  // title.
  popup->box_x = 640.0f - popup->box_w;
  popup->box_y = 0.0f;
  popup->box_centre_x = popup->box_x + popup->box_w / 2.0f;
  popup->title_centre_y = awards_title_y_margins[layout] + awards_title_heights[layout] / 2.0f;
  const float medal_top = awards_title_y_margins[layout] + awards_title_heights[layout] + awards_title_ygaps[layout];
  // The medal fills what is left under the title. On the desktop layout medal_top is 16 + 16 + 5 =
  // 37, the size is 100 - 16 - 37 = 47 and the centre lies at 60.5.
  popup->medal_size = popup->box_h - awards_medal_y_margins[layout] - medal_top;
  popup->medal_centre_y = medal_top + popup->medal_size / 2.0f;
  popup->start_time = eng_main_current_time + 5.0;
  // Popups queue one after another: three added at time 100 run 105 to 111, 114 to 120 and 123 to
  // 129. A last popup with end_time 0 is already fading out and has no end to follow, so the new
  // one keeps the plain 5 second delay.
  if (!popups_.empty() && popups_.back()->end_time > 0.0) popup->start_time = popups_.back()->end_time + 3.0;
  popup->end_time = popup->start_time + 6.0;
  popup->alpha = 0.0f;
  popup->state = 1;
  popups_.push_back(popup);
  return 1;
}

char Awards::Tick() {
  char changed = 0;
  for (size_t i = 0; i < popups_.size(); i++) {
    AwardsPopup* popup = popups_[i];
    // Tested before the state, so a popup still fading in turns round from its current alpha. If
    // the clock jumps past the whole period of a waiting popup, it is removed in this tick without
    // being shown or heard.
    if (popup->end_time > 0.0 && eng_main_current_time >= popup->end_time) {
      popup->end_time = 0.0;
      popup->state = -1;
    } else if (popup->state == 1) {
      if (popup->start_time == 0.0 || eng_main_current_time >= popup->start_time) {
        // A non-zero start_time marks the first tick of the fade. Zeroing it makes the sound play
        // once, while the test above keeps letting later ticks through.
        if (popup->start_time != 0.0) {
          popup->start_time = 0.0;
          if (popup->level > 0 && popup->level < AWARDS_NUM_LEVELS && sounds_[popup->level] &&
              sounds_[popup->level]->IsLoaded()) {
            sounds_[popup->level]->Play();
          }
          last_sound_level_ = popup->level;
        }
        // The fade advances per call, not by the clock, so its length depends on how often Tick
        // runs.
        popup->alpha += kFadeStep;
        changed = 1;
        if (popup->alpha >= 1.0f) {
          popup->alpha = 1.0f;
          popup->state = 0;
        }
      }
      continue;
    }
    if (popup->state == -1) {
      popup->alpha -= kFadeStep;
      changed = 1;
      if (popup->alpha <= 0.0f) {
        delete popup;
        popups_.erase(popups_.begin() + static_cast<long>(i));
        // The erase shifts the later popups down by one, so the loop ends here instead of going on
        // with a stale index; those popups advance at the next tick.
        return changed;
      }
    }
  }
  return changed;
}

// Starts by freeing the old textures, so it can be called again to rebuild them. Without the medal
// texture it fails, but a missing overlay is only reported and medals are then drawn without it.
char Awards::CreateGraphics() {
  DestroyGraphics();
  medal_tex_ = new EngTexture();
  if (!medal_tex_->LoadFromFile("Awards.png", 1, 2)) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Could not load <%s>", "Awards.png");
    delete medal_tex_;
    medal_tex_ = nullptr;
    return 0;
  }
  if (overlay_file_[0]) {
    overlay_tex_ = new EngTexture();
    if (!overlay_tex_->LoadFromFile(overlay_file_, 1, 2)) {
      DebugErrorAlt(__PRETTY_FUNCTION__, "Could not load <%s>", overlay_file_);
      delete overlay_tex_;
      overlay_tex_ = nullptr;
    }
  }
  return 1;
}

// The pointers are cleared because the drawing methods, and the check in the destructor, take a
// non-null pointer as a live texture.
void Awards::DestroyGraphics() {
  delete medal_tex_;
  medal_tex_ = nullptr;
  delete overlay_tex_;
  overlay_tex_ = nullptr;
}

// An empty name removes the overlay. On a name that is too long (over 255 characters) or a file
// that does not exist, the earlier overlay settings stay in force.
char Awards::SetupOverlay(const ENG_CHAR* file, float scale, float lift, float alpha) {
  if (!file || !file[0]) {
    overlay_file_[0] = 0;
  } else {
    if (strlen(file) >= sizeof(overlay_file_)) {
      DebugErrorAlt(__PRETTY_FUNCTION__, "Overlay pic len too long");
      return 0;
    }
    if (!EngFileExists(file, 0)) {
      DebugErrorAlt(__PRETTY_FUNCTION__, "File does not exist [%s].", file);
      return 0;
    }
    EngSafeStrcpy(overlay_file_, file, sizeof(overlay_file_));
  }
  overlay_scale_ = scale;
  overlay_lift_ = lift;
  overlay_alpha_ = alpha;
  // With a device present the textures are rebuilt at once; otherwise the stored name waits for
  // the next CreateGraphics.
  if (eng_main_device) return CreateGraphics();
  return 1;
}

void Awards::DrawAward(AwardsLevel level, float x, float y, float size, char scale_by_level, float scale, float alpha) {
  if (level < 0 || level > AWARDS_LEVEL_GOLD || !eng_main_device || !medal_tex_) return;
  // Only the width takes the widescreen ratio, which keeps the medal's shape on wide windows.
  float w = size * eng_main_window_x_widescreen_ratio;
  float h = size;
  if (scale_by_level) {
    // With size 50, a bronze medal shrinks by 0.8 to a height of 40, while a gold one keeps the
    // full 50. The centre stays at (x, y).
    w *= size_factors_[level];
    h *= size_factors_[level];
  }
  if (scale != 1.0f) {
    w *= scale;
    h *= scale;
  }
  medal_tex_->PositionRatioed(x - w / 2.0f, y - h / 2.0f, w, h);
  const TexCoords& c = medal_cells_[level];
  medal_tex_->DrawPartWithColour(c.s0, c.t0, c.s1, c.t1, 1, 1, 1, alpha_factors_[level] * alpha);
  if (overlay_tex_) {
    const float ow = w * overlay_scale_, oh = h * overlay_scale_;
    const ColourRGBA& oc = overlay_colours_[level];
    // The lift is a fraction of the medal's final height and moves the overlay up: 0.25 on a medal
    // 40 high raises it by 10 units.
    overlay_tex_->PositionRatioed(x - ow / 2.0f, y - overlay_lift_ * h - oh / 2.0f, ow, oh);
    overlay_tex_->DrawWithColour(oc.r, oc.g, oc.b, oc.a * overlay_alpha_ * alpha);
  }
}

// Needs medal_tex_ to exist, which Render checks. The box is a cell of the medal texture, so the
// coordinates and colour set here are restored before that texture is used for anything else.
void Awards::DrawBox(const AwardsPopup* popup, float offset) {
  medal_tex_->SetColour(1, 1, 1, popup->alpha * box_colour_.a);
  medal_tex_->SetTextureCoordinates(&box_cell_);
  medal_tex_->PositionRatioed(popup->box_x, popup->box_y + offset, popup->box_w, popup->box_h);
  medal_tex_->DrawInParts(32.0f, 32.0f, 0.1f, 0.1f, 1);
  medal_tex_->RestoreTexCoordinates();
  medal_tex_->RestoreColourAndAlpha();
}

void Awards::Render() {
  if (!eng_main_device || !medal_tex_ || popups_.empty()) return;
  // Remembers whether this call switched to 2D, so that a 2D state set up by the caller is not
  // undone at the end.
  const char switched = eng_main_device->PrepareFor2DIfNeeded(1);
  const int layout = CurrentLayout();
  if (font_) font_->SetScaleIncWidescreen(awards_box_text_scales[layout][0], awards_box_text_scales[layout][1]);
  float offset = popup_top_;
  for (const AwardsPopup* popup : popups_) {
    // Waiting popups are skipped before the offset grows, so they reserve no room in the stack.
    if (popup->alpha <= 0.0f) continue;
    eng_main_device->EnableBlendingType(0);
    DrawBox(popup, offset);
    DrawAward(popup->level, popup->box_centre_x, popup->medal_centre_y + offset, popup->medal_size, 1, 1.0f,
              popup->alpha);
    eng_main_device->DisableBlending();
    if (font_) {
      font_->SetColour(1, 1, 1, popup->alpha);
      font_->DrawStringAlign(popup->box_centre_x, popup->title_centre_y + offset, 1, 1, popup->title.c_str(), 1);
    }
    // The next visible box starts where this one ends; on the desktop layout that is 100 units
    // lower.
    offset += popup->box_h;
  }
  if (switched) eng_main_device->RestoreAfter2D();
}

// Stores only ids and levels. Names, descriptions and thresholds come from AddTask again, and
// percents from the check callback. With nothing changed it reports success without touching the
// file.
char Awards::SaveToFile(float version, const ENG_CHAR* path) {
  if (!path || !path[0] || version <= 0.0f) {
    DebugStandardError(__PRETTY_FUNCTION__, BAPA);
    return 0;
  }
  if (!changed_) return 1;
  try {
    json::Object root;
    root["Version"] = json::Number(version);
    json::Array list;
    for (const AwardsTask* task : tasks_) {
      if (!task) continue;
      json::Object entry;
      entry["ID"] = json::String(IdToText(task->id));
      entry["LEV"] = json::Number(task->level);
      list.Insert(entry);
    }
    root["Tasks"] = list;
    // Written to a temporary file and renamed over the old one, so a failed
    // write keeps the levels already stored.
    if (!EngJsonWriteCompressedAndEncryptedObjectToFile(root, path)) return 0;
  } catch (const json::Exception& e) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "json::Exception <%s>", e.what());
    return 0;
  }
  // Cleared only after a successful write, so a failed save is tried again at the next call.
  changed_ = 0;
  return 1;
}

// Sets levels on tasks that already exist, so it must follow AddTask. Tasks that the file does not
// mention keep their level, and no popups are queued, because CheckTasksCompleted compares only
// with the levels it finds when it starts.
char Awards::LoadFromFile(float version, const ENG_CHAR* path) {
  if (!path || !path[0] || version <= 0.0f) {
    DebugStandardError(__PRETTY_FUNCTION__, BAPA);
    return 0;
  }
  if (changed_) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Something awarded since save.");
    return 0;
  }
  try {
    json::Object root;
    if (!EngJsonReadCompressedAndEncryptedObjectFromFile(&root, path)) return 0;
    const json::UnknownElement* v = EngJsonGetElementFromObject(root, "Version", 0);
    double file_version = -1.0;
    if (v && v->GetKind() == json::UnknownElement::kNumber) file_version = static_cast<const json::Number&>(*v);
    const double expected = version;
    // Versions match within 0.1 percent: for 1.0 a stored 1.0005 passes and 1.002 does not. An
    // exact comparison could fail because a float such as 1.1 is slightly off once widened to
    // double. A missing or non-numeric version leaves -1, which cannot match a positive one.
    if (!v || !(file_version == expected || std::fabs(file_version - expected) < 0.001 * std::fabs(expected))) {
      DebugNoteAlt(0, __PRETTY_FUNCTION__, "Bad version %f (not %f).", file_version, expected);
      return 0;
    }
    const json::UnknownElement* t = EngJsonGetElementFromObject(root, "Tasks", 0);
    if (!t || t->GetKind() != json::UnknownElement::kArray ||
        static_cast<const json::Array&>(*t).Empty()) {
      DebugErrorAlt(__PRETTY_FUNCTION__, "No tasks in file.");
      return 0;
    }
    const json::Array& list = *t;
    for (json::Array::const_iterator it = list.Begin(); it != list.End(); ++it) {
      // Malformed entries and unknown ids are skipped one by one, so the remaining tasks still get
      // their levels.
      if (it->GetKind() != json::UnknownElement::kObject) continue;
      const json::Object& entry = *it;
      if (!EngJsonDoesElementExistInObject(entry, "ID", 0)) continue;
      const char* id_text = EngJsonGetStringFromObjectElement(entry, "ID", 0);
      if (!id_text) continue;
      AwardsTask* found = nullptr;
      for (AwardsTask* task : tasks_) {
        if (task && strlen(id_text) <= 4 && IdToText(task->id) == id_text) {
          found = task;
          break;
        }
      }
      if (!found) {
        DebugErrorAlt(__PRETTY_FUNCTION__, "Could not find task '%s'.", id_text);
        continue;
      }
      eint level = 0;
      EngJsonGetEIntFromObjectElement(entry, "LEV", &level, 0);
      // Only the five levels exist: anything else from the file is clamped.
      if (level < AWARDS_LEVEL_NONE) level = AWARDS_LEVEL_NONE;
      if (level > AWARDS_LEVEL_GOLD) level = AWARDS_LEVEL_GOLD;
      found->level = level;
    }
  } catch (const json::Exception& e) {
    // Levels assigned before the exception stay in place, so a result of 0 does not mean that the
    // tasks are unchanged.
    DebugErrorAlt(__PRETTY_FUNCTION__, "json::Exception <%s>", e.what());
    return 0;
  }
  return 1;
}
