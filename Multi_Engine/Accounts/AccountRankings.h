// The online rankings of network players from the web service
// ("cgi-bin/network/GetRatingsIG.fcgi"): two lists (0 competitive, 1 casual),
// each the top rows and the stretch around the player's own place. The
// request, the reply's checks, the sorting, the cells and the row colours;
// the screen 'aRNK' shows them. Main thread only; failures are logged.
#pragma once

#include <vector>

#include "EngTypes.h"

class Account;

struct AccRankingsEntry {
  EngInt32 position;  // from 0 (shown as place + 1)
  char name[20];
  EngUInt16 ranking;
  EngInt32 played;
  EngInt32 won;
  EngInt32 lost;
};
static_assert(sizeof(AccRankingsEntry) == 40, "a rankings row is 40 bytes");

struct AccRankingsList {
  double last_update = 0;  // engine time of the last request; 0 never
  std::vector<AccRankingsEntry> rows;
  EngInt32 player_position = -1;
  void Drop() {
    rows.clear();
    player_position = -1;
  }
};

enum { ACC_RANKINGS_COLUMNS = 7, ACC_RANKINGS_REFRESH_SECONDS = 120 };

// The script's cipher key is a setting; this is its default.
#define ACC_RANKINGS_SETTING_KEY "RankingsCipherKey"
#define ACC_RANKINGS_DEFAULT_KEY "QZRV_HUT_837"
#define ACC_RANKINGS_PATH "cgi-bin/network/GetRatingsIG.fcgi"

enum AccRankingsResult {
  ACC_RANKINGS_FAILED = 0,
  ACC_RANKINGS_OK = 1,
  ACC_RANKINGS_EXITING = 2,  // the service asked the client to leave the screen
};

// One request for list 0 (game type 2) or 1 (game type 3) of the account.
AccRankingsResult AccRankings_Request(const Account* account, int list, AccRankingsList* out);
// Reads the unpacked reply ({"range", "top", "values"}) into the list; bad
// rows are dropped, a malformed reply empties the list (rows read before a
// row of the wrong length stay).
char AccRankings_ReadReply(const char* json_text, AccRankingsList* list);
// Sorts by the table's column (a negative one counts as 0) and direction.
void AccRankings_Sort(AccRankingsList* list, int column, int direction);
// The index, in the current order, of the player's row; -1 for none.
int AccRankings_PlayerRow(const AccRankingsList& list);
// A cell's text into buffer; the heading for row -1.
const char* AccRankings_CellText(const AccRankingsList& list, int row, int column, char* buffer, int size);
// The colour of the row at position p, with the player at u (-1 none).
ColourRGBA AccRankings_RowColour(int p, int u);
