// Popups without a graphics device: results, one popup at a time, the
// next-popup settings, the measured box, the text and panel popups, closing
// restoring the GUI, and going online through a popup.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "EngDebug.h"
#include "EngLanguages.h"
#include "EngTestFiles.h"
#include "FakePlatform.h"
#include "MWinScriptButton.h"
#include "MWinTestRoot.h"
#include "Various.h"

namespace {

// Popup callbacks append here, so the vector holds the answers in the order they came. It outlives
// a single test, which is why SetUp empties it.
std::vector<int> results;
void Record(MWin*, signed char r, void*) { results.push_back(r); }

// gtest builds a new fixture, and with it a new root_, for each test, so windows and popups do not
// carry over. The results vector and the debug log are global and have to be cleared by hand in
// SetUp.
class MWinPopupTest : public ::testing::Test {
 protected:
  void SetUp() override {
    results.clear();
    // LogContains searches the debug log, so lines left by an earlier test could satisfy a check
    // here.
    DebugClearLog(0);
  }
  // Looks the id up in the popup at the time of the call and gives null when there is no such
  // button. Call it again after a popup closes or is replaced instead of keeping the pointer.
  MWinButton* Button(const char* id) { return root_.mwin->PopupGetButton(id); }
  // Clicks a popup button as the player does.
  void ClickButton(const char* id) {
    MWinButton* b = Button(id);
    // A failed ASSERT leaves only this helper, not the calling test, which then runs on into its
    // own checks.
    ASSERT_NE(b, nullptr) << id;
    root_.MoveTo(b);
    root_.Click();
  }
  MWinTestRoot root_;
};

TEST_F(MWinPopupTest, ButtonsAnswerTheirResultsAfterThePopupClosed) {
  // A plain function pointer is enough because the lambdas below capture nothing.
  typedef char (*Show)(MWin*);
  struct Row {
    const char* name;
    Show show;
    const char* button;
    int result;
    const char* text;
  };
  const Show message = [](MWin* m) { return m->PopupMessage("Title", "Message", Record, nullptr); };
  const Show ok_cancel = [](MWin* m) { return m->PopupOkCancel("Title", "Message", Record, nullptr); };
  const Show yes_no = [](MWin* m) { return m->PopupYesNo("Title", "Message", Record, nullptr); };
  const Show yes_no_cancel = [](MWin* m) { return m->PopupYesNoCancel("Title", "Message", Record, nullptr); };
  const Show extra = [](MWin* m) { return m->PopupYesNoCancelExtra("Title", "Message", Record, nullptr); };
  const Row rows[] = {
      {"message ok", message, "OK", 1, "OK"},
      {"ok/cancel ok", ok_cancel, "OK", 1, "OK"},
      {"ok/cancel cancel", ok_cancel, "CANCEL", 0, "Cancel"},
      {"yes/no yes", yes_no, "OK", 1, "Yes"},
      // The No of a two-button Yes/No popup is its CANCEL button.
      {"yes/no no", yes_no, "CANCEL", 0, "No"},
      {"yes/no/cancel no", yes_no_cancel, "NO", 2, "No"},
      {"yes/no/cancel cancel", yes_no_cancel, "CANCEL", 0, "Cancel"},
      {"extra", extra, "EXTRA", 3, "Extra"},
  };
  for (const Row& r : rows) {
    // Emptying the vector for each row lets the last check compare against exactly one entry,
    // which also proves that the callback ran once and not twice.
    results.clear();
    ASSERT_EQ(r.show(root_.mwin), 1) << r.name;
    EXPECT_TRUE(root_.mwin->PopupIsOn());
    ASSERT_NE(Button(r.button), nullptr) << r.name;
    // The text is read before the click, since closing the popup takes its buttons away.
    EXPECT_STREQ(Button(r.button)->GetTextP(), r.text) << r.name;
    ClickButton(r.button);
    EXPECT_FALSE(root_.mwin->PopupIsOn()) << r.name;
    EXPECT_EQ(results, std::vector<int>{r.result}) << r.name;
  }
}

TEST_F(MWinPopupTest, ReturnAndEscapeOnAnOkOnlyPopupBothAnswerOne) {
  // Escape gives 1 here, not the 0 of a Cancel button, because the popup has only an OK to answer
  // with.
  for (int key : {MWIN_KEY_RETURN, MWIN_KEY_ESCAPE}) {
    results.clear();
    ASSERT_EQ(root_.mwin->PopupMessage("T", "M", Record, nullptr), 1);
    root_.MoveTo(5, 5);  // the pointer away from the popup
    root_.Key(key);
    EXPECT_TRUE(results.empty()) << "keys go through the queue";
    // The tick works through the queued key, and only then does the callback run.
    root_.Tick();
    EXPECT_EQ(results, std::vector<int>{1}) << key;
  }
}

// A callback that opens the next popup at once: the first one is gone.
void OpenNext(MWin* mw, signed char r, void*) {
  results.push_back(r);
  // The return value is recorded as well: 1 if the popup opened, 0 if another was still on. A 1
  // here shows that the answered popup was already closed when its callback ran.
  results.push_back(mw->PopupMessage("Next", "Second", Record, nullptr));
}

TEST_F(MWinPopupTest, OnePopupAtATimeAndNextPopupSettingsWaitForOneThatOpens) {
  ASSERT_EQ(root_.mwin->PopupOkCancel("First", "One", OpenNext, nullptr), 1);
  // These three settings are made while "First" is showing. They must neither change that popup
  // nor be used up by the refused "Second", but wait for the next one that really opens.
  root_.mwin->PopupSetErrorColoursForNextPopup();
  root_.mwin->PopupChangeButtonTextsForNextPopup("Go", "Stay");
  root_.mwin->PopupDontLetNextPopupDarkenScreen();
  // A popup asked for while another is on is refused with 0 and a log line, and the title check
  // shows that the first stays as it was.
  EXPECT_EQ(root_.mwin->PopupMessage("Second", "Two"), 0);
  EXPECT_TRUE(LogContains("Popup already on"));
  EXPECT_STREQ(root_.mwin->PopupGetWindow()->GetTitleText(), "First");

  ClickButton("OK");  // the callback opens the next popup, which takes the settings
  // The first 1 is the OK of "First", the second is what PopupMessage returned inside OpenNext.
  EXPECT_EQ(results, (std::vector<int>{1, 1}));
  ASSERT_TRUE(root_.mwin->PopupIsOn());
  EXPECT_STREQ(root_.mwin->PopupGetWindow()->GetTitleText(), "Next");
  EXPECT_STREQ(Button("OK")->GetTextP(), "Go");
  // From here on the three waiting settings are checked in turn: the button text above, the
  // undarkened screen, and the error colour of the message text.
  EXPECT_FALSE(root_.mwin->GetDesktop()->IsDimmed());
  ColourRGBA c;
  Button("MSG")->GetTextColour(&c);
  EXPECT_NEAR(c.r, 1.0f, 0.01f);
  EXPECT_NEAR(c.g, 0.2824f, 0.01f);
  root_.mwin->PopupTurnOff();
  // "Next" was opened with Record, so a callback on turning off would have added a third entry.
  EXPECT_TRUE(results.size() == 2u) << "turning off calls no callback";

  // Used once: the following popup is ordinary again.
  ASSERT_EQ(root_.mwin->PopupOkCancel("Third", "Three", Record, nullptr), 1);
  EXPECT_STREQ(Button("OK")->GetTextP(), "OK");
  EXPECT_TRUE(root_.mwin->GetDesktop()->IsDimmed());
}

TEST_F(MWinPopupTest, ClosingRestoresActivationDimmingAndPointerSetting) {
  // The value 99 is no popup result, so a click that got through to the window below would stand
  // out in the vector.
  MWinButton* b = root_.win->AddButton("B", MWIN_BT_PUSH, MWIN_TEXBUT_DEFAULT, "B", 10, 10, 80, 20,
                                       [](MWin*, MWinButtonCallbackInfo*, int, int) { results.push_back(99); }, 0, 0);
  // The collection and window are made active first, so that there is an activation for the popup
  // to take away and give back.
  root_.coll->Activate();
  root_.win->Activate();
  // Set to 1 on purpose: the 0 seen while the popup is on and the 1 after it closes then show that
  // the popup switched the setting off and put the old value back.
  root_.mwin->GetSettings()->activate_collection_under_mouse = 1;
  ASSERT_EQ(root_.mwin->PopupMessage(nullptr, "Over the screen", Record, nullptr), 1);
  EXPECT_FALSE(root_.coll->IsActive());
  EXPECT_TRUE(root_.mwin->GetDesktop()->IsDimmed());
  EXPECT_EQ(root_.mwin->GetSettings()->activate_collection_under_mouse, 0);
  // Input reaches only the popup.
  root_.MoveTo(b);
  root_.Click();
  EXPECT_TRUE(results.empty());

  ClickButton("OK");
  EXPECT_EQ(results, std::vector<int>{1});
  EXPECT_TRUE(root_.coll->IsActive());
  EXPECT_TRUE(root_.win->IsActive());
  EXPECT_FALSE(root_.mwin->GetDesktop()->IsDimmed());
  EXPECT_EQ(root_.mwin->GetSettings()->activate_collection_under_mouse, 1);
  // The popup lives in a collection of its own, which is removed from the desktop on closing and
  // not just hidden.
  EXPECT_EQ(root_.mwin->GetDesktop()->GetCollectionFromID(MWIN_POPUP_COLLECTION_ID, 0), nullptr);
}

TEST_F(MWinPopupTest, BoxIsMeasuredFromTheFont) {
  // Every letter is 10 wide and a line 20 high.
  struct Row {
    const char* title;
    const char* msg;
    // A height of 0 means that the height of this row is not checked.
    float width, height;
  };
  const Row rows[] = {
      // Neither title nor message: minimum box 50 + 5 + 20, no row of buttons.
      {nullptr, nullptr, 75, 0},
      // "Hello": message 50 wide and 23 high; box 50 + 40 = 90; window 20 + 90.
      // Height: 23 + 10 + one button row (27 + 20).
      {nullptr, "Hello", 110, 80},
      // A 30-letter title is wider: min(600, 40 + 300) + 40 = 380.
      {"TTTTTTTTTTTTTTTTTTTTTTTTTTTTTT", "Hello", 400, 80},
  };
  for (const Row& r : rows) {
    // The row without a message goes through PopupNotice, which makes a popup without buttons; the
    // others use PopupMessage and get the button row counted in their height.
    if (r.msg) {
      ASSERT_EQ(root_.mwin->PopupMessage(r.title, r.msg), 1);
    } else {
      ASSERT_EQ(root_.mwin->PopupNotice(r.title, r.msg), 1);
    }
    Dimension* o = root_.mwin->PopupGetWindow()->GetOrigArea();
    EXPECT_FLOAT_EQ(o->width, r.width) << (r.msg ? r.msg : "notice");
    if (r.height > 0) {
      EXPECT_FLOAT_EQ(o->height, r.height) << (r.msg ? r.msg : "notice");
    }
    // Each popup has to be turned off before the next row, because a second one would be refused
    // while it is on.
    root_.mwin->PopupTurnOff();
  }
  // A long message wraps inside the maximum box.
  std::string longmsg;
  // 40 times 5 letters make 200 letters, or 2000 wide on a single line at 10 each, far more than
  // the 620 allowed below.
  for (int i = 0; i < 40; i++) longmsg += "word ";
  ASSERT_EQ(root_.mwin->PopupMessage(nullptr, longmsg.c_str()), 1);
  MWinButton* msg = Button("MSG");
  EXPECT_LE(root_.mwin->PopupGetWindow()->GetOrigArea()->width, 620.0f);
  // 60 is the height of three lines of 20.
  EXPECT_GE(msg->GetOrigArea()->height, 60.0f) << "several lines";
  root_.mwin->PopupTurnOff();
  // A forced box size applies to the next popup only.
  root_.mwin->PopupSetSizeOfBoxForNextPopup(300, 0);
  ASSERT_EQ(root_.mwin->PopupMessage(nullptr, "Hi"), 1);
  // The forced box of 300 plus the 20 that the window adds around it. The same "Hi" without the
  // forced size comes out narrower, as the last check shows.
  EXPECT_FLOAT_EQ(root_.mwin->PopupGetWindow()->GetOrigArea()->width, 320.0f);
  root_.mwin->PopupTurnOff();
  ASSERT_EQ(root_.mwin->PopupMessage(nullptr, "Hi"), 1);
  EXPECT_LT(root_.mwin->PopupGetWindow()->GetOrigArea()->width, 320.0f);
}

TEST_F(MWinPopupTest, TextPopupReturnActsAsOkOnTheNextTickAndCopiesBounded) {
  char buf[8];
  // Filling the buffer leaves a 'z' in its last byte, so the comparison after Return holds only if
  // the copy writes the closing zero there.
  std::memset(buf, 'z', sizeof(buf));
  std::strcpy(buf, "ab");
  // The text already in the buffer, "ab", is where the editing starts from.
  ASSERT_EQ(root_.mwin->PopupGetText("Name", "Your name?", buf, sizeof(buf), Record, nullptr), 1);
  MWinButton* edit = Button("TEXTEDIT");
  ASSERT_NE(edit, nullptr);
  // The edit field takes typing as soon as the popup opens, without a click on it first.
  EXPECT_TRUE(edit->IsTextBeingEdited());
  // Nine letters are typed after the two already there. Five of them fit, since 2 + 5 = 7 and the
  // eighth byte is needed for the closing zero; "hijk" is dropped.
  root_.Type("cdefghijk");
  EXPECT_STREQ(edit->TextEditGetText(), "abcdefg") << "7 letters fit an 8-byte buffer";
  // Return works in two steps: the text is in the caller's buffer at once, while the OK answer and
  // the closing wait for the tick. A callback can therefore rely on the buffer being filled.
  root_.Key(MWIN_KEY_RETURN);
  EXPECT_TRUE(results.empty());
  EXPECT_STREQ(buf, "abcdefg");
  root_.Tick();
  EXPECT_EQ(results, std::vector<int>{1});
  EXPECT_FALSE(root_.mwin->PopupIsOn());

  // A missing buffer or a length of 0 leaves nowhere to put the text, so the call returns 0 with a
  // log line.
  EXPECT_EQ(root_.mwin->PopupGetText("T", "M", nullptr, 5, Record, nullptr), 0);
  EXPECT_TRUE(LogContains("No text var."));
  EXPECT_EQ(root_.mwin->PopupGetText("T", "M", buf, 0, Record, nullptr), 0);
  EXPECT_TRUE(LogContains("No max len."));
}

const char* Fruit(int n, MWinButton*, void*) {
  static const char* names[] = {"Apple", "Banana", "Cherry", "Damson", "Elder", "Fig"};
  // There is no range check: n must lie in 0 to 5, which fits the six entries given to PopupPanel
  // below.
  return names[n];
}

// Kept apart from results so that a selection in the panel and the answer of the whole popup can
// be told from each other. SetUp does not empty it; the test does so itself.
std::vector<int> selections;
void Selected(MWin*, int sel, void*) { selections.push_back(sel); }

TEST_F(MWinPopupTest, PanelPopupSelectsAndADoubleClickActsAsOk) {
  selections.clear();
  int sel = 1;
  // Six entries with four to a page, so the panel cannot show them all at once.
  ASSERT_EQ(root_.mwin->PopupPanel("Fruit", nullptr, 6, 4, 200, 80, Fruit, 1, &sel, Selected, Record, nullptr), 1);
  MWinButton* panel = Button("PANEL");
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(panel->PanelGetPos(), 1);
  EXPECT_EQ(panel->PanelGetNumEntriesPerPage(), 4);
  // Third row (entry 2).
  Dimension* a = panel->GetActualArea();
  // A row is a quarter of the panel's height, and 2.5 rows down is the middle of the third. With a
  // height of 80 that is 50 below the top.
  root_.MoveTo(a->x + 20, a->y + 2.5f * a->height / 4);
  root_.Click();
  // A single click writes the caller's variable and calls Selected straight away, but gives no
  // answer for the popup.
  EXPECT_EQ(sel, 2);
  EXPECT_EQ(selections, std::vector<int>{2});
  root_.DoubleClick();
  // Like Return in the text popup, the double click only queues the OK, which arrives with the
  // tick.
  EXPECT_TRUE(results.empty());
  root_.Tick();
  EXPECT_EQ(results, std::vector<int>{1});
  EXPECT_EQ(sel, 2);

  int* none = nullptr;
  // The selection variable is required: without it the call returns 0 and logs the reason.
  EXPECT_EQ(root_.mwin->PopupPanel("F", nullptr, 6, 4, 200, 80, Fruit, 1, none, nullptr, Record, nullptr), 0);
  EXPECT_TRUE(LogContains("No panel sel val"));
}

TEST_F(MWinPopupTest, ScriptPopupKeepsItsOwnCopyOfTheText) {
  // An array and not a string literal, because the test writes into it later.
  char text[] = "<1>Rules\nPlay low.";
  ASSERT_EQ(root_.mwin->PopupScript("Rules", nullptr, text, MWIN_TEXBUT_DEFAULT, 300, 120, 1, 0, 0, Record,
                                    nullptr),
            1);
  const MWinPopupState* st = root_.mwin->PopupGetState();
  ASSERT_NE(st->script, nullptr);
  // The line break splits the text into the heading and one line of body, hence two paragraphs.
  EXPECT_EQ(st->script->GetParagraphs().size(), 2u);
  // Index 3 is the R of "Rules", just behind "<1>". If the popup had kept only the pointer, its
  // text would now read "<1>Xules".
  text[3] = 'X';
  EXPECT_EQ(st->script->GetScriptText(), "<1>Rules\nPlay low.");
  ClickButton("OK");
  EXPECT_EQ(results, std::vector<int>{1});
}

TEST_F(MWinPopupTest, TurnOffHelpersAndAutoClose) {
  ASSERT_EQ(root_.mwin->PopupYesNoCancel("T", "M", Record, nullptr), 1);
  // On a popup that has both a No and a Cancel, Cancel is the one answered: 0, not 2.
  EXPECT_EQ(root_.mwin->PopupTurnOffAndCallCancelOrNoCB(), 1);
  EXPECT_EQ(results, std::vector<int>{0});
  ASSERT_EQ(root_.mwin->PopupOkCancel("T", "M", Record, nullptr), 1);
  EXPECT_EQ(root_.mwin->PopupTurnOffAndCallOkCB(), 1);
  EXPECT_EQ(results, (std::vector<int>{0, 1}));
  // With no popup on, the helper returns 0 and there is no callback to run; the size check at the
  // end of the test would show an extra entry.
  EXPECT_EQ(root_.mwin->PopupTurnOffAndCallOkCB(), 0);

  // An auto-close time set while no popup shows is dropped at the next tick
  // and never closes a later popup.
  root_.mwin->PopupRemoveMessageAfterTime(1);
  root_.Tick();
  ASSERT_EQ(root_.mwin->PopupNotice("Wait", "Working"), 1);
  // Five seconds is well past the 1 second set before the notice opened, so a time that was still
  // pending would close it here.
  root_.SetTime(root_.now + 5);
  root_.Tick();
  EXPECT_TRUE(root_.mwin->PopupIsOn());
  root_.mwin->PopupRemoveMessageAfterTime(2);
  // 1.9 seconds is just short of the 2 set, and the next step of 0.2 brings it to 2.1, just past
  // it. The time is only looked at in Tick.
  root_.SetTime(root_.now + 1.9);
  root_.Tick();
  EXPECT_TRUE(root_.mwin->PopupIsOn());
  root_.SetTime(root_.now + 0.2);
  root_.Tick();
  EXPECT_FALSE(root_.mwin->PopupIsOn());
  EXPECT_EQ(results.size(), 2u) << "the auto-close calls no callback";
}

TEST_F(MWinPopupTest, GoingOnlineAsksThroughAnOkCancelPopup) {
  // The toolkit registered the handlers when it started; ask and answer Cancel.
  VariousGoOnline(root_.mwin, "Visit the web site?", "https://example.org/", 1, 1, 0, 0);
  ASSERT_TRUE(root_.mwin->PopupIsOn());
  EXPECT_STREQ(Button("MSG")->GetTextP(), "Visit the web site?");
  ClickButton("CANCEL");
  EXPECT_FALSE(root_.mwin->PopupIsOn());
}

// A link that finds no browser is said in a popup, with the address, also
// for a caller without a root (the other games' screen).
TEST_F(MWinPopupTest, ALinkWithoutABrowserIsSaidInAPopup) {
  const char* path = getenv("PATH");
  // Copied into a string because the pointer from getenv may no longer hold the old value once
  // setenv has changed the variable.
  const std::string old_path = path ? path : "";
  TempDir empty;
  // With an empty directory as the whole search path, no browser program can be found by name.
  setenv("PATH", empty.path().c_str(), 1);
  VariousGoOnline(nullptr, nullptr, "https://example.org/games", 0, 0, 0, 0);
  // The environment belongs to the whole process, so the path is put back before the checks and
  // the tests that follow.
  setenv("PATH", old_path.c_str(), 1);
  EXPECT_EQ(MWinTestPopup(root_.mwin), "|No web browser could be opened.\n\nhttps://example.org/games");
}

TEST_F(MWinPopupTest, ButtonTextsComeFromTheLanguageTexts) {
  // The game's own texts: every button text and the error title.
  char old[4096];
  // "./Texts" is looked up from the working directory, which is shared by the whole process. The
  // old one is kept here to go back to after each of the two parts.
  ASSERT_NE(getcwd(old, sizeof(old)), nullptr);
  ASSERT_EQ(chdir(TestResourceDir().c_str()), 0);
  // The order matters: Init first, then the extra path, and Finished last, before any popup asks
  // for its texts.
  ASSERT_TRUE(EngLanguagesInit("./Texts", "English", 1));
  ASSERT_TRUE(EngLanguagesInitAddCommonTextsPath());
  ASSERT_TRUE(EngLanguagesInitFinished());
  ASSERT_EQ(root_.mwin->PopupYesNoCancel(nullptr, "Save?", Record, nullptr), 1);
  EXPECT_STREQ(Button("OK")->GetTextP(), "Yes");
  EXPECT_STREQ(Button("NO")->GetTextP(), "No");
  EXPECT_STREQ(Button("CANCEL")->GetTextP(), "Cancel");
  root_.mwin->PopupTurnOff();
  ASSERT_EQ(root_.mwin->PopupErrorMessage("Broken"), 1);
  EXPECT_STREQ(root_.mwin->PopupGetWindow()->GetTitleText(), "Error");
  root_.mwin->PopupTurnOff();
  // The loaded texts are dropped before the second part, so that none of them can fill in for the
  // tokens missing there.
  EngLanguagesExit();
  ASSERT_EQ(chdir(old), 0);

  // Languages loaded but a token missing: the built-in "Ok".
  TempDir dir;
  MakeDirs(dir / "Texts");
  // The file defines the Yes text and nothing for OK, which gives one found and one missing token
  // to test.
  WriteFileBytes(dir / "Texts/English.txt", "Language=English\nPopup_Yes=Aye\n");
  ASSERT_EQ(chdir(dir.path().c_str()), 0);
  ASSERT_TRUE(EngLanguagesInit("./Texts", "English", 1));
  ASSERT_TRUE(EngLanguagesInitFinished());
  ASSERT_EQ(root_.mwin->PopupOkCancel(nullptr, "Go?", Record, nullptr), 1);
  // "Ok" differs from the "OK" that the earlier tests see with no languages loaded, so the two
  // fallbacks can be told apart.
  EXPECT_STREQ(Button("OK")->GetTextP(), "Ok");
  root_.mwin->PopupTurnOff();
  ASSERT_EQ(root_.mwin->PopupYesNo(nullptr, "Go?", Record, nullptr), 1);
  EXPECT_STREQ(Button("OK")->GetTextP(), "Aye");
  root_.mwin->PopupTurnOff();
  EngLanguagesExit();
  ASSERT_EQ(chdir(old), 0);
}

TEST_F(MWinPopupTest, TimedNoticeReplacesAShownPopupWithoutItsCallback) {
  ASSERT_EQ(root_.mwin->PopupOkCancel("Busy", "Waiting", Record, nullptr), 1);
  // A notice does not wait for the popup on the screen as PopupMessage does; it takes its place.
  // With a time of 0 it is shown and gone again before the call returns.
  ASSERT_EQ(root_.mwin->PopupNoticeForTime(nullptr, "Saved.", 0, 0), 1);
  EXPECT_FALSE(root_.mwin->PopupIsOn());
  EXPECT_TRUE(results.empty());
  // The darkening that came with the replaced question must go as well, or the screen would stay
  // dark with no popup on it.
  EXPECT_FALSE(root_.mwin->GetDesktop()->IsDimmed());
  EXPECT_EQ(root_.mwin->PopupNoticeShowItAndRemoveIt(nullptr, "Loading..."), 1);
  EXPECT_FALSE(root_.mwin->PopupIsOn());
}

TEST_F(MWinPopupTest, ProgressNoticeShowsThePercentageAtAtMostTenFramesASecond) {
  // A program whose frames are counted; the work blocks the main loop, so
  // the notice draws them itself.
  char old[4096];
  ASSERT_NE(getcwd(old, sizeof(old)), nullptr);
  // Declared outside the block because the program writes through a pointer to it, and because the
  // frames are still counted after the program is gone.
  std::vector<std::string> frames;
  {
    RecordingProgram program;
    program.log = &frames;
    ASSERT_EQ(root_.mwin->PopupOkCancel("Busy", "Waiting", Record, nullptr), 1);
    ASSERT_EQ(root_.mwin->PopupNoticeProgress("Making the cards", 1, 54), 1);
    ASSERT_TRUE(root_.mwin->PopupIsOn());
    // 1 of 54 is 1.85 percent, and the figure is cut down to 1, not rounded to 2.
    EXPECT_STREQ(Button("MSG")->GetTextP(), "Making the cards 1%");
    EXPECT_EQ(Button("OK"), nullptr) << "the notice replaced the question";
    // The first call draws its frame at once, with no tick from the test.
    EXPECT_EQ(frames.size(), 1u);
    // Within a tenth of a second nothing is drawn; after it, the new figure.
    root_.SetTime(root_.now + 0.05);
    // The call still returns 1 when it draws nothing: skipping a frame is not a failure.
    ASSERT_EQ(root_.mwin->PopupNoticeProgress("Making the cards", 10, 54), 1);
    EXPECT_EQ(frames.size(), 1u);
    // 0.05 + 0.06 makes 0.11 seconds since the last frame, just over the tenth.
    root_.SetTime(root_.now + 0.06);
    ASSERT_EQ(root_.mwin->PopupNoticeProgress("Making the cards", 27, 54), 1);
    EXPECT_STREQ(Button("MSG")->GetTextP(), "Making the cards 50%");
    EXPECT_EQ(frames.size(), 2u);
    // The end is always drawn.
    ASSERT_EQ(root_.mwin->PopupNoticeProgress("Making the cards", 54, 54), 1);
    EXPECT_STREQ(Button("MSG")->GetTextP(), "Making the cards 100%");
    EXPECT_EQ(frames.size(), 3u);
    root_.mwin->PopupNoticeProgressEnd();
    EXPECT_FALSE(root_.mwin->PopupIsOn());
    // The end of a progress leaves another popup alone.
    ASSERT_EQ(root_.mwin->PopupOkCancel("Busy", "Waiting", Record, nullptr), 1);
    root_.mwin->PopupNoticeProgressEnd();
    EXPECT_TRUE(root_.mwin->PopupIsOn());
    root_.mwin->PopupTurnOff();
  }
  ASSERT_EQ(chdir(old), 0);
  // Matches the size of 3 seen above, so each entry was a render call and ending the progress drew
  // nothing more.
  EXPECT_EQ(std::count(frames.begin(), frames.end(), "RenderCB"), 3);
  EXPECT_TRUE(results.empty()) << "the replaced question's callback is not called";
}

// On a slow renderer the notice's own frames would take over the work: after
// a frame of 0.2 s the next waits four times as long.
TEST_F(MWinPopupTest, ProgressNoticeOnASlowRendererDrawsAFifthOfTheTimeAtMost) {
  char old[4096];
  ASSERT_NE(getcwd(old, sizeof(old)), nullptr);
  std::vector<std::string> frames;
  {
    // Moving the fake clock on by 0.2 inside the render call makes every frame look as if it took
    // that long. The base call comes first so that the frame is still recorded.
    struct SlowProgram : RecordingProgram {
      MWinTestRoot* root = nullptr;
      void RenderCB() override {
        RecordingProgram::RenderCB();
        root->SetTime(root->now + 0.2);
      }
    } program;
    program.log = &frames;
    // Must be set before the first notice, which draws at once and uses the pointer in RenderCB.
    program.root = &root_;
    ASSERT_EQ(root_.mwin->PopupNoticeProgress("Making the cards", 1, 54), 1);
    EXPECT_EQ(frames.size(), 1u);
    // The wait counts from the end of the frame and is 4 x 0.2 = 0.8 seconds. 0.7 is too early;
    // the 0.11 added below makes 0.81. Drawing thus takes 0.2 of each 1.0 second at most.
    root_.SetTime(root_.now + 0.7);
    ASSERT_EQ(root_.mwin->PopupNoticeProgress("Making the cards", 20, 54), 1);
    EXPECT_EQ(frames.size(), 1u) << "0.7 s after a frame of 0.2 s";
    root_.SetTime(root_.now + 0.11);
    ASSERT_EQ(root_.mwin->PopupNoticeProgress("Making the cards", 30, 54), 1);
    EXPECT_EQ(frames.size(), 2u);
    root_.mwin->PopupNoticeProgressEnd();
  }
  ASSERT_EQ(chdir(old), 0);
}

}  // namespace
