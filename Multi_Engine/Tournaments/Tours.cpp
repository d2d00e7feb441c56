/*
 * Fetches one program's tournaments from a web script into an indexed list, and asks the same
 * script to create a new tournament. Both requests take the checked program name, code their text
 * values, format the query into the one buffer tours_query and block until the reply or the
 * time-out. A list reply is parsed into list_ as a whole or not at all; a creation reply is sorted
 * into four results, and all but success raise a popup. A program name must have been accepted
 * before either request can go out, and because of the shared buffer two requests must not
 * overlap.
 */
#include "Tours.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "CurlInterface.h"
#include "DataQuery.h"
#include "EngCodedData.h"
#include "EngDebug.h"
#include "EngJson.h"
#include "EngMemory.h"
#include "EngSettings.h"
#include "MWin.h"

namespace {

const char* const kScript = "/networking/ToursMain.php";
const EngUInt32 kReplySize = 10000;
const int kTimeOut = 15;
// Indexed by the TOURS_TYPE_* values, so the order must follow that enum.
const char* const kTypeNames[4] = {"Cup", "League", "Knockout", "Ladder"};
// The extra characters a tour's texts may hold.
const char tour_ok_chars[] = "!@#$&*()-=_+/:;\"',.<>?";

// The shared query buffer of the requests.
char tours_query[512];

// A decimal number in a text; 0 when the text is not one within the range.
bool ReadNumber(const char* text, long min, long max, long* out) {
  // The empty text has to be refused here: strtol would convert nothing, leave end at the
  // terminator and return 0, which would pass as a number.
  if (!text || !text[0]) return false;
  // strtol sets errno on overflow but does not clear it, so a value left by an earlier call would
  // refuse a good number.
  errno = 0;
  char* end = nullptr;
  const long v = strtol(text, &end, 10);
  // A text with anything after its digits is refused: "12a" stops at the 'a'. The caller's value
  // stays untouched on failure.
  if (errno || !end || *end || v < min || v > max) return false;
  *out = v;
  return true;
}

// One element of the list as a tour; false when it is not one.
bool ReadTour(const json::UnknownElement& element, TourInfo* tour) {
  if (element.GetKind() != json::UnknownElement::kObject) return false;
  const json::Object& o = element;
  // All six members are read as text, the numbers too; ReadNumber converts them, and a null among
  // them refuses the element.
  const char* id = EngJsonGetStringFromObjectElement(o, "id", 0);
  const char* name = EngJsonGetStringFromObjectElement(o, "na", 0);
  const char* type = EngJsonGetStringFromObjectElement(o, "ty", 0);
  const char* players = EngJsonGetStringFromObjectElement(o, "np", 0);
  const char* games = EngJsonGetStringFromObjectElement(o, "gp", 0);
  const char* settings = EngJsonGetStringFromObjectElement(o, "se", 0);
  long v_id = 0, v_type = 0, v_players = 0, v_games = 0;
  // The type must fit the EngUInt8 it is stored in: 256 would turn into 0, a Cup. Types 4 to 255
  // pass and are shown as "Unknown".
  if (!name || !settings || !ReadNumber(id, -2147483647L - 1, 2147483647L, &v_id) ||
      !ReadNumber(type, 0, 255, &v_type) || !ReadNumber(players, -2147483647L - 1, 2147483647L, &v_players) ||
      !ReadNumber(games, -2147483647L - 1, 2147483647L, &v_games))
    return false;
  // The list reply carries no descriptions, access or password; clearing the record keeps stack
  // leftovers out of those fields when it goes into the list byte by byte.
  memset(tour, 0, sizeof(*tour));
  tour->id = static_cast<EngInt32>(v_id);
  EngSafeStrcpy(tour->name, name, sizeof(tour->name));
  tour->type = static_cast<EngUInt8>(v_type);
  tour->num_players = static_cast<EngInt32>(v_players);
  tour->num_games_played = static_cast<EngInt32>(v_games);
  EngSafeStrcpy(tour->settings, settings, sizeof(tour->settings));
  return true;
}

void ErrorPopup(MWin* mwin, const char* text) {
  if (mwin) mwin->PopupErrorMessage(text);
}

}  // namespace

// ---- the program name

char ToursList::SetProgramName(const char* name) {
  // The checks all come before the copy, so a refused name leaves name_ as it was, set or empty.
  if (!name) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "No program name");
    return 0;
  }
  const size_t n = strlen(name);
  if (n < 3 || n > 16) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Bad program name");
    return 0;
  }
  for (size_t i = 0; i < n; i++) {
    const char c = name[i];
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) {
      DebugErrorAlt(__PRETTY_FUNCTION__, "Invalid program name");
      return 0;
    }
  }
  EngSafeStrcpy(name_, name, sizeof(name_));
  return 1;
}

const char* ToursList::GetProgramName() const {
  if (!name_[0]) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Program name not setup");
    return nullptr;
  }
  return name_;
}

// ---- helpers

const char* ToursGetTypeAsString(int type) { return type >= 0 && type < 4 ? kTypeNames[type] : "Unknown"; }

// The choice's entry number is used directly as the type, so entries must be listed in the order
// of the enum.
const char* ToursTypeStringsCB(int entry, MWinButton*, void*) { return ToursGetTypeAsString(entry); }

char ToursIsStringValid(const char* text, char allow_empty, char allow_extra) {
  if (!text) return 0;
  if (!text[0]) return allow_empty ? 1 : 0;
  for (const char* p = text; *p; p++) {
    const char c = *p;
    // Bytes outside ASCII fail, so an accented letter in UTF-8 makes the whole text invalid.
    if (c == ' ' || (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) continue;
    // strchr would also match the terminator of tour_ok_chars, but the loop ends before c can be
    // 0.
    if (allow_extra && strchr(tour_ok_chars, c)) continue;
    return 0;
  }
  return 1;
}

char ToursCodeValue(const char* text, char* out, int size) {
  if (!out || size <= 0) return 0;
  out[0] = 0;
  EngCodedData coded(EngSettingsGetString(TOURS_SETTING_KEY, TOURS_DEFAULT_KEY), text,
                     EngSettingsGetString(TOURS_SETTING_ALPHABET, TOURS_DEFAULT_ALPHABET));
  // A coded text that does not fit is refused, not cut, since a cut one could not be decoded in
  // full. With a size of 64, 63 characters pass and 64 do not.
  if (!coded.GetCodedData() || coded.GetCodedLength() >= size) return 0;
  EngSafeStrcpy(out, coded.GetCodedData(), static_cast<size_t>(size));
  return 1;
}

// All or nothing: the first bad element ends the loop and empties the list again, so a caller does
// not see half a list.
char ToursReadListJson(const char* json_text, EngIndexedList* list) {
  if (!list) return 0;
  list->RemoveAllEntries();
  // The pointer to "ToursList" leads into root, which must therefore outlive the loop below.
  json::Object root;
  const json::UnknownElement* tours = nullptr;
  if (json_text && EngJsonReadObjectFromString(&root, json_text))
    tours = EngJsonGetElementFromObject(root, "ToursList", 0);
  // An empty array is a valid answer: the result is 1 with no entries.
  bool ok = tours && tours->GetKind() == json::UnknownElement::kArray;
  if (ok) {
    const json::Array& array = *tours;
    for (size_t i = 0; ok && i < array.Size(); i++) {
      TourInfo tour;
      ok = ReadTour(array[i], &tour) && list->AddEntry(&tour, static_cast<eint>(sizeof(tour))) >= 0;
    }
  }
  if (!ok) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "json::Exception <%.200s>", json_text ? json_text : "");
    list->RemoveAllEntries();
    return 0;
  }
  return 1;
}

// The size guards only the first two characters; strcmp needs a terminated reply. "Y 12" means
// created, a lone "Y" is unexpected, and "X EXISTS" must match exactly.
ToursCreateResult ToursJudgeCreateReply(const char* reply, EngUInt32 size) {
  if (!reply || size == 0 || !reply[0]) return TOURS_EMPTY_REPLY;
  if (size >= 2 && reply[0] == 'Y' && reply[1] == ' ') return TOURS_CREATED;
  if (strcmp(reply, "X EXISTS") == 0) return TOURS_EXISTS;
  return TOURS_UNEXPECTED;
}

// ---- the client

Tours::Tours(Game* game, Account* account, const char* program_name) : game_(game), account_(account) {
  DebugAssertAlt(game != nullptr, __PRETTY_FUNCTION__, "No game");
  DebugAssertAlt(account != nullptr, __PRETTY_FUNCTION__, "No account");
  ClearEditedTour();
  list_.RemoveAllEntries();
  // The result is not looked at: after a refused name the object exists, but both requests return
  // 0 at GetProgramName.
  program_.SetProgramName(program_name);
}

Tours::~Tours() { list_.RemoveAllEntries(); }

// All zero is a meaningful start: type Cup, access open, empty texts and no players.
void Tours::ClearEditedTour() { memset(&edited_, 0, sizeof(edited_)); }

// The pointer leads to the list's entry, so it must not be kept across GetToursList, which empties
// the list.
const TourInfo* Tours::GetTour(int n) const {
  if (n < 0 || n >= GetNumTours()) return nullptr;
  return static_cast<const TourInfo*>(list_.GetEntryData(n, nullptr));
}

char Tours::GetToursList() {
  const char* func = __PRETTY_FUNCTION__;
  // Emptied before the first step that can fail, so after a failure the caller finds no tours
  // instead of old ones.
  list_.RemoveAllEntries();
  const char* program = program_.GetProgramName();
  char coded[64];
  if (!program || !ToursCodeValue(program, coded, sizeof(coded))) return 0;
  // No length check is needed: 8 characters and at most 63 coded ones stay far below 512.
  snprintf(tours_query, sizeof(tours_query), "fn=2&pn=%s", coded);
  char url[512];
  if (!DataMakeWebServiceUrl(kScript, url, sizeof(url))) return 0;
  DebugInfoAlt(func, "<%s>", tours_query);
  CurlInterface ci("TousGTL");
  if (!ci.DownloadFromUrl(url, tours_query, kReplySize, 1, kTimeOut, nullptr)) return 0;
  const char* reply = ci.GetDownloadedData();
  if (!reply || ci.GetDownloadedDataSize() < 2 || reply[0] != 'Y' || reply[1] != ' ') {
    DebugErrorAlt(func, "Error returned from internet: <%.200s>", reply ? reply : "");
    return 0;
  }
  return ToursReadListJson(reply + 2, &list_);
}

char Tours::CreateNewTour(MWin* mwin, const TourInfo* tour) {
  const char* func = __PRETTY_FUNCTION__;
  const char* program = program_.GetProgramName();
  if (!program) {
    DebugErrorAlt(func, "Tours list not setup");
    ErrorPopup(mwin, "Internal Error (NT1)");
    return 0;
  }
  // A new tour must come with its counts and reserved fields at zero and with a name and settings.
  // Its id is neither checked nor sent.
  if (!tour || !tour->name[0] || tour->num_players || tour->num_games_played || tour->reserved1 ||
      tour->reserved2 || !tour->settings[0]) {
    DebugErrorAlt(func, "Tour info not ok");
    ErrorPopup(mwin, "Internal Error (NT2)");
    return 0;
  }
  // Each field is cut at its size before coding: the record may hold anything.
  char name[64], desc1[64], desc2[64], settings[32], password[TOURS_PASSWORD_MAX + 1];
  EngSafeStrcpy(name, tour->name, sizeof(name));
  EngSafeStrcpy(desc1, tour->desc1, sizeof(desc1));
  EngSafeStrcpy(desc2, tour->desc2, sizeof(desc2));
  EngSafeStrcpy(settings, tour->settings, sizeof(settings));
  // The record's field has room for 13 characters, this buffer for 12 and the terminator, so a
  // longer password is cut to 12.
  EngSafeStrcpy(password, tour->password, sizeof(password));
  // A 32-character alphabet carries five bits a character, so 63 plain characters need at least
  // 101 coded ones; hence the larger buffers for the name and descriptions.
  char c_program[64], c_settings[64], c_name[128], c_password[64], c_desc1[128], c_desc2[128];
  if (!ToursCodeValue(program, c_program, sizeof(c_program)) ||
      !ToursCodeValue(settings, c_settings, sizeof(c_settings)) || !ToursCodeValue(name, c_name, sizeof(c_name)) ||
      !ToursCodeValue(password, c_password, sizeof(c_password)) ||
      !ToursCodeValue(desc1, c_desc1, sizeof(c_desc1)) || !ToursCodeValue(desc2, c_desc2, sizeof(c_desc2))) {
    ErrorPopup(mwin, "Internal Error (NT2)");
    return 0;
  }
  // The script counts type and access from 1: a League (1) is sent as tt=2, open access (0) as
  // re=1.
  const int n = snprintf(tours_query, sizeof(tours_query), "fn=1&pn=%s&tt=%d&re=%d&se=%s&tn=%s&pa=%s&d1=%s&d2=%s",
                         c_program, tour->type + 1, tour->access + 1, c_settings, c_name, c_password, c_desc1,
                         c_desc2);
  // snprintf returns the length it needed, so n at or above the size means a cut query. This can
  // happen: full coded buffers alone make 3 x 63 + 3 x 127 = 570 characters.
  if (n < 0 || n >= static_cast<int>(sizeof(tours_query))) {
    DebugErrorAlt(func, "Query too long");
    ErrorPopup(mwin, "Internal Error (NT2)");
    return 0;
  }
  {
    // The coded password opens with the shared key: it stays out of the log.
    std::string logged = tours_query;
    // Only the copy is changed; at + 4 skips "&pa=" itself, so that just the value is replaced and
    // tours_query is sent whole.
    const size_t at = logged.find("&pa=");
    if (at != std::string::npos) logged.replace(at + 4, strlen(c_password), "*");
    DebugInfoAlt(func, "[%s]", logged.c_str());
  }
  char url[512];
  if (!DataMakeWebServiceUrl(kScript, url, sizeof(url))) {
    ErrorPopup(mwin, "Could not get data from the server.");
    return 0;
  }
  CurlInterface ci("ToursCNT");
  if (!ci.DownloadFromUrl(url, tours_query, kReplySize, 1, kTimeOut, nullptr)) {
    ErrorPopup(mwin, "Could not get data from the server.");
    return 0;
  }
  const char* reply = ci.GetDownloadedData();
  // A null reply gets size 0 and is judged as an empty one.
  const EngUInt32 size = reply ? ci.GetDownloadedDataSize() : 0;
  switch (ToursJudgeCreateReply(reply, size)) {
    case TOURS_CREATED:
      return 1;
    case TOURS_EMPTY_REPLY:
      ErrorPopup(mwin, "No data returned from the server.");
      return 0;
    case TOURS_EXISTS:
      ErrorPopup(mwin, "A tournament with this name already exists.");
      return 0;
    default:
      DebugErrorAlt(func, "%lu : <%.200s>", static_cast<unsigned long>(size), reply ? reply : "");
      ErrorPopup(mwin, "Un unexpected result was received from the server.");
      return 0;
  }
}
