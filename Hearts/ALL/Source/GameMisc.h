// The four corners of the screen during play: the "Menu" button (top left),
// the "Scores" button (top right), the game time (bottom right) and the wall
// clock (bottom left), with the optional auto-hide of the corners (they show
// while the pointer is near a corner and stay 2 s after it leaves), the
// battery indicator, and the board drawn before the cards.
#pragma once
#include "EngMath.h"
#include "EngTexture.h"
#include "GameUserOptions.h"

class EngFont;
struct PlatformVars;

// What the corners need of the game around them.
class GameMiscHost {
 public:
  virtual ~GameMiscHost() {}
  virtual void GetOptions(GameTableUserOptions* out) = 0;
  virtual int GetStage() = 0;
  virtual EngFont* GetFont() = 0;
  virtual const PlatformVars* GetPlatformVars() = 0;
  virtual const char* GetTimeStr() = 0;
  // The score box follows the corners' fade.
  virtual void UpdateScores() = 0;
};

enum {
  GAME_MISC_MENU = 0,
  GAME_MISC_SCORES = 1,
  GAME_MISC_TIME = 2,
  GAME_MISC_CLOCK = 3,
  GAME_MISC_NUM_CORNERS = 4,
};

class GameMisc {
 public:
  explicit GameMisc(GameMiscHost* host);
  GameMisc(const GameMisc&) = delete;
  GameMisc& operator=(const GameMisc&) = delete;

  // The button frame "MenuButtons.png".
  char CreateGraphics();
  void DestroyGraphics();

  void UpdateButtonPositions();
  void MouseMoved(float x, float y);
  float GetCornersBlendValue();
  const char* GetClockStr();
  void TurnOnMenuButton(char force);
  void TurnOffMenuButton(char force);
  char IsMenuButtonOn() const { return visible_; }
  // One frame (1/60 s); answers whether the fade changed.
  char Tick(char screens_on);
  void RenderScoreAndTime();

  const Dimension& GetCorner(int i) const { return corners_[i]; }
  float GetFade() const { return fade_; }
  char IsOverMenu() const { return over_menu_; }
  char IsOverScores() const { return over_scores_; }

 private:
  void DrawButton(int corner, char highlighted, float alpha);

  GameMiscHost* host_;
  Dimension corners_[GAME_MISC_NUM_CORNERS];
  DimensionVars anchors_[GAME_MISC_NUM_CORNERS];
  char visible_ = 1;
  char over_menu_ = 1;
  char over_scores_ = 1;
  float fade_ = 1.0f;
  double on_time_ = 0.0;
  double off_deadline_ = 0.0;
  char clock_text_[16] = {0};
  double clock_made_ = -1.0;
  int last_screens_on_ = -1;
  double next_battery_ = 0.0;
  float battery_phase_ = 0.0f;
  EngTexture button_tex_;
};
