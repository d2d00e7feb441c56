/*
 * Keeps one current row in a set of parallel advert tables and serves its texts, pictures and
 * links. Changes of row go through Step, which passes over rows that are not included and copies
 * the result to the variables a caller has registered; GameAdsSetupAdsToBeIncluded sets the flags
 * it reads, so it belongs before the first move. The home page and tell-a-friend actions build
 * their address in one shared buffer, which GameAdsGoOnline then opens. The two picture textures
 * are made when first asked for.
 */
#include "GameAds.h"

#include <strings.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "DataQuery.h"
#include "EngDebug.h"
#include "EngInternet.h"
#include "EngMemory.h"
#include "EngProgram.h"
#include "EngSettings.h"
#include "EngTexture.h"
#include "EngWhichDevice.h"
#include "EngWindow.h"
#include "GameAdsTable.h"
#include "MWin.h"
#include "Updater.h"
#include "Various.h"

namespace {

const char* const kTellAFriendScript = "/cgi-bin/common/friend/ShowTellAFriend.cgi";

int ga_current = 0;
// Owned by the caller and written at each step, so they must stay alive until another pointer or
// null is registered.
int* ga_int_var = nullptr;
EngInt16* ga_int16_var = nullptr;
// Empty until a path is set or WebPath fills in the default; it ends with a slash in both cases.
char ga_path[256] = {0};
char ga_program_id[64] = "Unknown";
char ga_user_name[80] = {0};
char ga_link[512] = {0};
// Shared by the Mac and PC link calls, so a returned link holds only until the next of them.
char ga_download_link[512] = {0};
char ga_exit_going_online = 1;
EngTexture* ga_tex1 = nullptr;
EngTexture* ga_tex2 = nullptr;

bool ValidRow(int row) { return row >= 0 && row < NUM_GAME_ADS; }

// The current row, corrected to 0 when it is outside the table.
int Current() {
  if (!ValidRow(ga_current)) {
    DebugErrorAlt("GameAdsGetCurrentGameAdTexts", "Bad current ad num: %d.", ga_current);
    ga_current = 0;
  }
  return ga_current;
}

void UpdateVariables() {
  if (ga_int_var) *ga_int_var = ga_current;
  if (ga_int16_var) *ga_int16_var = static_cast<EngInt16>(ga_current);
}

// Steps by one row (wrapping) until an included row; after 32 tries the
// last row tried stays.
void Step(int direction) {
  int row = Current();
  for (int tries = 0; tries < NUM_GAME_ADS; tries++) {
    // Adding the row count keeps the value from going negative: from row 0, a step of -1 gives the
    // last row.
    row = (row + direction + NUM_GAME_ADS) % NUM_GAME_ADS;
    if (game_ads_vars[row].included) break;
  }
  // With no row included, the loop has gone once round the table and ends on the row it started
  // from.
  ga_current = row;
  UpdateVariables();
}

// The setting is read once, on the first call without a path; later changes to it are not seen.
const char* WebPath() {
  if (!ga_path[0]) {
    snprintf(ga_path, sizeof(ga_path), "%s/", EngSettingsGetString(VARIOUS_SETTING_WEB_SITE, VARIOUS_DEFAULT_WEB_SITE));
  }
  return ga_path;
}

// A path on the maker's web host as a whole address in the buffer; null when
// the path is empty.
const char* HostLink(const char* path, char* buffer, int size) {
  if (!path || !path[0]) return nullptr;
  return DataMakeWebServiceUrl(path, buffer, size) ? buffer : nullptr;
}

// Creates the texture object on first use, so callers get a non-null pointer even before a picture
// is loaded.
EngTexture* Texture(EngTexture** slot, const char* name) {
  if (!*slot) *slot = new EngTexture(name);
  return *slot;
}

// Goes by the text after the last dot, ignoring case: "a.b.PNG" keeps its alpha, while "a.jpg" or
// a name without a dot does not.
bool KeepsAlpha(const char* file) {
  const char* dot = strrchr(file, '.');
  return dot && (strcasecmp(dot, ".png") == 0 || strcasecmp(dot, ".gif") == 0);
}

// Loads picture n of the current row into the texture; 1 when loaded.
char LoadPicture(int n, EngTexture* texture) {
  // The name is an allocated copy and is freed below whether or not the load succeeded.
  char* file = GameAdsGetCurrentAdsPictureFilename(n);
  if (!file) return 0;
  const char alpha = KeepsAlpha(file) ? 1 : 0;
  const char ok = texture->LoadFromFile(file, alpha, alpha ? 9 : 0);
  if (!ok) DebugErrorAlt("GameAdsCreateGraphics", "Could not load <%s>", file);
  // Only the first picture decides has_alpha for the row.
  if (ok && n == 0) GameAdsGetCurrentGameAdVars()->has_alpha = static_cast<EngUInt8>(alpha);
  EngFree(file, 1, "GameAdsCreateGraphics");
  return ok;
}

void DownloadAfterExit() { GameAdsDownloadCB(); }

}  // namespace

// ---- rows shown

void GameAdsSetupAdsToBeIncluded() {
  // The tables are matched by index alone, so an id that differs from its position is reported,
  // though the row is still used.
  for (int i = 0; i < NUM_GAME_ADS; i++) {
    if (game_ads_texts[i].id != i) DebugErrorAlt(__PRETTY_FUNCTION__, "Texts ID for %d is %d", i, game_ads_texts[i].id);
    if (game_ads_filenames[i].id != i)
      DebugErrorAlt(__PRETTY_FUNCTION__, "Filenames ID for %d is %d", i, game_ads_filenames[i].id);
    if (game_ads_vars[i].id != i) DebugErrorAlt(__PRETTY_FUNCTION__, "Vars ID for %d is %d", i, game_ads_vars[i].id);
    game_ads_vars[i].included = 0;
  }
  if (IS_DESKTOP()) {
    for (int i = 0; i < NUM_GAME_ADS; i++)
      if (game_ads_rows[i].kind == GAME_AD_DESKTOP) GameAdsIncludeAd(i, 1);
  }
  GameAdsIncludeAd(GAME_ADS_ALL_IN_ONE_AD, 1);
  // Done last so that a game's own rows stay out even when the steps above included them.
  for (int row : game_ads_own_rows) GameAdsIncludeAd(row, 0);
}

// Changes only the flag; the current row does not move, even when it is the one being excluded.
char GameAdsIncludeAd(int row, char include) {
  if (!ValidRow(row)) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Bad ad id: %d", row);
    return 0;
  }
  game_ads_vars[row].included = include ? 1 : 0;
  return 1;
}

int GameAdsGetNumAdsIncluded() {
  int n = 0;
  for (const GameAdVars& v : game_ads_vars) n += v.included ? 1 : 0;
  return n;
}

// ---- links set-up

char GameAdsSetInternetLinksPath(const char* path, const char* program_id, const char* user_name) {
  const size_t path_length = path ? strlen(path) : 0;
  // The buffer size is the tighter upper limit here: 255 characters fit. The final slash is
  // required because page names are appended directly.
  if (path_length < 5 || path_length > 400 || path_length >= sizeof(ga_path) || path[path_length - 1] != '/') {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Invalid path");
    return 0;
  }
  const size_t id_length = program_id ? strlen(program_id) : 0;
  if (id_length < 5 || id_length > 63) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Invalid from prog");
    return 0;
  }
  // Copied only after both checks, so a refused call leaves the earlier path and id in place.
  EngSafeStrcpy(ga_path, path, sizeof(ga_path));
  EngSafeStrcpy(ga_program_id, program_id, sizeof(ga_program_id));
  // The user name is optional: a null one, or one of 80 characters or more, is stored as empty
  // without failing the call.
  if (user_name && strlen(user_name) < sizeof(ga_user_name)) {
    EngSafeStrcpy(ga_user_name, user_name, sizeof(ga_user_name));
  } else {
    ga_user_name[0] = 0;
  }
  return 1;
}

const char* GameAdsGetInternetLinksPath() { return WebPath(); }

void GameAdsExitGoingOnlineIfWindowed(char on) { ga_exit_going_online = on ? 1 : 0; }

// ---- the current row

const GameAdTexts* GameAdsGetCurrentGameAdTexts() { return &game_ads_texts[Current()]; }
const GameAdFilenames* GameAdsGetCurrentGameAdFilenames() { return &game_ads_filenames[Current()]; }
GameAdVars* GameAdsGetCurrentGameAdVars() { return &game_ads_vars[Current()]; }

// Returns the stored number as it is, without the range correction that Current makes.
int GameAdsGetCurGameAd() { return ga_current; }

void GameAdsSetCurGameAd(int row) {
  if (!ValidRow(row)) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Invalid ad num %d", row);
    row = 0;
  }
  ga_current = row;
  // Back and then forward lands on the row itself if it is included, otherwise on the next
  // included one. With rows 2, 5 and 9 included, 5 goes to 2 and back to 5, while 6 goes to 5 and
  // then 9.
  Step(-1);
  Step(1);
}

void GameAdsGoToPrevAdNum() { Step(-1); }
void GameAdsGoToNextAdNum() { Step(1); }

// Steps from the caller's number and not from the current row, but the row found also becomes the
// current one.
void GameAdsGoToNextAdNum(int* variable) {
  if (!variable) return;
  // Starting one row before row 0 makes row 0 the first tried.
  ga_current = *variable < 0 ? NUM_GAME_ADS - 1 : (*variable % NUM_GAME_ADS);
  Step(1);
  *variable = ga_current;
}

void GameAdsGoToNextAdNum(EngInt16* variable) {
  if (!variable) return;
  int v = *variable;
  GameAdsGoToNextAdNum(&v);
  *variable = static_cast<EngInt16>(v);
}

// The variable's present value chooses the row and is then overwritten with the row settled on; an
// invalid value is reported and treated as row 0. Null ends the link.
void GameAdsSetGameAdIntVariable(int* variable) {
  ga_int_var = variable;
  if (variable) GameAdsSetCurGameAd(*variable);
}

void GameAdsSetGameAdInt16Variable(EngInt16* variable) {
  ga_int16_var = variable;
  if (variable) GameAdsSetCurGameAd(*variable);
}

// ---- row classes

GameAdClass GameAdsGetCurrentAdClass() { return game_ads_rows[Current()].kind; }
// Covers the general iOS class as well, for which the separate iPhone and iPad tests below are
// both false.
char GameAdsIsCurrentAdAnIOSApp() {
  const GameAdClass k = GameAdsGetCurrentAdClass();
  return k == GAME_AD_IPHONE || k == GAME_AD_IPAD || k == GAME_AD_IOS;
}
char GameAdsIsCurrentAdAnIPhoneApp() { return GameAdsGetCurrentAdClass() == GAME_AD_IPHONE; }
char GameAdsIsCurrentAdAnIPadApp() { return GameAdsGetCurrentAdClass() == GAME_AD_IPAD; }
char GameAdsIsCurrentAdAnAndroidApp() { return GameAdsGetCurrentAdClass() == GAME_AD_ANDROID; }
char GameAdsIsCurrentAdABlackBerryApp() { return GameAdsGetCurrentAdClass() == GAME_AD_BLACKBERRY; }
char GameAdsIsCurrentAdAnAllInOneAd() { return GameAdsGetCurrentAdClass() == GAME_AD_ALL_IN_ONE; }

// ---- links of the current row

const char* GameAdsGetDownloadLinkForCurrentAd() { return GameAdsGetMacDownloadLinkForCurrentAd(); }

const char* GameAdsGetMacDownloadLinkForCurrentAd() {
  return HostLink(game_ads_rows[Current()].mac_link, ga_download_link, sizeof(ga_download_link));
}

const char* GameAdsGetPcDownloadLinkForCurrentAd() {
  return HostLink(game_ads_rows[Current()].pc_link, ga_download_link, sizeof(ga_download_link));
}

// An empty id counts as none. Pass 0 for report when a missing id is expected, to keep the log
// quiet.
const char* GameAdsGetMacAppStoreIdStrForAd(int row, char report) {
  if (!ValidRow(row) || !game_ads_rows[row].store_id[0]) {
    if (report) DebugErrorAlt(__PRETTY_FUNCTION__, "No id for ad %d", row);
    return nullptr;
  }
  return game_ads_rows[row].store_id;
}

const char* GameAdsGetMacAppStoreIdStrForCurrentAd(char report) {
  return GameAdsGetMacAppStoreIdStrForAd(Current(), report);
}

// A table value of 0 means the row has no updater program, and the output is then left untouched.
// A null pointer is allowed for a plain yes or no.
char GameAdsGetUpdaterVarsForCurrentAd(EngInt32* program_name) {
  const EngInt32 value = game_ads_rows[Current()].updater_program;
  if (!value) return 0;
  if (program_name) *program_name = value;
  return 1;
}

// ---- pictures

char* GameAdsGetCurrentAdsPictureFilename(int n) {
  // The result is a 128-byte allocation that the caller must release with EngFree, as LoadPicture
  // does. A missing first picture is reported, but the second is optional and returns null
  // quietly.
  if (n != 0 && n != 1) {
    DebugStandardError(__PRETTY_FUNCTION__, BAPA);
    return nullptr;
  }
  const GameAdFilenames* f = GameAdsGetCurrentGameAdFilenames();
  const char* name = n == 0 ? f->pic1 : f->pic2;
  if (!name[0]) {
    if (n == 0) DebugErrorAlt(__PRETTY_FUNCTION__, "No filename for pic %d.", n);
    return nullptr;
  }
  char* text = static_cast<char*>(EngMalloc(128, __PRETTY_FUNCTION__, 1));
  if (text) EngSafeStrcpy(text, name, 128);
  return text;
}

char GameAdsCreateGraphics(char only_when_not_loaded) {
  EngTexture* t1 = Texture(&ga_tex1, "IGA1");
  EngTexture* t2 = Texture(&ga_tex2, "IGA2");
  // Only the first texture is tested, and not which row it belongs to, so pass 0 after a change of
  // row.
  if (only_when_not_loaded && t1->IsOk()) return 1;
  // Both are emptied first, so a row with one picture does not keep the second picture of the row
  // before.
  t1->Destroy();
  t2->Destroy();
  const GameAdFilenames* f = GameAdsGetCurrentGameAdFilenames();
  if (!f->pic1[0]) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "No pic filename for pic %d:%d", Current(), 1);
    return 0;
  }
  if (!LoadPicture(0, t1)) return 0;
  if (f->pic2[0] && !LoadPicture(1, t2)) return 0;
  return 1;
}

// Empties the textures but keeps the objects, so pointers from GameAdsGetAdTex1P and
// GameAdsGetAdTex2P stay valid; after GameAdsExit they do not.
void GameAdsDestroyGraphics() {
  if (ga_tex1) ga_tex1->Destroy();
  if (ga_tex2) ga_tex2->Destroy();
}

EngTexture* GameAdsGetAdTex1P() { return Texture(&ga_tex1, "IGA1"); }
EngTexture* GameAdsGetAdTex2P() { return Texture(&ga_tex2, "IGA2"); }

void GameAdsExit() {
  delete ga_tex1;
  delete ga_tex2;
  ga_tex1 = ga_tex2 = nullptr;
}

// ---- link actions

void GameAdsDownloadCB() {
  EngInt32 program = 0;
  // A row needs both an updater program and a link; without either, the call ends before the game
  // is asked to close.
  if (!GameAdsGetUpdaterVarsForCurrentAd(&program)) return;
  const char* link = GameAdsGetDownloadLinkForCurrentAd();
  if (!link) return;
  if (!UpdaterSetupUrl(program, 0.0f, 0)) return;
  if (eng_main_program) {
    // The game closes at the end of this frame; the download runs after.
    eng_main_program->SetAfterExitCB(DownloadAfterExit);
    // After the exit, DownloadAfterExit enters this function again; it reaches the direct download
    // below only if eng_main_program is null by then.
    eng_main_program->SetExitingFlag();
    return;
  }
  // The link points into the shared buffer, so a copy keeps the text steady during the download
  // call.
  std::string copy = link;
  UpdaterStartDownload(copy.c_str());
}

// Builds the path, "m_", the row's page name and ".html": a page of "abc" under "site/" gives
// "site/m_abc.html".
char GameAdsSetBufferString() {
  const char* home = game_ads_rows[Current()].home_page;
  if (!home[0]) return 0;
  const int n = snprintf(ga_link, sizeof(ga_link), "%sm_%s.html", WebPath(), home);
  // A cut-off address would open the wrong page, so the buffer is emptied, which also makes
  // GameAdsGoOnline do nothing.
  if (n < 0 || n >= static_cast<int>(sizeof(ga_link))) {
    ga_link[0] = 0;
    return 0;
  }
  return 1;
}

const char* GameAdsGetLinkBuffer() { return ga_link; }

void GameAdsHomePageCB() {
  if (GameAdsSetBufferString()) GameAdsGoOnline();
}

void GameAdsTellAFriendCB() {
  char script[256];
  if (!DataMakeWebServiceUrl(kTellAFriendScript, script, sizeof(script))) return;
  // Every value is URL-encoded: the player's name is theirs to choose.
  char* from = EngInternetURLEncodeString(ga_program_id);
  char* rec = EngInternetURLEncodeString(game_ads_rows[Current()].friend_word);
  char* user = EngInternetURLEncodeString(ga_user_name);
  // Stays -1 when an encoding fails, so that case takes the same error path as an address that is
  // too long.
  int n = -1;
  if (from && rec && user)
    n = snprintf(ga_link, sizeof(ga_link), "%s?from_prog=%s&rec=%s&&user_name=%s", script, from, rec, user);
  // The encoded strings are released on both paths; free accepts null, so a partial failure needs
  // no extra test.
  free(from);
  free(rec);
  free(user);
  if (n < 0 || n >= static_cast<int>(sizeof(ga_link))) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Link too long");
    ga_link[0] = 0;
    return;
  }
  GameAdsGoOnline();
}

void GameAdsGoOnline() {
  if (!ga_link[0]) return;
  // No GUI root: nothing is asked; the game ends first unless it runs in a
  // window with the option off.
  VariousGoOnline(nullptr, nullptr, ga_link, 0, 0, 1, ga_exit_going_online);
}

void GameAdsShowIOSAppStorePopupCB(MWin* mwin) {
  if (!mwin) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "No mwinp");
    return;
  }
  if (!mwin->IsOn()) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "MWin is on");
    return;
  }
  if (mwin->PopupIsOn()) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Popup is already on");
    return;
  }
  // Only the iPad class gets the iPad wording; the other classes, the general iOS one included,
  // get the iPhone wording.
  mwin->PopupMessage(GameAdsIsCurrentAdAnIPadApp()
                         ? "Search the App Store on your iPad for \"Fernhollow\" (one word) to get this game."
                         : "Search the App Store on your iPhone for \"Fernhollow\" (one word) to get this game.");
}
