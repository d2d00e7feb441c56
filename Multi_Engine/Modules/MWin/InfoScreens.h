// The about screen's handler (AboutCC, 'ABOT'; its layout belongs to the
// game), the information screen (InfoCC, 'mINF': a caller's title and
// styled text) and the features screen (FeaturesCC, 'mFET': a carousel of
// features, each with a title, heading, picture and an optional web page,
// and a Back button that can be held off for a while). Main thread only.
#pragma once

#include <string>
#include <vector>

#include "MWinScreens.h"

class EngTexture;

enum : euint {
  INFO_SCREEN_ID = 0x6D494E46u,      // 'mINF'
  FEATURES_SCREEN_ID = 0x6D464554u,  // 'mFET'
};

// What the about screen asks of the game.
struct AboutGameHooks {
  void* context = nullptr;
  // The game's mode: 3 while a game is in progress.
  char (*game_mode)(void* context) = nullptr;
  // Game::OptionsScreenDone: back to the game.
  void (*options_screen_done)(void* context) = nullptr;
};

// The about screen's handler over the game's "About" layout, reached by its
// controls' ids ("Title", "Version", "Home", "Logs", "Forums", "Done", the
// window's back button). The layout is built by the function given.
class AboutCC final : public MWinCollectionController {
 public:
  // build: adds the collection "About" with its window "MainWin" controlled
  // by the given controller; answers the window (null on failure).
  typedef MWinWindow* (*BuildLayout)(MWin* mwin, MWinCollectionController* controller, MWinCollection** collection);
  AboutCC(MWinScreens* screens, BuildLayout build, const AboutGameHooks* hooks);
  char CreateCollection(MWin* mwin) override;
  void RemoveVars() override;
  void StartingCB(void* data) override;
  void TickCB() override {}
  void RenderCB(MWinRenderStage) override {}
  char ButtonsCallback(MWinButton* button, MWinButtonCallbackInfo* info) override;
  char GetFirstStartFlag() const { return first_start_; }

 private:
  MWinButton* Find(const char* id) const;
  char InGame() const;
  BuildLayout build_;
  const AboutGameHooks* hooks_;
  char first_start_ = 0;
};

class InfoCollectionController : public MWinCollectionController {
 public:
  enum { Title, Back, TextFrame, Text, kNumControls };
  char CreateCollection(MWin* mwin) override;
  void RemoveVars() override;
  MWinButton* Control(int n) const { return n >= 0 && n < kNumControls ? controls_[n] : nullptr; }

 protected:
  ~InfoCollectionController() = default;
  MWinButton* controls_[kNumControls] = {};
};

class InfoCC final : public InfoCollectionController {
 public:
  explicit InfoCC(MWinScreens* screens) { SetScreens(screens); }
  // The texts stay the caller's and must live while the screen shows.
  void SetTitleTextP(const ENG_CHAR* text) { title_ = text; }
  void SetScriptTextP(const ENG_CHAR* text) { script_ = text; }
  void StartingCB(void* data) override;
  void TickCB() override {}
  void RenderCB(MWinRenderStage) override {}
  char ButtonsCallback(MWinButton* button, MWinButtonCallbackInfo* info) override;

 private:
  const ENG_CHAR* title_ = nullptr;
  const ENG_CHAR* script_ = nullptr;
};

struct FeatureInfo {
  EngInt32 index;
  euint id;
  std::string title, heading, picture, action, address;
  char has[5];  // which of the five texts were given
};

class FeaturesCollectionController : public MWinCollectionController {
 public:
  enum { Title, Bg, Heading, PicFrame, Pic, Prev, Next, Action, Done, kNumControls };
  char CreateCollection(MWin* mwin) override;
  void RemoveVars() override;
  MWinButton* Control(int n) const { return n >= 0 && n < kNumControls ? controls_[n] : nullptr; }

 protected:
  ~FeaturesCollectionController() = default;
  MWinButton* controls_[kNumControls] = {};
};

class FeaturesCC final : public FeaturesCollectionController {
 public:
  explicit FeaturesCC(MWinScreens* screens);
  ~FeaturesCC();

  void Setup(char keep_arrows_enabled, char later_wording);
  // Any text may be null. 0 when the list cannot take the entry.
  char AddFeature(euint id, const ENG_CHAR* title, const ENG_CHAR* heading, const ENG_CHAR* picture,
                  const ENG_CHAR* action, const ENG_CHAR* address);
  void RemoveAllFeatures();
  void Exit() { RemoveAllFeatures(); }
  char SetCurrentFeatureFromID(euint id);
  char SetCurrentFeatureNum(int index);
  int GetNumFeatures() const { return static_cast<int>(features_.size()); }
  const FeatureInfo* GetFeature(int index) const;
  int GetCurrent() const { return current_; }
  void SetTimeToWaitBeforeBackButtonEnabled(double seconds);
  double GetBackEnabledAt() const { return back_enabled_at_; }
  char CreateGraphics();
  void DestroyGraphics();

  void StartingCB(void* data) override;
  void UpdateButtons();
  void TickCB() override;
  void RenderCB(MWinRenderStage) override {}
  char ButtonsCallback(MWinButton* button, MWinButtonCallbackInfo* info) override;

  static char CreateGraphics_Static(MWinCollectionController* c) { return static_cast<FeaturesCC*>(c)->CreateGraphics(); }
  static void DestroyGraphics_Static(MWinCollectionController* c) { static_cast<FeaturesCC*>(c)->DestroyGraphics(); }

 private:
  void Step(int direction);
  std::vector<FeatureInfo> features_;
  EngTexture* picture_ = nullptr;
  EngInt32 current_ = -1;
  char keep_arrows_ = 1;
  char later_wording_ = 0;
  double back_enabled_at_ = 0;
  float throb_phase_ = 0;
};
