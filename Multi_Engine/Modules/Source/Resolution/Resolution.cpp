/*
 * Keeps the start-up settings record and moves it between the disk, the engine's window globals
 * and the window-creation parameters. ResolutionLoadSettings reads and checks the file, then
 * ResolutionSetSettings pushes the chosen mode to the engine; ResolutionUpdateSettingsFromCurrent
 * goes the other way, and ResolutionSaveSettings writes the record out. ResolutionSetupModule must
 * come first, because loading and saving refuse to run without it and the defaults take their
 * version numbers from it. The start-up dialog and the weekly check are both built on this load,
 * change and save cycle.
 */
#include "Resolution.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "EngDebug.h"
#include "EngFile.h"
#include "EngMemory.h"
#include "EngMisc.h"
#include "EngProgram.h"
#include "EngWindow.h"
#include "PrefFolder.h"

ResolutionSettings resolution;
ResolutionModuleInfo res_module_info;

namespace {

// Shared by every call of ResolutionGetSettingsPath: the returned pointer stays valid, but the
// next call rewrites the text.
char path_buffer[512];
RESOLUTION_WEEKLY_CHECK_CB weekly_check_cb = nullptr;
char damaged_file_told = 0;

// An id of 0 means not set up, so no program can use 0 as its own id.
char IsSetup() { return res_module_info.program_name_id != 0; }

}  // namespace

char ResolutionSetupModule(EngInt32 program_name_id, EngInt32 program_type, float game_version,
                           float settings_version, RESOLUTION_LINK_CB link_cb, const char flags[RESOLUTION_NUM_FLAGS],
                           const char* const names[RESOLUTION_NUM_NAMES]) {
  // Clearing first leaves any name that is not passed as an empty string, and nothing survives
  // from an earlier set-up.
  memset(&res_module_info, 0, sizeof(res_module_info));
  res_module_info.program_name_id = program_name_id;
  res_module_info.program_type = program_type;
  res_module_info.game_version = game_version;
  res_module_info.settings_version = settings_version;
  res_module_info.link_cb = link_cb;
  for (int i = 0; i < RESOLUTION_NUM_FLAGS; i++) res_module_info.flags[i] = flags ? flags[i] : 0;
  for (int i = 0; i < RESOLUTION_NUM_NAMES; i++) {
    if (names && names[i]) EngSafeStrcpy(res_module_info.names[i], names[i], RESOLUTION_NAME_SIZE);
  }
  return 1;
}

// Also re-arms the damaged-file message. The weekly check hook stays installed.
void ResolutionResetModule() {
  damaged_file_told = 0;
  memset(&res_module_info, 0, sizeof(res_module_info));
  memset(&resolution, 0, sizeof(resolution));
}

const char* ResolutionGetSettingsPath() {
  snprintf(path_buffer, sizeof(path_buffer), "%s%sResolution.dat", PrefFolderGetMainFolder(), "/");
  return path_buffer;
}

// Fills the record only. The engine's window globals stay as they are until ResolutionSetSettings
// is called.
void ResolutionSetDefaultResolution() {
  memset(&resolution, 0, sizeof(resolution));
  resolution.settings_version = res_module_info.settings_version;
  resolution.game_version = res_module_info.game_version;
  resolution.show_startup_window = 1;
  resolution.check_year = 0;
  resolution.check_month = 0;
  resolution.check_day = 0;
  int w = 0, h = 0;
  if (!EngMiscGetDesktopDimensions(nullptr, nullptr, &w, &h, 0, 0) || w <= 0 || h <= 0) {
    // Without a display the full-screen size falls back to the window's.
    w = 1024;
    h = 768;
  }
  resolution.fullscreen_width = w;
  resolution.fullscreen_height = h;
  resolution.windowed = 0;
  resolution.window_x = -1;
  resolution.window_y = -1;
  resolution.window_width = 1024;
  resolution.window_height = 768;
  resolution.window_bit_depth = 32;
  resolution.fullscreen_bit_depth = 32;
  resolution.fullscreen_frequency = 60;
  resolution.window_aa = 0;
  resolution.fullscreen_aa = 0;
  resolution.table_tex_quality = 1;
  resolution.card_tex_quality = 1;
  EngSafeStrcpy(resolution.language, "English", sizeof(resolution.language));
  resolution.language_chosen = 1;
  resolution.agreement_other = 1;
  resolution.agreement_type0 = 1;
  resolution.sounds_on = 1;
  resolution.reserved_131 = 1;
  resolution.last_player[0] = 0;
  resolution.about_request = 0;
  resolution.reserved_159 = 1;
}

// A file that is there but unusable (the wrong size, unreadable, values no
// version wrote) is said once a run, in the log and to the player: the
// defaults replace it and the start-up window and agreement show again. A
// file of an earlier settings version is replaced silently.
static void SettingsFileDamaged(const char* path) {
  if (damaged_file_told) return;
  damaged_file_told = 1;
  // Large enough for the longest path, 511 characters, plus the sentence around it.
  char text[700];
  snprintf(text, sizeof(text),
           "The start-up settings file\n%s\nwas damaged, so the settings were reset to their defaults.", path);
  EngMiscTellPlayer("Settings Reset", text);
}

// Tells an outdated file from a damaged one. With 3.0 configured, a stored 2.0 is earlier and
// replaced silently, while 4.0, 0, a negative number or NaN counts as damaged.
static bool IsEarlierVersion(float version) {
  return std::isfinite(version) && version > 0.0f && version < res_module_info.settings_version;
}

// A return of 0 after set-up means the record holds the defaults, which have not been applied to
// the engine; the caller does that with ResolutionSetSettings. A missing file takes this route
// without any message.
char ResolutionLoadSettings() {
  if (!IsSetup()) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Module not setup");
    return 0;
  }
  const char* path = ResolutionGetSettingsPath();
  if (EngFileExists(path, 0)) {
    // Read into a copy, so that a short read or a wrong version never reaches the live record.
    ResolutionSettings temp;
    // Assumed until shown otherwise: only an earlier settings version clears it.
    bool damaged = true;
    // The size is compared before reading, since a longer file could otherwise fill the record and
    // pass.
    if (EngFileGetFileSize(path, 0) == sizeof(ResolutionSettings) &&
        EngFileOpenReadAndClose(path, 0, &temp, sizeof(temp))) {
      if (temp.settings_version == res_module_info.settings_version) {
        memcpy(&resolution, &temp, sizeof(resolution));
        // If the sizes or depths are refused, the bad values are already in the live record.
        // Falling through reports the file as damaged and overwrites them with the defaults.
        if (ResolutionSetSettings()) return 1;
      } else {
        damaged = !IsEarlierVersion(temp.settings_version);
      }
    }
    if (damaged) SettingsFileDamaged(path);
  }
  ResolutionSetDefaultResolution();
  return 0;
}

// Cuts the engine's current window size, not the record, to the desktop, each side on its own:
// 1600 x 800 on a 1440 x 900 desktop becomes 1440 x 800. Without usable desktop dimensions the
// size stays.
void ResolutionEnsureWindowedModeNotTooBig() {
  if (!eng_main_window_windowed) return;
  int w = 0, h = 0;
  if (!EngMiscGetDesktopDimensions(nullptr, nullptr, &w, &h, 1, 1) || w <= 0 || h <= 0) return;
  if (eng_main_window_width > w) eng_main_window_width = w;
  if (eng_main_window_height > h) eng_main_window_height = h;
}

char ResolutionSetSettings() {
  const ResolutionSettings& r = resolution;
  // Checked before anything is written, so a refusal leaves the engine's current mode alone.
  if (r.window_width <= 0 || r.window_height <= 0 || r.fullscreen_width <= 0 || r.fullscreen_height <= 0 ||
      r.window_bit_depth <= 0 || r.fullscreen_bit_depth <= 0) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Bad resolution values");
    return 0;
  }
  eng_main_window_windowed = r.windowed ? 1 : 0;
  if (eng_main_window_windowed) {
    eng_main_window_width = r.window_width;
    eng_main_window_height = r.window_height;
    eng_main_window_bitdepth = r.window_bit_depth;
    eng_main_window_frequency = 0;
    eng_main_window_aa = r.window_aa;
  } else {
    eng_main_window_width = r.fullscreen_width;
    eng_main_window_height = r.fullscreen_height;
    eng_main_window_bitdepth = r.fullscreen_bit_depth;
    eng_main_window_frequency = r.fullscreen_frequency;
    eng_main_window_aa = r.fullscreen_aa;
  }
  // Must sit between setting the globals and copying them below, so that the window is created at
  // the reduced size.
  ResolutionEnsureWindowedModeNotTooBig();
  EngCreateWindowParms* p = MainGetCreateWindowParms();
  if (p) {
    p->windowed = eng_main_window_windowed;
    // A full-screen start leaves the position in the parameters untouched.
    if (eng_main_window_windowed) {
      p->x = r.window_x;
      p->y = r.window_y;
    }
    p->width = eng_main_window_width;
    p->height = eng_main_window_height;
    p->bit_depth = eng_main_window_bitdepth;
    p->refresh_rate = eng_main_window_frequency;
    p->aa = eng_main_window_aa;
  }
  return 1;
}

// Writes the record as it stands. Changes to the live window are saved only if
// ResolutionUpdateSettingsFromCurrent has copied them in first.
void ResolutionSaveSettings() {
  if (!IsSetup()) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Module not setup");
    return;
  }
  // ResolutionShouldShowStartupWindow compares this stamp on a later run, so saving marks the
  // settings as seen by this game version.
  resolution.game_version = res_module_info.game_version;
  const char* path = ResolutionGetSettingsPath();
  ResolutionEnsureWindowedModeNotTooBig();
  char text[700];
  // 0 is success and 1 a failure to create the file; any other result is reported as a failed
  // write.
  switch (EngFileReplaceContents(path, &resolution, sizeof(resolution))) {
    case 0:
      return;
    case 1:
      snprintf(text, sizeof(text),
               "Could not create file  %s  . \n\n Ensure the disk is not full and has writing permission.", path);
      DebugErrorAlt(__PRETTY_FUNCTION__, "%s", text);
      EngMisc_ShowNativePopup_MAC(3, "Problem Creating to Resolution File", text);
      return;
    default:
      snprintf(text, sizeof(text), "Could not write to file  %s  .", path);
      DebugErrorAlt(__PRETTY_FUNCTION__, "%s", text);
      EngMisc_ShowNativePopup_MAC(3, "Problem Writing to Resolution File", text);
      return;
  }
}

// Only the fields of the active mode are replaced, so the size and depth remembered for the other
// mode survive a switch.
void ResolutionUpdateSettingsFromCurrent() {
  ResolutionEnsureWindowedModeNotTooBig();
  resolution.windowed = eng_main_window_windowed ? 1 : 0;
  if (eng_main_window_windowed) {
    int x = 0, y = 0;
    // With no window, or no position from it, the earlier position is kept.
    if (eng_main_window && eng_main_window->GetWindowPos(&x, &y)) {
      resolution.window_x = x;
      resolution.window_y = y;
    }
    resolution.window_width = eng_main_window_width;
    resolution.window_height = eng_main_window_height;
    resolution.window_bit_depth = eng_main_window_bitdepth;
    resolution.window_aa = eng_main_window_aa;
  } else {
    resolution.fullscreen_width = eng_main_window_width;
    resolution.fullscreen_height = eng_main_window_height;
    resolution.fullscreen_bit_depth = eng_main_window_bitdepth;
    resolution.fullscreen_frequency = eng_main_window_frequency;
    resolution.fullscreen_aa = eng_main_window_aa;
  }
}

// Hands the window both modes from the record, so it should be called again after the record's
// sizes or position change.
void ResolutionSetupFullscreenToggleVars() {
  if (!eng_main_window) return;
  const ResolutionSettings& r = resolution;
  eng_main_window->SetVarsForFullscreenModeToggle(r.window_width, r.window_height, r.window_bit_depth, -1, r.window_x,
                                                  r.window_y, r.fullscreen_width, r.fullscreen_height,
                                                  r.fullscreen_bit_depth, r.fullscreen_frequency);
}

int ResolutionDoDialog() {
  // The result can be ignored: once the module is set up, the record is filled from the file or
  // from the defaults.
  ResolutionLoadSettings();
  int r = ResolutionDoDialogMac();
  // On 0 or a negative result nothing is applied or written to disk.
  if (r > 0) {
    ResolutionSetSettings();
    ResolutionSaveSettings();
  }
  return r;
}

char ResolutionIsAgreementPending() {
  return res_module_info.program_type == 0 ? resolution.agreement_type0 : resolution.agreement_other;
}

// Changes the record in memory only; the acceptance lasts beyond this run once
// ResolutionSaveSettings has run.
void ResolutionClearAgreementPending() {
  if (res_module_info.program_type == 0)
    resolution.agreement_type0 = 0;
  else
    resolution.agreement_other = 0;
}

// For example, a file saved by version 1.25 brings the window back under 1.5 even when the player
// had switched it off.
char ResolutionShouldShowStartupWindow(char loaded) {
  // Float against float: the stored version is single precision.
  return !(loaded && resolution.show_startup_window == 0 && resolution.game_version == res_module_info.game_version);
}

// Passing null removes the hook, and the weekly check then answers 0.
void ResolutionSetWeeklyCheckHook(RESOLUTION_WEEKLY_CHECK_CB cb) { weekly_check_cb = cb; }

char ResolutionDoWeeklyVersionCheck() {
  // Leaves before the load and the save, so this program's file is not touched here.
  if (res_module_info.program_name_id == 18) return 0;
  if (!IsSetup()) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Module not setup");
    return 0;
  }
  // Replaces the record with the file's contents and applies its display mode, so unsaved changes
  // must be saved before this call.
  ResolutionLoadSettings();
  char r = 0;
  if (weekly_check_cb) {
    EngMiscDate date;
    // Negative years are passed on as 0, the value for no earlier check.
    date.year = resolution.check_year > 0 ? static_cast<EngMiscYear>(resolution.check_year) : 0;
    date.month = static_cast<EngMiscMonth>(resolution.check_month);
    date.day = static_cast<EngInt8>(resolution.check_day);
    r = weekly_check_cb(&date, res_module_info.program_name_id, res_module_info.game_version,
                        res_module_info.program_type);
    // The check stores today's date first, so that a failed one is not
    // repeated for a week.
    resolution.check_year = static_cast<EngInt32>(date.year);
    resolution.check_month = static_cast<EngUInt8>(date.month);
    resolution.check_day = static_cast<EngUInt8>(date.day);
  }
  // Runs without a hook as well, so a missing or replaced file is written anew with the defaults.
  ResolutionSaveSettings();
  return r;
}
