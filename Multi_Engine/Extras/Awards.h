// Awards: a game-neutral award engine. A list of tasks, each climbing through
// the levels none, unlocked, bronze, silver and gold as a count kept by the
// game passes four thresholds; a queue of popups that fade in at the top right
// of the screen with a medal and a sound; the medal drawing every screen uses;
// and the player's ".awd" file (JSON, deflated, then the user-file cipher).
// The game supplies the callback that sets levels and percents from its own
// counts. Main thread only; time comes from eng_main_current_time.
//
// The game's call points: after a player is loaded,
// SetCheckTasksCompletedCallback, RemoveAllTasks, AddTask per task,
// FinishedAddingTasks, LoadFromFile (when the player's ".awd" exists),
// CheckTasksCompleted, SetTransferCallback; every frame Tick from the game's
// tick and Render last in its render (popups lie over everything); after
// each finished game CheckTasksCompleted; when the player is saved
// SaveToFile; CreateGraphics and DestroyGraphics with the graphics device.
#pragma once

#include <string>
#include <vector>

#include "EngMath.h"
#include "EngTexture.h"
#include "EngTypes.h"

class EngFont;
class EngSound;
class Game;

typedef EngInt32 AwardsLevel;
enum : EngInt32 {
  AWARDS_LEVEL_NONE = 0,
  AWARDS_LEVEL_UNLOCKED = 1,
  AWARDS_LEVEL_BRONZE = 2,
  AWARDS_LEVEL_SILVER = 3,
  AWARDS_LEVEL_GOLD = 4,
  AWARDS_NUM_LEVELS = 5,
};

struct AwardsTask {
  euint index;  // position in the list
  euint id;     // four characters, the first in the highest byte
  AwardsLevel level;
  EngInt32 percent;  // towards the next level (written by the check callback)
  std::string name;
  std::string description;     // '#' the number, '$' a plural "s"
  std::string completed_text;  // rebuilt at every check
  std::string next_text;
  std::string progress_text;   // " %d%%"
  EngInt32 thresholds[AWARDS_NUM_LEVELS];  // [0] is -1
};

struct AwardsPopup {
  std::string title;
  AwardsLevel level;
  float box_x, box_y, box_centre_x, box_w, box_h;  // 640 x 480 layout units
  float title_centre_y, medal_centre_y, medal_size;
  double start_time, end_time;  // engine clock; 0 = passed
  float alpha;
  EngInt8 state;  // 1 waiting or fading in, 0 shown, -1 fading out
};

class Awards;
typedef void (*AwardsCallback)(Awards* awards, void* context);

class Awards {
 public:
  Awards(Game* game, EngFont* font);
  ~Awards();
  Awards(const Awards&) = delete;
  Awards& operator=(const Awards&) = delete;

  void SetCheckTasksCompletedCallback(AwardsCallback func, void* context);
  void SetTransferCallback(AwardsCallback func, void* context);
  char HasTransferCallback() const { return transfer_func_ != nullptr; }
  // Calls the transfer callback; 0 when none is set.
  char DoTransfer();

  // Appends a task at level 0; 0 with "Bad parameters." for a missing name or description.
  char AddTask(euint id, EngInt32 unlock, EngInt32 bronze, EngInt32 silver, EngInt32 gold, const char* name,
               const char* description);
  void RemoveAllTasks();
  // Loads the four level sounds into slots 1 to 4.
  void FinishedAddingTasks();
  eint GetNumTasks() const { return static_cast<eint>(tasks_.size()); }
  AwardsTask* GetTask(eint index, char report);
  AwardsTask* GetTaskFromID(euint id);

  // Runs the check callback, rebuilds every task's texts and queues one popup
  // per task whose level rose. 1 when every task record was valid.
  char CheckTasksCompleted();
  char AddAwardPopup(const AwardsTask* task);
  eint GetNumPopups() const { return static_cast<eint>(popups_.size()); }
  const AwardsPopup* GetPopup(eint index) const;

  // The player's file. Save writes only when a level rose since the last
  // write; Load refuses while such a level is unsaved.
  char SaveToFile(float version, const ENG_CHAR* path);
  char LoadFromFile(float version, const ENG_CHAR* path);
  char HasChanged() const { return changed_; }

  // Advances the popups; 1 when one of them faded or went this tick, so that
  // its frame is drawn.
  char Tick();
  // The popups stack down the right edge from their top (0 unless set).
  void Render();
  // Where the popups' stack begins, in layout units from the top: below what
  // the game keeps at the top right of its screen (its Scores button).
  void SetPopupTop(float y) { popup_top_ = y; }
  char CreateGraphics();
  void DestroyGraphics();
  // One medal centred at (x, y) in layout units; nothing above gold.
  void DrawAward(AwardsLevel level, float x, float y, float size, char scale_by_level, float scale, float alpha);
  char SetupOverlay(const ENG_CHAR* file, float scale, float lift, float alpha);

  // The level whose sound the popups played last (0: none yet).
  AwardsLevel GetLastSoundLevel() const { return last_sound_level_; }

  // Texts built from a description: '#' becomes the number, '$' an "s"
  // unless the number is exactly 1.
  static std::string ExpandDescription(const std::string& description, EngInt32 number);
  // The id's four characters, first character in the highest byte.
  static std::string IdToText(euint id);
  static euint TextToId(const char* text);

 private:
  void BuildTexts(AwardsTask* task);
  void DrawBox(const AwardsPopup* popup, float offset);

  Game* game_;
  EngFont* font_;
  AwardsCallback check_func_ = nullptr;
  void* check_context_ = nullptr;
  AwardsCallback transfer_func_ = nullptr;
  void* transfer_context_ = nullptr;
  EngTexture* medal_tex_ = nullptr;
  EngTexture* overlay_tex_ = nullptr;
  ColourRGBA overlay_colours_[AWARDS_NUM_LEVELS];
  TexCoords medal_cells_[AWARDS_NUM_LEVELS];
  float size_factors_[AWARDS_NUM_LEVELS];
  float alpha_factors_[AWARDS_NUM_LEVELS];
  ColourRGBA box_colour_;
  TexCoords box_cell_;
  char overlay_file_[256];
  float overlay_scale_ = 1.0f, overlay_lift_ = 0.0f, overlay_alpha_ = 1.0f;
  std::vector<AwardsTask*> tasks_;
  std::vector<AwardsPopup*> popups_;
  EngSound* sounds_[AWARDS_NUM_LEVELS];
  char changed_ = 0;
  AwardsLevel last_sound_level_ = 0;
  float popup_top_ = 0.0f;
};
