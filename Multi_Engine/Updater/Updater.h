// The update check and download. The check asks the maker's web service
// ("/cgi-bin/common/updater/CheckVersionV2.cgi" on the web host of the
// setting "WebSiteAddress") whether a newer version of a program exists and
// shows its answer in a small desktop window (SWin); the program compares
// nothing itself, it only looks for the reply's markers. A download (from the
// answer, or a link the other-games list gives) goes over http or https with
// the peer verified (a moved file is followed over http or https only, and
// from https only to https) to the part file "Download.part" in the data
// folder, then to the user's Desktop folder; a ".zip" from the other-games
// list is unpacked into a new folder there (UpdaterArchive.h) and removed.
// Nothing downloaded is ever run. Main thread only; every call blocks while
// its window shows.
#pragma once

#include "EngMiscDate.h"
#include "EngTypes.h"

class SWin;

// The maker's programs (1 to 16; 15 is not used) and the four program types.
enum UpdaterProgramName : EngInt32 {
  UPDATER_PROGRAM_PATIENCE = 1,
  UPDATER_PROGRAM_SPADES = 2,
  UPDATER_PROGRAM_CRIBBAGE = 3,
  UPDATER_PROGRAM_BACKGAMMON = 4,
  UPDATER_PROGRAM_WHIST = 5,
  UPDATER_PROGRAM_EUCHRE = 6,
  UPDATER_PROGRAM_HEARTS = 7,
  UPDATER_PROGRAM_RUMMY = 8,
  UPDATER_PROGRAM_DOMINOES = 9,
  UPDATER_PROGRAM_DRAUGHTS = 10,
  UPDATER_PROGRAM_TILES = 11,
  UPDATER_PROGRAM_BRIDGE = 12,
  UPDATER_PROGRAM_PINOCHLE = 13,
  UPDATER_PROGRAM_CANASTA = 14,
  UPDATER_PROGRAM_COLLECTION = 16,
};
enum UpdaterProgramType : EngInt32 {
  UPDATER_TYPE_FULL = 0,
  UPDATER_TYPE_LITE = 1,
  UPDATER_TYPE_TRIAL = 2,
  UPDATER_TYPE_STORE = 3,
};

enum {
  UPDATER_URL_SIZE = 512,
  UPDATER_REPLY_SIZE = 2048,
  UPDATER_LINK_SIZE = 256,
};

// The check: the checking window, the request and, for a newer version, the
// answer window with "Close" and "Download". 1 when a download was attempted
// (whatever its outcome), 0 otherwise. Its signature is the start-up
// window's updater hook.
char Updater(EngInt32 program_name, float version, EngInt32 program_type);

// The weekly check (the start-up settings' hook): nothing (0) while the
// stored date of the last check is later than today minus 7 days;
// otherwise the date becomes today, before the check runs so that a failed
// check waits a week too, and Updater's answer is returned. 0 without a date.
char UpdaterDoWeeklyVersionCheck(EngMiscDate* date, EngInt32 program_name, float version, EngInt32 program_type);
// The same with today's date given.
char UpdaterDoWeeklyVersionCheck(EngMiscDate* date, const EngMiscDate& today, EngInt32 program_name, float version,
                                 EngInt32 program_type);

// Downloads the link (a custom download), or with null the link of the last
// reply. 1 when a download was attempted, 0 when the link is unusable
// ("Internal Error 3." shown).
char UpdaterStartDownload(const char* link);

// Builds the request URL and records the program; 0 with "Unknown program
// name" for a value outside the list (the URL is then left as it was).
char UpdaterSetupUrl(EngInt32 program_name, float version, EngInt32 program_type);
// The recorded program's display name; with the flag clear the two products
// that have editions name the edition. Null with "Unknown program name".
const char* UpdaterGetProgramName(char plain);
// The last request URL, or null with "No url.".
const char* UpdaterGetURL();

// What a check's reply says.
struct UpdaterReply {
  char error;                       // empty, or a space and "X" first
  char newer;                       // holds "is out of date."
  char has_link;                    // a download link was taken
  char link[UPDATER_LINK_SIZE];     // the link, when taken
  char text[UPDATER_REPLY_SIZE];    // the reply as shown: cut at the link's marker
};
// Reads a reply (at most 2047 bytes are looked at). Always fills the record.
void UpdaterParseReply(const char* reply, EngUInt32 length, UpdaterReply* out);

// 1 when a download link may follow a check made at check_url: after an
// https check only an https link, after a plain one an http or https link.
char UpdaterLinkKeepsScheme(const char* check_url, const char* link);

// The file name of a download link: the text after its last '/'. 0 for an
// empty link, one without '/', or a name that is empty, starts with '.' or
// holds anything but letters, digits, '.', '_' and '-' (at most 64 bytes).
char UpdaterGetLinkFilename(const char* link, char* name, int size);

// The windows the updater shows and the indices of their controls.
enum UpdaterWindow { UPDATER_WINDOW_CHECKING = 0, UPDATER_WINDOW_ANSWER = 1, UPDATER_WINDOW_DOWNLOAD = 2 };
enum {
  UPDATER_CONTROL_TEXT = 0,      // every window's text
  UPDATER_CONTROL_CLOSE = 1,     // answer window
  UPDATER_CONTROL_DOWNLOAD = 2,  // answer window
  UPDATER_CONTROL_CANCEL = 1,    // download window
};
// Tests: called at every pass of the open window's events with the window and
// its dialog, so that a test can read its texts and press its buttons.
typedef void (*UpdaterDriver)(UpdaterWindow window, SWin* swin, void* data);
void UpdaterSetDriver(UpdaterDriver driver, void* data);
// Tests: the unpacking limits (0 restores the defaults).
void UpdaterSetUnpackLimits(EngUInt64 max_bytes, EngUInt32 max_entries);
