// The start-up settings: one 412-byte record, `resolution`, held for the
// whole run and saved as the plain file "Resolution.dat" in the program's
// data folder (little-endian, no header, byte for byte; reserved bytes kept).
// It carries what must be known before a player is loaded and before the
// window exists: display modes, texture qualities, sounds, language, the
// start-up window switch, the weekly check date, the agreement flags and the
// last player's name.
//
// ResolutionSetupModule is called once before anything else; calls before it
// log "Module not setup" and do nothing. A missing, short, long, unreadable
// or other-version file is not an error: the defaults take its place. Save
// failures show a native error popup and leave the record as it was.
// Main thread only; the record is read and written directly by its users.
#pragma once

#include <cstddef>

#include "EngMiscDate.h"
#include "EngTypes.h"

#pragma pack(push, 1)
struct ResolutionSettings {
  float settings_version;        // 0x000: accepted only when equal to the configured one
  float game_version;            // 0x004: the game version that last saved
  EngUInt8 show_startup_window;  // 0x008
  EngUInt8 reserved0[3];
  EngInt32 check_year;           // 0x00C: last weekly version check (0: none)
  EngUInt8 check_month;          // 0x010
  EngUInt8 check_day;            // 0x011
  EngUInt8 reserved1[2];
  EngUInt8 windowed;             // 0x014: 0 full screen, 1 in a window
  EngUInt8 reserved2[3];
  EngInt32 window_x, window_y;   // 0x018: -1 lets the system place the window
  EngInt32 window_width;         // 0x020
  EngInt32 window_height;        // 0x024
  EngInt32 window_bit_depth;     // 0x028
  EngInt32 fullscreen_width;     // 0x02C
  EngInt32 fullscreen_height;    // 0x030
  EngInt32 fullscreen_bit_depth; // 0x034
  EngInt32 fullscreen_frequency; // 0x038
  EngInt32 window_aa;            // 0x03C: samples, 0 off
  EngInt32 fullscreen_aa;        // 0x040
  EngUInt8 table_tex_quality;    // 0x044: 0, 1, 2 for 512, 1024, 2048
  EngUInt8 card_tex_quality;     // 0x045: 0..3
  char language[64];             // 0x046: English name of the language
  EngUInt8 language_chosen;      // 0x086
  EngUInt8 reserved3[6];
  EngUInt8 agreement_other;      // 0x08D: agreement pending, programs of a type other than 0
  EngUInt8 agreement_type0;      // 0x08E: agreement pending, programs of type 0
  EngUInt8 sounds_on;            // 0x08F
  EngUInt8 reserved_090;         // written as 0
  EngUInt8 reserved4[80];
  EngUInt8 reserved_0e1;         // written as 0
  EngUInt8 reserved5[79];
  EngUInt8 reserved_131;         // written as 1
  char last_player[32];          // 0x132: at most 31 characters
  EngUInt8 reserved6[2];
  EngInt32 reserved_154;         // written as 0
  EngUInt8 about_request;        // 0x158
  EngUInt8 reserved_159;         // written as 1
  EngUInt8 reserved_15a;         // written as 0
  EngUInt8 reserved7[65];
};
#pragma pack(pop)

static_assert(sizeof(ResolutionSettings) == 412, "ResolutionSettings");
static_assert(offsetof(ResolutionSettings, check_year) == 0x0C && offsetof(ResolutionSettings, windowed) == 0x14 &&
                  offsetof(ResolutionSettings, window_x) == 0x18 && offsetof(ResolutionSettings, fullscreen_width) == 0x2C &&
                  offsetof(ResolutionSettings, fullscreen_aa) == 0x40 &&
                  offsetof(ResolutionSettings, table_tex_quality) == 0x44 &&
                  offsetof(ResolutionSettings, language) == 0x46 && offsetof(ResolutionSettings, language_chosen) == 0x86 &&
                  offsetof(ResolutionSettings, agreement_other) == 0x8D &&
                  offsetof(ResolutionSettings, sounds_on) == 0x8F && offsetof(ResolutionSettings, reserved_0e1) == 0xE1 &&
                  offsetof(ResolutionSettings, reserved_131) == 0x131 &&
                  offsetof(ResolutionSettings, last_player) == 0x132 &&
                  offsetof(ResolutionSettings, reserved_154) == 0x154 &&
                  offsetof(ResolutionSettings, about_request) == 0x158 &&
                  offsetof(ResolutionSettings, reserved7) == 0x15B,
              "ResolutionSettings offsets");

extern ResolutionSettings resolution;

// Which web page the start-up window may offer.
typedef int ResolutionLinkType;
enum : int { RESOLUTION_LINK_HOME_PAGE = 1, RESOLUTION_LINK_FORUMS = 2 };
typedef const char* (*RESOLUTION_LINK_CB)(ResolutionLinkType type);

enum {
  RESOLUTION_NUM_FLAGS = 5,
  RESOLUTION_NUM_NAMES = 5,
  RESOLUTION_NAME_SIZE = 32,
};
// The five flags: 0 reserved, 1 music offered, 2 sounds, 3 table texture
// quality, 4 card texture quality. The five names: the window's title
// resource, the agreement's title resource, the agreement text file, the
// window's interface file and the title picture.
enum {
  RESOLUTION_FLAG_MUSIC = 1,
  RESOLUTION_FLAG_SOUNDS = 2,
  RESOLUTION_FLAG_TABLE_TEX = 3,
  RESOLUTION_FLAG_CARD_TEX = 4,
  RESOLUTION_NAME_TITLE = 0,
  RESOLUTION_NAME_AGREEMENT_TITLE = 1,
  RESOLUTION_NAME_AGREEMENT_FILE = 2,
  RESOLUTION_NAME_INTERFACE = 3,
  RESOLUTION_NAME_TITLE_PICTURE = 4,
};

struct ResolutionModuleInfo {
  EngInt32 program_name_id;  // 0: not set up
  EngInt32 program_type;     // selects the agreement flag
  float game_version;
  float settings_version;
  RESOLUTION_LINK_CB link_cb;
  char flags[RESOLUTION_NUM_FLAGS];
  char names[RESOLUTION_NUM_NAMES][RESOLUTION_NAME_SIZE];
};
extern ResolutionModuleInfo res_module_info;

// Stores the configuration (names cut to 31 characters); 1.
char ResolutionSetupModule(EngInt32 program_name_id, EngInt32 program_type, float game_version,
                           float settings_version, RESOLUTION_LINK_CB link_cb, const char flags[RESOLUTION_NUM_FLAGS],
                           const char* const names[RESOLUTION_NUM_NAMES]);
// For tests: forgets the configuration.
void ResolutionResetModule();

// The path of "Resolution.dat" in the data folder.
const char* ResolutionGetSettingsPath();
// 1 when the file was valid and applied; otherwise the defaults and 0.
char ResolutionLoadSettings();
void ResolutionSaveSettings();
void ResolutionSetDefaultResolution();
// Applies the display mode to the game's window-creation parameters; 0 with
// "Bad resolution values" for non-positive sizes or depths.
char ResolutionSetSettings();
void ResolutionEnsureWindowedModeNotTooBig();
void ResolutionUpdateSettingsFromCurrent();
void ResolutionSetupFullscreenToggleVars();
// Loads, runs the start-up window and, on a positive result, applies and
// saves; the window's result (negative: agreement refused or quit).
int ResolutionDoDialog();
// The start-up window of the platform layer (Engine/MAC): 1 start, -1 refused
// or closed, 0 the window could not be made.
int ResolutionDoDialogMac();
// Whether the agreement of this program's type is still to be accepted, and clearing it.
char ResolutionIsAgreementPending();
void ResolutionClearAgreementPending();
// The game's start-up rule: the window is skipped only when the file loaded,
// its show byte is 0 and it was saved by this game version.
char ResolutionShouldShowStartupWindow(char loaded);
// The weekly version check hook (the updater installs it); none answers 0.
// It gets the stored date of the last check and writes today's into it when
// it checks.
typedef char (*RESOLUTION_WEEKLY_CHECK_CB)(EngMiscDate* date, EngInt32 program_name_id, float game_version,
                                           EngInt32 program_type);
void ResolutionSetWeeklyCheckHook(RESOLUTION_WEEKLY_CHECK_CB cb);
// Loads the settings, runs the hook with the stored check date (program 18
// never checks), stores the date it leaves and saves the settings; the
// hook's answer.
char ResolutionDoWeeklyVersionCheck();
