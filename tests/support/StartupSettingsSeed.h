// Start-up settings of an earlier start, for tests that start the program:
// the agreement accepted, a window of the given size (1024 x 768 unless
// given) and the start-up window switched off for this version (or on, when
// asked), written as "Resolution.dat" in the program's data folder under the
// given XDG data folder.
#pragma once

#include <string>

void SeedStartupSettings(const std::string& xdg_data_home, int width = 1024, int height = 768,
                         bool show_startup_window = false);
