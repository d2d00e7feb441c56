// The tournament client: the list of one program's tournaments and the
// creation of a new one, through the maker's script "/networking/ToursMain.php"
// on the web host of the setting "WebSiteAddress". Every text value sent is
// coded (EngCodedData) under the key of the setting "ToursCipherKey" with the
// Base32 alphabet of the setting "ToursAlphabet"; the script shares both.
// Requests block the main thread (at most 15 s each).
#pragma once

#include "EngIndexedList.h"
#include "EngTypes.h"

class Account;
class Game;
class MWin;
class MWinButton;

#define TOURS_SETTING_KEY "ToursCipherKey"
#define TOURS_DEFAULT_KEY "FernTourMaps"
#define TOURS_SETTING_ALPHABET "ToursAlphabet"
#define TOURS_DEFAULT_ALPHABET "ABCDEFGHIJKLMNOPQRSTUVWXYZ234567"

enum { TOURS_TYPE_CUP = 0, TOURS_TYPE_LEAGUE = 1, TOURS_TYPE_KNOCKOUT = 2, TOURS_TYPE_LADDER = 3 };
enum { TOURS_ACCESS_OPEN = 0, TOURS_ACCESS_RESTRICTED = 1 };
enum { TOURS_PASSWORD_MAX = 12 };

// One tournament, copied whole into the list.
struct TourInfo {
  EngInt32 id;
  char name[64];
  char desc1[64];
  char desc2[64];
  EngUInt8 type;    // TOURS_TYPE_*
  EngUInt8 access;  // TOURS_ACCESS_*
  char password[14];
  EngInt32 num_players;
  EngInt32 reserved1;
  EngInt32 num_games_played;
  EngInt32 reserved2;
  // For a league three characters: times each player plays each other ('1'
  // or '2'), game length ('0' short, '1' long), games per match ('1' or '2').
  char settings[32];
};

class ToursList {
 public:
  // 3 to 16 letters or digits ("No program name", "Bad program name",
  // "Invalid program name").
  char SetProgramName(const char* name);
  // Null with "Program name not setup" before one was set.
  const char* GetProgramName() const;

 private:
  char name_[32] = {0};
};

class Tours {
 public:
  // The game and the account are required ("No game", "No account").
  Tours(Game* game, Account* account, const char* program_name);
  ~Tours();
  Tours(const Tours&) = delete;
  Tours& operator=(const Tours&) = delete;
  void Exit() {}

  // Empties the list and reads the program's tournaments; 1 when a list was read.
  char GetToursList();
  // Sends the tour to be created; 1 when the server created it. Failures
  // show their error popup on the MWin (when given).
  char CreateNewTour(MWin* mwin, const TourInfo* tour);

  TourInfo* GetEditedTour() { return &edited_; }
  void ClearEditedTour();
  int GetNumTours() const { return static_cast<int>(list_.GetNumEntries()); }
  // Null for a bad index.
  const TourInfo* GetTour(int n) const;
  Account* GetAccount() const { return account_; }
  // The account of the player loaded now (the game's player changes).
  void SetAccount(Account* account) { account_ = account; }
  Game* GetGame() const { return game_; }
  const ToursList* GetProgram() const { return &program_; }

 private:
  Game* game_;
  Account* account_;
  TourInfo edited_;
  ToursList program_;
  EngIndexedList list_;
};

// The type's name ("Cup", "League", "Knockout", "Ladder"), "Unknown" otherwise.
const char* ToursGetTypeAsString(int type);
// The same as a choice's strings callback.
const char* ToursTypeStringsCB(int entry, MWinButton* button, void* user);
// Null is invalid; empty only when allowed; every character a blank, digit
// or ASCII letter, or with extras allowed one of ! @ # $ & * ( ) - = _ + / : ; " ' , . < > ?
char ToursIsStringValid(const char* text, char allow_empty, char allow_extra);

// The list reply's JSON (the text after "Y "): each element of "ToursList"
// appended to the list as a TourInfo. 0 with "json::Exception <%s>" and an
// empty list when the text is not such an object.
char ToursReadListJson(const char* json_text, EngIndexedList* list);
// What a creation reply means.
enum ToursCreateResult { TOURS_CREATED = 0, TOURS_EMPTY_REPLY, TOURS_EXISTS, TOURS_UNEXPECTED };
ToursCreateResult ToursJudgeCreateReply(const char* reply, EngUInt32 size);
// The coded text of a value, as sent (empty on failure).
char ToursCodeValue(const char* text, char* out, int size);
