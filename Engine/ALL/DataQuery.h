// Two small clients of the maker's web scripts, over the HTTP client and
// packed text:
// - data queries: a JSON object packed under the script's cipher key is
//   POSTed to a script, whose reply "Y " + packed JSON table becomes a
//   DataQueryResult (a result code and text cells by row and column);
// - the e-mail relay: a six-line text packed under the relay's key, sent as
//   a GET to "/cgi-bin/common/misc/ParseData.cgi"; "Y" alone is success.
// The web host is the setting "WebSiteAddress". Both block the calling (main)
// thread for at most 15 seconds.
#pragma once

#include "EngTypes.h"
#include "JsonElements.h"

// The relay's cipher key (11 characters) is a setting; this is its default.
#define DATA_SETTING_RELAY_KEY "RelayCipherKey"
#define DATA_DEFAULT_RELAY_KEY "QZ_LampFerm"
#define DATA_RELAY_PATH "/cgi-bin/common/misc/ParseData.cgi"

struct DataQueryResult {
  EngUInt32 result_code;  // "rc"
  EngUInt32 num_rows;
  EngUInt32 num_cols;
  // rows[r][c]: a heap text, or null when the reply had no value for it;
  // null when there are no rows.
  char*** rows;
};

// The address of a script of the maker's web service: the host setting and
// the path joined by exactly one '/'. 0 when it does not fit in size.
char DataMakeWebServiceUrl(const char* path, char* buffer, int size);

// Runs a data query: with an object, a POST of its packed JSON text (and its
// zero) under key; without, a GET of url. capacity 0 means 65,536 bytes.
// A new result (free with DataFreeQueryResult), or null on any failure.
DataQueryResult* DataQueryURL(const char* url, const json::Object* object, const char* key,
                              EngUInt32 capacity);
void DataFreeQueryResult(DataQueryResult* result);
// Judges a script's reply (a text of size characters and a zero, after the
// skipped leading newlines): "X " and a message, or "Y " and packed JSON under
// key; anything else fails. capacity bounds the table's cells (rows times
// columns), as a reply of that many bytes cannot hold more. The server's text
// is logged cut and printable; missing cells are logged once per reply.
DataQueryResult* DataQueryResultFromReply(const char* reply, EngUInt32 size, const char* key,
                                          EngUInt32 capacity);
// Writes the result to the debug log; 0 when a cell is missing (logged once
// per result).
char DataOutputQueryResult(const DataQueryResult* result);
// Query texts written by the client are refused: no script of the service
// runs them. Always null.
DataQueryResult* DataQuerySQL(const char* query, EngUInt32 capacity);

// Sends an e-mail through the relay; 1 when it answered "Y". Null texts are
// empty lines; with a greeting the message becomes greeting, ",", two
// newlines and the message. A text or address too long for the relay's
// 1,023 characters is refused, never cut. The relay mails only for a
// signed-in account: its user name and session token go in the POST body
// (never in the address or the log); without them the relay refuses.
char SendEmail(const char* sender_name, const char* second, const char* recipient_name,
               const char* recipient_address, const char* subject, const char* message,
               const char* greeting, const char* account_name = nullptr,
               const char* session_token = nullptr);
