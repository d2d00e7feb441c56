/*
 * Writes a ResolutionSettings to Resolution.dat as raw bytes, so the reader must share the
 * struct's exact layout.
 */
#include "StartupSettingsSeed.h"

#include <sys/stat.h>

#include <cstring>
#include <fstream>

#include "Resolution.h"

void SeedStartupSettings(const std::string& xdg_data_home, int width, int height, bool show_startup_window) {
  ResolutionSettings r;
  // Gives the fields not set below a known zero value in the file.
  memset(&r, 0, sizeof(r));
  r.settings_version = 2.7f;
  r.game_version = 2.832f;
  r.windowed = 1;
  r.show_startup_window = show_startup_window ? 1 : 0;
  r.window_x = r.window_y = -1;
  r.window_width = r.fullscreen_width = width;
  r.window_height = r.fullscreen_height = height;
  r.window_bit_depth = r.fullscreen_bit_depth = 32;
  r.fullscreen_frequency = 60;
  r.table_tex_quality = r.card_tex_quality = 1;
  strcpy(r.language, "English");
  r.language_chosen = 1;
  r.sounds_on = 1;
  r.reserved_131 = r.reserved_159 = 1;
  // mkdir makes one level at a time, so parents come first; a folder that already exists just
  // makes its call fail, which is ignored.
  for (const char* part : {"", "/Fernhollow", "/Fernhollow/Fernhollow Hearts"})
    mkdir((xdg_data_home + part).c_str(), 0700);
  std::ofstream out(xdg_data_home + "/Fernhollow/Fernhollow Hearts/Resolution.dat", std::ios::binary);
  out.write(reinterpret_cast<const char*>(&r), sizeof(r));
}
