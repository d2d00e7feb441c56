/*
 * Exercises the settings record as three views that must agree: the global resolution record, its
 * 412-byte image on disk, and the eng_main_window_* variables that loading or applying it fills. A
 * typical test fills the record, saves it and reads the raw bytes back, so field offsets are
 * pinned as well as values. Record and window variables are shared by the whole process, so tests
 * set the fields they depend on first. The weekly check is observed through a replaceable hook,
 * which has to be taken out again afterwards.
 */
#include "Resolution.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "EngMisc.h"
#include "EngProgram.h"
#include "EngWindow.h"
#include "FakePlatform.h"
#include "Modules.h"
#include "ModulesTestFolder.h"

namespace {

class ResolutionTest : public ModulesDataFolderTest {
 protected:
  std::string SettingsFile() const { return Data("Resolution.dat"); }
  // Takes the whole struct, padding included, which is comparable with the file because a save
  // writes the record as its plain memory image.
  static std::string Bytes(const ResolutionSettings& r) {
    return std::string(reinterpret_cast<const char*>(&r), sizeof(r));
  }
};

// Copies with memcpy because an offset into a string need not be aligned for T. The offset is not
// checked, so callers first make sure that the string is long enough.
template <typename T>
T At(const std::string& bytes, size_t offset) {
  T v;
  memcpy(&v, bytes.data() + offset, sizeof(v));
  return v;
}

TEST_F(ResolutionTest, DefaultsAreWrittenAtTheirOffsets) {
  ResolutionSaveSettings();
  std::string f = ReadFileBytes(SettingsFile());
  // A fatal check, since the reads below reach up to 0x15A and would run past the end of a shorter
  // file.
  ASSERT_EQ(f.size(), 412u);
  int w = 0, h = 0;
  ASSERT_TRUE(EngMiscGetDesktopDimensions(nullptr, nullptr, &w, &h, 0, 0));
  EXPECT_EQ(At<float>(f, 0x000), 2.7f);
  EXPECT_EQ(At<float>(f, 0x004), 2.832f);
  EXPECT_EQ(f[0x008], 1);
  EXPECT_EQ(At<EngInt32>(f, 0x00C), 0);
  EXPECT_EQ(f[0x014], 0);  // full screen
  EXPECT_EQ(At<EngInt32>(f, 0x018), -1);
  EXPECT_EQ(At<EngInt32>(f, 0x01C), -1);
  EXPECT_EQ(At<EngInt32>(f, 0x020), 1024);
  EXPECT_EQ(At<EngInt32>(f, 0x024), 768);
  EXPECT_EQ(At<EngInt32>(f, 0x028), 32);
  // These two fields default to the desktop's size, which differs between machines, so the
  // expected values are queried at run time.
  EXPECT_EQ(At<EngInt32>(f, 0x02C), w);
  EXPECT_EQ(At<EngInt32>(f, 0x030), h);
  EXPECT_EQ(At<EngInt32>(f, 0x034), 32);
  EXPECT_EQ(At<EngInt32>(f, 0x038), 60);
  EXPECT_EQ(At<EngInt32>(f, 0x03C), 0);
  EXPECT_EQ(f[0x044], 1);
  EXPECT_EQ(f[0x045], 1);
  // The string constructor stops at the first zero byte, so this also proves that the text is
  // terminated inside its field.
  EXPECT_EQ(std::string(f.c_str() + 0x046), "English");
  EXPECT_EQ(f[0x086], 1);
  EXPECT_EQ(f[0x08D], 1);
  EXPECT_EQ(f[0x08E], 1);
  EXPECT_EQ(f[0x08F], 1);
  EXPECT_EQ(f[0x131], 1);
  EXPECT_EQ(f[0x132], 0);
  EXPECT_EQ(f[0x158], 0);
  EXPECT_EQ(f[0x159], 1);
  EXPECT_EQ(f[0x15A], 0);
}

TEST_F(ResolutionTest, ValidFileLoadsAppliesAndRoundTripsReservedBytes) {
  ResolutionSetDefaultResolution();
  resolution.windowed = 1;
  resolution.window_width = 800;
  resolution.window_height = 600;
  resolution.window_x = 12;
  resolution.window_aa = 4;
  resolution.reserved7[10] = 0x77;  // a reserved byte of some later version
  strcpy(resolution.last_player, "Ann");
  ResolutionSaveSettings();
  std::string saved = ReadFileBytes(SettingsFile());
  // Wiping the record makes sure that the values checked below come from the file and not from the
  // assignments above.
  memset(&resolution, 0, sizeof(resolution));

  ASSERT_TRUE(ResolutionLoadSettings());
  // Comparing the full image covers the reserved byte and the fields that are not named here.
  EXPECT_EQ(Bytes(resolution), saved);
  EXPECT_EQ(eng_main_window_windowed, 1);
  EXPECT_EQ(eng_main_window_width, 800);
  EXPECT_EQ(eng_main_window_aa, 4);
  // A window has no frequency of its own: 0 is applied although the record's full-screen frequency
  // is 60 by default.
  EXPECT_EQ(eng_main_window_frequency, 0);
  EngCreateWindowParms* p = MainGetCreateWindowParms();
  EXPECT_EQ(p->windowed, 1);
  EXPECT_EQ(p->x, 12);
  EXPECT_EQ(p->width, 800);
  EXPECT_EQ(p->height, 600);
}

TEST_F(ResolutionTest, BadFilesGiveTheDefaultsAndTheNextSaveRewritesThem) {
  ResolutionSetDefaultResolution();
  // A marker that differs from the default of 1, so a record taken from a rejected file would be
  // noticed.
  resolution.card_tex_quality = 3;
  std::string good = Bytes(resolution);
  std::string other_version = good;
  float v26 = 2.6f;
  // The settings version is the float in the first four bytes; everything else in this copy stays
  // valid.
  memcpy(&other_version[0], &v26, 4);
  std::string zero_height = good;
  memset(&zero_height[0x024], 0, 4);
  struct Case {
    const char* what;
    // One byte too many is refused just like one too few: only exactly 412 bytes are accepted.
    std::string bytes;
  } cases[] = {{"413 bytes", good + "x"},
               {"411 bytes", good.substr(0, 411)},
               {"version 2.6", other_version},
               {"window height 0", zero_height},
               {"empty", ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteFileBytes(SettingsFile(), c.bytes);
    // Neither the defaults nor the file contain this pattern in the checked fields, so a load that
    // fails without resetting the record is caught.
    memset(&resolution, 0x55, sizeof(resolution));
    EXPECT_FALSE(ResolutionLoadSettings());
    EXPECT_EQ(resolution.card_tex_quality, 1);  // the defaults, not the file
    EXPECT_EQ(resolution.window_height, 768);
    ResolutionSaveSettings();
    std::string rewritten = ReadFileBytes(SettingsFile());
    ASSERT_EQ(rewritten.size(), 412u);
    EXPECT_EQ(At<float>(rewritten, 0), 2.7f);
    // The file just written must load, so a bad file costs the player one reset and not one at
    // every start.
    EXPECT_TRUE(ResolutionLoadSettings());
  }
  EXPECT_TRUE(LogContains("Bad resolution values"));
  // The damaged ones are said to the player once a run; a file of an earlier
  // version is replaced without a word.
  char title[128], text[1024];
  ASSERT_TRUE(EngMiscTakePlayerMessage(title, sizeof(title), text, sizeof(text)));
  EXPECT_STREQ(title, "Settings Reset");
  EXPECT_NE(std::string(text).find(SettingsFile()), std::string::npos) << text;
  EXPECT_FALSE(EngMiscTakePlayerMessage(title, sizeof(title), text, sizeof(text)));
}

TEST_F(ResolutionTest, AnEarlierVersionIsReplacedWithoutAWord) {
  ResolutionSetDefaultResolution();
  resolution.settings_version = 2.6f;
  WriteFileBytes(SettingsFile(), Bytes(resolution));
  EXPECT_FALSE(ResolutionLoadSettings());
  char title[128], text[1024];
  EXPECT_FALSE(EngMiscTakePlayerMessage(title, sizeof(title), text, sizeof(text)));
}

// Skipping needs three things together: a loaded file, a clear byte and a matching game version.
// The first row has them all and gives 0; each other row breaks one, such as 2.831 against 2.832,
// and gives 1.
TEST_F(ResolutionTest, StartupWindowIsSkippedOnlyForThisVersionWithTheByteClear) {
  struct Case {
    char loaded;
    EngUInt8 show;
    float version;
    char shown;
  } cases[] = {{1, 0, 2.832f, 0}, {1, 1, 2.832f, 1}, {1, 0, 2.831f, 1}, {0, 0, 2.832f, 1}};
  for (const Case& c : cases) {
    resolution.show_startup_window = c.show;
    resolution.game_version = c.version;
    EXPECT_EQ(ResolutionShouldShowStartupWindow(c.loaded), c.shown) << c.version << " " << int(c.show);
  }
  // The game version that a save writes is the configured one.
  resolution.game_version = 1.0f;
  ResolutionSaveSettings();
  EXPECT_EQ(At<float>(ReadFileBytes(SettingsFile()), 4), 2.832f);
}

TEST_F(ResolutionTest, WindowIsClampedToTheUsableScreen) {
  int w = 0, h = 0;
  ASSERT_TRUE(EngMiscGetDesktopDimensions(nullptr, nullptr, &w, &h, 1, 1));
  ResolutionSetDefaultResolution();
  resolution.windowed = 1;
  // Both sizes exceed the limit; on a usable width of 1920, for example, 2240 is requested and
  // 1920 is applied.
  resolution.window_width = w + 320;
  resolution.window_height = h + 200;
  ASSERT_TRUE(ResolutionSetSettings());
  EXPECT_EQ(eng_main_window_width, w);
  EXPECT_EQ(eng_main_window_height, h);
  // The record keeps its own width until it is updated from the current mode.
  EXPECT_EQ(resolution.window_width, w + 320);
  // Saving clamps the live window variables too, not only applying the record does.
  eng_main_window_width = w + 320;
  ResolutionSaveSettings();
  EXPECT_EQ(eng_main_window_width, w);
  ResolutionUpdateSettingsFromCurrent();
  EXPECT_EQ(resolution.window_width, w);
  EXPECT_EQ(resolution.fullscreen_frequency, 60);  // the full-screen fields keep theirs
}

TEST_F(ResolutionTest, SaveFailuresShowTheErrorPopup) {
  FakePlatformGuard guard;
  // A folder where the file should be: the replacing rename cannot succeed.
  MakeDirs(SettingsFile());
  // The entry inside keeps the folder from being deleted by a plain remove, so the way cannot be
  // cleared for the file.
  MakeDirs(SettingsFile() + "/x");
  ResolutionSaveSettings();
  ASSERT_EQ(guard.fake.popups.size(), 1u);
  EXPECT_EQ(guard.fake.popups[0].rfind("3|Problem ", 0), 0u) << guard.fake.popups[0];
  EXPECT_NE(guard.fake.popups[0].find(SettingsFile()), std::string::npos);
}

TEST_F(ResolutionTest, CallsBeforeSetupDoNothing) {
  // Returns the module to its state before setup, where loading fails, saving creates no file and
  // the weekly check gives 0.
  ResolutionResetModule();
  EXPECT_FALSE(ResolutionLoadSettings());
  ResolutionSaveSettings();
  EXPECT_FALSE(FileExistsAt(SettingsFile()));
  EXPECT_FALSE(ResolutionDoWeeklyVersionCheck());
  EXPECT_TRUE(LogContains("Module not setup"));
}

TEST_F(ResolutionTest, DisplayModeLogLine) {
  eng_main_window_windowed = 1;
  eng_main_window_width = 1024;
  eng_main_window_height = 768;
  eng_main_window_bitdepth = 32;
  eng_main_window_frequency = 0;
  eng_main_window_aa = 0;
  CommonAddResolutionToLogfile(-1);
  EXPECT_TRUE(LogContains("Res: [Win: 1  W:1024  H:768  B:32  F:0  AA:0]"));
  // The printed number is the argument plus one, so 1 gives "Res 2"; -1 leaves the number out.
  CommonAddResolutionToLogfile(1);
  EXPECT_TRUE(LogContains("Res 2: [Win: 1  W:1024"));
}

}  // namespace

namespace {

// Holds copies of the values, because the date that the hook receives is overwritten before it
// returns.
struct CheckCall {
  EngInt32 year;
  int month, day, id;
  float version;
};
// Lives outside the fixture because the hook is a plain function without a context argument. It
// outlasts a test, so it is cleared before use.
std::vector<CheckCall> check_calls;
char RecordCheck(EngMiscDate* date, EngInt32 id, float version, EngInt32) {
  check_calls.push_back({static_cast<EngInt32>(date->year), date->month, date->day, id, version});
  // The check stores today's date in the record it was given.
  date->year = 2026;
  date->month = 12;
  date->day = 14;
  return 1;
}

TEST_F(ResolutionTest, WeeklyVersionCheckGetsTheStoredDateAndSavesTheNewOne) {
  check_calls.clear();
  ResolutionSetWeeklyCheckHook(RecordCheck);
  ResolutionSetDefaultResolution();
  resolution.check_year = 2026;
  resolution.check_month = 11;
  resolution.check_day = 30;
  ResolutionSaveSettings();
  // The 1 is the hook's own return value passed through.
  EXPECT_EQ(ResolutionDoWeeklyVersionCheck(), 1);
  ASSERT_EQ(check_calls.size(), 1u);
  EXPECT_EQ(check_calls[0].year, 2026);
  EXPECT_EQ(check_calls[0].month, 11);
  EXPECT_EQ(check_calls[0].day, 30);
  EXPECT_EQ(check_calls[0].id, 7);
  EXPECT_EQ(check_calls[0].version, 2.832f);
  std::string f = ReadFileBytes(SettingsFile());
  // The check itself must have saved the record: the file held 11 and 30 before the call, and no
  // save follows it here.
  EXPECT_EQ(f[0x10], 12);
  EXPECT_EQ(f[0x11], 14);
  // Program 18 never checks.
  static const char kFlags[5] = {0, 0, 1, 1, 1};
  static const char* const kNames[5] = {"a", "b", "c", "d", "e"};
  ResolutionSetupModule(18, 0, 2.832f, 2.7f, nullptr, kFlags, kNames);
  EXPECT_EQ(ResolutionDoWeeklyVersionCheck(), 0);
  // An unchanged count shows that the hook was not called at all, which the returned 0 alone would
  // not prove.
  EXPECT_EQ(check_calls.size(), 1u);
  ResolutionSetWeeklyCheckHook(nullptr);
}

}  // namespace
