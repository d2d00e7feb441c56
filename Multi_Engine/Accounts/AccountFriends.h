// The player's friends list: people known by their e-mail address, each with
// an optional name and a connection status that the web service reports
// ("cgi-bin/friends/CheckStatuses.cgi"). One list for all local players, kept
// as packed JSON in one keychain item ("FHs", key "DataFrn"). Main thread
// only; failures are logged and reported by the result, never shown.
#pragma once

#include <string>

#include "EngTypes.h"

class Account;
class EngIndexedList;
class Game;

enum {
  FRIENDS_NAME_SIZE = 50,
  FRIENDS_EMAIL_SIZE = 100,
  FRIENDS_MAX_FRIENDS = 100,
  // A stored text of up to 15,250 characters loads.
  FRIENDS_STORE_LIMIT = 15251,
};

// Connection statuses; a negative one marks an inactive entry, which is kept
// and saved but never shown, checked or removed.
enum {
  FRIENDS_NOT_CONNECTED = 0,
  FRIENDS_CONNECTED = 1,
  FRIENDS_ALREADY_CONNECTED = 2,
  FRIENDS_NOT_VERIFIED = 3,
};

#pragma pack(push, 1)
struct FriendsListEntry {
  char name[FRIENDS_NAME_SIZE];    // may be empty
  char email[FRIENDS_EMAIL_SIZE];  // the key of the entry
  EngInt8 status;
};
#pragma pack(pop)
static_assert(sizeof(FriendsListEntry) == 151, "a friends list entry is 151 bytes");

enum FriendsDetailsType {
  FRIENDS_DETAILS_GAME_NAME = 1,  // the game's display name
  FRIENDS_DETAILS_WEB_PAGE = 2,   // the address of the game's web page
};
typedef const char* (*FRIENDS_GET_DETAILS_CB)(FriendsDetailsType type);

// The store's and the status script's cipher keys are settings; these are
// their defaults (the web service holds the status key too).
#define FRIENDS_SETTING_STORE_KEY "FriendsCipherKey"
#define FRIENDS_DEFAULT_STORE_KEY "QzTarbellMon583"
#define FRIENDS_SETTING_STATUS_KEY "FriendsStatusCipherKey"
#define FRIENDS_DEFAULT_STATUS_KEY "QzWindmosDu276"
#define FRIENDS_STORE_NAME "FHs"
#define FRIENDS_STATUS_PATH "cgi-bin/friends/CheckStatuses.cgi"

// Counting and lookups of active entries take the player's account (may be
// null): while it is set up, an entry with the account's own address is not
// active.
class Friends {
 public:
  // storage_name names the keychain folder; both must be given (fatal otherwise).
  Friends(const char* storage_name, FRIENDS_GET_DETAILS_CB details_cb);
  ~Friends();
  Friends(const Friends&) = delete;
  Friends& operator=(const Friends&) = delete;

  // Load and save the store at version 1.0.
  char Setup();
  char Save();
  // A missing, unreadable, other-version or too long store leaves an empty
  // list and fails; entries read before a malformed element stay.
  char LoadFromFile(float version);
  char SaveToFile(float version);
  // Reads the store's JSON text into the list (the loader's second half,
  // also fed by the fuzzer).
  char ReadStoreText(const char* text, float version);

  // 1 added, -1 the address is present already (in any entry), 0 failure.
  char AddFriend(const char* name, const char* email);
  void RemoveAll();
  eint GetTotalNumFriends() const;
  FriendsListEntry* GetActiveOrInactiveFriend(eint n) const;
  eint GetNumActiveFriends(const Account* account) const;
  FriendsListEntry* GetActiveFriend(const Account* account, eint n) const;
  FriendsListEntry* GetActiveFriendFromEmail(const Account* account, const char* email) const;
  eint GetNumFriendsConnected() const;
  // Removes every entry, active or not, with active entry n's address.
  char RemoveActiveFriend(const Account* account, eint n);

  // Asks the web service about the active entries with status 0 or 3 (the
  // first 100) and updates names and statuses. Succeeds without a request
  // when no entry needs asking. Does not save.
  char CheckStatusesOnline(const Account* account);
  // Applies a status reply ("Y " and packed JSON) to the list; earlier
  // updates stay when a later result is malformed.
  char ReadStatusReply(const Account* account, const char* reply);

  const char* GetDetails(FriendsDetailsType type) const;

  char CreateGraphics() { return 1; }
  void DestroyGraphics() {}
  void Tick() {}
  void Render() {}

 private:
  bool IsActive(const Account* account, const FriendsListEntry* entry) const;
  char ApplyResults(const Account* account, const char* json_text);

  std::string storage_name_;
  EngIndexedList* list_ = nullptr;
  FRIENDS_GET_DETAILS_CB details_cb_ = nullptr;
};

// The program's one list, reached through its game: the program installs it
// (null to remove it); null for any other game.
void FriendsInstall(Game* game, Friends* friends);
Friends* FriendsFromGame(Game* game);
// Saves the game's list, as every save of the loaded player does; 1 when
// there is none to save.
char FriendsSaveForGame(Game* game);
