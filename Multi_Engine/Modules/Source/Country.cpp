/*
 * Finds a country's number, code or name by linear search over one constant table, works out the
 * machine's country from its locale, and draws flags cut from one shared texture. A button drawing
 * goes from placement to rectangle to texture cell, and the texture is loaded only once a drawable
 * flag reaches that point. The module settings, the texture pointer and the failed-load mark are
 * file-wide state. The settings choose which picture is loaded, so they have to be made before the
 * first flag is drawn. The texture's colour and coordinates persist between drawings.
 */
#include "Country.h"

#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "EngDebug.h"
#include "EngDevice.h"
#include "EngFile.h"
#include "EngMainClock.h"
#include "EngMath.h"
#include "EngMemory.h"
#include "EngTexture.h"
#include "EngWindow.h"
#include "MWin.h"

namespace {

// The fallbacks are static strings, so a caller may keep the pointer and must not free it.
const char* const kUnknownName = "(Unknown Country)";
const char* const kUnknownCode = "??";
const euint kCountryScreen = EngFourCharID("mCTY");

// The defaults stand until CountrySetupModule is called: the 512 picture, no callback and both
// borders at 0.
struct CountrySettings {
  char high_res = 0;
  char destroy_when_done = 0;
  COUNTRY_CONTINUE_CB cb = nullptr;
  void* context = nullptr;
  float border_y1 = 0, border_y2 = 0;
};
CountrySettings settings;
// Owned here. It can be non-null after a load that failed, so users test IsOk() as well as the
// pointer.
EngTexture* country_flags_tex = nullptr;
// A load on demand failed: not tried again on every drawing until the
// graphics are made anew.
char flags_load_failed = 0;
// Kept between calls because DebugInfoPeriodically gets its address to space out the reports; a
// bad number drawn in each frame would otherwise fill the log.
double next_misuse_report = 0;

// The flags picture for drawing, loaded when a flag is first drawn.
EngTexture* FlagsForDrawing() {
  if (country_flags_tex && country_flags_tex->IsOk()) return country_flags_tex;
  // A missing device does not set the failure mark, so a drawing that comes too early leaves later
  // ones free to load the picture.
  if (flags_load_failed || !eng_main_device) return nullptr;
  if (!CountryCreateGraphics()) {
    // Must be set after the call, because CountryCreateGraphics clears the mark on its way in.
    flags_load_failed = 1;
    return nullptr;
  }
  return country_flags_tex;
}

// Accepts 0..221 and 223. The value 222 is shut out because it is neither a row nor the separate
// flag, and CellOf would read past the end of the table with it.
char IsDrawable(int number) {
  return number >= 0 && number != COUNTRY_NUM_COUNTRIES && number <= COUNTRY_UK_FLAG_CELL;
}

// Indexes the table without a check, so IsDrawable must have accepted the number first. The
// separate flag is answered before the table is touched because it has no row: 223 gives 223,
// while 142 gives 67.
int CellOf(int number) {
  if (number == COUNTRY_UK_FLAG_CELL) return COUNTRY_UK_FLAG_CELL;
  return country_infos[number].flag_cell;
}

}  // namespace

// The position of a row is its country number, so inserting or moving a row changes the number of
// those after it, and numbers kept elsewhere would then mean other countries. The cell is stored
// apart from the position, so the picture need not change with the order. The searches run from
// the top and do not rely on the sorting. Northern Ireland, Scotland and Wales have the private
// codes G2, G3 and G4, while England holds GB.
const CountryInfo country_infos[COUNTRY_NUM_COUNTRIES] = {
    {"Afghanistan", "AF", 0},
    {"Albania", "AL", 1},
    {"Algeria", "DZ", 2},
    {"American Samoa", "AS", 3},
    {"Andorra", "AD", 4},
    {"Angola", "AO", 5},
    {"Anguilla", "AI", 6},
    {"Antarctica", "AQ", 7},
    {"Antigua & Barbuda", "AG", 8},
    {"Argentina", "AR", 9},
    {"Armenia", "AM", 10},
    {"Aruba", "AW", 11},
    {"Australia", "AU", 12},
    {"Austria", "AT", 13},
    {"Azerbaijan", "AZ", 14},
    {"Bahamas", "BS", 15},
    {"Bahrain", "BH", 16},
    {"Bangladesh", "BD", 17},
    {"Barbados", "BB", 18},
    {"Belarus", "BY", 19},
    {"Belgium", "BE", 20},
    {"Belize", "BZ", 21},
    {"Benin", "BJ", 22},
    {"Bermuda", "BM", 23},
    {"Bhutan", "BT", 24},
    {"Bolivia", "BO", 25},
    {"Bosnia & Herzegovina", "BA", 26},
    {"Botswana", "BW", 27},
    {"Brazil", "BR", 28},
    {"Brunei", "BN", 29},
    {"Bulgaria", "BG", 30},
    {"Burkina Faso", "BF", 31},
    {"Burundi", "BI", 32},
    {"Cambodia", "KH", 33},
    {"Cameroon", "CM", 34},
    {"Canada", "CA", 35},
    {"Cape Verde", "CV", 36},
    {"Cayman Islands", "KY", 37},
    {"Central African Republic", "CF", 38},
    {"Chad", "TD", 39},
    {"Chile", "CL", 40},
    {"China", "CN", 41},
    {"Colombia", "CO", 42},
    {"Comoros", "KM", 43},
    {"Congo", "CG", 44},
    {"Congo, The Democratic Republic of The", "CD", 45},
    {"Cook Islands", "CK", 46},
    {"Costa Rica", "CR", 47},
    {"Cote d'Ivoire", "CI", 48},
    {"Croatia", "HR", 49},
    {"Cuba", "CU", 50},
    {"Cyprus", "CY", 51},
    {"Czech Republic", "CZ", 52},
    {"Denmark", "DK", 53},
    {"Djibouti", "DJ", 54},
    {"Dominica", "DM", 55},
    {"Dominican Republic", "DO", 56},
    {"Ecuador", "EC", 57},
    {"Egypt", "EG", 58},
    {"El Salvador", "SV", 59},
    {"England", "GB", 60},
    {"Equatorial Guinea", "GQ", 61},
    {"Eritrea", "ER", 62},
    {"Estonia", "EE", 63},
    {"Ethiopia", "ET", 64},
    {"Fiji", "FJ", 65},
    {"Finland", "FI", 66},
    {"France", "FR", 67},
    {"Gabon", "GA", 68},
    {"Gambia", "GM", 69},
    {"Georgia", "GE", 70},
    {"Germany", "DE", 71},
    {"Ghana", "GH", 72},
    {"Gibraltar", "GI", 73},
    {"Greece", "GR", 74},
    {"Greenland", "GL", 75},
    {"Grenada", "GD", 76},
    {"Guadeloupe", "GP", 77},
    {"Guam", "GU", 78},
    {"Guatemala", "GT", 79},
    {"Guinea", "GN", 80},
    {"Guinea-Bissau", "GW", 81},
    {"Guyana", "GY", 82},
    {"Haiti", "HT", 83},
    {"Honduras", "HN", 84},
    {"Hong Kong", "HK", 85},
    {"Hungary", "HU", 86},
    {"Iceland", "IS", 87},
    {"India", "IN", 88},
    {"Indonesia", "ID", 89},
    {"Iran", "IR", 90},
    {"Iraq", "IQ", 91},
    {"Ireland", "IE", 92},
    {"Isle of Man", "IM", 93},
    {"Israel", "IL", 94},
    {"Italy", "IT", 95},
    {"Jamaica", "JM", 96},
    {"Japan", "JP", 97},
    {"Jordan", "JO", 98},
    {"Kazakhstan", "KZ", 99},
    {"Kenya", "KE", 100},
    {"Kiribati", "KI", 101},
    {"Korea, Democratic People's Republic of", "KP", 102},
    {"Korea, Republic of", "KR", 103},
    {"Kuwait", "KW", 104},
    {"Kyrgyzstan", "KG", 105},
    {"Laos", "LA", 106},
    {"Latvia", "LV", 107},
    {"Lebanon", "LB", 108},
    {"Lesotho", "LS", 109},
    {"Liberia", "LR", 110},
    {"Libya", "LY", 111},
    {"Liechtenstein", "LI", 112},
    {"Lithuania", "LT", 113},
    {"Luxembourg", "LU", 114},
    {"Macao", "MO", 115},
    {"Macedonia", "MK", 116},
    {"Madagascar", "MG", 117},
    {"Malawi", "MW", 118},
    {"Malaysia", "MY", 119},
    {"Maldives", "MV", 120},
    {"Mali", "ML", 121},
    {"Malta", "MT", 122},
    {"Marshall Islands", "MH", 123},
    {"Martinique", "MQ", 124},
    {"Mauritania", "MR", 125},
    {"Mauritius", "MU", 126},
    {"Mexico", "MX", 127},
    {"Micronesia", "FM", 128},
    {"Moldova", "MD", 129},
    {"Monaco", "MC", 130},
    {"Mongolia", "MN", 131},
    {"Montenegro", "ME", 132},
    {"Montserrat", "MS", 133},
    {"Morocco", "MA", 134},
    {"Mozambique", "MZ", 135},
    {"Myanmar", "MM", 136},
    {"Namibia", "NA", 137},
    {"Nauru", "NR", 138},
    {"Nepal", "NP", 139},
    {"Netherlands", "NL", 140},
    {"Netherlands Antilles", "AN", 141},
    {"New Caledonia", "NC", 67},
    {"New Zealand", "NZ", 143},
    {"Nicaragua", "NI", 144},
    {"Niger", "NE", 145},
    {"Nigeria", "NG", 146},
    {"Northern Ireland", "G2", 147},
    {"Norway", "NO", 148},
    {"Oman", "OM", 149},
    {"Pakistan", "PK", 150},
    {"Palau", "PW", 151},
    {"Palestineian Territory, Occupied", "PS", 152},
    {"Panama", "PA", 153},
    {"Papua New Guinea", "PG", 154},
    {"Paraguay", "PY", 155},
    {"Peru", "PE", 156},
    {"Philippines", "PH", 157},
    {"Poland", "PL", 158},
    {"Portugal", "PT", 159},
    {"Puerto Rico", "PR", 160},
    {"Qatar", "QA", 161},
    {"Reunion", "RE", 162},
    {"Romania", "RO", 163},
    {"Russian Federation", "RU", 164},
    {"Rwanda", "RW", 165},
    {"St Kitts & Nevis", "KN", 166},
    {"St Lucia", "LC", 167},
    {"St Vincent & The Grenadines", "VC", 168},
    {"Samoa", "WS", 169},
    {"San Marino", "SM", 170},
    {"Sao Tome & Principe", "ST", 171},
    {"Saudi Arabia", "SA", 172},
    {"Scotland", "G3", 173},
    {"Senegal", "SN", 174},
    {"Serbia", "RS", 175},
    {"Seychelles", "SC", 176},
    {"Sierra Leone", "SL", 177},
    {"Singapore", "SG", 178},
    {"Slovakia", "SK", 179},
    {"Slovenia", "SI", 180},
    {"Solomon Islands", "SB", 181},
    {"Somalia", "SO", 182},
    {"South Africa", "ZA", 183},
    {"Spain", "ES", 184},
    {"Sri Lanka", "LK", 185},
    {"Sudan", "SD", 186},
    {"Suriname", "SR", 187},
    {"Swaziland", "SZ", 188},
    {"Sweden", "SE", 189},
    {"Switzerland", "CH", 190},
    {"Syria", "SY", 191},
    {"Taiwan", "TW", 192},
    {"Tajikistan", "TJ", 193},
    {"Tanzania", "TZ", 194},
    {"Thailand", "TH", 195},
    {"Timor-Leste", "TL", 196},
    {"Togo", "TG", 197},
    {"Tonga", "TO", 198},
    {"Trinidad & Tobago", "TT", 199},
    {"Tunisia", "TN", 200},
    {"Turkey", "TR", 201},
    {"Turkmenistan", "TM", 202},
    {"Turks & Caicos Islands", "TC", 203},
    {"Tuvalu", "TV", 204},
    {"Uganda", "UG", 205},
    {"Ukraine", "UA", 206},
    {"United Arab Emirates", "AE", 207},
    {"United States", "US", 208},
    {"Uruguay", "UY", 209},
    {"Uzbekistan", "UZ", 210},
    {"Vanuatu", "VU", 211},
    {"Vatican City", "VA", 212},
    {"Venezuela", "VE", 213},
    {"Viet Nam", "VN", 214},
    {"Virgin Islands, British", "VG", 215},
    {"Virgin Islands, U.S.", "VI", 216},
    {"Wales", "G4", 217},
    {"Western Sahara", "EH", 218},
    {"Yemen", "YE", 219},
    {"Zambia", "ZM", 220},
    {"Zimbabwe", "ZW", 221},
};

// Only stores the values. A picture that is already loaded stays in use when high_res_flags
// changes, until CountryDestroyGraphics is called and the flags are loaded again. The context
// pointer is kept as given, so it must stay valid as long as the callback may run.
void CountrySetupModule(char high_res_flags, char destroy_flags_when_done, COUNTRY_CONTINUE_CB cb, void* context,
                        float border_y1, float border_y2) {
  settings.high_res = high_res_flags;
  settings.destroy_when_done = destroy_flags_when_done;
  settings.cb = cb;
  settings.context = context;
  settings.border_y1 = border_y1;
  settings.border_y2 = border_y2;
}

// Replaces the callback and its context together, so that one is not paired with the other's old
// partner; the remaining settings stay as they are.
void CountrySetOnContinueCB(COUNTRY_CONTINUE_CB cb, void* context) {
  settings.cb = cb;
  settings.context = context;
}

char CountryGetHighResFlags() { return settings.high_res; }
char CountryGetDestroyFlagsWhenDone() { return settings.destroy_when_done; }

// Null in context means the caller does not want it. The result is null when no callback was set.
COUNTRY_CONTINUE_CB CountryGetOnContinueCB(void** context) {
  if (context) *context = settings.context;
  return settings.cb;
}

void CountryGetBorders(float* y1, float* y2) {
  if (y1) *y1 = settings.border_y1;
  if (y2) *y2 = settings.border_y2;
}

const char* CountryGetFlagsFilename() {
  // A negative value counts as not set up: it is reported once and turned into 0, which selects
  // the smaller picture.
  if (settings.high_res < 0) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Not setup.");
    settings.high_res = 0;
  }
  return settings.high_res ? "CountryFlags1024.png" : "CountryFlags512.png";
}

char CountryCreateGraphics() {
  if (country_flags_tex && country_flags_tex->IsOk()) return 1;
  // A direct call gives drawing a fresh chance. If this call fails too, the mark stays 0 and the
  // next drawing makes one attempt of its own before giving up.
  flags_load_failed = 0;
  const char* file = CountryGetFlagsFilename();
  if (!EngFileExists(file, 0)) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Flags texture file does not exist <%s>", file);
    return 0;
  }
  // An object left from a failed load is used again, so repeated attempts do not leak textures.
  if (!country_flags_tex) country_flags_tex = new EngTexture("Country Flags");
  if (!country_flags_tex->LoadFromFile(file, 1, 2)) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Could not load flags <%s>", file);
    return 0;
  }
  return 1;
}

char CountryCreateGraphicsIfNeeded(MWin* mwin) {
  // The answer 1 here means that nothing went wrong, not that the flags are loaded.
  if (!mwin || !mwin->AreScreensOn() || mwin->GetCurrentScreen() != kCountryScreen) return 1;
  return CountryCreateGraphics();
}

// Does not start a load, so it can return null. The pointer is dead after CountryDestroyGraphics
// and should not be kept across it.
EngTexture* CountryGetFlagsTexture() { return country_flags_tex; }

void CountryDestroyGraphics() {
  // Deleting null does nothing, so this may be called without a load or twice in a row. The
  // pointer is cleared so that the next load makes a new object.
  delete country_flags_tex;
  country_flags_tex = nullptr;
  flags_load_failed = 0;
}

int CountryGetNumCountries() { return COUNTRY_NUM_COUNTRIES; }

// The two unused parameters give it the shape a list filler needs. Out-of-range numbers are
// answered here, so a -1 from a lookup can be passed straight in; 223 also gets the unknown name,
// having no row.
const char* CountryGetCountryName(int number, void*, void*) {
  if (number < 0 || number >= COUNTRY_NUM_COUNTRIES) return kUnknownName;
  return country_infos[number].name;
}

const char* CountryGetCountryCode(int number) {
  if (number < 0 || number >= COUNTRY_NUM_COUNTRIES) return kUnknownCode;
  return country_infos[number].code;
}

// The comparison is exact, so "gb" does not match "GB". With treat_uk_as_england 0 the result can
// be 223, which is good for drawing but must not be used to index the table.
int CountryGetCountryNumFromCode(const char* code, char treat_uk_as_england) {
  if (!code || !code[0]) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Bad parameters.");
    return -1;
  }
  for (int i = 0; i < COUNTRY_NUM_COUNTRIES; i++) {
    if (strcmp(country_infos[i].code, code) == 0) return i;
  }
  // Reached only because no row has the code "UK"; a row with it would win in the loop above.
  if (strcmp(code, "UK") == 0) {
    if (!treat_uk_as_england) return COUNTRY_UK_FLAG_CELL;
    // The second call ends in the loop, since England's row has "GB": the result is 60.
    return CountryGetCountryNumFromCode("GB", 1);
  }
  DebugNoteAlt(0, __PRETTY_FUNCTION__, "Code [%s] not found.", code);
  return -1;
}

int CountryGetCountryNumFromName(const char* name) {
  if (!name || !name[0]) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Bad parameters.");
    return -1;
  }
  for (int i = 0; i < COUNTRY_NUM_COUNTRIES; i++) {
    if (strcmp(country_infos[i].name, name) == 0) return i;
  }
  // Calls itself once at most, because "England" is in the table, at row 60.
  if (strcmp(name, "United Kingdom") == 0) return CountryGetCountryNumFromName("England");
  DebugNoteAlt(0, __PRETTY_FUNCTION__, "Name [%s] not found.", name);
  return -1;
}

const char* CountryGetCountryCodeFromName(const char* name) {
  if (!name || !name[0]) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Bad parameters.");
    return kUnknownCode;
  }
  int n = CountryGetCountryNumFromName(name);
  // The name lookup gives a row or -1 and not 223, so testing for a negative number is enough
  // before indexing. "United Kingdom" comes out as "GB".
  return n < 0 ? kUnknownCode : country_infos[n].code;
}

const char* CountryGetCountryNameFromCode(const char* code) {
  if (!code || !code[0]) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Bad parameters.");
    return kUnknownName;
  }
  // Swapped before the search because no row has "UK"; the answer is then "England".
  if (strcmp(code, "UK") == 0) code = "GB";
  for (int i = 0; i < COUNTRY_NUM_COUNTRIES; i++) {
    if (strcmp(country_infos[i].code, code) == 0) return country_infos[i].name;
  }
  DebugNoteAlt(0, __PRETTY_FUNCTION__, "Code [%s] not found.", code);
  return kUnknownName;
}

// Works only on the text after the first underscore. "sr_Latn_RS" therefore yields the code "L",
// which no row has, and the result is -1.
int CountryGetCountryPosFromLocaleId(const char* locale_id) {
  char code[64] = {0};
  const char* sep = locale_id ? strchr(locale_id, '_') : nullptr;
  if (sep) {
    size_t rest = strlen(sep + 1);
    // The length covers the encoding suffix too: "en_GB.UTF-8" has 8 characters after the
    // underscore. Fewer than 2 cannot hold a country code, and more than 63 is ignored as a whole
    // rather than cut.
    if (rest >= 2 && rest <= 63) {
      size_t n = 0;
      // The limit leaves the last byte of the zeroed buffer alone, so the code stays terminated. A
      // region in digits, as in "es_419", copies nothing and ends as no country.
      while (sep[1 + n] >= 'A' && sep[1 + n] <= 'Z' && n < sizeof(code) - 1) {
        code[n] = sep[1 + n];
        n++;
      }
    }
  }
  if (code[0]) {
    // Passing 1 turns "UK" into England's row, so the result here is a table row or -1, not 223.
    int pos = CountryGetCountryNumFromCode(code, 1);
    if (pos >= 0) return pos;
  }
  DebugErrorAlt(__PRETTY_FUNCTION__, "Could not get local country pos");
  return -1;
}

int CountryGetLocalCountryPos() {
  // The locale that messages use, by the usual precedence of the variables.
  const char* id = nullptr;
  for (const char* var : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* v = getenv(var);
    // An empty variable is passed over as if it were unset. The first one with text decides even
    // when it names no country: LC_ALL "C" with LANG "en_GB.UTF-8" gives -1.
    if (v && v[0]) {
      id = v;
      break;
    }
  }
  return CountryGetCountryPosFromLocaleId(id ? id : "");
}

// The locale is read again on each call. With no country the -1 passes through and becomes the
// unknown name.
const char* CountryGetLocalCountryName() { return CountryGetCountryName(CountryGetLocalCountryPos(), nullptr, nullptr); }

const char* CountryGetLocalCountryCode() { return CountryGetCountryCode(CountryGetLocalCountryPos()); }

// On 0 the coordinates are left untouched. For England, cell 60 is column 12 and row 3, so s runs
// from 0.75 to 0.8125 and t from 0.1875 to 0.25.
char CountryGetFlagTextureCoordinates(int number, TexCoords* tc) {
  if (!tc || !IsDrawable(number)) return 0;
  int cell = CellOf(number);
  // The grid has 16 x 16 = 256 cells; a larger number in the table would give coordinates outside
  // the picture.
  if (cell < 0 || cell >= 256) return 0;
  // The row relies on integer division, so it must be taken before the conversion to float.
  float col = static_cast<float>(cell % 16), row = static_cast<float>(cell / 16);
  tc->s0 = col / 16.0f;
  tc->t0 = row / 16.0f;
  tc->s1 = col / 16.0f + 1.0f / 16.0f;
  tc->t1 = row / 16.0f + 1.0f / 16.0f;
  return 1;
}

void CountryDrawFlag(int number, float x, float y, float width, float height) {
  TexCoords tc;
  // Checked before the texture is asked for, so a number without a flag does not cause a load.
  if (!CountryGetFlagTextureCoordinates(number, &tc)) return;
  EngTexture* flags = FlagsForDrawing();
  if (!flags) return;
  flags->SetTextureCoordinates(&tc);
  flags->PositionRatioedAndDraw(x, y, width, height);
}

void CountryDrawFlag(int number, const Dimension* d) {
  if (!d) return;
  CountryDrawFlag(number, d->x, d->y, d->width, d->height);
}

// The alpha is set on the shared texture and stays there, so later plain flag drawings are
// transparent as well until CountryRestoreFlagTexTransparency is called. It is set even when the
// number or the rectangle then turns out to be unusable.
void CountryDrawFlagWithTransparency(int number, const Dimension* d, float alpha) {
  EngTexture* flags = FlagsForDrawing();
  if (!flags) return;
  flags->SetColour(1, 1, 1, alpha);
  CountryDrawFlag(number, d);
}

void CountryRestoreFlagTexTransparency() {
  // Without a texture there is nothing to restore, so none is loaded for it.
  if (country_flags_tex) country_flags_tex->SetColour(1, 1, 1, 1);
}

// With ratio 1 and a button at x 100, y 50, 200 wide and 30 high, the flag gets y 52.5 and height
// 26. Its x is 105 for left, 70 for outside left, 270 for right and 305 for outside right, each 25
// wide. The two rectangles must be separate objects, because the flag's fields are written while
// the button's are still being read.
char CountryGetFlagRectangle(CountryFlagPlacement placement, const Dimension* b, Dimension* f) {
  if (!b || !f) return 0;
  float w25 = 25.0f * eng_main_window_x_widescreen_ratio;
  f->y = b->y + 2.5f;
  f->height = b->height - 4.0f;
  f->width = w25;
  switch (placement) {
    case COUNTRY_FLAG_CENTRE:
      // The centred flag takes its width from its height and ignores the widescreen ratio. In the
      // example above it is 0.8 x 26 = 20.8 wide and starts at 100 + 100 - 10.4 = 189.6.
      f->width = 0.8f * (b->height - 4.0f);
      f->x = b->x + b->width / 2.0f - f->width / 2.0f;
      break;
    case COUNTRY_FLAG_LEFT_SIDE:
      f->x = b->x + 5.0f;
      break;
    case COUNTRY_FLAG_OUTSIDE_LEFT:
      f->x = b->x - 5.0f - w25;
      break;
    case COUNTRY_FLAG_RIGHT_SIDE:
      f->x = b->x + b->width - w25 - 5.0f;
      break;
    case COUNTRY_FLAG_OUTSIDE_RIGHT:
      f->x = b->x + b->width + 5.0f;
      break;
    // The flag's y, height and width have already been written here, so on 0 the caller must not
    // use the rectangle.
    default:
      return 0;
  }
  return 1;
}

namespace {
// A negative number draws nothing and logs nothing, so "no country" can be passed in. A null
// rectangle is caught by CountryGetFlagRectangle.
void DrawPlaced(CountryFlagPlacement placement, int number, const Dimension* d) {
  Dimension f;
  if (number < 0 || !CountryGetFlagRectangle(placement, d, &f)) return;
  CountryDrawFlag(number, &f);
}
}  // namespace

void CountryDrawFlagInTheCenterOfButton(int number, const Dimension* d) { DrawPlaced(COUNTRY_FLAG_CENTRE, number, d); }
void CountryDrawFlagOnLeftSideOfButton(int number, const Dimension* d) { DrawPlaced(COUNTRY_FLAG_LEFT_SIDE, number, d); }
void CountryDrawFlagOnOutsideLeftOfButton(int number, const Dimension* d) {
  DrawPlaced(COUNTRY_FLAG_OUTSIDE_LEFT, number, d);
}
void CountryDrawFlagOnOutsideRightOfButton(int number, const Dimension* d) {
  DrawPlaced(COUNTRY_FLAG_OUTSIDE_RIGHT, number, d);
}

// Unlike the other placements, this one reports a null rectangle or a negative number before
// giving up. The null report is made on each call, the number report only periodically.
void CountryDrawFlagOnRightSideOfButton(int number, const Dimension* d) {
  if (!d) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "No dimension.");
    return;
  }
  if (number < 0) {
    DebugInfoPeriodically(&next_misuse_report, 2.0, "ERROR: CountryDrawFlagOnRightSideOfButton: Invalid cnum %d.",
                          number);
    return;
  }
  DrawPlaced(COUNTRY_FLAG_RIGHT_SIDE, number, d);
}

float CountryGetFlagSizesForDrawingOnButtons(float* width, float* y_offset, float* x_offset) {
  // The same width as CountryGetFlagRectangle uses for the side placements, so the two must be
  // changed together; the centred flag has its own width. Null may be passed for values that are
  // not wanted.
  float w = 25.0f * eng_main_window_x_widescreen_ratio;
  if (width) *width = w;
  if (y_offset) *y_offset = -4.0f;
  if (x_offset) *x_offset = 5.0f;
  return w;
}
