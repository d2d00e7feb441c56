/*
 * Fills a player record with its default options, stamps and reads its version text, and carries
 * legacy fields over to their present places. UserInfoSetDefaultOptions clears the options part
 * and then has helpers fill the embedded records, so that one part can also be restored alone with
 * the same values. The version is stored as the text of a whole number and turned back into a
 * float when read. Each migration empties the first byte of the old field, so a second call on the
 * same record does nothing.
 */
#include "UserInfo.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "CardsDeckChoice.h"
#include "Country.h"
#include "EngDebug.h"
#include "EngMemory.h"
#include "Modules.h"

namespace {

// The table cameras' defaults, as the cameras module gives them.
const CameraSetting kDefaultCameras[USER_NUM_CAMERAS] = {
    {0.0f, -5.15981f, -100.0f, 0.0f, 0.0001f, 215.1699f, 30.0f, 1.279616f},
    {0.0f, -1.71589f, 12.14954f, 0.0f, 16.82251f, 100.2392f, 30.0f, 1.310369f},
    {0.0f, -1.19533f, 6.36364f, 0.0f, 27.10287f, 100.7944f, 30.0f, 1.351792f},
    {0.0f, 3.01026f, 11.78246f, 0.0f, 35.06892f, 85.51874f, 30.0f, 1.404416f},
    {0.0f, 9.318689f, 14.95327f, 0.0f, 42.05613f, 66.91589f, 30.0f, 1.440379f},
    {0.0f, -5.06131f, -100.0f, 0.0f, 0.0001f, 207.2592f, 30.0f, 1.298929f},
    {0.0f, -10.29167f, -27.10281f, 0.0f, 34.57951f, 127.2442f, 30.0f, 1.336753f},
    {0.0f, 1.27531f, 5.34909f, 0.0f, 39.63995f, 79.50245f, 30.0f, 1.46224f},
    {0.0f, 3.47492f, 12.14954f, 0.0f, 38.31782f, 88.97268f, 30.0f, 1.32757f},
    {0.0f, -2.93645f, -4.6729f, 0.0f, 58.87854f, 81.85175f, 30.0f, 1.444092f},
    {0.0f, -1.1486f, 12.14954f, 0.0f, 38.31782f, 85.30841f, 30.0f, 1.2584f},
    {0.0f, 0.0f, -100.0f, 0.0f, 0.0001f, 204.1667f, 31.1f, 1.022642f},
};

// Zeroed first, so that any byte DecksSetDefaultOptions leaves alone still holds zero when the
// record is saved.
void SetDefaultDecks(DeckOptionsNew* decks) {
  memset(decks, 0, sizeof(*decks));
  DecksSetDefaultOptions(decks, 1);
}

void SetDefaultSets(SetOptionsNew* sets) {
  memset(sets, 0, sizeof(*sets));
  sets->set_desktop = 1;
  sets->background_handheld = 1;
  sets->background_tablet = 29;
}

}  // namespace

float UserInfoGetDefaultAnimSpeed() { return 4.0f; }

void UserInfoSetDefaultRules(GameRules* rules) {
  if (!rules) return;
  memset(rules, 0, sizeof(*rules));
  rules->game_length = 2;
  rules->hearts_broken = 1;
  rules->qs_breaks = 1;
}

// All five personas are filled although num_seats is 4, so that no entry of the array is left
// without a chosen value.
void UserInfoSetDefaultPlayers(GamePlayers* players) {
  if (!players) return;
  static const EngUInt8 kPersonas[5] = {4, 1, 3, 8, 9};
  memset(players, 0, sizeof(*players));
  players->num_seats = 4;
  memcpy(players->persona, kPersonas, sizeof(kPersonas));
}

void UserInfoSetDefaultCameras(CameraOptionsNew* cameras, int camera) {
  if (!cameras) return;
  // Any negative number restores the whole table; a number from 12 up reports an error and changes
  // nothing.
  if (camera < 0) {
    memcpy(cameras->cam, kDefaultCameras, sizeof(kDefaultCameras));
  } else if (camera < USER_NUM_CAMERAS) {
    cameras->cam[camera] = kDefaultCameras[camera];
  } else {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Bad camera %d.", camera);
  }
}

// Leaves game_vars, players and the reserved bytes as they are; UserInfoSetDefaultOptions clears
// the record beforehand and fills those two parts itself.
void MpOptionsSetDefaultOptions(MpOptions* o) {
  if (!o) return;
  o->server_ip[0] = 0;
  o->port = 43410;
  o->show_coming_online = 1;
  o->show_going_offline = 1;
  o->show_number_online = 1;
  o->connection_sounds = 1;
  o->chat_sounds = 1;
  o->close_ports_on_exit = 0;
  o->chat_text_size = 75;
  o->chat_opacity = 100;
  memset(o->quitting_game_vars, 0, sizeof(o->quitting_game_vars));
}

void UserInfoSetDefaultOptions(UserInfo* info) {
  if (!info) return;
  UserOptions* o = &info->options;
  // This must come before the helpers and assignments below: they write chosen fields, and the
  // others keep the zero from here.
  memset(o, 0, sizeof(*o));
  // Deck generator texts, lights, decks, cameras, board sets, printing.
  LightsSetDefaultOptions(&o->lights);
  SetDefaultDecks(&o->decks);
  UserInfoSetDefaultCameras(&o->cameras, -1);
  o->current_camera = 1;
  SetDefaultSets(&o->sets);
  PrintCardsSetDefaultOptions(&o->print);
  // Local game.
  UserInfoSetDefaultPlayers(&o->players);
  UserInfoSetDefaultRules(&o->rules);
  // Network games.
  MpOptionsSetDefaultOptions(&o->mp);
  UserInfoSetDefaultRules(&o->mp.game_vars.rules);
  UserInfoSetDefaultPlayers(&o->mp.players);
  static const EngUInt8 kMpComputers[5] = {3, 2, 1, 0, 0};
  memcpy(o->mp.game_vars.num_computer_players, kMpComputers, sizeof(kMpComputers));
  // Sounds, display and screen choices.
  o->card_face_loading = 3;
  o->card_sounds = 1;
  o->card_sounds_volume = 0.5f;
  o->game_sounds = 1;
  o->game_sounds_volume = 0.5f;
  o->table_effects = 0;
  o->anim_speed = UserInfoGetDefaultAnimSpeed();
  o->reserved_one = 1.0f;
  o->corner_transparency = 0.5f;
  o->battery_show = 0;
  o->battery_position = 0;
  o->battery_flash_below = 15;
  o->battery_transparency = 30;
  o->player_pictures = 1;
  o->always_start = 0;
  o->brightness = 100.0f;
  o->other_games_seen = 14;
  o->reserved10[2] = 50;
  o->reserved10[3] = 80;
  // The two counters lie behind the options part, out of reach of the memset above.
  info->game_clock = 0;
  info->load_count = 0;
}

void UserInfoStampGameVersion(UserInfo* info, float version) {
  if (!info) return;
  // Rounded, not cut: 2.832f x 1000 is 2831.9999 in single precision.
  long v = lround(static_cast<double>(version) * 1000.0);
  // The ten bytes hold nine digits and the NUL; snprintf cuts anything longer.
  snprintf(info->game_version, sizeof(info->game_version), "%ld", v);
}

float UserInfoGetGameVersion(const UserInfo* info) {
  if (!info) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Not setup.");
    return 0;
  }
  // A loaded field may fill its ten bytes without a NUL, so it is copied into a buffer one byte
  // longer and ended there before parsing.
  char text[USER_VERSION_TEXT_SIZE + 1];
  memcpy(text, info->game_version, USER_VERSION_TEXT_SIZE);
  text[USER_VERSION_TEXT_SIZE] = 0;
  if (!text[0]) {
    DebugNoteAlt(0, __PRETTY_FUNCTION__, "No game version set.");
    return 0;
  }
  int v = 0;
  if (sscanf(text, "%d", &v) != 1 || v <= 0) {
    DebugStandardError(__PRETTY_FUNCTION__, OPFA);
    return 0;
  }
  return static_cast<float>(v) / 1000.0f;
}

// The 14 bytes may lack a NUL, hence the longer copy. At most 14 characters arrive, so the limit
// of 19 cuts nothing. Clearing the whole name first leaves no remains of an earlier one behind the
// new text.
void UserInfoMigrateLegacyName(UserInfo* info, const char* file) {
  if (!info || !info->legacy_name[0]) return;
  char old[sizeof(info->legacy_name) + 1];
  memcpy(old, info->legacy_name, sizeof(info->legacy_name));
  old[sizeof(info->legacy_name)] = 0;
  DebugNoteAlt(0, __PRETTY_FUNCTION__, "Old name in file [%s] (%s).", old, file ? file : "");
  memset(info->name, 0, sizeof(info->name));
  EngSafeStrcpy(info->name, old, USER_NAME_MAX + 1);
  info->legacy_name[0] = 0;
}

void UserInfoMigrateLegacyCountry(UserInfo* info) {
  if (!info || !info->legacy_country[0]) return;
  char old[sizeof(info->legacy_country) + 1];
  memcpy(old, info->legacy_country, sizeof(info->legacy_country));
  old[sizeof(info->legacy_country)] = 0;
  const char* code = CountryGetCountryCodeFromName(old);
  memset(info->country_code, 0, sizeof(info->country_code));
  EngSafeStrcpy(info->country_code, code, sizeof(info->country_code));
  info->legacy_country[0] = 0;
}
