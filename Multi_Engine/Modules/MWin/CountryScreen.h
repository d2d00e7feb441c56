// The country screen "mCTY": the country table as a list with each row's flag
// drawn to its left, the system's country preselected. "Continue" (or a
// double click) leaves the chosen code in country_code_selected and goes to
// the country module's continue callback, else back.
#pragma once

#include "MWinScreens.h"

// The chosen country: a two-letter code and its terminator; empty at start.
extern char country_code_selected[3];

// The list's row text: the country's name for rows 0..221, else "".
const char* CountryFillCountryPanel(int row, MWinButton* panel, void* context);

class CountryCollectionController : public MWinCollectionController {
 public:
  char CreateCollection(MWin* mwin) override;
  void RemoveVars() override;

 protected:
  ~CountryCollectionController() = default;
  MWinButton* Title = nullptr;
  MWinButton* Continue = nullptr;
  MWinButton* Country = nullptr;
  MWinButton* Note = nullptr;
};

class CountryCC final : public CountryCollectionController {
 public:
  explicit CountryCC(MWinScreens* screens);
  ~CountryCC() = default;
  void StartingCB(void* data) override;
  void TickCB() override {}
  void RenderCB(MWinRenderStage stage) override;
  char ButtonsCallback(MWinButton* button, MWinButtonCallbackInfo* info) override;
  MWinButton* GetCountryPanel() const { return Country; }
  MWinButton* GetTitle() const { return Title; }
  MWinButton* GetNote() const { return Note; }
  MWinButton* GetContinueButton() const { return Continue; }
};

// Takes the selected row as the player's country and leaves the screen.
void CountryControlContinueCB(MWin* mwin, CountryCC* controller);
