// A local player's online account: its record (AccountOptions, also the
// image of the player's ".acc" file), its ratings and recent network games
// per lobby room and game type (AccountRating entries, kept in the ".acr"
// file), its login state and its avatar texture. Every loaded player owns
// exactly one Account.
//
// Promises:
// - Both files have the exact byte layouts below: ".acc" is one encrypted
//   block of the engine's AES file format (16-byte vector + 336 bytes = 352),
//   ".acr" the blocks of the version 1000 (20 bytes), the count N (20 bytes)
//   and N entries (6,668 bytes each). Both are written through a temporary
//   file and a rename, so a failed write leaves the old file.
// - A damaged, undecipherable or foreign ".acc" (version not 100) is deleted
//   at load and the account starts empty; the ".acr" beside it is still
//   loaded. A damaged ".acr" is deleted and the ratings start empty.
// - The record's password-hash field is never filled: the hash is a password
//   to the web service, so it is not kept on disk. The account's session
//   with the service lives in the keychain (AccountSession.h).
// - Nothing here blocks or talks to the network; the requests are in
//   AccountRequests.h and the avatar operations in AccountAvatar.h.
// Main thread only.
#pragma once

#include <cstddef>
#include <vector>

#include "EngTypes.h"

class Game;
class EngTexture;

typedef int AccountType;  // 1 own account, 2 Facebook, 3 Google
enum { ACCOUNT_TYPE_OWN = 1, ACCOUNT_TYPE_FACEBOOK = 2, ACCOUNT_TYPE_GOOGLE = 3 };

// 0 "Show All", 1 to 3 "Hide Black 1" to "Hide Black 3", 4 to 6 "Hide White 1" to "Hide White 3".
typedef EngUInt8 AccountAvatarBlendType;
enum { ACCOUNT_NUM_BLEND_TYPES = 7 };
extern const char* const account_avatar_blend_strs[ACCOUNT_NUM_BLEND_TYPES];

enum {
  ACCOUNT_OPTIONS_VERSION = 100,
  ACCOUNT_RATINGS_VERSION = 1000,
  ACCOUNT_USER_NAME_SIZE = 20,  // 19 characters and a zero
  ACCOUNT_EMAIL_SIZE = 100,
  ACCOUNT_MAX_NET_GAMES = 50,
  ACCOUNT_MAX_GAME_PLAYERS = 4,
};

#pragma pack(push, 1)
// The ".acc" record, little-endian.
struct AccountOptions {
  EngInt32 version;             // always 100
  char user_name[20];
  char password_hash[49];       // kept empty (see above)
  char service_id[22];          // "F_..." or "G_..."; empty for own accounts
  EngUInt8 verified;
  EngUInt8 setup;               // 1 when signed in
  char email[100];
  char country_code[3];
  char avatar_ext[5];           // without the dot; empty for no avatar
  EngUInt8 avatar_blend;        // AccountAvatarBlendType
  EngUInt8 reserved1[64];
  EngUInt8 type;                // AccountType
  EngUInt8 program_added;       // this program registered with the account
  EngUInt8 reserved2[64];
};

struct AccountNetGamePlayer {
  char name[20];
  EngInt16 score;
  EngUInt8 left;    // left the game early
  EngUInt8 me;      // the account's own player
  EngUInt8 top;     // the score of the first player who stayed
  EngUInt8 bottom;  // the score of the last player who stayed
};

struct AccountNetGame {
  EngInt8 num_players;  // 1 to 4
  EngUInt8 reserved;
  AccountNetGamePlayer players[ACCOUNT_MAX_GAME_PLAYERS];
  char date[24];  // "YYYY-MM-DD" as the server sends it
};

// One lobby room and game type.
struct AccountRating {
  char room_name[64];
  EngInt8 game_type;  // negative: an invalid entry
  EngUInt8 reserved1[3];
  EngUInt32 played;
  EngUInt32 won;
  EngUInt32 lost;
  EngUInt16 level;
  EngUInt8 needs_update;
  EngUInt8 reserved2;
  EngInt32 num_games;  // 0 to 50 valid entries of games
  AccountNetGame games[ACCOUNT_MAX_NET_GAMES];
  EngUInt8 reserved3[64];
};
#pragma pack(pop)

static_assert(sizeof(AccountOptions) == 336, "the account record is 336 bytes");
static_assert(offsetof(AccountOptions, user_name) == 4 && offsetof(AccountOptions, password_hash) == 24 &&
                  offsetof(AccountOptions, service_id) == 73 && offsetof(AccountOptions, verified) == 95 &&
                  offsetof(AccountOptions, setup) == 96 && offsetof(AccountOptions, email) == 97 &&
                  offsetof(AccountOptions, country_code) == 197 && offsetof(AccountOptions, avatar_ext) == 200 &&
                  offsetof(AccountOptions, avatar_blend) == 205 && offsetof(AccountOptions, reserved1) == 206 &&
                  offsetof(AccountOptions, type) == 270 && offsetof(AccountOptions, program_added) == 271 &&
                  offsetof(AccountOptions, reserved2) == 272,
              "account record offsets");
static_assert(sizeof(AccountNetGamePlayer) == 26 && offsetof(AccountNetGamePlayer, score) == 20,
              "a game's player is 26 bytes");
static_assert(sizeof(AccountNetGame) == 130 && offsetof(AccountNetGame, players) == 2 &&
                  offsetof(AccountNetGame, date) == 106,
              "a recent game is 130 bytes");
static_assert(sizeof(AccountRating) == 6652 && offsetof(AccountRating, game_type) == 64 &&
                  offsetof(AccountRating, played) == 68 && offsetof(AccountRating, won) == 72 &&
                  offsetof(AccountRating, lost) == 76 && offsetof(AccountRating, level) == 80 &&
                  offsetof(AccountRating, needs_update) == 82 && offsetof(AccountRating, num_games) == 84 &&
                  offsetof(AccountRating, games) == 88 && offsetof(AccountRating, reserved3) == 6588,
              "a rating entry is 6,652 bytes");

// The module settings, set once by the game before any Account exists.
extern char account_globals_setup;
extern int account_store_program_in_user_account;
extern int account_use_ratings;
extern int account_use_competetive_and_causal_games;
extern int account_store_net_games;
extern EngInt16 account_max_players;

// Stores the five settings and passes the competitive-and-casual flag to the lobby.
void Account_SetGlobalVariables(int store_program_in_user_account, int use_ratings,
                                int use_competetive_and_causal_games, int store_net_games, EngInt16 max_players);
// Each 1 when its setting is 1; before the settings are set, "Not setup." and 0.
char Account_AreRatingsAvailable();
char Account_AreNetGamesStored();
char Account_IsProgramStoredInUserAccount();

class Account {
 public:
  // Ends the program (an assertion) without the settings, without a game or
  // with a program name that is not letters and digits.
  Account(Game* game, const char* program_name);
  ~Account();
  Account(const Account&) = delete;
  Account& operator=(const Account&) = delete;

  // After a sign-in: the record is filled anew (the avatar extension and
  // blend type are kept), the ratings emptied, the account set up. 0 with
  // "Bad parameters." for an empty name or e-mail or a null country code.
  char SetupFromNetworkAccount(AccountType type, const char* user_name, const char* password_hash,
                               const char* service_id, const char* email, const char* country_code, char verified);
  char FillExtraUserInfo();

  // Empty: no user name. Set up (also "connected"): a name and the set-up
  // byte 1; inconsistent records log "Internal error." / "Internal error 2."
  // and answer 0. Verified: set up and the verified byte.
  char IsSetup() const;
  char IsConnected() const { return IsSetup(); }
  char IsVerified() const;

  // The user name; an empty one logs "Not setup." (the text is still returned).
  const char* GetUserName() const;
  const char* GetProgramName() const { return program_name_; }
  const char* GetCountryCode() const { return options_.country_code; }
  const char* GetCountryName() const { return country_name_; }
  const char* GetEmail() const { return options_.email; }
  const char* GetAvatarExtension() const { return options_.avatar_ext; }
  AccountAvatarBlendType GetAvatarBlendType() const { return options_.avatar_blend; }
  AccountOptions* GetOptions() { return &options_; }
  Game* GetGame() const { return game_; }

  char UpdateCountryCode(const char* code);
  // Stores the extension (4 characters at most; null clears it) and reloads
  // the avatar texture when a graphics device exists. Always 1.
  char UpdateAvatarExtension(const char* extension);

  char LoadFromUserFileIfExists(const char* player_name);
  char LoadFromFile(const char* path);
  char LoadRatingsFromFile(const char* path);
  char SaveToUserFile(const char* player_name);
  char SaveToFile(const char* path);
  char SaveRatingsToFile(const char* path);
  // The record emptied (version 100), the country name and ratings cleared.
  void SetDefaultOptions();

  // The avatar (AccountAvatar.cpp): "<user>.<ext>" into the account's own
  // buffer, or null when not set up or without an avatar; the full path in
  // the "Users" folder (a new heap text, free with EngFree) or null.
  const char* GetAvatarFilename();
  char* GetAvatarFullFilename();
  char CreateGraphics(AccountAvatarBlendType blend_type);
  void DestroyGraphics();
  char ReloadAvatarTexture(AccountAvatarBlendType blend_type);
  EngTexture* GetAvatarTexture() const { return avatar_texture_; }

  // The requests of the account itself (AccountRequests.cpp).
  char GetUserInfoFromServer();
  char Disconnect();
  char AddGameToNetUsersDbIfNeeded();
  char ReSendActivationEmail(class MWin* mwin, char show_popups);

  // Ratings and recent games (AccountRatings.cpp).
  char SetCurrentRoomAndGameType(const char* room, int game_type);
  AccountRating* GetRatingForRoomNameAndGameType(const char* room, int game_type, int* index, char report);
  AccountRating* GetCurrentRating(char report);
  int GetCurrentRatingIndex() const { return current_rating_; }
  int GetNumRatings() const { return static_cast<int>(ratings_.size()); }
  AccountRating* GetRating(int index) {
    return index >= 0 && index < GetNumRatings() ? &ratings_[static_cast<size_t>(index)] : nullptr;
  }
  char NetworkGameHasBeenFinished(const char* room, int game_type);
  char UpdateCurrentRatingsFromServer();
  char UpdateCurrentNetGamesFromServer(AccountRating* rating);

  void StatusUpdated() { next_info_refresh_ = 0; }
  double GetNextInfoRefresh() const { return next_info_refresh_; }

 private:
  void ClearRecord();

  Game* game_;
  char* program_name_;
  AccountOptions options_;
  char country_name_[64];
  EngTexture* avatar_texture_;
  double next_info_refresh_;
  char avatar_filename_[64];
  int current_rating_;
  std::vector<AccountRating> ratings_;
};
