// The update check and download against the web service: the reply's
// markers, the answer and download windows (GTK, driven through the
// updater's test driver), the part file, the Desktop, and archives unpacked
// or refused.
#include "Updater.h"

#include <gtest/gtest.h>
#include <dirent.h>
#include <sys/stat.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "SWin.h"
#include "UpdaterArchive.h"
#include "WebServiceHome.h"

namespace {

std::function<void(UpdaterWindow, SWin*)> on_pass;
void Drive(UpdaterWindow w, SWin* s, void*) {
  // Calling an empty std::function throws, and tests that set no on_pass still have the driver
  // installed.
  if (on_pass) on_pass(w, s);
}

std::string TextOf(SWin* s, int control) {
  // Zeroed, so a control that fills in nothing reads as an empty string.
  char text[5001] = {0};
  s->GetButtonText(control, text, sizeof(text));
  return text;
}

// Adds the window driver to the web service fixture. The texts and the pressed_ latch live in the
// fixture because the function in on_pass outlasts the call that sets it.
class UpdaterTest : public WebServiceHomeTest {
 protected:
  void SetUp() override {
    WebServiceHomeTest::SetUp();
    UpdaterSetDriver(Drive, nullptr);
  }
  void TearDown() override {
    UpdaterSetDriver(nullptr, nullptr);
    UpdaterSetUnpackLimits(0, 0);
    // The function may hold this fixture's address or a test's local, so it must not outlive the
    // test.
    on_pass = nullptr;
    WebServiceHomeTest::TearDown();
  }
  // The last text of the checking window, and Download pressed on the answer.
  void AnswerWithDownload(bool download) {
    // Replaces any earlier function but leaves pressed_ as it is: a test that expects a second
    // press sets pressed_ back to false itself.
    on_pass = [this, download](UpdaterWindow w, SWin* s) {
      // Overwritten on every pass, so what remains after the run is the final wording, such as a
      // failure, and not the opening "Checking" line.
      if (w == UPDATER_WINDOW_CHECKING) checking_text_ = TextOf(s, UPDATER_CONTROL_TEXT);
      // The window can be passed more than once; the latch keeps it to one click and keeps the
      // text seen at that moment.
      if (w == UPDATER_WINDOW_ANSWER && !pressed_) {
        answer_text_ = TextOf(s, UPDATER_CONTROL_TEXT);
        pressed_ = true;
        s->ClickButton_MAC(download ? UPDATER_CONTROL_DOWNLOAD : UPDATER_CONTROL_CLOSE);
      }
    };
  }
  // A folder that cannot be opened gives an empty list, just as an empty one does. readdir
  // promises no order, so tests compare the count, or the whole list only when it has at most one
  // name.
  std::vector<std::string> DesktopEntries() {
    std::vector<std::string> names;
    DIR* d = opendir(Desktop().c_str());
    if (!d) return names;
    while (struct dirent* e = readdir(d))
      if (strcmp(e->d_name, ".") && strcmp(e->d_name, "..")) names.push_back(e->d_name);
    closedir(d);
    return names;
  }

  std::string checking_text_, answer_text_;
  bool pressed_ = false;
};

// Popups are compared as one string with bars between a number, the title and the text. The
// failures below begin with 3 and have an empty title.
const char* const kPlacedMessage =
    "1|Download Complete|The file \"Game.zip\" has been placed on your Desktop.\n\nPlease remove any older versions "
    "of the program, then install the program as you did the previous version.";

}  // namespace

TEST(UpdaterReply, MarkersLinksAndLimits) {
  // The sentence is 22 characters long. With 300 characters between the brackets the link is
  // refused, and the expected text then runs on for 256 characters from the marker: "#DL:<" and
  // 251 of the letters.
  const std::string long_link = "Hearts is out of date.#DL:<" + std::string(300, 'a') + ">";
  struct Case {
    std::string reply;
    char error, newer, has_link;
    std::string text, link;
  } cases[] = {
      {"", 1, 0, 0, "", ""},
      {" X down for maintenance", 1, 0, 0, " X down for maintenance", ""},
      {"Version 3 is out of date.#DL:<a/b/Game.zip>", 0, 1, 1, "Version 3 is out of date.", "a/b/Game.zip"},
      {"Your version is the latest.", 0, 0, 0, "Your version is the latest.", ""},
      {"X is out of date.#DL:<a/b>", 0, 1, 0, "X is out of date.", ""},  // 9 characters from the marker
      {"Now is out of date.#DL:<https://h/p/New.zip", 0, 1, 1, "Now is out of date.", "https://h/p/New.zip"},
      {long_link, 0, 1, 0, long_link.substr(0, 22 + 256), ""},
  };
  for (const Case& c : cases) {
    // Cleared before each row, so the log checked after the loop is that of the last row. The
    // overlong link has to stay last in the table.
    LogReset();
    UpdaterReply r;
    UpdaterParseReply(c.reply.c_str(), static_cast<EngUInt32>(c.reply.size()), &r);
    EXPECT_EQ(r.error, c.error) << c.reply;
    // After an error only the error flag is compared; the other columns of those rows are not
    // looked at.
    if (c.error) continue;
    EXPECT_EQ(r.newer, c.newer) << c.reply;
    EXPECT_EQ(r.has_link, c.has_link) << c.reply;
    EXPECT_EQ(r.text, c.text) << c.reply;
    EXPECT_EQ(r.link, c.link) << c.reply;
  }
  EXPECT_TRUE(LogContains("Link too long"));
  // Only 2047 bytes of a reply are read.
  const std::string huge = "is out of date." + std::string(3000, 'z');
  UpdaterReply r;
  UpdaterParseReply(huge.c_str(), static_cast<EngUInt32>(huge.size()), &r);
  EXPECT_EQ(strlen(r.text), 2047u);
}

// The name is what follows the last slash, and it later becomes a file name on the Desktop. A link
// with no slash or with nothing after it is refused, as are names with a leading dot, a space, a
// backslash or shell characters.
TEST(UpdaterReply, DownloadNamesAreOneSafePart) {
  struct Case {
    const char* link;
    const char* name;  // null: refused
  } cases[] = {
      {"a/b/Game.zip", "Game.zip"},         {"https://h/p/Latest-1_2.zip", "Latest-1_2.zip"},
      {"Game.zip", nullptr},                {"a/b/", nullptr},
      {"a/.hidden.zip", nullptr},           {"a/x y.zip", nullptr},
      {"a/$(reboot).zip", nullptr},         {"a/b\\c.zip", nullptr},
      {"", nullptr},
  };
  for (const Case& c : cases) {
    char name[UPDATER_LINK_SIZE];
    // The name is compared only for accepted links; nothing is asked of the buffer after a
    // refusal.
    EXPECT_EQ(UpdaterGetLinkFilename(c.link, name, sizeof(name)), c.name ? 1 : 0) << c.link;
    if (c.name) {
      EXPECT_STREQ(name, c.name);
    }
  }
  char name[UPDATER_LINK_SIZE];
  // A name of 65 characters is refused although the buffer's size is passed along.
  EXPECT_FALSE(UpdaterGetLinkFilename(("a/" + std::string(65, 'n')).c_str(), name, sizeof(name)));
}

// An https check accepts only https, while an http check accepts http or the stronger https.
// Schemes are compared without regard to case, so "HTTPS" followed by "HTTP" is still a refused
// step down.
TEST(UpdaterReply, DownloadLinksKeepTheChecksScheme) {
  struct Case {
    const char* check;
    const char* link;
    bool taken;
  } cases[] = {
      {"https://h/cgi-bin/c.cgi?v=1", "https://h/Game.zip", true},
      {"https://h/cgi-bin/c.cgi?v=1", "http://h/Game.zip", false},
      {"HTTPS://h/cgi-bin/c.cgi?v=1", "HTTP://h/Game.zip", false},
      {"https://h/cgi-bin/c.cgi?v=1", "ftp://h/Game.zip", false},
      {"http://h/cgi-bin/c.cgi?v=1", "http://h/Game.zip", true},
      {"http://h/cgi-bin/c.cgi?v=1", "https://h/Game.zip", true},
      {"http://h/cgi-bin/c.cgi?v=1", "file:///etc/Game.zip", false},
  };
  for (const Case& c : cases) EXPECT_EQ(UpdaterLinkKeepsScheme(c.check, c.link), c.taken ? 1 : 0) << c.link;
}

TEST_F(UpdaterTest, NewerVersionIsDownloadedToTheDesktopBesideEarlierOnes) {
  service_->Post("/_test/seed", R"({"latest_version":"2.900"})");
  AnswerWithDownload(true);
  // The result is 1 because a download was begun, not because a version was newer: the same check
  // ended with Close gives 0 below.
  EXPECT_EQ(Updater(UPDATER_PROGRAM_HEARTS, 2.832f, UPDATER_TYPE_FULL), 1);
  ASSERT_NE(UpdaterGetURL(), nullptr);
  EXPECT_NE(strstr(UpdaterGetURL(), "/cgi-bin/common/updater/CheckVersionV2.cgi?platform=Linux&program=Hearts&"
                                    "program_type=Full&version=2.832"),
            nullptr);
  EXPECT_EQ(checking_text_, "Checking for updates ...");
  EXPECT_EQ(answer_text_, "Version 2.900 is out of date.") << "the link is never shown";
  // "PK" are the first two bytes of a zip archive, so this tells the real file from an error page
  // saved under its name.
  EXPECT_EQ(ReadFileBytes(Desktop("Game.zip")).substr(0, 2), "PK");
  EXPECT_FALSE(FileExistsAt(Data("Download.part")));
  ASSERT_EQ(Popups().size(), 1u);
  EXPECT_EQ(Popups()[0], kPlacedMessage);

  // The name taken: "Latest_" replaces an older such file, the first stays.
  WriteFileBytes(Desktop("Game.zip"), "mine");
  WriteFileBytes(Desktop("Latest_Game.zip"), "older");
  // Without this the answer window of the second run would not be clicked.
  pressed_ = false;
  EXPECT_EQ(Updater(UPDATER_PROGRAM_HEARTS, 2.832f, UPDATER_TYPE_FULL), 1);
  EXPECT_EQ(ReadFileBytes(Desktop("Game.zip")), "mine");
  EXPECT_EQ(ReadFileBytes(Desktop("Latest_Game.zip")).substr(0, 2), "PK");
  // Still two entries: the older "Latest_" file was replaced and no third name was made up.
  EXPECT_EQ(DesktopEntries().size(), 2u);

  // Close takes nothing.
  AnswerWithDownload(false);
  pressed_ = false;
  EXPECT_EQ(Updater(UPDATER_PROGRAM_HEARTS, 2.832f, UPDATER_TYPE_FULL), 0);
  // Still the two popups of the two downloads; closing the answer adds none.
  EXPECT_EQ(Popups().size(), 2u);
}

// The rows cover a reply that is an error, an empty one, one without the "is out of date" wording,
// and a program number the updater does not know. A null update_reply withdraws the fixed reply,
// so the service answers by itself.
TEST_F(UpdaterTest, ChecksThatTakeNothingSayWhy) {
  struct Case {
    const char* seed;
    EngInt32 program;
    const char* shown;
  } cases[] = {
      {R"({"update_reply":null})", UPDATER_PROGRAM_HEARTS, "No new version exists at this time."},
      {R"({"update_reply":" X busy"})", UPDATER_PROGRAM_HEARTS, "Check Failed."},
      {R"({"update_reply":""})", UPDATER_PROGRAM_HEARTS, "Check Failed."},
      {R"({"update_reply":"A new version is ready."})", UPDATER_PROGRAM_HEARTS,
       "No new version exists at this time."},
      {R"({"update_reply":null})", 15, "Check Failed."},
  };
  AnswerWithDownload(true);
  for (const Case& c : cases) {
    SeedExtras(c.seed);
    // Otherwise a run that showed no window would pass on the text left by the row before.
    checking_text_.clear();
    EXPECT_EQ(Updater(c.program, 2.832f, UPDATER_TYPE_FULL), 0) << c.seed;
    EXPECT_EQ(checking_text_, c.shown) << c.seed;
  }
  // The driver would have pressed Download on any answer window, so an unset latch shows that none
  // opened in any row.
  EXPECT_FALSE(pressed_);
  EXPECT_TRUE(Popups().empty());
  EXPECT_TRUE(LogContains("Unknown program name"));
  EXPECT_TRUE(LogContains("Got result < X busy>"));
}

// The weekly check runs once the stored date is a week old (a zero date:
// never checked) and stores today's date before it checks, whatever its
// outcome; a younger date checks nothing.
TEST_F(UpdaterTest, TheWeeklyCheckRunsAWeekAfterTheLastAndStoresToday) {
  SeedExtras(R"({"update_reply":null})");
  AnswerWithDownload(false);
  // Passed in rather than read from the clock. February 2026 has 28 days, so the 25th is 3 + 3 = 6
  // days back and the 24th is 7, the first that counts as a week.
  const EngMiscDate today = {2026, 3, 3};
  const struct {
    const char* what;
    EngMiscDate stored;
    bool checks;
  } cases[] = {
      {"six days ago", {2026, 2, 25}, false},
      {"seven days ago", {2026, 2, 24}, true},
      {"last year", {2025, 12, 30}, true},
      {"never", {0, 0, 0}, true},
      {"today", {2026, 3, 3}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    checking_text_.clear();
    // The check writes through the pointer, so it gets a copy and the row keeps the stored date
    // for the comparison.
    EngMiscDate date = c.stored;
    EXPECT_EQ(UpdaterDoWeeklyVersionCheck(&date, today, UPDATER_PROGRAM_HEARTS, 2.832f, UPDATER_TYPE_FULL), 0);
    // The checking window's text shows whether a check ran; the return value is 0 in every row,
    // since no download is taken.
    EXPECT_EQ(!checking_text_.empty(), c.checks);
    const EngMiscDate expected = c.checks ? today : c.stored;
    EXPECT_TRUE(EngMiscDateAreDatesTheSame(date, expected));
  }
  // With no stored date to read or update the call returns 0.
  EXPECT_EQ(UpdaterDoWeeklyVersionCheck(nullptr, today, UPDATER_PROGRAM_HEARTS, 2.832f, UPDATER_TYPE_FULL), 0);
}

// These links are refused before any transfer, which gives 0. A transfer that starts and then
// fails gives 1, as the next test shows.
TEST_F(UpdaterTest, UnusableLinksAreAnInternalError) {
  for (const char* link : {"", "no-slash.zip", "http://127.0.0.1/a/.profile", "http://127.0.0.1/a/b c.zip"}) {
    Popups().clear();
    EXPECT_EQ(UpdaterStartDownload(link), 0) << link;
    ASSERT_EQ(Popups().size(), 1u) << link;
    EXPECT_EQ(Popups()[0], "3||Internal Error 3.");
  }
  EXPECT_TRUE(DesktopEntries().empty());
}

TEST_F(UpdaterTest, CancelledOrMissingDownloadLeavesNoPartFile) {
  // UpdaterStartDownload gets only a link; the program named in its window and messages comes from
  // this earlier setup.
  ASSERT_TRUE(UpdaterSetupUrl(UPDATER_PROGRAM_SPADES, 0, 0));
  std::string progress;
  on_pass = [&progress](UpdaterWindow w, SWin* s) {
    if (w != UPDATER_WINDOW_DOWNLOAD) return;
    const std::string text = TextOf(s, UPDATER_CONTROL_TEXT);
    // Cancelled once the first bytes have arrived.
    if (text.find("Downloading Fernhollow Spades (") == 0 && text.find("(0.0%)") == std::string::npos &&
        progress.empty()) {
      progress = text;
      s->ClickButton_MAC(UPDATER_CONTROL_CANCEL);
    }
  };
  EXPECT_EQ(UpdaterStartDownload((service_->base() + "/archives/Slow.zip").c_str()), 1);
  EXPECT_FALSE(progress.empty());
  EXPECT_TRUE(LogContains("CANCEL"));
  EXPECT_FALSE(FileExistsAt(Data("Download.part")));
  ASSERT_EQ(Popups().size(), 1u);
  EXPECT_EQ(Popups()[0], "3||The download was not completed.");
  EXPECT_TRUE(DesktopEntries().empty());

  // The function writes to a local of this test. With it gone, the next failure comes from the
  // service's answer alone.
  on_pass = nullptr;
  Popups().clear();
  EXPECT_EQ(UpdaterStartDownload((service_->base() + "/archives/Missing.zip").c_str()), 1);
  // A missing file ends like a cancelled one: the same message, and 1 returned.
  EXPECT_EQ(Popups(), std::vector<std::string>{"3||The download was not completed."});
  EXPECT_FALSE(FileExistsAt(Data("Download.part")));
  EXPECT_TRUE(DesktopEntries().empty());
}

// A moved file is followed over http; a move to another protocol, or a reply
// that is not the file, is not placed on the Desktop.
TEST_F(UpdaterTest, MovedDownloadsAreFollowedOverHttpOnly) {
  ASSERT_TRUE(UpdaterSetupUrl(UPDATER_PROGRAM_SPADES, 0, 0));
  const struct {
    const char* path;
    const char* popup;
  } cases[] = {
      {"/archives/moved/Good.zip", "1|Download Complete|The program \"Fernhollow Spades\" is now on your Desktop."},
      {"/archives/away/Good.zip", "3||The download was not completed."},
      {"/archives/Nowhere.zip", "3||The download was not completed."},
  };
  for (const auto& c : cases) {
    Popups().clear();
    EXPECT_EQ(UpdaterStartDownload((service_->base() + c.path).c_str()), 1) << c.path;
    EXPECT_EQ(Popups(), std::vector<std::string>{c.popup}) << c.path;
    EXPECT_FALSE(FileExistsAt(Data("Download.part"))) << c.path;
  }
  EXPECT_TRUE(LogContains("status: 302"));
  // Only the followed move left anything, and that is the unpacked folder without its archive.
  EXPECT_EQ(DesktopEntries(), std::vector<std::string>{"Good"});
}

// A check made over https takes no plain http download link; the
// service's own link keeps the check's scheme.
TEST_F(UpdaterTest, AnHttpsCheckTakesOnlyAnHttpsDownload) {
  // Dropped first because reset(new ...) builds the new object before deleting the old one: old
  // settings still held would be torn down after the new ones were in place. The new settings also
  // need the new service's address and certificate file.
  settings_.reset();
  service_.reset(new WebStandIn(true));
  ASSERT_TRUE(service_->ok());
  settings_.reset(new TestSettings(home_, "{\"WebSiteAddress\": \"" + service_->tls_base() +
                                              "\", \"WebCertificateAuthorities\": \"" + service_->ca_file() + "\"}"));
  AnswerWithDownload(true);
  // base() is the plain http address while the check itself goes to tls_base(), so this link steps
  // down from https.
  SeedExtras(R"({"update_reply":"Version 9.000 is out of date.#DL:<)" + service_->base() +
             R"(/downloads/Game.zip>"})");
  EXPECT_EQ(Updater(UPDATER_PROGRAM_HEARTS, 2.832f, UPDATER_TYPE_FULL), 0);
  EXPECT_TRUE(LogContains("Download link is not https"));
  EXPECT_EQ(Popups(), std::vector<std::string>{"3||Internal Error 3."});
  EXPECT_TRUE(DesktopEntries().empty());

  // Withdraws the fixed reply, so that the service composes its own answer and link for the
  // version seeded next.
  SeedExtras(R"({"update_reply":null})");
  service_->Post("/_test/seed", R"({"latest_version":"2.900"})");
  pressed_ = false;
  EXPECT_EQ(Updater(UPDATER_PROGRAM_HEARTS, 2.832f, UPDATER_TYPE_FULL), 1);
  EXPECT_EQ(ReadFileBytes(Desktop("Game.zip")).substr(0, 2), "PK");
}

TEST_F(UpdaterTest, ProductArchiveIsUnpackedIntoANewFolderAndRemoved) {
  ASSERT_TRUE(UpdaterSetupUrl(UPDATER_PROGRAM_SPADES, 0, 0));
  const std::string link = service_->base() + "/archives/Good.zip";
  EXPECT_EQ(UpdaterStartDownload(link.c_str()), 1);
  EXPECT_EQ(Popups(), std::vector<std::string>{
                          "1|Download Complete|The program \"Fernhollow Spades\" is now on your Desktop."});
  EXPECT_EQ(ReadFileBytes(Desktop("Good/Fernhollow Spades/ReadMe.txt")), "Fernhollow Spades\nUnpack and enjoy.\n");
  EXPECT_EQ(ReadFileBytes(Desktop("Good/Fernhollow Spades/Resources/Table.dat")).size(), 4096u);
  struct stat st;
  ASSERT_EQ(stat(Desktop("Good/Fernhollow Spades/bin/spades").c_str(), &st), 0);
  // The mask leaves out the file type bits; the program must come out of the archive executable.
  EXPECT_EQ(st.st_mode & 0777, 0755u);
  EXPECT_FALSE(FileExistsAt(Desktop("Good.zip")));
  // Unpacked again: a second folder, nothing written into the first.
  EXPECT_EQ(UpdaterStartDownload(link.c_str()), 1);
  EXPECT_TRUE(FileExistsAt(Desktop("Good 2/Fernhollow Spades/ReadMe.txt")));
  EXPECT_EQ(DesktopEntries().size(), 2u);

  // A hostile archive leaves neither folder nor archive, and nothing outside.
  EXPECT_EQ(UpdaterStartDownload((service_->base() + "/archives/Symlink.zip").c_str()), 1);
  EXPECT_EQ(Popups().back(), "3||The download was not completed.");
  // The two folders from the good archive are still the only entries.
  EXPECT_EQ(DesktopEntries().size(), 2u);
  EXPECT_FALSE(FileExistsAt("/tmp/fh-symlink.txt"));
}

// The service's hostile archives, unpacked from memory into an empty folder.
TEST_F(UpdaterTest, HostileArchivesAreRefusedWithoutWritingOutside) {
  struct Case {
    const char* name;
    const char* reason;
    const char* outside;
  } cases[] = {
      {"Traversal.zip", "Unsafe entry path <a/../../fh-traversal.txt>", "fh-traversal.txt"},
      {"Absolute.zip", "Unsafe entry path </tmp/fh-absolute-entry.txt>", "/tmp/fh-absolute-entry.txt"},
      {"Symlink.zip", "Link entry <link>", "/tmp/fh-symlink.txt"},
      {"Bomb.zip", "The archive unpacks to more than 1048576 bytes", nullptr},
  };
  // 1u << 20 is 1048576, the figure the refusal of Bomb.zip must name, and at most 100 entries.
  const UpdaterUnpackLimits limits = {1u << 20, 100};
  for (const Case& c : cases) {
    const std::string bytes = service_->Get(std::string("/archives/") + c.name);
    // A short error reply would be refused too, for the wrong reason; the size check rules that
    // out first.
    ASSERT_GT(bytes.size(), 100u) << c.name;
    TempDir parent;
    // Unpacking one level below the temporary folder gives an escape somewhere visible to land:
    // from Unpacked, "a/../../fh-traversal.txt" goes into a, back to Unpacked, then up to parent.
    const std::string folder = parent / "Unpacked";
    MakeDirs(folder);
    char reason[256];
    EXPECT_EQ(UpdaterUnpackArchiveFromMemory(bytes.data(), bytes.size(), folder.c_str(), &limits, reason,
                                             sizeof(reason)),
              0)
        << c.name;
    EXPECT_STREQ(reason, c.reason) << c.name;
    if (c.outside) {
      // Absolute names are looked up as they stand, relative ones in parent, just outside the
      // unpack folder.
      EXPECT_FALSE(FileExistsAt(c.outside[0] == '/' ? std::string(c.outside) : parent / c.outside)) << c.name;
    }
  }
  // The count of entries is capped too.
  const std::string good = service_->Get("/archives/Good.zip");
  TempDir dir;
  // Good.zip holds at least three files, so a cap of 2 must stop it.
  const UpdaterUnpackLimits few = {1u << 20, 2};
  char reason[256];
  EXPECT_FALSE(UpdaterUnpackArchiveFromMemory(good.data(), good.size(), dir.path().c_str(), &few, reason,
                                              sizeof(reason)));
  EXPECT_STREQ(reason, "More than 2 entries");
  // 16 is the length of the text without its terminator. Null limits are accepted, and the data is
  // still refused.
  EXPECT_FALSE(UpdaterUnpackArchiveFromMemory("not a zip at all", 16, dir.path().c_str(), nullptr, reason,
                                              sizeof(reason)));
}

TEST(UpdaterArchivePaths, OnlyRelativePathsWithoutParents) {
  // Only a whole part equal to ".." counts as a parent, so "..a" and "b.." pass, as do doubled
  // slashes and single dots.
  for (const char* ok : {"a.txt", "a/b/c.txt", "./a", "a//b", "a/./b", "..a/b..", "a/b/"})
    EXPECT_TRUE(UpdaterIsEntryPathSafe(ok)) << ok;
  // "a/.." and "a/../b" would stay inside the folder but are refused as well: the rule looks at
  // the parts, not at where the path ends up.
  for (const char* bad : {"", "/etc/passwd", "..", "../a", "a/..", "a/../b", "a\\..\\b", "a\nb"})
    EXPECT_FALSE(UpdaterIsEntryPathSafe(bad)) << bad;
  EXPECT_FALSE(UpdaterIsEntryPathSafe(nullptr));
  // A path of 1024 characters is refused for its length alone, since its letters are harmless.
  EXPECT_FALSE(UpdaterIsEntryPathSafe(std::string(1024, 'a').c_str()));
}
