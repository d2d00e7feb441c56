// The developers' settings layout "Debug": one full-screen window with
// choices for the screen layout, window size, start-up screen, instant
// animations and play, automatic play, a prepared deal and pausing the
// computer players' scripts, buttons to store and restore a saved game, and
// read-outs of deal, pass and play times and the card faces. A layout only:
// no handler derives from it and no screen identifier is registered for it.
#pragma once

#include "MWinScreens.h"

class DebugCollectionController : public MWinCollectionController {
 public:
  enum { NUM_CONTROLS = 28 };
  // Adds the collection "Debug" and its window "MainWin" with the controls.
  char CreateCollection(MWin* mwin) override;
  void RemoveVars() override;
  // A control by its identifier (null when absent or not built).
  MWinButton* Control(const char* id) const;

 protected:
  ~DebugCollectionController() = default;
  MWinButton* controls_[NUM_CONTROLS] = {};
};
