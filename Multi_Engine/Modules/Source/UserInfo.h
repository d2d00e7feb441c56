// The player record: UserInfo (12,824 bytes) with its options part
// UserOptions (12,600 bytes from offset 0x58). The record is written whole,
// byte for byte, as the player's ".usr" profile (plain or encrypted, see
// UserClass.h), so every field sits at a fixed offset (checked below),
// multi-byte values are little-endian (this platform's order), texts are
// 8-bit and NUL-terminated inside their field, and every byte not named is
// reserved: written as zero by the defaults and kept as read on every save.
//
// Promises to the screens and modules that bind to fields: the layout below
// never changes; a UserOptions pointer is the record plus 0x58.
#pragma once

#include <cstddef>

#include "EngTypes.h"
#include "GameRulesRecord.h"

#pragma pack(push, 1)


// Seats of one game.
struct GamePlayers {
  EngUInt8 num_seats;     // 3 or 4
  EngUInt8 persona[5];    // computer persona of seats 0..4
  EngUInt8 reserved[32];
};

enum { USER_NUM_CUSTOM_BACKS = 12, USER_PATH_SIZE = 512 };

struct DeckOptionsNew {
  EngInt16 deck_desktop;        // current deck number on the desktop
  EngInt16 back_desktop;        // 0..19 standard backs, 20..31 custom backs
  EngInt16 deck_mobile;
  EngInt16 back_mobile;
  EngUInt8 four_colour;
  char custom_backs[USER_NUM_CUSTOM_BACKS][USER_PATH_SIZE];  // back 20 + k uses entry k
  EngUInt8 reserved[2048];
  EngUInt8 custom_back_loaded_mobile;
  EngUInt8 reserved2[32];
};

struct CameraSetting {
  float fx, fy, fz, side, distance, height, fov, aspect;
};

enum { USER_NUM_CAMERAS = 12 };
struct CameraOptionsNew {
  CameraSetting cam[USER_NUM_CAMERAS];
};

struct LightOptions {
  float ambient;
  EngUInt8 light_system;  // a choice of two
  EngUInt8 colour_set;    // 0..3 the presets, 4 the player's own colour
  EngUInt8 reserved[2];
  float red, green, blue;
  EngUInt8 position;      // a choice of nine
  EngUInt8 reserved2[3];
  float height;
};

struct SetOptionsNew {
  EngInt16 set_desktop;     // current board set on the desktop
  EngUInt8 editing_part;    // part being edited by the board editor
  EngUInt8 reserved[3];
  EngInt16 background_handheld;
  EngInt16 background_tablet;
  EngUInt8 reserved2[24];
  EngInt16 reserved3;
};

struct MpGameVars {
  GameRules rules;
  EngUInt8 num_computer_players[5];
};

struct MpOptions {
  char server_ip[16];  // MpSystemServerIP
  EngUInt16 port;      // the game also uses port + 1
  EngUInt8 reserved[227];
  MpGameVars game_vars;
  EngUInt8 reserved2[128];
  GamePlayers players;
  EngUInt8 reserved3;
  EngUInt8 show_coming_online;
  EngUInt8 show_going_offline;
  EngUInt8 show_number_online;
  EngUInt8 connection_sounds;
  EngUInt8 reserved4;
  EngUInt8 chat_sounds;
  EngUInt8 close_ports_on_exit;
  EngUInt8 chat_text_size;  // percent
  EngUInt8 chat_opacity;    // percent
  EngUInt8 quitting_game_vars[22];  // MpSystemPlayerQuittingGameVars, laid out by the multiplayer facade
};

struct PrintCardsOptions {
  EngUInt8 size;   // 0 A4 sheets with margins, else sheets that fit the card grid
  EngUInt8 shape;  // 0 the deck's own shape and base, 1 and 2 the print variants
  EngUInt8 blur;   // 0 no, 1 yes
};

struct DeckGenOptions {
  char editor[512];         // picture editor chosen by the player
  char editor_folder[512];  // folder last used when choosing the editor
  char upload_name[66];
  char reserved_text[82];
  char reserved_text2[302];
};

struct UserOptions {
  GameRules rules;                    // 0x0058
  GamePlayers players;                // 0x0069
  EngUInt8 reserved0;                 // 0x008F
  DeckOptionsNew decks;               // 0x0090
  EngUInt8 reserved1[2];              // 0x20BA
  CameraOptionsNew cameras;           // 0x20BC
  EngInt16 current_camera;            // 0x223C
  EngUInt8 reserved2[66];             // 0x223E
  LightOptions lights;                // 0x2280
  SetOptionsNew sets;                 // 0x229C
  EngUInt8 card_face_loading;         // 0x22C0
  EngUInt8 card_sounds;               // 0x22C1
  EngUInt8 reserved3[2];
  float card_sounds_volume;           // 0x22C4
  EngUInt8 game_sounds;               // 0x22C8
  EngUInt8 reserved4[3];
  float game_sounds_volume;           // 0x22CC
  EngInt16 table_effects;             // 0x22D0 (3: no effects)
  EngUInt8 reserved5[2];
  float anim_speed;                   // 0x22D4
  float reserved_one;                 // 0x22D8, written as 1.0
  EngUInt8 game_time_shown;           // 0x22DC
  EngUInt8 game_time_format;          // 0x22DD 0 "Seconds", 1 "Minutes"
  EngUInt8 clock_shown;               // 0x22DE
  EngUInt8 auto_hide_corner_buttons;  // 0x22DF
  EngUInt8 scores_always_shown;       // 0x22E0
  EngUInt8 reserved6[3];
  float corner_transparency;          // 0x22E4
  EngUInt8 battery_show;              // 0x22E8
  EngUInt8 battery_position;          // 0x22E9
  EngInt8 battery_flash_below;        // 0x22EA
  EngInt8 battery_transparency;       // 0x22EB
  EngUInt8 player_pictures;           // 0x22EC 0 "Off", 1 "On", 2 "Others"
  EngUInt8 always_start;              // 0x22ED
  EngUInt8 reserved7[2];
  float brightness;                   // 0x22F0
  char photo_folder[512];             // 0x22F4
  EngInt16 other_games_counter;       // 0x24F4
  EngUInt8 other_games_seen;          // 0x24F6 (14 once seen)
  EngUInt8 reserved8;
  EngUInt8 picture_position;          // 0x24F8
  EngUInt8 confirm_card_selection;    // 0x24F9
  EngUInt8 screen_rotation;           // 0x24FA
  EngUInt8 reserved9[29];
  char reserved_text[512];            // 0x2518
  EngUInt8 reserved10[5];             // 0x2718: 0, -, 50, 80, 0
  EngInt8 options_category;           // 0x271D
  EngUInt8 decks_list;                // 0x271E
  EngUInt8 deckgen_element;           // 0x271F
  EngUInt8 board_photo;               // 0x2720
  EngInt8 rules_variation;            // 0x2721
  EngUInt8 stats_tab;                 // 0x2722
  EngUInt8 stats_panel;               // 0x2723
  EngUInt8 reserved11;
  EngInt8 stats_game_type;            // 0x2725
  EngUInt8 reserved12[12];
  char reserved_text2[512];           // 0x2732
  char reserved_text3[32];            // 0x2932
  MpOptions mp;                       // 0x2952
  EngUInt8 reserved13[41];
  PrintCardsOptions print;            // 0x2B4C
  DeckGenOptions deckgen;             // 0x2B4F
  EngUInt8 reserved14[127];           // 0x3111
};

enum { USER_NAME_SIZE = 22, USER_NAME_MAX = 19, USER_VERSION_TEXT_SIZE = 10 };

struct UserInfo {
  float version;                // 0x0000, must equal the user-file version 2.0
  EngUInt16 number;             // 0x0004, 1..30000
  char legacy_name[14];         // 0x0006
  char legacy_country[68];      // 0x0014
  UserOptions options;          // 0x0058
  EngUInt32 game_clock;         // 0x3190
  EngUInt32 load_count;         // 0x3194
  char country_code[3];         // 0x3198
  char name[USER_NAME_SIZE];    // 0x319B
  char game_version[USER_VERSION_TEXT_SIZE];  // 0x31B1, "%d" of version x 1000
  EngUInt8 reserved[93];        // 0x31BB
};

#pragma pack(pop)

static_assert(sizeof(GamePlayers) == 38, "GamePlayers");
static_assert(sizeof(DeckOptionsNew) == 8234, "DeckOptionsNew");
static_assert(offsetof(DeckOptionsNew, reserved) == 0x1809, "DeckOptionsNew reserved");
static_assert(offsetof(DeckOptionsNew, custom_back_loaded_mobile) == 0x2009, "DeckOptionsNew loaded");
static_assert(sizeof(CameraOptionsNew) == 384, "CameraOptionsNew");
static_assert(sizeof(LightOptions) == 28, "LightOptions");
static_assert(offsetof(LightOptions, position) == 20 && offsetof(LightOptions, height) == 24, "LightOptions");
static_assert(sizeof(SetOptionsNew) == 36, "SetOptionsNew");
static_assert(offsetof(SetOptionsNew, background_tablet) == 8 && offsetof(SetOptionsNew, reserved3) == 34,
              "SetOptionsNew");
static_assert(sizeof(MpGameVars) == 22, "MpGameVars");
static_assert(sizeof(MpOptions) == 465, "MpOptions");
static_assert(offsetof(MpOptions, port) == 0x10 && offsetof(MpOptions, game_vars) == 0xF5 &&
                  offsetof(MpOptions, players) == 0x18B && offsetof(MpOptions, show_coming_online) == 0x1B2 &&
                  offsetof(MpOptions, chat_sounds) == 0x1B7 && offsetof(MpOptions, chat_opacity) == 0x1BA &&
                  offsetof(MpOptions, quitting_game_vars) == 0x1BB,
              "MpOptions");
static_assert(sizeof(DeckGenOptions) == 1474, "DeckGenOptions");
static_assert(offsetof(DeckGenOptions, upload_name) == 0x400 && offsetof(DeckGenOptions, reserved_text) == 0x442 &&
                  offsetof(DeckGenOptions, reserved_text2) == 0x494,
              "DeckGenOptions");
static_assert(sizeof(UserOptions) == 12600, "UserOptions");

#define USER_OPT_AT(field, off) static_assert(offsetof(UserOptions, field) + 0x58 == (off), #field)
USER_OPT_AT(players, 0x69);
USER_OPT_AT(decks, 0x90);
USER_OPT_AT(cameras, 0x20BC);
USER_OPT_AT(current_camera, 0x223C);
USER_OPT_AT(lights, 0x2280);
USER_OPT_AT(sets, 0x229C);
USER_OPT_AT(card_face_loading, 0x22C0);
USER_OPT_AT(card_sounds_volume, 0x22C4);
USER_OPT_AT(game_sounds, 0x22C8);
USER_OPT_AT(game_sounds_volume, 0x22CC);
USER_OPT_AT(table_effects, 0x22D0);
USER_OPT_AT(anim_speed, 0x22D4);
USER_OPT_AT(reserved_one, 0x22D8);
USER_OPT_AT(game_time_shown, 0x22DC);
USER_OPT_AT(scores_always_shown, 0x22E0);
USER_OPT_AT(corner_transparency, 0x22E4);
USER_OPT_AT(battery_show, 0x22E8);
USER_OPT_AT(always_start, 0x22ED);
USER_OPT_AT(brightness, 0x22F0);
USER_OPT_AT(photo_folder, 0x22F4);
USER_OPT_AT(other_games_counter, 0x24F4);
USER_OPT_AT(other_games_seen, 0x24F6);
USER_OPT_AT(picture_position, 0x24F8);
USER_OPT_AT(screen_rotation, 0x24FA);
USER_OPT_AT(reserved_text, 0x2518);
USER_OPT_AT(reserved10, 0x2718);
USER_OPT_AT(options_category, 0x271D);
USER_OPT_AT(rules_variation, 0x2721);
USER_OPT_AT(stats_game_type, 0x2725);
USER_OPT_AT(reserved_text2, 0x2732);
USER_OPT_AT(reserved_text3, 0x2932);
USER_OPT_AT(mp, 0x2952);
USER_OPT_AT(print, 0x2B4C);
USER_OPT_AT(deckgen, 0x2B4F);
USER_OPT_AT(reserved14, 0x3111);
#undef USER_OPT_AT

static_assert(sizeof(UserInfo) == 12824, "UserInfo");
static_assert(offsetof(UserInfo, number) == 0x04 && offsetof(UserInfo, legacy_name) == 0x06 &&
                  offsetof(UserInfo, legacy_country) == 0x14 && offsetof(UserInfo, options) == 0x58 &&
                  offsetof(UserInfo, game_clock) == 0x3190 && offsetof(UserInfo, load_count) == 0x3194 &&
                  offsetof(UserInfo, country_code) == 0x3198 && offsetof(UserInfo, name) == 0x319B &&
                  offsetof(UserInfo, game_version) == 0x31B1 && offsetof(UserInfo, reserved) == 0x31BB,
              "UserInfo");

enum { USER_INFO_SIZE = 12824, USER_OPTIONS_SIZE = 12600 };

// Default speed of the card animations on the desktop.
float UserInfoGetDefaultAnimSpeed();

// Every default of the options part: clears the 12,600 bytes and writes the
// values of each embedded record (rules, seats, decks, cameras, lights, board
// sets, sounds, battery, network options, printing, deck generator) and
// zeroes the two counters at 0x3190 and 0x3194. The header, country, name
// and version text are untouched. The game's default-options callback calls it.
void UserInfoSetDefaultOptions(UserInfo* info);

// The embedded records' defaults, as the options screens restore them.
void UserInfoSetDefaultRules(GameRules* rules);
void UserInfoSetDefaultPlayers(GamePlayers* players);
// One camera (0..11) or, with -1, all twelve.
void UserInfoSetDefaultCameras(CameraOptionsNew* cameras, int camera);
void MpOptionsSetDefaultOptions(MpOptions* options);  // nothing for null

// Writes "%d" of version x 1000, rounded to the nearest integer (2.832 gives
// "2832"), into the version text at 0x31B1.
void UserInfoStampGameVersion(UserInfo* info, float version);
// The stamped version / 1000: 0 with the note "No game version set." for an
// empty text, 0 with "Operation failed." for a value of 0 or less, 0 with
// "Not setup." for no record.
float UserInfoGetGameVersion(const UserInfo* info);

// Legacy fields of older records, applied on load in this order.
// A non-empty legacy name (0x06) moves into the name (19 characters kept) with
// the note "Old name in file [%s] (%s)."; its first byte is cleared.
void UserInfoMigrateLegacyName(UserInfo* info, const char* file);
// A non-empty legacy country name (0x14) becomes the country code through the
// country table ("??" when unknown); its first byte is cleared.
void UserInfoMigrateLegacyCountry(UserInfo* info);
