/*
 * Pins down the country table and what is worked out from it: names, codes, flag cells, flag
 * positions on a button and the name of the flags picture. No window or graphics device is made
 * here, so these checks rest on return values and on messages read back from the log. The tests
 * touch process-wide state, namely the log, the locale variables, the widescreen ratio and the
 * module settings. A test therefore resets the log before looking for a message, and puts the
 * variables and the ratio back when done.
 */
#include "Country.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "EngMath.h"
#include "EngTestFiles.h"
#include "EngTexture.h"
#include "EngWindow.h"

namespace {

TEST(Country, TableRowsCodesAndCells) {
  EXPECT_EQ(CountryGetNumCountries(), 222);
  EXPECT_STREQ(CountryGetCountryName(0, nullptr, nullptr), "Afghanistan");
  EXPECT_STREQ(CountryGetCountryName(221, nullptr, nullptr), "Zimbabwe");
  EXPECT_STREQ(CountryGetCountryName(152, nullptr, nullptr), "Palestineian Territory, Occupied");
  EXPECT_STREQ(CountryGetCountryName(222, nullptr, nullptr), "(Unknown Country)");
  EXPECT_STREQ(CountryGetCountryName(-1, nullptr, nullptr), "(Unknown Country)");
  EXPECT_STREQ(CountryGetCountryCode(60), "GB");
  // 222 is one past the last row, so the accessors must answer with a placeholder and not read
  // beyond the table.
  EXPECT_STREQ(CountryGetCountryCode(222), "??");
  for (int i = 0; i < 222; i++) {
    // A row's number is also its cell in the picture, except that row 142 borrows cell 67, the row
    // of France.
    EXPECT_EQ(country_infos[i].flag_cell, i == 142 ? 67 : i) << i;
    EXPECT_EQ(strlen(country_infos[i].code), 2u) << i;
  }
}

TEST(Country, LookupsWithTheUnitedKingdomCases) {
  LogReset();
  struct Case {
    const char* code;
    char uk_as_england;
    // "UK" gives 223, a flag number outside the 222 table rows, unless the second argument asks
    // for England, row 60. Codes match by exact case, so "gb" finds nothing.
    int number;
  } codes[] = {{"UK", 0, 223}, {"UK", 1, 60}, {"GB", 0, 60}, {"G3", 0, 173}, {"US", 0, 208},
               {"NC", 0, 142}, {"XX", 0, -1}, {"", 0, -1},    {"gb", 0, -1}};
  for (const Case& c : codes) EXPECT_EQ(CountryGetCountryNumFromCode(c.code, c.uk_as_england), c.number) << c.code;
  EXPECT_TRUE(LogContains("Code [XX] not found."));
  // The null call comes only after this check, so the message has to come from a code in the loop,
  // not from null.
  EXPECT_TRUE(LogContains("Bad parameters."));
  EXPECT_EQ(CountryGetCountryNumFromCode(nullptr, 0), -1);

  // Codes and names do not simply mirror each other: "United Kingdom" leads to GB, while the code
  // UK leads back to the name England.
  EXPECT_STREQ(CountryGetCountryCodeFromName("United Kingdom"), "GB");
  EXPECT_STREQ(CountryGetCountryCodeFromName("Canada"), "CA");
  EXPECT_STREQ(CountryGetCountryCodeFromName("Narnia"), "??");
  EXPECT_TRUE(LogContains("Name [Narnia] not found."));
  EXPECT_EQ(CountryGetCountryNumFromName("Wales"), 217);
  EXPECT_EQ(CountryGetCountryNumFromName("canada"), -1);
  EXPECT_STREQ(CountryGetCountryNameFromCode("UK"), "England");
  EXPECT_STREQ(CountryGetCountryNameFromCode("FR"), "France");
  EXPECT_STREQ(CountryGetCountryNameFromCode("QQ"), "(Unknown Country)");
  EXPECT_STREQ(CountryGetCountryNameFromCode(""), "(Unknown Country)");
}

TEST(Country, LocaleGivesTheMachinesCountry) {
  struct Case {
    const char* id;
    int pos;
  } cases[] = {{"en_GB.UTF-8", 60},  {"en_US", 208}, {"fr_FR.UTF-8@euro", 67}, {"sr_RS@latin", 175},
               {"de_DE", 71},        {"en_UK", 60},  {"en", -1},               {"C", -1},
               {"POSIX", -1},        {"", -1},       {"en_ZZ", -1},            {"en_g", -1}};
  for (const Case& c : cases) {
    // Reset for each id, so that an earlier failure's message cannot satisfy this one.
    LogReset();
    EXPECT_EQ(CountryGetCountryPosFromLocaleId(c.id), c.pos) << c.id;
    if (c.pos < 0) {
      EXPECT_TRUE(LogContains("Could not get local country pos")) << c.id;
    }
  }
  // The environment, by the usual precedence.
  std::string saved[3];
  const char* vars[3] = {"LC_ALL", "LC_MESSAGES", "LANG"};
  // Copied into strings because later setenv calls may overwrite what getenv points to. An unset
  // variable is kept as an empty string, which the last loop turns back into unset.
  for (int i = 0; i < 3; i++) saved[i] = getenv(vars[i]) ? getenv(vars[i]) : "";
  // LC_ALL would override the other two, so it goes first. LC_MESSAGES then wins over LANG and
  // gives CH; once it is removed, LANG gives England.
  unsetenv("LC_ALL");
  setenv("LC_MESSAGES", "de_CH.UTF-8", 1);
  setenv("LANG", "en_GB.UTF-8", 1);
  EXPECT_STREQ(CountryGetLocalCountryCode(), "CH");
  unsetenv("LC_MESSAGES");
  EXPECT_STREQ(CountryGetLocalCountryName(), "England");
  setenv("LANG", "C", 1);
  EXPECT_EQ(CountryGetLocalCountryPos(), -1);
  EXPECT_STREQ(CountryGetLocalCountryCode(), "??");
  for (int i = 0; i < 3; i++) {
    if (saved[i].empty())
      unsetenv(vars[i]);
    else
      setenv(vars[i], saved[i].c_str(), 1);
  }
}

TEST(Country, FlagCellsAndPlacements) {
  TexCoords tc;
  // Cell 67 is 4 * 16 + 3, so column 3 and row 4 of the 16 x 16 grid, each cell being 1/16 wide
  // and high.
  ASSERT_TRUE(CountryGetFlagTextureCoordinates(142, &tc));  // New Caledonia draws France
  EXPECT_FLOAT_EQ(tc.s0, 3 / 16.0f);
  EXPECT_FLOAT_EQ(tc.t0, 4 / 16.0f);
  EXPECT_FLOAT_EQ(tc.s1, 4 / 16.0f);
  EXPECT_FLOAT_EQ(tc.t1, 5 / 16.0f);
  ASSERT_TRUE(CountryGetFlagTextureCoordinates(223, &tc));  // the UK cell: column 15, row 13
  EXPECT_FLOAT_EQ(tc.s0, 15 / 16.0f);
  EXPECT_FLOAT_EQ(tc.t0, 13 / 16.0f);
  // 222 is refused although it lies inside the grid, between the last country and the UK cell.
  for (int n : {-1, 222, 224, 300}) EXPECT_FALSE(CountryGetFlagTextureCoordinates(n, &tc)) << n;

  float saved_ratio = eng_main_window_x_widescreen_ratio;
  eng_main_window_x_widescreen_ratio = 1.2f;
  // The flag is 20 high, the button's 24 less 4. With a gap of 5 and a width of 30, the left side
  // starts at 105, outside left at 65, the right side at 265 and outside right at 305. The centred
  // flag is 16 wide and starts at 192.
  const Dimension button = {100, 50, 200, 24};
  struct Case {
    CountryFlagPlacement placement;
    float x, width;
  } cases[] = {{COUNTRY_FLAG_CENTRE, 100 + 100 - 0.8f * 20 / 2, 0.8f * 20},
               {COUNTRY_FLAG_LEFT_SIDE, 105, 30},
               {COUNTRY_FLAG_OUTSIDE_LEFT, 100 - 5 - 30, 30},
               {COUNTRY_FLAG_RIGHT_SIDE, 100 + 200 - 30 - 5, 30},
               {COUNTRY_FLAG_OUTSIDE_RIGHT, 305, 30}};
  for (const Case& c : cases) {
    Dimension f;
    ASSERT_TRUE(CountryGetFlagRectangle(c.placement, &button, &f));
    EXPECT_FLOAT_EQ(f.x, c.x) << c.placement;
    EXPECT_FLOAT_EQ(f.width, c.width) << c.placement;
    EXPECT_FLOAT_EQ(f.y, 52.5f);
    EXPECT_FLOAT_EQ(f.height, 20);
  }
  float w = 0, y = 0, x = 0;
  EXPECT_FLOAT_EQ(CountryGetFlagSizesForDrawingOnButtons(&w, &y, &x), 30);
  EXPECT_FLOAT_EQ(y, -4);
  EXPECT_FLOAT_EQ(x, 5);
  eng_main_window_x_widescreen_ratio = saved_ratio;

  LogReset();
  // Each call has one bad argument, a null button and then a negative number, so each message is
  // tied to its own check.
  CountryDrawFlagOnRightSideOfButton(3, nullptr);
  EXPECT_TRUE(LogContains("No dimension."));
  CountryDrawFlagOnRightSideOfButton(-7, &button);
  EXPECT_TRUE(LogContains("ERROR: CountryDrawFlagOnRightSideOfButton: Invalid cnum -7."));
}

TEST(Country, FlagsPictureFollowsTheSettings) {
  CountrySetupModule(1, 0, nullptr, nullptr, 0, 0);
  EXPECT_STREQ(CountryGetFlagsFilename(), "CountryFlags1024.png");
  CountrySetupModule(0, 0, nullptr, nullptr, 0, 0);
  EXPECT_STREQ(CountryGetFlagsFilename(), "CountryFlags512.png");
  CountrySetupModule(-1, 0, nullptr, nullptr, 0, 0);
  // Reset after the setup call, so the message must come from asking for the filename; the smaller
  // picture is still the answer.
  LogReset();
  EXPECT_STREQ(CountryGetFlagsFilename(), "CountryFlags512.png");
  EXPECT_TRUE(LogContains("Not setup."));
  // Both pictures ship as square 16 x 16 grids.
  for (const char* f : {"CountryFlags512.png", "CountryFlags1024.png"})
    EXPECT_TRUE(FileExistsAt(TestResourceDir() + "/" + f)) << f;
}

}  // namespace
