// The start-up window's agreement and version-check steps (the window itself
// is EngResDialog_MAC; the sequence is ResolutionDoDialogMac in Resolution.h).
#pragma once

#include "EngTypes.h"

// The version check the start-up window can run (the updater installs it):
// nonzero when an update was taken and the program should end.
typedef char (*RESOLUTION_UPDATER_CB)(EngInt32 program_name_id, float game_version, EngInt32 program_type);
void ResolutionSetUpdaterHook(RESOLUTION_UPDATER_CB cb);

// Shows the agreement text file (when it exists and is not empty): agreeing
// clears the pending flag of this program's type and saves the settings;
// refusing (or a window that cannot be shown) leaves it unaccepted.
void ResolutionDoLicenseDialog();
char ResolutionIsLicenseAccepted();
void ResolutionResetLicenseAccepted();  // accepted, as at process start

// The interface file: the configured name with ".ui" when it has no extension.
const char* ResolutionGetInterfaceFile();
