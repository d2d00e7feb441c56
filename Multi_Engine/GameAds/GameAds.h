// The other-games list: a fixed table of 32 rows, each one of the maker's
// products on one platform (title, three description lines, one or two
// pictures, links), the rows shown on this device, the current row with
// stepping to the previous or next shown row, the current row's pictures as
// two textures, and the link actions of the other-games screen: a download
// through the updater, the product's home page and the maker's tell-a-friend
// page, opened in the browser after the game has closed. Module state, main
// thread only.
#pragma once

#include "EngTypes.h"

class EngTexture;
class MWin;

enum { NUM_GAME_ADS = 32, GAME_ADS_ALL_IN_ONE_AD = 20 };

struct GameAdTexts {
  EngInt32 id;
  char title[32];
  char title2[32];  // not shown
  char lines[3][80];
};

struct GameAdFilenames {
  EngInt32 id;
  char pic1[32];
  char pic2[32];         // empty: the row has one picture
  EngUInt8 flags[4];     // flags[1]: a handheld variant of the picture (handhelds only)
  float width_scale;     // the pictures' size against the layout's
  float height_scale;
};

struct GameAdVars {
  EngInt32 id;
  EngUInt8 included;
  EngUInt8 has_alpha;  // the picture is drawn without its background panel
};

// The platform class of a row.
enum GameAdClass : EngUInt8 {
  GAME_AD_DESKTOP = 0,
  GAME_AD_IPHONE = 1,
  GAME_AD_IPAD = 2,
  GAME_AD_IOS = 3,  // universal: iPhone and iPad
  GAME_AD_ANDROID = 4,
  GAME_AD_BLACKBERRY = 5,
  GAME_AD_ALL_IN_ONE = 6,
};

// Checks that the tables' ids are their row numbers ("Texts ID for %d is %d",
// ...), clears every included flag, includes the desktop rows (on a desktop)
// and the all-in-one row, and excludes the rows of this game.
void GameAdsSetupAdsToBeIncluded();
// 0 with "Bad ad id: " for a row outside 0..31.
char GameAdsIncludeAd(int row, char include);
int GameAdsGetNumAdsIncluded();

// The web folder of the product pages (5 to 400 characters ending in '/',
// else "Invalid path"), the asking program's id (5 to 63 characters, else
// "Invalid from prog") and the player's name for tell-a-friend (stored empty
// when missing or 80 characters or more). Nothing changes on a refusal.
char GameAdsSetInternetLinksPath(const char* path, const char* program_id, const char* user_name);
const char* GameAdsGetInternetLinksPath();
// Whether a link action ends the game before the browser opens in a window
// (on by default; in full screen it always does).
void GameAdsExitGoingOnlineIfWindowed(char on);

// The current row's records; a current row outside 0..31 logs "Bad current
// ad num: %d.", becomes 0 and row 0 is given.
const GameAdTexts* GameAdsGetCurrentGameAdTexts();
const GameAdFilenames* GameAdsGetCurrentGameAdFilenames();
GameAdVars* GameAdsGetCurrentGameAdVars();

int GameAdsGetCurGameAd();
// A row outside 0..31 logs "Invalid ad num %d" and becomes 0; the result is
// the row itself when included, else the next included row after it.
void GameAdsSetCurGameAd(int row);
// One step to the previous or next included row, wrapping around; after 32
// tries the last row tried stays.
void GameAdsGoToPrevAdNum();
void GameAdsGoToNextAdNum();
// From the variable's value (negative: from row 0) to the next included row,
// written to the current row and the variable.
void GameAdsGoToNextAdNum(int* variable);
void GameAdsGoToNextAdNum(EngInt16* variable);
// Binds a caller's variable that mirrors the current row, and makes its
// value the current row (null unbinds).
void GameAdsSetGameAdIntVariable(int* variable);
void GameAdsSetGameAdInt16Variable(EngInt16* variable);

// The current row's class.
GameAdClass GameAdsGetCurrentAdClass();
char GameAdsIsCurrentAdAnIOSApp();  // iPhone, iPad and universal rows
char GameAdsIsCurrentAdAnIPhoneApp();
char GameAdsIsCurrentAdAnIPadApp();
char GameAdsIsCurrentAdAnAndroidApp();
char GameAdsIsCurrentAdABlackBerryApp();
char GameAdsIsCurrentAdAnAllInOneAd();

// The current row's download link for this platform on the maker's web host
// (null without one; valid until the next call).
const char* GameAdsGetDownloadLinkForCurrentAd();
const char* GameAdsGetMacDownloadLinkForCurrentAd();
const char* GameAdsGetPcDownloadLinkForCurrentAd();
// The store id as text; null for rows without one ("No id for ad %d" when reporting).
const char* GameAdsGetMacAppStoreIdStrForAd(int row, char report);
const char* GameAdsGetMacAppStoreIdStrForCurrentAd(char report);
// 1 and the updater's program value for rows that have one, else 0.
char GameAdsGetUpdaterVarsForCurrentAd(EngInt32* program_name);

// The current row's pictures: loaded into the textures "IGA1" and "IGA2"
// (with the flag set, nothing happens while picture 1 is loaded). PNG and GIF
// pictures keep their alpha and set the row's has-alpha flag.
char GameAdsCreateGraphics(char only_when_not_loaded);
void GameAdsDestroyGraphics();
EngTexture* GameAdsGetAdTex1P();
EngTexture* GameAdsGetAdTex2P();
// A new 128-byte text (EngFree) with picture n's (0 or 1) file name; null for
// a missing name (logged for picture 1) or a bad n.
char* GameAdsGetCurrentAdsPictureFilename(int n);
// Frees the textures at program end.
void GameAdsExit();

// Link actions. The download needs an updater value and a link; the game
// closes and the updater then fetches the product to the Desktop. The home
// page and tell-a-friend addresses go into the link buffer and open in the
// browser (after the game closed, by default).
void GameAdsDownloadCB();
void GameAdsHomePageCB();
void GameAdsTellAFriendCB();
void GameAdsShowIOSAppStorePopupCB(MWin* mwin);
// The link buffer: the home page of the current row.
char GameAdsSetBufferString();
const char* GameAdsGetLinkBuffer();
void GameAdsGoOnline();
