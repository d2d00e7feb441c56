/*
 * Builds a table of the display's full-screen modes plus one windowed mode, then answers questions
 * from it: nearest mode, desktop size, mode names and antialiasing choices. Constructing
 * EngResModes fills the table from the display source, grouping raw entries that differ only in
 * refresh rate and sorting the result. Queries test IsSetup first and fall back to 0, null or a
 * short text, mostly after reporting an error. The current window settings are read from, and in
 * one place written to, the eng_main_window globals. Mode pointers handed out point into the
 * table, so they last only until it is released or reloaded.
 */
#include "EngDisplayModes.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "EngDebug.h"
#include "EngMemory.h"
#include "EngMisc.h"
#include "EngProgram.h"
#include "EngWindow.h"

namespace {

// Borrowed, not copied: the object set here must outlive its use. While null, the platform's own
// display is used.
const EngResModesDisplay* display_override = nullptr;
const char* const kAATexts[] = {"Off", "Low [2x2]", "Medium [4x4]", "High [8x8]"};
const int kTextSize = 128;

// Looked up again on each call, so a change of override takes effect at the next query.
const EngResModesDisplay* Display() { return display_override ? display_override : EngResModesGetDisplay_MAC(); }

// Orders by bit depth first, then width, then height, so 1920 x 1080 x 16 sorts before 640 x 480 x
// 32. Mode numbers are positions in this order.
int CompareModes(const void* a, const void* b) {
  const EngResMode* m = static_cast<const EngResMode*>(a);
  const EngResMode* n = static_cast<const EngResMode*>(b);
  if (m->bit_depth != n->bit_depth) return m->bit_depth < n->bit_depth ? -1 : 1;
  if (m->width != n->width) return m->width < n->width ? -1 : 1;
  if (m->height != n->height) return m->height < n->height ? -1 : 1;
  return 0;
}

int CompareInts(const void* a, const void* b) {
  int x = *static_cast<const int*>(a), y = *static_cast<const int*>(b);
  return x < y ? -1 : (x > y ? 1 : 0);
}

int Distance(int a, int b) { return a > b ? a - b : b - a; }

}  // namespace

// Does not reload a table that already exists. Since the constructor reads the modes, set the
// display before creating an EngResModes, or call GetModesAvailable afterwards.
void EngResModesSetDisplay(const EngResModesDisplay* display) { display_override = display; }

EngResModes::EngResModes() {
  text_ = static_cast<char*>(EngMalloc(kTextSize, "EngResModes", 1));
  GetModesAvailable();
}

// The text buffer is freed here and not in Release, because Release also runs on each reload and
// the buffer must survive that.
EngResModes::~EngResModes() {
  Release();
  if (text_) EngFree(text_, 0, "EngResModes");
  text_ = nullptr;
}

// Brings the object back to the not-set-up state. Nulling the pointers makes repeated calls
// harmless, which the failure paths of loading rely on.
void EngResModes::Release() {
  if (modes_) EngFree(modes_, 0, "GetModesAvailable");
  if (windowed_mode_) EngFree(windowed_mode_, 0, "GetModesAvailable");
  modes_ = nullptr;
  windowed_mode_ = nullptr;
  num_modes_ = 0;
  setup_ = 0;
}

// Drops the old table before anything else, so a failed reload leaves no modes rather than stale
// ones. Only device type 0 is reported as an error; other types that are not OpenGL fail silently.
char EngResModes::GetModesAvailable() {
  Release();
  if (eng_main_device_type != 1) {
    if (eng_main_device_type == 0) DebugErrorAlt(__PRETTY_FUNCTION__, "Device type not set");
    return 0;
  }
  return GetModesAvailable_GL();
}

// Works in stages: read the raw list, merge it into modes_, sort, then fill the windowed mode.
// Each early exit frees the raw list if it exists and calls Release, so no half-built table stays
// behind.
char EngResModes::GetModesAvailable_GL() {
  windowed_mode_ = static_cast<EngResMode*>(EngMalloc(sizeof(EngResMode), "GetModesAvailable", 1));
  if (!windowed_mode_) return 0;
  // The display may list many modes (each rate separately); read them all.
  const int kMaxRaw = 4096;
  EngResDisplayMode* raw = static_cast<EngResDisplayMode*>(EngMalloc(sizeof(EngResDisplayMode) * kMaxRaw,
                                                                      "GetModesAvailable", 1));
  if (!raw) {
    Release();
    return 0;
  }
  int count = Display()->get_modes(raw, kMaxRaw);
  if (count <= 0) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "No modes [%d]", count);
    EngFree(raw, 0, "GetModesAvailable");
    Release();
    return 0;
  }
  modes_ = static_cast<EngResMode*>(EngMalloc(sizeof(EngResMode) * ENG_RES_MAX_MODES, "GetModesAvailable", 1));
  if (!modes_) {
    EngFree(raw, 0, "GetModesAvailable");
    Release();
    return 0;
  }
  num_modes_ = 0;
  for (int i = 0; i < count; i++) {
    const EngResDisplayMode& d = raw[i];
    // Modes under 16 bits per pixel are not offered.
    if (d.bit_depth < 16) continue;
    EngResMode* found = nullptr;
    for (int j = 0; j < num_modes_; j++) {
      EngResMode& m = modes_[j];
      if (m.width == d.width && m.height == d.height && m.bit_depth == d.bit_depth) {
        found = &m;
        break;
      }
    }
    // Entries with the same size and depth become one mode with several rates: 800 x 600 x 32 at
    // 60 and again at 75 gives one mode holding 60 and 75. Rates beyond ENG_RES_MAX_RATES are
    // dropped. When the mode table is full, new modes are dropped too, but the loop goes on
    // because later entries may still add rates to known modes.
    if (found) {
      if (found->num_refresh_rates <= ENG_RES_MAX_RATES - 1) {
        found->refresh_rates[found->num_refresh_rates++] = d.refresh_rate;
      }
    } else if (num_modes_ < ENG_RES_MAX_MODES) {
      EngResMode& m = modes_[num_modes_++];
      m.width = d.width;
      m.height = d.height;
      m.bit_depth = d.bit_depth;
      m.num_refresh_rates = 1;
      m.refresh_rates[0] = d.refresh_rate;
    }
  }
  EngFree(raw, 0, "GetModesAvailable");
  // Reached with an empty table when the display listed modes but each was below 16 bits.
  if (num_modes_ <= 0) {
    Release();
    return 0;
  }
  qsort(modes_, num_modes_, sizeof(EngResMode), CompareModes);
  // Ascending rates put the highest one last.
  for (int j = 0; j < num_modes_; j++) {
    qsort(modes_[j].refresh_rates, modes_[j].num_refresh_rates, sizeof(EngInt32), CompareInts);
  }
  // Fallback of 1024 x 768 x 32 without a known rate, kept only if the display cannot tell its
  // current mode.
  windowed_mode_->width = 1024;
  windowed_mode_->height = 768;
  windowed_mode_->bit_depth = 32;
  windowed_mode_->num_refresh_rates = 0;
  EngResDisplayMode current;
  if (Display()->get_current_mode(&current)) {
    windowed_mode_->width = current.width;
    windowed_mode_->height = current.height;
    windowed_mode_->bit_depth = current.bit_depth;
    windowed_mode_->refresh_rates[0] = current.refresh_rate;
    windowed_mode_->num_refresh_rates = 1;
  }
  // Set last, so IsSetup answers 1 only for a completely built table.
  setup_ = 1;
  return 1;
}

char EngResModes::IsSetup() {
  if (!setup_ || !modes_ || !windowed_mode_) return 0;
  if (num_modes_ <= 0) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "No modes.");
    Release();
    return 0;
  }
  return 1;
}

int EngResModes::GetNumModes() {
  if (!IsSetup()) {
    DebugStandardError(__PRETTY_FUNCTION__, NSTP);
    return 0;
  }
  return num_modes_;
}

EngResMode* EngResModes::GetMode(int number) {
  if (!IsSetup()) {
    DebugStandardError(__PRETTY_FUNCTION__, NSTP);
    return nullptr;
  }
  if (number < 0 || number >= num_modes_) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Bad mode num %d (%d).", number, num_modes_);
    return nullptr;
  }
  return &modes_[number];
}

EngResMode* EngResModes::GetWindowedMode() {
  if (!IsSetup()) {
    DebugStandardError(__PRETTY_FUNCTION__, NSTP);
    return nullptr;
  }
  return windowed_mode_;
}

// The result belongs to the table and must not be freed. In full screen it is the nearest listed
// mode, which need not equal the window's settings exactly.
EngResMode* EngResModes::GetCurrentFullscreenOrWindowedModeP() {
  if (!IsSetup()) {
    DebugStandardError(__PRETTY_FUNCTION__, NSTP);
    return nullptr;
  }
  if (eng_main_window_windowed) return windowed_mode_;
  return &modes_[GetFullScreenModeNumberForCurrentFullscreenMode()];
}

// Picks the mode with the smallest sum of width difference, height difference and ten times the
// depth difference. For 1000 x 700 x 32, the mode 1024 x 768 x 32 scores 24 + 68 = 92, while 1024
// x 768 x 16 scores 92 + 160 = 252. On a tie the lower number wins.
int EngResModes::GetFullscreenModeNumberFromSettings(int width, int height, int bit_depth) {
  if (!IsSetup()) {
    DebugStandardError(__PRETTY_FUNCTION__, NSTP);
    return 0;
  }
  int best = 1000000, best_number = 0;
  for (int i = 0; i < num_modes_; i++) {
    const EngResMode& m = modes_[i];
    int d = Distance(m.width, width) + Distance(m.height, height) + 10 * Distance(m.bit_depth, bit_depth);
    if (d < best) {
      best = d;
      best_number = i;
    }
  }
  return best_number;
}

int EngResModes::GetFullScreenModeNumberForCurrentFullscreenMode() {
  if (!IsSetup()) {
    DebugStandardError(__PRETTY_FUNCTION__, NSTP);
    return 0;
  }
  if (eng_main_window_windowed) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Not fullscreen");
    return 0;
  }
  return GetFullscreenModeNumberFromSettings(eng_main_window_width, eng_main_window_height,
                                             eng_main_window_bitdepth);
}

// The arguments are both the wish and the answer; they stay unchanged when the call fails.
char EngResModes::GetClosestFullScreenModeToMode(int* width, int* height, int* bit_depth, int* refresh_rate) {
  if (!IsSetup()) {
    DebugStandardError(__PRETTY_FUNCTION__, NSTP);
    return 0;
  }
  if (eng_main_device_type != 1) return 0;
  return GetClosestFullScreenModeToMode_GL(width, height, bit_depth, refresh_rate);
}

char EngResModes::GetClosestFullScreenModeToMode_GL(int* width, int* height, int* bit_depth, int* refresh_rate) {
  if (!width || !height || !bit_depth) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Invalid Parameters");
    return 0;
  }
  if (num_modes_ <= 0) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "No resolution modes");
    return 0;
  }
  EngResDisplayMode best;
  // The rate is optional: a null pointer asks the display with rate 0 and returns none.
  if (!Display()->get_best_mode(*width, *height, *bit_depth, refresh_rate ? *refresh_rate : 0, &best)) return 0;
  *width = best.width;
  *height = best.height;
  *bit_depth = best.bit_depth;
  if (refresh_rate) *refresh_rate = best.refresh_rate;
  return 1;
}

// Two steps: the display picks its best mode for the window's present settings, then that mode is
// looked up in the table. The copies w, h, b and r keep the window globals untouched.
int EngResModes::GetClosestFullScreenModeNumberToCurrentWindowedMode() {
  if (!IsSetup()) {
    DebugStandardError(__PRETTY_FUNCTION__, NSTP);
    return 0;
  }
  if (!eng_main_window_windowed) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Not windowed");
    return 0;
  }
  int w = eng_main_window_width, h = eng_main_window_height, b = eng_main_window_bitdepth;
  int r = eng_main_window_frequency;
  if (!GetClosestFullScreenModeToMode(&w, &h, &b, &r)) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "GetClosestFullScreenModeToMode() failed.");
    return 0;
  }
  return GetFullscreenModeNumberFromSettings(w, h, b);
}

// Only stores the size and depth in the globals. The window frequency is left as it was, and
// nothing here switches the display.
char EngResModes::SetCurrentSettingsToFullscreenModeEntry(int number) {
  if (!IsSetup()) {
    DebugStandardError(__PRETTY_FUNCTION__, NSTP);
    return 0;
  }
  if (number < 0 || number >= num_modes_) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Invalid mode number %d", number);
    return 0;
  }
  eng_main_window_width = modes_[number].width;
  eng_main_window_height = modes_[number].height;
  eng_main_window_bitdepth = modes_[number].bit_depth;
  return 1;
}

char EngResModes::GetWindowedModeDetails(int* width, int* height, int* bit_depth, int* refresh_rate) {
  if (!IsSetup()) {
    DebugStandardError(__PRETTY_FUNCTION__, NSTP);
    return 0;
  }
  if (eng_main_device_type != 1) return 0;
  return GetWindowedModeDetails_GL(width, height, bit_depth, refresh_rate);
}

char EngResModes::GetWindowedModeDetails_GL(int* width, int* height, int* bit_depth, int* refresh_rate) {
  if (bit_depth) *bit_depth = windowed_mode_->bit_depth;
  // Null outputs are skipped; an unknown rate is given as 0.
  if (refresh_rate) {
    *refresh_rate = windowed_mode_->num_refresh_rates == 1 ? windowed_mode_->refresh_rates[0] : 0;
  }
  int w = windowed_mode_->width, h = windowed_mode_->height;
  int dw = 0, dh = 0;
  // The desktop size, when available, takes precedence over the size noted at load time.
  if (EngMiscGetDesktopDimensions(nullptr, nullptr, &dw, &dh, 1, 1)) {
    w = dw;
    h = dh;
  }
  if (width) *width = w;
  if (height) *height = h;
  return 1;
}

char EngResModes::EnsureWindowedModeOk(int* width, int* height, int* bit_depth, int* refresh_rate) {
  if (!IsSetup()) {
    DebugStandardError(__PRETTY_FUNCTION__, NSTP);
    return 0;
  }
  if (eng_main_device_type != 1) return 0;
  return EnsureWindowedModeOk_GL(width, height, bit_depth, refresh_rate);
}

// Limits a requested window to the windowed mode: with 1920 x 1080 stored, 2560 x 900 becomes 1920
// x 900. Zero values pass through unchanged, smaller sizes are kept, and a nonzero depth is
// replaced by the stored one if it differs.
char EngResModes::EnsureWindowedModeOk_GL(int* width, int* height, int* bit_depth, int* refresh_rate) {
  if (!width || !height || !bit_depth) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Invalid Parameters");
    return 0;
  }
  if (num_modes_ <= 0) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "No resolution modes");
    return 0;
  }
  const EngResMode& d = *windowed_mode_;
  if (*width != 0 && *width > d.width) *width = d.width;
  if (*height != 0 && *height > d.height) *height = d.height;
  if (*bit_depth != 0 && *bit_depth != d.bit_depth) *bit_depth = d.bit_depth;
  if (!refresh_rate) return 1;
  if (d.num_refresh_rates <= 0) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Warning - No frequencies present.");
    *refresh_rate = 0;
    return 1;
  }
  if (highest_rate_) {
    *refresh_rate = d.refresh_rates[d.num_refresh_rates - 1];
    return 1;
  }
  // Takes the stored rate nearest to the wish; best_rate stays -1 if none was close enough to be
  // chosen.
  int best = 1000000, best_rate = -1;
  for (int i = 0; i < d.num_refresh_rates; i++) {
    int dist = Distance(d.refresh_rates[i], *refresh_rate);
    if (dist < best) {
      best = dist;
      best_rate = d.refresh_rates[i];
    }
  }
  if (best_rate < 0) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Could not get a frequency");
    return 0;
  }
  *refresh_rate = best_rate;
  return 1;
}

const char* EngResModes::GetFullScreenResModeEntryAsString(int number) {
  if (!IsSetup()) {
    DebugStandardError(__PRETTY_FUNCTION__, NSTP);
    return "";
  }
  if (number < 0 || number >= num_modes_ || !text_) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Bad mode num");
    return "";
  }
  // The one buffer is shared by calls on this object, so the next call overwrites the text; copy
  // it to keep it.
  snprintf(text_, kTextSize, "%d x %d x %d", modes_[number].width, modes_[number].height, modes_[number].bit_depth);
  return text_;
}

// Compares addresses, not contents: a caller's own copy of a mode is unknown even if its values
// match.
char EngResModes::IsKnownMode(const EngResMode* mode) {
  if (mode == windowed_mode_) return 1;
  for (int i = 0; i < num_modes_; i++) {
    if (mode == &modes_[i]) return 1;
  }
  return 0;
}

int EngResModes::GetNumAAEntriesForWindowedMode() { return GetNumAAEntriesForMode(GetWindowedMode()); }

int EngResModes::GetNumAAEntriesForFullscreenMode(int number) {
  if (!IsSetup()) {
    DebugStandardError(__PRETTY_FUNCTION__, NSTP);
    return 0;
  }
  if (number < 0 || number >= num_modes_) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Invalid Mode Number %d", number);
    return 0;
  }
  return GetNumAAEntriesForMode(&modes_[number]);
}

int EngResModes::GetNumAAEntriesForMode(const EngResMode* mode) {
  if (!IsSetup()) {
    DebugStandardError(__PRETTY_FUNCTION__, NSTP);
    return 0;
  }
  if (!mode) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Invalid parameter");
    return 0;
  }
  if (!IsKnownMode(mode)) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Unknown mode");
    return 0;
  }
  // This count must match the entries of kAATexts and the range test in GetAAEntryForModeAsString.
  return eng_main_device_type == 1 ? 4 : 0;
}

const char* EngResModes::GetAAEntryForWindowedModeAsString(int entry) {
  if (!IsSetup()) return "Not Setup.";
  return GetAAEntryForModeAsString(windowed_mode_, entry);
}

const char* EngResModes::GetAAEntryForFullscreenModeAsString(int number, int entry) {
  if (!IsSetup()) return "Not Setup.";
  if (number < 0 || number >= num_modes_) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Invalid Mode Number %d", number);
    return "";
  }
  return GetAAEntryForModeAsString(&modes_[number], entry);
}

// The mode only has to belong to this table; the text depends on the entry alone, so entry 2 gives
// "Medium [4x4]" for any known mode.
const char* EngResModes::GetAAEntryForModeAsString(const EngResMode* mode, int entry) {
  if (!IsSetup()) return "Not Setup.";
  if (!mode) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Invalid parameters");
    return "";
  }
  if (!IsKnownMode(mode)) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Unknown mode");
    return "";
  }
  if (eng_main_device_type != 1) return "";
  if (entry < 0 || entry > 3) return "???";
  return kAATexts[entry];
}
