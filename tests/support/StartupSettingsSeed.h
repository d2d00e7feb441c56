// Start-up settings of an earlier start, for tests that start the program:
// the agreement accepted, a 1024 x 768 window and the start-up window switched
// off for this version (or on, when asked), written as "Resolution.dat" in the
// program's data folder under the given XDG data folder.
#pragma once

#include <string>

void SeedStartupSettings(const std::string& xdg_data_home, bool show_startup_window = false);
