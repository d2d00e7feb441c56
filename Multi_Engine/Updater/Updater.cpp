/*
 * Asks a web script whether a newer version of a program exists and, when the player wants it,
 * downloads the file to the Desktop. The check opens a window, builds the address, parses the
 * reply and shows the answer; its Download button leads on to UpdaterStartDownload, which fetches
 * into a part file and moves that only once it is complete. A caller may also start a download
 * directly with its own link, and a zip file is then unpacked too. All steps share the up_
 * variables, with one window, one address and one link, so only one run can be active at a time.
 */
#include "Updater.h"

#include <curl/curl.h>
#include <strings.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "CurlInterface.h"
#include "DataQuery.h"
#include "EngDebug.h"
#include "EngFile.h"
#include "EngInternet.h"
#include "EngLanguages.h"
#include "EngMainClock.h"
#include "EngMemory.h"
#include "EngMisc.h"
#include "EngMiscSleep.h"
#include "PrefFolder.h"
#include "SWin.h"
#include "UpdaterArchive.h"

namespace {

const char* const kScript = "/cgi-bin/common/updater/CheckVersionV2.cgi";
// This build's platform word in the query.
const char* const kPlatformWord = "Linux";
const char* const kLinkMarker = "#DL:<";
// This phrase in the reply's text is the only sign of a newer version, so the script's wording is
// part of the protocol: a reworded reply reads as nothing new.
const char* const kNewerMarker = "is out of date.";
const char* const kPartFile = "Download.part";
const int kCheckTimeOut = 5;
// A download may be large and slow: it is given up when nothing arrives for
// a minute, and in any case after an hour.
const long kDownloadConnectTimeOut = 20;
const long kDownloadStallSeconds = 60;
const long kDownloadTotalTimeOut = 3600;
// The LL makes the product 64 bits wide; 2147483648 does not fit a 32-bit int.
const curl_off_t kMaxDownloadBytes = 2LL * 1024 * 1024 * 1024;
const long kDownloadMaxRedirects = 5;

struct ProgramInfo {
  EngInt32 value;
  const char* word;  // the query word
  const char* name;  // the display name
  const char* lite;  // the Lite edition's name, for the products that have editions
};

// FindProgram searches by value, so the order of the rows is free. A row without a lite name shows
// its plain name for the Lite type as well.
const ProgramInfo kPrograms[] = {
    {UPDATER_PROGRAM_PATIENCE, "Patience", "Fernhollow Patience", nullptr},
    {UPDATER_PROGRAM_SPADES, "Spades", "Fernhollow Spades", "Fernhollow Spades Lite"},
    {UPDATER_PROGRAM_CRIBBAGE, "Cribbage", "Fernhollow Cribbage", nullptr},
    {UPDATER_PROGRAM_BACKGAMMON, "Backgammon", "Fernhollow Backgammon", nullptr},
    {UPDATER_PROGRAM_WHIST, "Whist", "Fernhollow Whist", nullptr},
    {UPDATER_PROGRAM_EUCHRE, "Euchre", "Fernhollow Euchre", nullptr},
    {UPDATER_PROGRAM_HEARTS, "Hearts", "Fernhollow Hearts", "Fernhollow Hearts Lite"},
    {UPDATER_PROGRAM_RUMMY, "Rummy", "Fernhollow Rummy", nullptr},
    {UPDATER_PROGRAM_DOMINOES, "Dominoes", "Fernhollow Dominoes", nullptr},
    {UPDATER_PROGRAM_DRAUGHTS, "Draughts", "Fernhollow Draughts", nullptr},
    {UPDATER_PROGRAM_TILES, "Tiles", "Fernhollow Tiles", nullptr},
    {UPDATER_PROGRAM_BRIDGE, "Bridge", "Fernhollow Bridge", nullptr},
    {UPDATER_PROGRAM_PINOCHLE, "Pinochle", "Fernhollow Pinochle", nullptr},
    {UPDATER_PROGRAM_CANASTA, "Canasta", "Fernhollow Canasta", nullptr},
    {UPDATER_PROGRAM_COLLECTION, "Collection", "Fernhollow Games Collection", nullptr},
};
// Indexed by the program type; UpdaterSetupUrl refuses types outside 0 to 3 before it reads here.
const char* const kTypeWords[4] = {"Full", "Lite", "Trial", "Store"};

// The one dialog of the run and the module's state between calls.
SWin up_swin;
// The button that shows the progress text, or -1 when the window has none. It belongs to the
// current window and is reset whenever that window is opened or closed.
int up_text_but = -1;
char up_url[UPDATER_URL_SIZE];
char up_reply[UPDATER_REPLY_SIZE];
char up_link[UPDATER_LINK_SIZE];
// Set by a successful UpdaterSetupUrl. It is still null when a download is started with a link
// before any check, so users of the name need a fallback.
const ProgramInfo* up_program = nullptr;
EngInt32 up_program_type = 0;
char up_download_requested = 0;
char up_custom_download = 0;
UpdaterWindow up_window = UPDATER_WINDOW_CHECKING;
UpdaterDriver up_driver = nullptr;
void* up_driver_data = nullptr;
UpdaterUnpackLimits up_limits = {0, 0};

const ProgramInfo* FindProgram(EngInt32 value) {
  for (const ProgramInfo& p : kPrograms)
    if (p.value == value) return &p;
  return nullptr;
}

const char* Text(const char* token, const char* english) { return EngLanguagesGetStringIfExists(token, english); }

// ---- the dialog

char ProcessWindowMessages() {
  // Handles events in up to 100 short passes and returns 0 once the window is gone. A quit request
  // ends the passes early but may still return 1, so loops that wait for a button must test
  // IsQuitRequested as well.
  if (!up_swin.IsWindowCreated()) return 0;
  char open = 1;
  for (int pass = 0; pass < 100 && open; pass++) {
    open = up_swin.ProcessAnyWindowsMessages();
    // The driver runs after the events of each pass, and what it does to the window is seen by the
    // quit test just below.
    if (up_driver) up_driver(up_window, &up_swin, up_driver_data);
    EngMiscCallPlatformSleepFunc(0.0001);
    if (!open || up_swin.IsQuitRequested()) break;
  }
  return open;
}

char OpenWindow(UpdaterWindow which, int width, int height) {
  // There is only one SWin object, so the window of the previous step has to go before the next is
  // created.
  if (up_swin.IsWindowCreated()) up_swin.DestroyMainWindow();
  SWinCreateInfo info;
  memset(&info, 0, sizeof(info));
  info.x = -1;
  info.y = -1;
  info.width = width;
  info.height = height;
  info.colour[0] = info.colour[1] = info.colour[2] = 0.94f;
  // Reset before the creation, so that a failed one does not leave the index of a button in the
  // destroyed window.
  up_text_but = -1;
  up_window = which;
  if (!up_swin.CreateMainWindow(&info)) {
    DebugErrorAlt("Updater", "Could not open the updater's window");
    return 0;
  }
  return 1;
}

void CloseWindow() {
  if (up_swin.IsWindowCreated()) up_swin.DestroyMainWindow();
  up_text_but = -1;
}

void ClearText() {
  if (up_text_but < 0) return;
  up_swin.SetButtonText(up_text_but, "");
  ProcessWindowMessages();
}

void AppendText(const char* text) {
  if (up_text_but < 0) return;
  char current[5001];
  current[0] = 0;
  up_swin.GetButtonText(up_text_but, current, sizeof(current));
  std::string joined = std::string(current) + (text ? text : "");
  up_swin.SetButtonText(up_text_but, joined.c_str());
  ProcessWindowMessages();
}

// Keeps the window's events flowing for the seconds of the engine clock.
void WaitWithWindow(double seconds) {
  // Ends early when the window is closed, and at once when there is none, because
  // ProcessWindowMessages then returns 0.
  const double end = EngMainUpdateCurrentTime() + seconds;
  while (EngMainUpdateCurrentTime() < end && ProcessWindowMessages()) EngMiscCallPlatformSleepFunc(0.01);
}

void QuitCB(SWin* swin, void*) { swin->QuitWindowLoop(); }

// Only notes the wish and ends the loop; Updater starts the download after it has closed the
// answer window.
void DownloadCB(SWin* swin, void*) {
  up_download_requested = 1;
  swin->QuitWindowLoop();
}

// Runs inside the event handling of ProgressCB, which then sees the quit request in the same
// report and stops the transfer.
void CancelDownloadCB(SWin* swin, void*) {
  DebugInfoAlt("UpdaterCancelDownloadCB", "CANCEL");
  swin->QuitWindowLoop();
}

// ---- the check

// Reads the check script's reply into up_reply; 1 when a reply was read.
char ReadReply(char* status, size_t status_size) {
  // The status text is written only on failure; on success the caller must not read it.
  if (!EngInternetIsConnected()) {
    snprintf(status, status_size, "No connection to the internet found");
    return 0;
  }
  EngUInt32 length = 0;
  up_reply[0] = 0;
  if (EngInternetConnectAndReadURL(up_url, up_reply, sizeof(up_reply), &length, nullptr, nullptr, kCheckTimeOut,
                                   0) != 1) {
    snprintf(status, status_size, "Could not read result from the URL");
    return 0;
  }
  // A reply that fills the buffer gives up its last byte for the terminator; using the length
  // unclamped would write past the end.
  up_reply[length < sizeof(up_reply) ? length : sizeof(up_reply) - 1] = 0;
  return 1;
}

// The end of a check that took nothing: the text for two seconds.
char EndCheck(const char* text) {
  // The result is the fixed 0 that Updater passes on, meaning that no download was started.
  ClearText();
  AppendText(text);
  ProcessWindowMessages();
  WaitWithWindow(2.0);
  CloseWindow();
  return 0;
}

// ---- the download

struct Transfer {
  FILE* file = nullptr;
  curl_off_t written = 0;
  const char* file_name = nullptr;
  // Starts at a value that no percentage gives, so that the first report at 0.0 % is drawn too.
  int shown_tenths = -1;
};

size_t WriteCB(char* data, size_t size, size_t count, void* context) {
  Transfer* t = static_cast<Transfer*>(context);
  const size_t n = size * count;
  // Counts the bytes really received, so the limit holds whatever size the server announced.
  if (t->written + static_cast<curl_off_t>(n) > kMaxDownloadBytes) {
    DebugErrorAlt("UpdaterStartDownload", "Download larger than %lld bytes",
                  static_cast<long long>(kMaxDownloadBytes));
    return 0;
  }
  const size_t w = fwrite(data, 1, n, t->file);
  t->written += static_cast<curl_off_t>(w);
  // libcurl treats any count other than n as a write error and ends the transfer, so a full disk
  // stops it here.
  return w;
}

// Every progress report shows the percentage and passes the window's events
// once, so the player can cancel; the transfer stops once the window was
// told to quit or was closed.
int ProgressCB(void* context, curl_off_t total, curl_off_t now, curl_off_t, curl_off_t) {
  Transfer* t = static_cast<Transfer*>(context);
  if (!up_swin.IsWindowCreated() || up_swin.IsQuitRequested() || up_text_but < 0) return 1;
  // The total is 0 while the size is unknown; the text then stays at 0.0 % and the division is
  // avoided.
  const double percent = total > 0 ? static_cast<double>(now) * 100.0 / static_cast<double>(total) : 0.0;
  const int tenths = static_cast<int>(percent * 10.0);
  // The button is redrawn only when the tenths change: 12.31 % and 12.34 % both give 123, so the
  // second report draws nothing.
  if (tenths != t->shown_tenths) {
    t->shown_tenths = tenths;
    char text[256];
    const char* name = t->file_name && t->file_name[0] ? UpdaterGetProgramName(up_custom_download) : nullptr;
    if (name) {
      snprintf(text, sizeof(text), "Downloading %s (%.1f%%) ...", name, percent);
    } else {
      snprintf(text, sizeof(text), "Downloading (%.1f%%) ...", percent);
    }
    up_swin.SetButtonText(up_text_but, text);
  }
  // One pass of events only: ProcessWindowMessages with its many passes and sleeps would hold up
  // the transfer at each report.
  const char open = up_swin.ProcessAnyWindowsMessages();
  if (up_driver) up_driver(up_window, &up_swin, up_driver_data);
  // A result other than 0 makes curl end with CURLE_ABORTED_BY_CALLBACK, which FetchToPartFile
  // takes as a cancel.
  return open && !up_swin.IsQuitRequested() ? 0 : 1;
}

// Fetches the link into the part file; 1 when the whole file arrived.
char FetchToPartFile(const char* link, const char* part, const char* file_name) {
  const char* func = "UpdaterStartDownload";
  char did_init = 0;
  // curl is shut down at the end only if it was started here, so other users of an already running
  // curl are not cut off.
  if (!CurlInterface_IsCurlInitialised()) {
    if (!CurlInterface_InitCurl()) return 0;
    did_init = 1;
  }
  char ok = 0;
  CURL* e = CurlInterface_CallCurlEasyInit();
  if (!e) {
    DebugErrorAlt(func, "CurlInterface_CallCurlEasyInit() failed");
  } else {
    // A leftover part file must go first, because the "x" in the mode below makes fopen fail when
    // the file exists.
    EngFileDeleteIfExists(part, 0);
    Transfer t;
    t.file_name = file_name;
    t.file = fopen(part, "wbx");
    if (!t.file) {
      DebugErrorAlt(func, "Could not create file for downloading <%s>", part);
    } else {
      // For the log only, it tells how far the setup came: 0 is the first option, 4 the progress
      // callback or any option after it, and 8 the transfer itself.
      int step = 0;
      CURLcode rc = curl_easy_setopt(e, CURLOPT_WRITEDATA, &t);
      if (rc == CURLE_OK && ++step) rc = curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &WriteCB);
      if (rc == CURLE_OK && ++step) rc = curl_easy_setopt(e, CURLOPT_URL, link);
      // curl reports no progress by default; without this option ProgressCB would not run, and
      // neither the percentage nor Cancel would work.
      if (rc == CURLE_OK && ++step) rc = curl_easy_setopt(e, CURLOPT_NOPROGRESS, 0L);
      if (rc == CURLE_OK && ++step) rc = curl_easy_setopt(e, CURLOPT_XFERINFOFUNCTION, &ProgressCB);
      if (rc == CURLE_OK) rc = curl_easy_setopt(e, CURLOPT_XFERINFODATA, &t);
      if (rc == CURLE_OK) rc = curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT, kDownloadConnectTimeOut);
      if (rc == CURLE_OK) rc = curl_easy_setopt(e, CURLOPT_TIMEOUT, kDownloadTotalTimeOut);
      // Together with the next option: below 1 byte a second for 60 seconds, the transfer is given
      // up.
      if (rc == CURLE_OK) rc = curl_easy_setopt(e, CURLOPT_LOW_SPEED_LIMIT, 1L);
      if (rc == CURLE_OK) rc = curl_easy_setopt(e, CURLOPT_LOW_SPEED_TIME, kDownloadStallSeconds);
      if (rc == CURLE_OK) rc = curl_easy_setopt(e, CURLOPT_MAXFILESIZE_LARGE, kMaxDownloadBytes);
      // An error page is not the file.
      if (rc == CURLE_OK) rc = curl_easy_setopt(e, CURLOPT_FAILONERROR, 1L);
      // A moved file is followed, a few times, over http or https only; an
      // https link stays on https.
      if (rc == CURLE_OK) rc = curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 1L);
      if (rc == CURLE_OK) rc = curl_easy_setopt(e, CURLOPT_MAXREDIRS, kDownloadMaxRedirects);
      if (rc == CURLE_OK)
        rc = curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR,
                              strncasecmp(link, "https:", 6) == 0 ? "https" : "http,https");
      if (rc == CURLE_OK) {
        step = 8;
        rc = curl_easy_perform(e);
      }
      // fclose writes out the last buffered bytes and can fail on a full disk, so its result
      // counts towards success. The file must also be closed before it is deleted or moved.
      const bool closed = fclose(t.file) == 0;
      long status = 0;
      if (rc == CURLE_OK) curl_easy_getinfo(e, CURLINFO_RESPONSE_CODE, &status);
      // CURLOPT_FAILONERROR catches only 400 and above; a 3xx reply that names no new place still
      // ends with CURLE_OK and is refused here.
      if (rc == CURLE_OK && (status < 200 || status > 299)) {
        // Only a whole file counts: a reply of another kind is not it.
        DebugErrorAlt(func, "Problem (from: %d  status: %ld)", step, status);
      } else if (rc == CURLE_OK && closed) {
        ok = 1;
      } else if (rc == CURLE_ABORTED_BY_CALLBACK && step == 8) {
        // Cancelled: the part file goes without a word in the log.
      } else {
        // Step 8 with error 0 means that the transfer went well but closing the file failed.
        DebugErrorAlt(func, "Problem (from: %d  error: %d)", step, static_cast<int>(rc));
      }
      if (!ok) EngFileDeleteIfExists(part, 0);
    }
    // The handle is released before curl itself may be shut down below.
    curl_easy_cleanup(e);
  }
  if (did_init) CurlInterface_ExitCurl();
  return ok;
}

// The Desktop folder, made when missing; "" when there is none.
std::string DesktopFolder() {
  const char* desktop = PrefFolderGetDesktopFolder();
  if (!desktop || !desktop[0]) return "";
  std::string folder = desktop;
  // mkdir makes a single level, so the parent folder must already exist.
  if (!EngFileDirectoryExists(folder.c_str()) && mkdir(folder.c_str(), 0755) != 0) {
    DebugErrorAlt("UpdaterStartDownload", "No Desktop folder <%s>", folder.c_str());
    return "";
  }
  return folder;
}

// Moves the part file to the Desktop (as "Latest_<name>" when the name is
// taken, replacing an older such file); the target's path, or "".
std::string PlaceOnDesktop(const char* part, const char* file_name) {
  // Each failing exit of this function deletes the part file, so the caller has nothing to tidy
  // up.
  const std::string desktop = DesktopFolder();
  if (desktop.empty()) {
    EngFileDeleteIfExists(part, 0);
    return "";
  }
  if (!file_name || !file_name[0]) {
    DebugErrorAlt("UpdaterStartDownload", "Internal Error 1 <%s>", part);
    EngFileDeleteIfExists(part, 0);
    return "";
  }
  std::string target = desktop + "/" + file_name;
  std::error_code ec;
  // symlink_status does not follow links, so a link that leads nowhere also counts as a taken
  // name. A status that cannot be read counts as taken too. "a.zip" then becomes "Latest_a.zip".
  if (std::filesystem::symlink_status(target, ec).type() != std::filesystem::file_type::not_found) {
    target = desktop + "/Latest_" + file_name;
    std::filesystem::remove(target, ec);
  }
  if (!EngFileMoveFile(part, target.c_str())) {
    DebugErrorAlt("UpdaterStartDownload", "There was a problem moving the file to the folder <%s> ( <%s> -> <%s> )",
                  desktop.c_str(), part, target.c_str());
    EngFileDeleteIfExists(part, 0);
    return "";
  }
  return target;
}

// Unpacks the archive into a new folder beside it, named after it without
// ".zip" (with " 2", " 3" ... when taken), then removes the archive. A
// refused archive leaves neither folder nor archive.
char UnpackOnDesktop(const std::string& archive) {
  std::string base = archive;
  const size_t dot = base.rfind(".zip");
  // Cuts ".zip" only at the very end. "a.zip.1" stays whole, and since the archive itself has that
  // name, its folder becomes "a.zip.1 2".
  if (dot != std::string::npos && dot + 4 == base.size()) base.resize(dot);
  std::string folder;
  for (int n = 1; n < 100 && folder.empty(); n++) {
    const std::string candidate = n == 1 ? base : base + " " + std::to_string(n);
    // mkdir fails on an existing name, so testing and making are one step. The folder is therefore
    // new, and the remove_all below deletes nothing that was there before. After 99 names it gives
    // up.
    if (mkdir(candidate.c_str(), 0755) == 0) folder = candidate;
  }
  std::error_code ec;
  if (folder.empty()) {
    DebugErrorAlt("UpdaterStartDownload", "Could not make a folder for <%s>", archive.c_str());
    std::filesystem::remove(archive, ec);
    return 0;
  }
  const char ok = UpdaterUnpackArchive(archive.c_str(), folder.c_str(), &up_limits, nullptr, 0);
  if (!ok) std::filesystem::remove_all(folder, ec);
  std::filesystem::remove(archive, ec);
  return ok;
}

// Copies a text's first characters, a terminator always written.
void CopyText(char* to, size_t size, const char* from, size_t count) {
  // The size must be at least 1, since 0 - 1 would wrap to a huge value. The copy does not stop at
  // a terminator, so the source must hold the counted characters.
  const size_t n = count < size - 1 ? count : size - 1;
  memcpy(to, from, n);
  to[n] = 0;
}

}  // namespace

// ---- the reply

void UpdaterParseReply(const char* reply, EngUInt32 length, UpdaterReply* out) {
  memset(out, 0, sizeof(*out));
  // A null reply counts as empty and so ends as an error.
  if (!reply) length = 0;
  size_t n = 0;
  while (n < length && n < UPDATER_REPLY_SIZE - 1 && reply[n]) n++;
  CopyText(out->text, sizeof(out->text), reply ? reply : "", n);
  // An error is an empty reply or one that starts with a blank and an X. Reading the second
  // character is fine because one character and the terminator exist.
  if (n == 0 || (out->text[0] == ' ' && out->text[1] == 'X')) {
    out->error = 1;
    return;
  }
  if (char* marker = strstr(out->text, kLinkMarker)) {
    // Measures from the marker to the end of the text, not just the link; when all of that fits
    // the link buffer, the link inside it fits too.
    const size_t from_marker = strlen(marker);
    if (from_marker < UPDATER_LINK_SIZE) {
      // The five characters of the marker count as well: "#DL:<a/b>" has 9 characters and gives no
      // link, yet it is still cut from the text.
      if (from_marker > 10) {
        const char* link = marker + strlen(kLinkMarker);
        // Stops at '>' or, when that is absent, at the end of the text.
        const size_t k = strcspn(link, ">");
        CopyText(out->link, sizeof(out->link), link, k);
        out->has_link = out->link[0] != 0;
      }
      *marker = 0;
    } else {
      marker[UPDATER_LINK_SIZE] = 0;
      DebugErrorAlt(__PRETTY_FUNCTION__, "Link too long <%.40s...>", marker);
    }
  }
  // When the link part was cut off above, the phrase counts only if it stood before the marker.
  out->newer = strstr(out->text, kNewerMarker) != nullptr;
}

// An https check accepts https links only, an http check accepts both, and any other scheme is
// refused. Upper and lower case are the same.
char UpdaterLinkKeepsScheme(const char* check_url, const char* link) {
  if (!check_url || !link) return 0;
  if (strncasecmp(check_url, "https:", 6) == 0) return strncasecmp(link, "https:", 6) == 0;
  return strncasecmp(link, "http:", 5) == 0 || strncasecmp(link, "https:", 6) == 0;
}

char UpdaterGetLinkFilename(const char* link, char* name, int size) {
  if (name && size > 0) name[0] = 0;
  if (!link || !link[0] || !name || size <= 0) return 0;
  // The name is what follows the last slash; a link that ends in a slash has none and is refused.
  const char* slash = strrchr(link, '/');
  if (!slash) return 0;
  const char* file = slash + 1;
  const size_t n = strlen(file);
  // The leading dot rules out "." and ".." as well as hidden files. The 64 characters match the
  // buffer for the name in UpdaterStartDownload.
  if (n == 0 || n > 64 || file[0] == '.' || n >= static_cast<size_t>(size)) return 0;
  for (size_t i = 0; i < n; i++) {
    const char c = file[i];
    const bool fine = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
                      c == '_' || c == '-';
    // The name becomes part of a path on the Desktop, so only these plain characters pass; a link
    // with a query fails at its '?'.
    if (!fine) return 0;
  }
  memcpy(name, file, n + 1);
  return 1;
}

// ---- the program names and the URL

char UpdaterSetupUrl(EngInt32 program_name, float version, EngInt32 program_type) {
  const ProgramInfo* p = FindProgram(program_name);
  if (!p) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Unknown program name");
    return 0;
  }
  if (program_type < 0 || program_type > 3) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Unknown program type %d", static_cast<int>(program_type));
    return 0;
  }
  char script[UPDATER_URL_SIZE];
  if (!DataMakeWebServiceUrl(kScript, script, sizeof(script))) return 0;
  // The version is sent with three decimals: 1.5 becomes "1.500".
  const int n = snprintf(up_url, sizeof(up_url), "%s?platform=%s&program=%s&program_type=%s&version=%.3f", script,
                         kPlatformWord, p->word, kTypeWords[program_type], static_cast<double>(version));
  if (n < 0 || n >= static_cast<int>(sizeof(up_url))) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Address too long.");
    // A cut address would ask for something else, so it is emptied and UpdaterGetURL reports that
    // there is none.
    up_url[0] = 0;
    return 0;
  }
  // Set only after the address was made, so a failed call keeps the program and type of the
  // previous one.
  up_program = p;
  up_program_type = program_type;
  return 1;
}

const char* UpdaterGetProgramName(char plain) {
  if (!up_program) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Unknown program name");
    return nullptr;
  }
  // The Lite name needs all three: no plain name asked for, a product with editions, and the Lite
  // type given to UpdaterSetupUrl.
  if (!plain && up_program->lite && up_program_type == UPDATER_TYPE_LITE) return up_program->lite;
  return up_program->name;
}

const char* UpdaterGetURL() {
  if (!up_url[0]) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "No url.");
    return nullptr;
  }
  return up_url;
}

// ---- the check

char UpdaterDoWeeklyVersionCheck(EngMiscDate* date, EngInt32 program_name, float version, EngInt32 program_type) {
  EngMiscDate today;
  EngMiscGetTodaysDate(&today);
  return UpdaterDoWeeklyVersionCheck(date, today, program_name, version, program_type);
}

char UpdaterDoWeeklyVersionCheck(EngMiscDate* date, const EngMiscDate& today, EngInt32 program_name, float version,
                                 EngInt32 program_type) {
  if (!date) {
    DebugStandardError(__PRETTY_FUNCTION__, BAPA);
    return 0;
  }
  EngMiscDate week_ago = today;
  for (int i = 0; i < 7; i++) EngMiscGetPreviousDay(&week_ago);
  // With today the 15th, week_ago is the 8th: a last check on the 9th is too recent, one on the
  // 8th is due. The new date is stored before the check runs, so a failed check also waits a week.
  if (EngMiscDateIsDateLaterThanDate(*date, week_ago)) return 0;
  *date = today;
  return Updater(program_name, version, program_type);
}

// Returns 0 when the check fails, finds nothing newer or the player closes the answer; otherwise
// it returns what UpdaterStartDownload gives.
char Updater(EngInt32 program_name, float version, EngInt32 program_type) {
  if (!OpenWindow(UPDATER_WINDOW_CHECKING, 400, 90)) return 0;
  up_text_but = up_swin.AddTextButtonToWindow(0, 22, 400, 20, "Updating", SWIN_ALIGN_CENTRE);
  ProcessWindowMessages();
  // Takes away the button's first text, since AppendText adds to what is already shown.
  ClearText();
  AppendText(Text("Updater_CheckingForUpdates", "Checking for updates ..."));
  const char* failed = Text("Updater_CheckFailed", "Check Failed.");
  if (!UpdaterSetupUrl(program_name, version, program_type)) return EndCheck(failed);
  char status[128];
  if (!ReadReply(status, sizeof(status))) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "%s", status);
    return EndCheck(failed);
  }
  UpdaterReply reply;
  UpdaterParseReply(up_reply, static_cast<EngUInt32>(strlen(up_reply)), &reply);
  if (reply.error) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Got result <%.200s>", up_reply);
    return EndCheck(failed);
  }
  // A reply without a link keeps the link of an earlier one. A check made
  // over https takes no plain http link: the download keeps its scheme.
  if (reply.has_link && !UpdaterLinkKeepsScheme(up_url, reply.link)) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Download link is not https: <%.200s>", reply.link);
    reply.has_link = 0;
  }
  // Kept even when the reply reports nothing newer, so a later UpdaterStartDownload(nullptr) can
  // use it.
  if (reply.has_link) EngSafeStrcpy(up_link, reply.link, sizeof(up_link));
  if (!reply.newer) return EndCheck(Text("Updater_NoNewVersionExists", "No new version exists at this time."));

  CloseWindow();
  if (!OpenWindow(UPDATER_WINDOW_ANSWER, 640, 420)) return 0;
  const int text = up_swin.AddEditTextButtonToWindow(20, 20, 600, 320, reply.text);
  if (text >= 0) up_swin.SetButtonTextAlign(text, SWIN_ALIGN_LEFT);
  up_swin.AddPushButtonToWindow(480, 360, 140, 20, "Close", QuitCB);
  up_swin.AddPushButtonToWindow(20, 360, 140, 20, "Download", DownloadCB);
  // Cleared before the loop, so that only a press in this window counts.
  up_download_requested = 0;
  while (ProcessWindowMessages() && !up_swin.IsQuitRequested()) EngMiscCallPlatformSleepFunc(0.01);
  CloseWindow();
  if (!up_download_requested) return 0;
  up_download_requested = 0;
  // Null means the link kept in up_link, taken from this reply or an earlier one.
  return UpdaterStartDownload(nullptr);
}

// ---- the download

char UpdaterStartDownload(const char* link) {
  if (link) {
    // A caller's link is cut at 254 characters and replaces the one kept from a check.
    CopyText(up_link, sizeof(up_link), link, strnlen(link, 254));
    up_custom_download = 1;
  } else {
    up_custom_download = 0;
  }
  char file_name[UPDATER_LINK_SIZE];
  // Before any link was stored up_link is empty and fails here, so no window opens.
  if (!strchr(up_link, '/') || !UpdaterGetLinkFilename(up_link, file_name, sizeof(file_name))) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Invalid link name");
    EngMiscShowPopupMessage(3, "", "Internal Error 3.");
    return 0;
  }
  const char* failed = "The download was not completed.";
  if (!OpenWindow(UPDATER_WINDOW_DOWNLOAD, 450, 90)) {
    EngMiscShowPopupMessage(3, "", failed);
    return 1;
  }
  up_text_but = up_swin.AddTextButtonToWindow(10, 22, 330, 20, "Downloading...", SWIN_ALIGN_LEFT);
  const int cancel = up_swin.AddPushButtonToWindow(360, 20, 80, 20, "Cancel", CancelDownloadCB);
  if (cancel >= 0) up_swin.SetButtonTextAlign(cancel, SWIN_ALIGN_CENTRE);
  ProcessWindowMessages();

  const std::string part = PrefFolderGetMainFolderWithFileAppended(kPartFile);
  std::string target;
  // The target stays empty when the fetch or the move fails; that leaves the message empty, which
  // selects the failure popup below.
  if (FetchToPartFile(up_link, part.c_str(), file_name)) target = PlaceOnDesktop(part.c_str(), file_name);
  std::string message;
  if (!target.empty()) {
    char zip[65];
    CopyText(zip, sizeof(zip), file_name, strlen(file_name));
    char text[1024];
    // Only a download with the caller's own link is unpacked; after a check the archive stays on
    // the Desktop as it came. A refused archive leaves the message empty.
    if (up_custom_download && strstr(zip, ".zip")) {
      if (UnpackOnDesktop(target)) {
        // Null when no check has set the program yet; the file name then stands in for it.
        const char* name = UpdaterGetProgramName(1);
        snprintf(text, sizeof(text), "The program \"%s\" is now %s.", name ? name : file_name, "on your Desktop");
        message = text;
      }
    } else if (up_custom_download) {
      snprintf(text, sizeof(text), "The file \"%s\" is now %s.", file_name, "on your Desktop");
      message = text;
    } else {
      snprintf(text, sizeof(text),
               "The file \"%s\" has been placed on your Desktop.\n\nPlease remove any older versions of the program, "
               "then install the program as you did the previous version.",
               file_name);
      message = text;
    }
  }
  CloseWindow();
  if (message.empty()) {
    EngMiscShowPopupMessage(3, "", failed);
  } else {
    EngMiscShowPopupMessage(1, "Download Complete", message.c_str());
  }
  return 1;
}

// ---- tests

void UpdaterSetDriver(UpdaterDriver driver, void* data) {
  // Called during the window's event handling and on each progress report; null switches it off.
  // The data pointer is handed back as given and must stay valid until the driver is replaced.
  up_driver = driver;
  up_driver_data = data;
}

void UpdaterSetUnpackLimits(EngUInt64 max_bytes, EngUInt32 max_entries) {
  // The limits stay in force for later unpacking until they are set again.
  up_limits.max_bytes = max_bytes;
  up_limits.max_entries = max_entries;
}
