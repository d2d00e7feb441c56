// The country table (222 rows in alphabetical order of the English name, each
// with its two-letter code and its cell in the flags picture), the country of
// the machine's locale, and flag drawing.
//
// A country number is the row index 0..221; -1 means no country. Cell 223 is
// the separate flag the code "UK" asks for when it is not read as England; it
// has no row. New Caledonia (142) draws France's cell 67; every other row
// draws its own cell. The flags picture is a square 16 x 16 grid, cell c at
// column c mod 16 and row c div 16 from the top left.
//
// Lookups never fail hard: they log and answer -1, "??" or
// "(Unknown Country)". Main thread only.
#pragma once

#include "EngTypes.h"

struct Dimension;
struct TexCoords;
class EngTexture;
class MWin;

enum { COUNTRY_NUM_COUNTRIES = 222, COUNTRY_UK_FLAG_CELL = 223, COUNTRY_NAME_SIZE = 64, COUNTRY_CODE_SIZE = 4 };

struct CountryInfo {
  char name[COUNTRY_NAME_SIZE];
  char code[COUNTRY_CODE_SIZE];
  EngInt16 flag_cell;
};
extern const CountryInfo country_infos[COUNTRY_NUM_COUNTRIES];

typedef void (*COUNTRY_CONTINUE_CB)(void* context);

// Settings: high-resolution flags picture, destroy the flags when the country
// screen is done, the country screen's continue callback and its two borders.
void CountrySetupModule(char high_res_flags, char destroy_flags_when_done, COUNTRY_CONTINUE_CB cb, void* context,
                        float border_y1, float border_y2);
void CountrySetOnContinueCB(COUNTRY_CONTINUE_CB cb, void* context);
char CountryGetHighResFlags();
char CountryGetDestroyFlagsWhenDone();
COUNTRY_CONTINUE_CB CountryGetOnContinueCB(void** context);
void CountryGetBorders(float* y1, float* y2);

// "CountryFlags1024.png" with the high-resolution byte set, else "CountryFlags512.png".
const char* CountryGetFlagsFilename();
// Loads the flags picture into the texture "Country Flags" (1 when already loaded);
// 0 with "Flags texture file does not exist <%s>" when the file is missing.
// The drawing functions below load it themselves when a flag is first drawn
// (once: a failed load is tried again only here or after the next destroy).
char CountryCreateGraphics();
// Creates the graphics only while the screens are on and 'mCTY' is current; else 1.
char CountryCreateGraphicsIfNeeded(MWin* mwin);
EngTexture* CountryGetFlagsTexture();
void CountryDestroyGraphics();

// Lookups.
int CountryGetNumCountries();
// List filler: the row's name, else "(Unknown Country)".
const char* CountryGetCountryName(int number, void* button, void* context);
const char* CountryGetCountryCode(int number);  // "??" outside 0..221
// The first row with that code. Unmatched "UK": 223 with treat_uk_as_england 0,
// else England's row. Other unmatched codes: note "Code [%s] not found.", -1.
int CountryGetCountryNumFromCode(const char* code, char treat_uk_as_england);
// Exact English names; "United Kingdom" is read as "England".
const char* CountryGetCountryCodeFromName(const char* name);
int CountryGetCountryNumFromName(const char* name);
// "UK" is read as "GB".
const char* CountryGetCountryNameFromCode(const char* code);

// The machine's country from the locale (LC_ALL, LC_MESSAGES, then LANG):
// the text after the first '_' cut at the first character that is not A..Z
// ("en_GB.UTF-8" gives GB); "UK" reads as GB. -1 with "Could not get local
// country pos" when there is none ("C", "POSIX", "en").
int CountryGetLocalCountryPos();
const char* CountryGetLocalCountryName();
const char* CountryGetLocalCountryCode();
// The same rule on a given locale identifier (the locale reader uses it).
int CountryGetCountryPosFromLocaleId(const char* locale_id);

// Drawing, in the 640 x 480 ratioed screen.
char CountryGetFlagTextureCoordinates(int number, TexCoords* tc);
void CountryDrawFlag(int number, const Dimension* d);
void CountryDrawFlag(int number, float x, float y, float width, float height);
void CountryDrawFlagWithTransparency(int number, const Dimension* d, float alpha);
void CountryRestoreFlagTexTransparency();

// Where each placement puts the flag on a button rectangle (tests and drawing).
enum CountryFlagPlacement {
  COUNTRY_FLAG_CENTRE = 0,
  COUNTRY_FLAG_LEFT_SIDE,
  COUNTRY_FLAG_OUTSIDE_LEFT,
  COUNTRY_FLAG_RIGHT_SIDE,
  COUNTRY_FLAG_OUTSIDE_RIGHT,
};
char CountryGetFlagRectangle(CountryFlagPlacement placement, const Dimension* button, Dimension* flag);
void CountryDrawFlagInTheCenterOfButton(int number, const Dimension* d);
void CountryDrawFlagOnLeftSideOfButton(int number, const Dimension* d);
void CountryDrawFlagOnOutsideLeftOfButton(int number, const Dimension* d);
void CountryDrawFlagOnRightSideOfButton(int number, const Dimension* d);
void CountryDrawFlagOnOutsideRightOfButton(int number, const Dimension* d);
// 25 x widescreen ratio, -4 and 5; returns the width.
float CountryGetFlagSizesForDrawingOnButtons(float* width, float* y_offset, float* x_offset);
