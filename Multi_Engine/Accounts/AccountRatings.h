// The account's ratings and recent network games from the web service (two
// data queries, "cgi-bin/network/GetRatings.cgi" and "GetGames.cgi"), and the
// quitter report ("cgi-bin/network/UpdateStatsIG.cgi"). The Account members
// that keep the entries are declared in Account.h. Every request blocks the
// main thread for at most 15 seconds; failures are logged and reported by
// the result, no popup is shown here.
#pragma once

#include "Account.h"
#include "EngTypes.h"

struct DataQueryResult;

// The scripts' cipher keys are settings; these are their defaults.
#define ACCOUNT_SETTING_RATINGS_KEY "RatingsCipherKey"
#define ACCOUNT_DEFAULT_RATINGS_KEY "QZR_SPRUCEWM_58"
#define ACCOUNT_SETTING_GAMES_KEY "GamesCipherKey"
#define ACCOUNT_DEFAULT_GAMES_KEY "QZR_CANOPY_72"
#define ACCOUNT_SETTING_QUITTER_KEY "QuitterCipherKey"
#define ACCOUNT_DEFAULT_QUITTER_KEY "QZR_OWL_JT_65"

// The player's level and counts for a room and game type; outs may be null.
// "rc" 0 (no rating yet) succeeds and leaves the outs as they are.
char Account_GetRatingsFromServer(const char* program, const char* room, int game_type, const char* user_name,
                                  EngUInt32* played, EngUInt32* won, EngUInt32* lost, EngUInt16* level);

// Reports a player who quit a lobby game (the reporter null or empty for the
// local player itself). Carries the reporting account's session token.
char Account_ReportQuitter(const char* quitter, const char* program, const char* room_short, int game_type,
                           const char* reporter);

// The readers of the query results, for the requests and the fuzzer.
// Ratings: exactly one row of five columns of decimal numbers.
char Account_ReadRatingsResult(const DataQueryResult* result, const char* func, EngUInt32* played, EngUInt32* won,
                               EngUInt32* lost, EngUInt16* level);
// Recent games: each row of eleven columns becomes a game of the entry
// (at most 50, in the server's order); rows without a first player, or with
// a score or mask that is not a number, are dropped.
char Account_ReadNetGamesResult(const DataQueryResult* result, const char* user_name, AccountRating* rating);
