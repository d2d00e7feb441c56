// The other-games screen 'GADS': one of the maker's other games at a time
// from the other-games list (GameAds.h): its title, three description lines,
// one or two pictures (one picture is centred), Prev and Next through the
// rows shown here, the window's Back, and buttons for the product's download
// (pulsing) or home page and for telling a friend. Button presses are handled
// in the next tick, so the screen can restart itself for a new row.
#pragma once

#include "EngMath.h"
#include "MWinScreens.h"

enum : euint { GAME_ADS_SCREEN_ID = 0x47414453u };  // 'GADS'

class GameAdsCollectionController : public MWinCollectionController {
 public:
  char CreateCollection(MWin* mwin) override;
  void RemoveVars() override;

 protected:
  ~GameAdsCollectionController() = default;
};

class GameAdsCC final : public GameAdsCollectionController {
 public:
  explicit GameAdsCC(MWinScreens* screens);
  ~GameAdsCC() = default;

  void RemoveVars() override;
  void StartingCB(void* data) override;
  void TickCB() override;
  void RenderCB(MWinRenderStage) override {}
  char ButtonsCallback(MWinButton* button, MWinButtonCallbackInfo* info) override;

  // Previous, next and back buttons (the style the game uses).
  void UseBrowseStyle() { browse_style_ = 1; }
  // A note-text flag and two appearance values; a negative argument keeps
  // the current one. They do not change the desktop screen.
  void CustomiseAppearence(char note_text, float value1, float value2);
  // Called once after Back.
  void SetDoneCB(void (*done)()) { done_cb_ = done; }
  // While 'GADS' shows: the current row's pictures reloaded, or detached and freed.
  void CreateGraphics();
  void DestroyGraphics();

  // State the tests read.
  MWinButton* GetControl(const char* id) const;
  char IsThrobbing() const { return throb_; }
  char WasSeen() const { return seen_; }

 private:
  void ProcessButtonCallback(MWinButton* button);
  void ChangeRow(int direction);
  void SizePictures();
  void FindControls();

  MWinButton* pending_ = nullptr;
  char browse_style_ = 0;
  double exit_start_ = 0;
  void (*done_cb_)() = nullptr;
  char note_text_ = 1;
  float appearance_[2] = {1.0f, 1.0f};
  MWinButton *exit_ = nullptr, *prev_ = nullptr, *next_ = nullptr, *back_ = nullptr, *tell_ = nullptr,
             *download_ = nullptr;
  MWinButton* pics_[6] = {};  // Pic1Bg, Pic1, Pic2Bg, Pic2, PicCen, PicCenBg
  ColourRGBA download_colour_ = {1, 1, 1, 0.7f};
  char colour_saved_ = 0;
  char seen_ = 0;
  char throb_ = 0;
  float throb_angle_ = 0;
  // Per screen layout, the layout's own area of each picture control.
  Dimension areas_[5][6] = {};
};
