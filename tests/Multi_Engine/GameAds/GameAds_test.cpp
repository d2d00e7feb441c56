// The other-games list: the rows shown here, stepping over them, the links
// of a row, and a product's download through the updater from the web service.
#include "GameAds.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "EngMemory.h"
#include "EngProgram.h"
#include "SWin.h"
#include "Updater.h"
#include "WebServiceHome.h"

namespace {

// Selecting a row that is not shown moves on to the next shown one, so a row is included exactly
// when the selection stays on it. This changes the current row. With no row included the selection
// also stays, so the list would then wrongly hold every row.
std::vector<int> IncludedRows() {
  std::vector<int> rows;
  for (int i = 0; i < NUM_GAME_ADS; i++) {
    GameAdsSetCurGameAd(i);
    if (GameAdsGetCurGameAd() == i) rows.push_back(i);
  }
  return rows;
}

void IncludeOnly(const std::vector<int>& rows) {
  for (int i = 0; i < NUM_GAME_ADS; i++) GameAdsIncludeAd(i, 0);
  for (int r : rows) GameAdsIncludeAd(r, 1);
}

}  // namespace

TEST(GameAdsList, DesktopRowsAndTheAllInOneRowWithoutThisGame) {
  LogReset();
  GameAdsSetupAdsToBeIncluded();
  EXPECT_FALSE(LogContains("ID for"));
  EXPECT_EQ(GameAdsGetNumAdsIncluded(), 11);
  EXPECT_EQ(IncludedRows(), (std::vector<int>{0, 1, 2, 4, 5, 6, 7, 8, 10, 11, 20}));
  GameAdsSetCurGameAd(GAME_ADS_ALL_IN_ONE_AD);
  EXPECT_TRUE(GameAdsIsCurrentAdAnAllInOneAd());
  EXPECT_STREQ(GameAdsGetCurrentGameAdTexts()->title, "Fernhollow Games Collection");
  // Every row's texts fit their fields, and rows shown here have a picture.
  for (int i = 0; i < NUM_GAME_ADS; i++) {
    // Without this an excluded row would be skipped, and its neighbour checked twice in its place.
    GameAdsIncludeAd(i, 1);
    GameAdsSetCurGameAd(i);
    // 31 characters and the closing zero fill 32 bytes.
    EXPECT_LT(strlen(GameAdsGetCurrentGameAdTexts()->title), 32u) << i;
    EXPECT_NE(GameAdsGetCurrentGameAdFilenames()->pic1[0], 0) << i;
  }
  EXPECT_FALSE(GameAdsIncludeAd(32, 1));
  EXPECT_TRUE(LogContains("Bad ad id"));
}

TEST(GameAdsList, SteppingWrapsAndSkipsRowsNotShown) {
  GameAdsSetupAdsToBeIncluded();
  struct Case {
    int from;
    int step;  // -1 previous, 1 next, 0 select
    int to;
  } cases[] = {
      {0, 1, 1}, {2, 1, 4}, {11, 1, 20}, {20, 1, 0}, {0, -1, 20}, {20, -1, 11}, {4, -1, 2},
      {3, 0, 4},  // an excluded row moves on to the next shown one
      {25, 0, 0}, {31, 0, 0},
  };
  for (const Case& c : cases) {
    // The start row is included for a moment so that the selection stays on it, then the normal
    // set is restored with the row still current. From 2, Next skips the excluded 3 and gives 4;
    // from 25, nothing up to 31 is shown, so the search wraps to 0.
    GameAdsIncludeAd(c.from, 1);
    GameAdsSetCurGameAd(c.from);
    GameAdsSetupAdsToBeIncluded();
    if (c.step < 0) GameAdsGoToPrevAdNum();
    if (c.step > 0) GameAdsGoToNextAdNum();
    if (c.step == 0) GameAdsSetCurGameAd(c.from);
    EXPECT_EQ(GameAdsGetCurGameAd(), c.to) << c.from << " " << c.step;
  }
  LogReset();
  // The last case above ended on row 0, and the refused number leaves it there.
  GameAdsSetCurGameAd(35);
  EXPECT_TRUE(LogContains("Invalid ad num 35"));
  EXPECT_EQ(GameAdsGetCurGameAd(), 0);

  // The caller's variable follows the current row; a negative one starts at row 0.
  EngInt16 stored = 7;
  // Handing over the variable also makes its value the current row: the step from 7 gives 8. It is
  // a local, so it is taken back with null before the test ends.
  GameAdsSetGameAdInt16Variable(&stored);
  GameAdsGoToNextAdNum();
  EXPECT_EQ(stored, 8);
  GameAdsGoToPrevAdNum();
  EXPECT_EQ(stored, 7);
  GameAdsSetGameAdInt16Variable(nullptr);
  int value = -4;
  // This form steps the caller's own number. From 11 it passes over 12 to 19, which are not shown,
  // and gives 20.
  GameAdsGoToNextAdNum(&value);
  EXPECT_EQ(value, 0);
  value = 11;
  GameAdsGoToNextAdNum(&value);
  EXPECT_EQ(value, 20);
}

TEST(GameAdsList, NoRowOrOneRowKeepsTheRow) {
  IncludeOnly({});
  EXPECT_EQ(GameAdsGetNumAdsIncluded(), 0);
  GameAdsSetCurGameAd(5);
  EXPECT_EQ(GameAdsGetCurGameAd(), 5) << "32 tries end on the row started from";
  GameAdsGoToNextAdNum();
  EXPECT_EQ(GameAdsGetCurGameAd(), 5);
  GameAdsGoToPrevAdNum();
  EXPECT_EQ(GameAdsGetCurGameAd(), 5);

  // With a single row, every step goes all the way round and lands on it again, and so does a
  // search from another row or from -1.
  IncludeOnly({7});
  GameAdsSetCurGameAd(2);
  EXPECT_EQ(GameAdsGetCurGameAd(), 7);
  GameAdsGoToNextAdNum();
  EXPECT_EQ(GameAdsGetCurGameAd(), 7);
  GameAdsGoToPrevAdNum();
  EXPECT_EQ(GameAdsGetCurGameAd(), 7);
  int value = -1;
  GameAdsGoToNextAdNum(&value);
  EXPECT_EQ(value, 7);
}

TEST(GameAdsList, PictureNames) {
  GameAdsSetupAdsToBeIncluded();
  GameAdsSetCurGameAd(2);  // one picture
  // The name is a fresh string that the caller has to release with EngFree.
  char* first = GameAdsGetCurrentAdsPictureFilename(0);
  ASSERT_NE(first, nullptr);
  EXPECT_STREQ(first, "AdBackgammon.jpg");
  EngFree(first, 1, "test");
  LogReset();
  EXPECT_EQ(GameAdsGetCurrentAdsPictureFilename(1), nullptr);
  EXPECT_FALSE(LogContains("No filename")) << "a missing second picture is no error";
  // Only 0 and 1 name a picture, so 2 is reported as a bad parameter, unlike a second picture that
  // is merely absent.
  EXPECT_EQ(GameAdsGetCurrentAdsPictureFilename(2), nullptr);
  EXPECT_TRUE(LogContains("Bad parameters"));
}

// Adds nothing to the base fixture, which supplies the local web service, the Desktop folder and
// the list of popups used below.
class GameAdsLinks : public WebServiceHomeTest {};

TEST_F(GameAdsLinks, PathsAndNamesAreCheckedAndEncoded) {
  const std::string path = service_->base() + "/";
  // A good path is set first so that the refusals below have something to leave in place.
  ASSERT_TRUE(GameAdsSetInternetLinksPath(path.c_str(), "HeartsLinux", "Ann & Bob?"));
  LogReset();
  // Refused for lacking the closing slash. File names are appended to the path directly, as in
  // path + "m_spades.html", so the slash has to be there. The next one has the slash but is no web
  // address.
  EXPECT_FALSE(GameAdsSetInternetLinksPath("https://x.example/games", "HeartsLinux", "Cy"));
  EXPECT_TRUE(LogContains("Invalid path"));
  EXPECT_FALSE(GameAdsSetInternetLinksPath("a/b/", "HeartsLinux", "Cy"));
  EXPECT_FALSE(GameAdsSetInternetLinksPath(path.c_str(), "Hrts", "Cy"));
  EXPECT_TRUE(LogContains("Invalid from prog"));
  EXPECT_STREQ(GameAdsGetInternetLinksPath(), path.c_str()) << "the old path stays";

  GameAdsSetupAdsToBeIncluded();
  GameAdsSetCurGameAd(0);
  ASSERT_TRUE(GameAdsSetBufferString());
  EXPECT_EQ(std::string(GameAdsGetLinkBuffer()), path + "m_spades.html");
  EXPECT_EQ(std::string(GameAdsGetDownloadLinkForCurrentAd()), service_->base() + "/products/Spades.zip");
  EngInt32 program = 0;
  EXPECT_TRUE(GameAdsGetUpdaterVarsForCurrentAd(&program));
  EXPECT_EQ(program, UPDATER_PROGRAM_SPADES);
  EXPECT_STREQ(GameAdsGetMacAppStoreIdStrForCurrentAd(1), "412300118");
  GameAdsSetCurGameAd(11);  // Bridge: no download here
  EXPECT_EQ(GameAdsGetDownloadLinkForCurrentAd(), nullptr);
  EXPECT_FALSE(GameAdsGetUpdaterVarsForCurrentAd(&program));
  EXPECT_EQ(GameAdsGetMacAppStoreIdStrForCurrentAd(1), nullptr);
  EXPECT_TRUE(LogContains("No id for ad 11"));

  // Tell-a-friend and the home page open in the browser, every value encoded.
  // Each opener runs on its own, so the second waits for the first's record.
  XdgOpenRecorder opener;
  GameAdsSetCurGameAd(1);
  GameAdsTellAFriendCB();
  // In the name, spaces become +, & becomes %26 and ? becomes %3f. A bare & would end the
  // user_name value after "Ann ".
  const std::string friend_page =
      service_->base() +
      "/cgi-bin/common/friend/ShowTellAFriend.cgi?from_prog=HeartsLinux&rec=cribbage&&user_name=Ann+%26+Bob%3f\n--\n";
  ASSERT_EQ(opener.WaitForCalls(1), friend_page);
  GameAdsHomePageCB();
  // The recorder's text grows with each call, so the second result still begins with the first
  // page.
  EXPECT_EQ(opener.WaitForCalls(2), friend_page + path + "m_cribbage.html\n--\n");
  // A name of 80 characters is not kept.
  ASSERT_TRUE(GameAdsSetInternetLinksPath(path.c_str(), "HeartsLinux", std::string(80, 'n').c_str()));
  GameAdsTellAFriendCB();
  // The call that set the long name succeeded, but the value is left empty and the link ends right
  // after "user_name=".
  EXPECT_NE(opener.WaitForCalls(3).find("&&user_name=\n"), std::string::npos);
}

TEST_F(GameAdsLinks, DownloadUnpacksTheProductAfterTheGameCloses) {
  GameAdsSetupAdsToBeIncluded();
  GameAdsSetCurGameAd(0);
  char cwd[4096];
  // The folder is remembered because creating the program changes it; it is restored before the
  // later checks.
  ASSERT_NE(getcwd(cwd, sizeof(cwd)), nullptr);
  EngProgram* program = new EngProgram();  // changes into the resource folder
  // With a program running, this only asks it to close, so nothing is on the Desktop yet. The
  // download and unpacking happen inside Exit, and the zip is removed afterwards.
  GameAdsDownloadCB();
  EXPECT_TRUE(program->IsExiting()) << "the game closes first";
  EXPECT_FALSE(DirExistsAt(Desktop("Spades")));
  program->Exit(1);  // the download runs once the game is gone
  delete program;
  ASSERT_EQ(chdir(cwd), 0);
  EXPECT_EQ(ReadFileBytes(Desktop("Spades/Fernhollow Spades/ReadMe.txt")), "Fernhollow Spades\n");
  EXPECT_FALSE(FileExistsAt(Desktop("Spades.zip")));
  EXPECT_EQ(Popups(), std::vector<std::string>{
                          "1|Download Complete|The program \"Fernhollow Spades\" is now on your Desktop."});
  // A row without a download does nothing.
  GameAdsSetCurGameAd(11);
  GameAdsDownloadCB();
  EXPECT_EQ(Popups().size(), 1u);
}
