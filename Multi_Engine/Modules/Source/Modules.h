// The shared modules' set-up: the game's module settings record UserModule
// with the callback that names the game's pictures, the picture-file
// substitution the engine's picture loader uses, the default lighting options
// and colour presets, the table size per screen layout, the window-corner
// picture drawn in windowed mode and the display-mode line of the debug log.
// Main thread only; ModulesSetup is called once at start-up.
#pragma once

#include <cstddef>

#include "EngLayouts.h"
#include "EngTypes.h"

class Game;
struct LightOptions;

typedef void (*MODULES_DELETE_EXTRA_USER_FILES_CB)(const char* name, char reset_only, void* context);

#pragma pack(push, 1)
// The game's module settings (216 bytes).
struct UserModule {
  EngUInt8 title_kind;             // 0x00: 1 picture (item 0), 2 animated picture (item 1), 0 none
  EngUInt8 title_alpha;            // 0x01
  EngUInt8 reserved0[18];
  EngUInt8 title_on_texture_button;  // 0x14
  char title_texture_button[35];     // 0x15
  float title_text_scale[2];         // 0x38
  float title_text_colour[4];        // 0x40
  EngUInt8 maker_text_kind;          // 0x50: 1 picture (item 11), 2 animated (item 9), 0 none
  EngUInt8 flags_off;                // 0x51
  EngUInt8 show_splash;              // 0x52
  EngUInt8 reserved1[18];
  EngUInt8 show_language_button;     // 0x65
  EngUInt8 device_button;            // 0x66
  EngUInt8 reserved2;
  EngUInt8 check_missing_players;    // 0x68
  char forums_path[64];              // 0x69
  EngUInt8 reserved3[7];
  MODULES_DELETE_EXTRA_USER_FILES_CB delete_extra_user_files_cb;  // 0xB0
  void* delete_extra_user_files_context;                          // 0xB8
  float title_width_factor;          // 0xC0
  float title_height_factor;         // 0xC4
  float title_rect[4];               // 0xC8
};
#pragma pack(pop)
static_assert(sizeof(UserModule) == 216, "UserModule");
static_assert(offsetof(UserModule, title_on_texture_button) == 0x14 && offsetof(UserModule, title_text_scale) == 0x38 &&
                  offsetof(UserModule, maker_text_kind) == 0x50 && offsetof(UserModule, show_language_button) == 0x65 &&
                  offsetof(UserModule, check_missing_players) == 0x68 && offsetof(UserModule, forums_path) == 0x69 &&
                  offsetof(UserModule, delete_extra_user_files_cb) == 0xB0 &&
                  offsetof(UserModule, title_width_factor) == 0xC0 && offsetof(UserModule, title_rect) == 0xC8,
              "UserModule");

// The record and the two country bytes that follow it.
struct ModulesUserModuleRecord {
  UserModule mod;
  char country_high_res_flags;
  char country_destroy_flags_when_done;
};
extern ModulesUserModuleRecord mwm_user_mod;

enum ModulesItem {
  MODULES_ITEM_TITLE_PICTURE = 0,
  MODULES_ITEM_TITLE_ANIMATED = 1,
  MODULES_ITEM_TITLE_TEXT = 2,
  MODULES_ITEM_MAKER_TEXT_ANIMATED = 9,
  MODULES_ITEM_RING = 10,
  MODULES_ITEM_MAKER_TEXT = 11,
  MODULES_ITEM_EFFECTS = 12,
  MODULES_ITEM_MISC = 13,
  MODULES_ITEM_MENU_BG = 14,
};
// Given an item, the game's file name or text, or null.
typedef const char* (*MODULES_GET_ITEM_FILENAME_CB)(ModulesItem item);
extern MODULES_GET_ITEM_FILENAME_CB mwm_get_item_filename_cb;

// Copies the record (when given) and stores the callback; 1.
char ModulesSetup(const UserModule* mod, MODULES_GET_ITEM_FILENAME_CB cb);

// Picture substitution. The extra callback (kept when given, the previous one
// kept for null) is asked about files the substitution map does not know.
typedef char (*MODULES_EXTRA_OVERWRITE_CB)(const ENG_CHAR* folder, const ENG_CHAR* filename, ENG_CHAR* out,
                                           EngInt32 out_size);
void ModulesSetEngPictureTextureFileOverwriteCB(MODULES_EXTRA_OVERWRITE_CB extra);
// "FernRing.png" 10, "FhText.png" 11, "TexEffects1.png" 12, "Misc.png" 13,
// "MenuBg.jpg" 14: the item's name (empty when the game names none) and 1.
// Other files: the extra callback's answer, else "Unexpected file <%s>" and 0.
char ModulesEngPictureTextureFileOverwriteCB(const ENG_CHAR* folder, const ENG_CHAR* filename, ENG_CHAR* out,
                                             EngInt32 out_size);

// Lights: ambient 0.2, system 1, set 0, position 1, height 15 and preset 0's colour.
void LightsSetDefaultOptions(LightOptions* options);
// Presets 0..3 write their colour; 4 keeps the player's; others log "Unexpected setting %d".
void LightsSetupMainColourInOptions(int preset, LightOptions* options);

// Table size in board units: 75 x 60 on the desktop. With set_board the
// board's table rectangle (1.03 x the desktop size) is handed to the board
// module through the hook below when one is installed.
typedef void (*MODULES_SET_BOARD_TABLE_CB)(Game* game, float x, float y, float width, float depth);
void Modules_SetBoardTableHook(MODULES_SET_BOARD_TABLE_CB cb);
char Modules_GetTableWidthAndHeight(Game* game, float unused1, float unused2, EngLayout layout, float* width,
                                    float* depth, char set_board);
char Modules_SetBoardSizesToDefault(Game* game, float* width, float* depth);
void Modules_GetTableWidthAndHeightMults(float* width_mult, float* height_mult, EngLayout layout);
float Modules_GetTableWidthMult(EngLayout layout);
float Modules_GetTableHeightMult(EngLayout layout);
void Modules_GetTableWidthAndHeightMultsAlt(float* width_mult, float* height_mult, EngLayout layout);
float Modules_GetTableAspectRatioAdjustAmount(EngLayout layout);
char Modules_HasInternetBeenTested(Game* game);

// The 14-pixel window-corner grip ("WinCorner.tga"), windowed mode only.
char CommonCreateMacWindowCornerTex();
void CommonDestroyMacWindowCornerTex();
void CommonRenderMacWindowCorner();

// "Res%s: [Win: %d  W:%d  H:%d  B:%d  F:%d  AA:%d]" of the engine's current
// mode; "%s" is " <index + 1>" for an index of 0 or more.
void CommonAddResolutionToLogfile(int index);
