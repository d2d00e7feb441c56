// The scores of the game in progress, drawn two ways: the small score box in
// a corner of the table (names, totals and the points taken so far in this
// hand, ranked) and the score table shown at the end of each hand and of the
// game (one row per hand, one column per player, a totals row and a prompt).
// Both are a view of the local client's copy of the server state; nothing
// here changes a score. Layout numbers come from the table's layout file.
#pragma once
#include "EngMath.h"
#include "EngScroller.h"
#include "EngTexture.h"
#include "GameUserOptions.h"
#include "ScoresTable.h"

class EngFont;
class Hearts;

// A hand row of the score table as it is drawn: its index in the history
// and the y of its text's top in the 640 x 480 space.
struct ScoresShownRow {
  int row;
  float y;
};

// What the score views need of the game around them.
class ScoresHost {
 public:
  virtual ~ScoresHost() {}
  virtual void GetOptions(GameTableUserOptions* out) = 0;
  virtual void SetScoresAlwaysShown(char on) = 0;
  // The corner buttons' fade (the small box slides with them).
  virtual float GetCornerFade() = 0;
  virtual EngFont* GetFont() = 0;
  virtual void MovementOccurred() = 0;
  virtual char IsNetworkGame() = 0;
};

class ScoresClass {
 public:
  ScoresClass(Hearts* hearts, ScoresHost* host);
  ~ScoresClass();
  ScoresClass(const ScoresClass&) = delete;
  ScoresClass& operator=(const ScoresClass&) = delete;

  // "ScoresBg.png" for the table, "MenuButtons.png" for the small box's frame.
  char CreateGraphics();
  void DestroyGraphics();

  void ResetForNewGame();
  void GameBeingContinued() { UpdateScores(); }
  void UpdateScores();

  void InGameShow();
  void InGameHide();
  char InGameAreShown();
  // A negative value toggles the option, another sets it.
  void ToggeleInGameScoresShownAlways(char on);
  char AreInGameScoresAlwaysShown();

  void MainShow();
  void MainHide();
  char MainAreShown() const { return main_dir_ > 0 || main_fade_ > 0.0f; }
  // The table has come in whole and is not going.
  char MainIsShownWhole() const { return main_dir_ == 0 && main_fade_ >= 1.0f; }
  void MainTurnOnScrollerIfNeeded();

  // One frame (1/60 s). The prompt of a hand's table goes after 3 s; the
  // final score's stays with the table.
  void Tick();
  void Render();
  // The scroller of a long final score takes the input in its area, except
  // a click that drags nothing (the table's own).
  char HandleInput(int type, EngInt32 parm1, EngInt32 parm2);

  // For the drawing tests and the layout.
  const Dimension& GetSmallBox() const { return small_box_; }
  const Dimension& GetMainArea() const { return main_area_; }
  float GetMainFade() const { return main_fade_; }
  float GetPromptAlpha() const { return prompt_alpha_; }
  float GetSmallFade() const { return small_fade_; }
  int GetNumRanked() const { return num_ranked_; }
  const ScoresEntry& GetRanked(int i) const { return ranking_[i]; }
  const char* GetPrompt();
  EngScroller* GetScroller() { return &scroller_; }
  // The band between the header and the totals in which the hand rows are
  // drawn (rows half inside it while the table scrolls are cut at its edges).
  Dimension GetRowsBand() const;
  // The hand rows drawn now, top first, into out (at most max); their number.
  int GetShownRows(ScoresShownRow* out, int max) const;
  // Where a text of the score table lies: column 0 the hand numbers, 1 on
  // the players in rank order; line 0 the headings, 1 on the hand rows drawn
  // (in GetShownRows' order), one more the totals. 0 outside the table.
  char GetTableCell(int column, int line, Dimension* out) const;
  // Where a text of the small box lies: column 0 the names, 1 the points of
  // this hand, 2 the totals; line 0 the headings, 1 on the players in rank
  // order. 0 outside the box.
  char GetSmallBoxCell(int column, int line, Dimension* out) const;

 private:
  void RenderSmallBox();
  void RenderMain();
  int NumRows() const;

  Hearts* hearts_;
  ScoresHost* host_;
  EngScroller scroller_;
  EngInt8 small_dir_ = 0;
  float small_fade_ = 0.0f;
  EngInt8 main_dir_ = 0;
  float main_fade_ = 0.0f;
  float prompt_alpha_ = 0.0f;
  double prompt_hide_time_ = 0.0;
  ScoresEntry ranking_[5];
  int num_ranked_ = 0;
  char name_text_[5][24];
  char total_text_[5][16];
  char hand_text_[5][16];
  Dimension small_box_ = {0, 0, 0, 0};
  float small_row_ = 0, small_name_inset_ = 0, small_total_inset_ = 0, small_hand_inset_ = 0;
  float small_hand_w_ = 0, small_total_w_ = 0;
  Dimension main_area_ = {0, 0, 0, 0};
  Dimension bg_parts_[3];
  float row_height_ = 0;
  float column_x_[6];
  EngTexture bg_tex_;
  EngTexture frame_tex_;
};
