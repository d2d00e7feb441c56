// The game's "About" layout for the about screen's handler: the title, the
// version, who made it and the Home Page, Logs and Forums buttons inside a
// framed panel, with the window's Back button.
#pragma once

#include "MWinScreens.h"

// Adds the collection "About" with its window "MainWin" controlled by the
// controller; answers the window (null on failure).
MWinWindow* HeartsBuildAboutLayout(MWin* mwin, MWinCollectionController* controller, MWinCollection** collection);
