// Display modes: the main display's full-screen modes (merged by size and bit
// depth, each with its refresh rates) and the desktop's own mode, with the
// questions the start-up dialog, the System page and the window ask of them.
#pragma once

#include "EngTypes.h"

enum { ENG_RES_MAX_MODES = 512, ENG_RES_MAX_RATES = 19 };

struct EngResMode {
  EngInt32 width, height;
  EngInt32 bit_depth;
  EngInt32 num_refresh_rates;  // at most 19
  EngInt32 refresh_rates[20];
};

// One mode as the display reports it.
struct EngResDisplayMode {
  int width, height, bit_depth, refresh_rate;
};

// Where the modes come from: the platform's display by default; tests inject a list.
struct EngResModesDisplay {
  // Fills at most max modes in the display's order; answers the count (0 none).
  int (*get_modes)(EngResDisplayMode* modes, int max);
  // The desktop's current mode; 0 when it cannot be read.
  char (*get_current_mode)(EngResDisplayMode* mode);
  // The display's best mode for the request (rate 0: any); 0 when there is none.
  char (*get_best_mode)(int width, int height, int bit_depth, int refresh_rate, EngResDisplayMode* mode);
};
void EngResModesSetDisplay(const EngResModesDisplay* display);  // null restores the platform's
const EngResModesDisplay* EngResModesGetDisplay_MAC();

class EngResModes {
 public:
  EngResModes();  // fills itself at once
  ~EngResModes();

  char GetModesAvailable();
  char IsSetup();
  int GetNumModes();
  EngResMode* GetMode(int number);
  EngResMode* GetWindowedMode();
  EngResMode* GetCurrentFullscreenOrWindowedModeP();

  char GetClosestFullScreenModeToMode(int* width, int* height, int* bit_depth, int* refresh_rate);
  char EnsureWindowedModeOk(int* width, int* height, int* bit_depth, int* refresh_rate);
  char GetWindowedModeDetails(int* width, int* height, int* bit_depth, int* refresh_rate);

  int GetFullscreenModeNumberFromSettings(int width, int height, int bit_depth);
  int GetFullScreenModeNumberForCurrentFullscreenMode();
  int GetClosestFullScreenModeNumberToCurrentWindowedMode();
  char SetCurrentSettingsToFullscreenModeEntry(int number);

  // "%d x %d x %d" in a buffer that the next call overwrites.
  const char* GetFullScreenResModeEntryAsString(int number);

  int GetNumAAEntriesForWindowedMode();
  int GetNumAAEntriesForFullscreenMode(int number);
  int GetNumAAEntriesForMode(const EngResMode* mode);
  const char* GetAAEntryForWindowedModeAsString(int entry);
  const char* GetAAEntryForFullscreenModeAsString(int number, int entry);
  const char* GetAAEntryForModeAsString(const EngResMode* mode, int entry);

  void UseHighestFreqenciesForCalcs_GL(char on) { highest_rate_ = on; }

 private:
  void Release();
  char GetModesAvailable_GL();
  char GetClosestFullScreenModeToMode_GL(int* width, int* height, int* bit_depth, int* refresh_rate);
  char EnsureWindowedModeOk_GL(int* width, int* height, int* bit_depth, int* refresh_rate);
  char GetWindowedModeDetails_GL(int* width, int* height, int* bit_depth, int* refresh_rate);
  char IsKnownMode(const EngResMode* mode);

  char setup_ = 0;
  EngInt32 num_modes_ = 0;
  EngResMode* modes_ = nullptr;
  EngResMode* windowed_mode_ = nullptr;
  char* text_ = nullptr;
  char highest_rate_ = 0;
};
