// The tournament screens over the tournament client (Tours.h): the list
// 'tTOU', the creation form 'tNEW', the league settings 'tLSE' and a view
// 'tVIW'. No menu leads to them: 'tTOU' opens after a tournament was created
// on 'tLSE', 'tNEW' from 'tTOU', 'tLSE' from 'tNEW'. Each screen takes the
// game's Tours through the registrar's getter when it starts, and the
// account's logged-in state and user name from it.
#pragma once

#include "MWinScreens.h"
#include "ScreenLayout.h"

class Tours;
class MWinTabPanel;

enum : euint {
  TOURS_SCREEN_ID = 0x74544F55u,        // 'tTOU'
  TOUR_VIEW_SCREEN_ID = 0x74564957u,    // 'tVIW'
  TOUR_NEW_SCREEN_ID = 0x744E4557u,     // 'tNEW'
  TOUR_LEAGUE_SCREEN_ID = 0x744C5345u,  // 'tLSE'
};

// The game's tournament client (null when the game offers none).
typedef Tours* (*TourScreensGetToursCB)(void* context);

// A generated layout: one plain 640 x 480 window "MainWin" with the rows of
// a table; Control(id) finds a control by its id while the collection exists.
class TourLayout : public MWinCollectionController {
 public:
  TourLayout(const char* collection, const ScreenLayoutRow* rows, int count);
  char CreateCollection(MWin* mwin) override;
  void RemoveVars() override;
  MWinButton* Control(const char* id) const;
  void SetTours(TourScreensGetToursCB get, void* context) {
    get_tours_ = get;
    get_tours_context_ = context;
  }

 protected:
  ~TourLayout() = default;
  // The game's Tours, asserted ("No tours").
  Tours* TakeTours();
  TourScreensGetToursCB get_tours_ = nullptr;
  void* get_tours_context_ = nullptr;

 private:
  const char* collection_name_;
  const ScreenLayoutRow* rows_;
  int count_;
  MWinButton* controls_[24] = {};
};

class ToursCC final : public TourLayout {
 public:
  explicit ToursCC(MWinScreens* screens);
  void StartingCB(void* data) override;
  void TickCB() override {}
  void RenderCB(MWinRenderStage) override {}
  char ButtonsCallback(MWinButton* button, MWinButtonCallbackInfo* info) override;
  void UpdateButtons();
  void CreateGraphics() {}
  void DestroyGraphics() {}
  // The table's cells (row -1 is the heading).
  const char* EntryText(int row, int column);
  Tours* GetTours() const { return tours_; }

 private:
  Tours* tours_ = nullptr;
  char cell_[64] = {0};
};

class TourNewCC final : public TourLayout {
 public:
  explicit TourNewCC(MWinScreens* screens);
  void StartingCB(void* data) override;
  void TickCB() override {}
  void RenderCB(MWinRenderStage) override {}
  char ButtonsCallback(MWinButton* button, MWinButtonCallbackInfo* info) override;
  void UpdateButtons();
  // The checks of "Next" in order; the message shown, or null when the tour may go on.
  const char* CheckTour(const char** title) const;

 private:
  Tours* tours_ = nullptr;
  int type_ = 0;    // the choices' bound values
  int access_ = 0;
};

class TourLeagueSetupCC final : public TourLayout {
 public:
  explicit TourLeagueSetupCC(MWinScreens* screens);
  void StartingCB(void* data) override;
  void TickCB() override {}
  void RenderCB(MWinRenderStage) override {}
  char ButtonsCallback(MWinButton* button, MWinButtonCallbackInfo* info) override;
  // The league's settings text from the three choices ("212" for 2, Long, 2).
  static void MakeSettings(char num_plays, char games_length, char games_per_match, char out[4]);
  char* GetChoiceValues() { return values_; }

 private:
  Tours* tours_ = nullptr;
  char values_[3] = {0, 0, 0};  // times played, game length, games per match
};

class TourViewCC final : public TourLayout {
 public:
  explicit TourViewCC(MWinScreens* screens);
  void StartingCB(void* data) override;
  void TickCB() override {}
  void RenderCB(MWinRenderStage) override {}
  char ButtonsCallback(MWinButton* button, MWinButtonCallbackInfo* info) override;
  void CreateGraphics() {}
  void DestroyGraphics() {}
  const char* EntryText(int row, int column) const;
  char IsLoggedIn() const { return logged_in_; }

 private:
  char logged_in_ = 0;
};

class TourScreens {
 public:
  TourScreens(MWinScreens* screens, TourScreensGetToursCB get_tours, void* context);
  ~TourScreens() = default;
  TourScreens(const TourScreens&) = delete;
  TourScreens& operator=(const TourScreens&) = delete;

  // Registers 'tTOU', 'tVIW', 'tNEW' and 'tLSE' in that order; 1 when all did.
  char AddScreens();
  void ResetAllVars();
  void CreateGraphics();
  void DestroyGraphics();
  ToursCC* GetToursCC() { return &tours_; }
  TourNewCC* GetTourNewCC() { return &new_; }
  TourLeagueSetupCC* GetTourLeagueCC() { return &league_; }
  TourViewCC* GetTourViewCC() { return &view_; }

 private:
  MWinScreens* screens_;
  ToursCC tours_;
  TourViewCC view_;
  TourNewCC new_;
  TourLeagueSetupCC league_;
};
