// The options screen hosting a fake page: placement in the menus and in a
// game, the order of finishing and building pages on a category switch,
// "No Options Available", Back and the board editor's way back.
#include "OptionsCC.h"
#include "TestStandIns.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "EngTestFiles.h"
#include "MWinScreens.h"
#include "MWinTestRoot.h"
#include "../ModulesTestFolder.h"
#include "UserInfo.h"

namespace {

// Drives the options screen with ten fake pages and a set of fake game hooks that share one World.
// Pages and hooks append to the same event list there, so a test can compare the order of calls
// across both. Pages also note the stored category at the time of the call, which shows whether it
// changed before or after a step. Open stores the game state and category, goes to the screen and
// then empties the list, so the expected events begin after the opening.
const euint kOptionsScreen = EngFourCharID("OPTN");

const euint kMainScreen = EngFourCharID("MAIN");

// The screen that the options are entered from and that Back is expected to return to.
class BlankCC final : public MWinCollectionController {
 public:
  explicit BlankCC(MWinScreens* s) { SetScreens(s); }
  char CreateCollection(MWin* mwin) override {
    collection_ = mwin->GetDesktop()->AddCollection("Blank");
    return 1;
  }
  void RemoveVars() override { collection_ = nullptr; }
  void StartingCB(void*) override {}
  void TickCB() override {}
  void RenderCB(MWinRenderStage) override {}
  char ButtonsCallback(MWinButton*, MWinButtonCallbackInfo*) override { return 0; }
};

// Declared ahead because FakePage keeps a pointer to it, while the page methods that look inside
// are defined after the full type.
struct World;

// A page: a background at (100, 100) and two controls under it; records
// what happens to it with the stored category at that moment.
class FakePage final : public MWinCollectionController {
 public:
  FakePage(World* w, const char* name, char all_hidden) : world_(w), name_(name), all_hidden_(all_hidden) {}
  char CreateCollection(MWin*) override { return 1; }
  void RemoveVars() override { bg = a = b = nullptr; }
  void StartingCB(void*) override;
  void TickCB() override { ticks++; }
  void RenderCB(MWinRenderStage) override {}
  char ButtonsCallback(MWinButton* button, MWinButtonCallbackInfo*) override;
  static char Add(MWinCollectionController* c, MWinWindow* w);
  static void Done(MWinCollectionController* c);
  void Note(const std::string& what);

  World* world_;
  std::string name_;
  char all_hidden_;
  MWinButton *bg = nullptr, *a = nullptr, *b = nullptr;
  int ticks = 0;
};

// The context behind the hooks. A state of 2 stands for the menus and 3 for a running game.
struct World {
  std::vector<std::string> events;
  UserOptions options{};
  char state = 2;
  char editor_open = 0;
};

// The hooks are plain functions, so each gets its World back by casting the context pointer that
// SetUp stored in hooks_.
char State(void* w) { return static_cast<World*>(w)->state; }
UserOptions* Options(void* w) { return &static_cast<World*>(w)->options; }
void Sounds(void* w) { static_cast<World*>(w)->events.push_back("sounds"); }
void Save(void* w) { static_cast<World*>(w)->events.push_back("save player"); }
void Done(void* w) { static_cast<World*>(w)->events.push_back("options done"); }
char EditorOpen(void* w) { return static_cast<World*>(w)->editor_open; }
void EditorClose(void* w) {
  // Clears the flag as well as noting the event, so a later EditorOpen reports the editor as
  // closed.
  static_cast<World*>(w)->editor_open = 0;
  static_cast<World*>(w)->events.push_back("editor closed");
}

// Builds entries such as "main done @0": page name, what happened, and the category stored at that
// moment.
void FakePage::Note(const std::string& what) {
  world_->events.push_back(name_ + " " + what + " @" + std::to_string(world_->options.options_category));
}
void FakePage::StartingCB(void*) {
  Note("start");
  // The page is moved into place here and not in Add, so the tests see positions only after the
  // page has started.
  OptionsControlMoveButtons(TestStandInGame(), bg);
}
// Only button A counts as the page's own; 0 tells the caller that the press was not handled.
char FakePage::ButtonsCallback(MWinButton* button, MWinButtonCallbackInfo*) {
  if (button != a) return 0;
  Note("press");
  return 1;
}
// Static because OptionsPage takes a plain function and passes the controller along. A starts 50
// below the top of the background and B 100 below A; the placement tests work from these
// distances.
char FakePage::Add(MWinCollectionController* c, MWinWindow* w) {
  FakePage* p = static_cast<FakePage*>(c);
  p->Note("add");
  p->bg = w->AddButton("Bg", MWIN_BT_STATIC, "MWIN_TEXBUT_NONE", "", 100, 100, 400, 200);
  p->a = w->AddButton("A", MWIN_BT_PUSH, "MWIN_TEXBUT_NONE", "A", 120, 150, 100, 25);
  p->b = w->AddButton("B", MWIN_BT_PUSH, "MWIN_TEXBUT_NONE", "B", 120, 250, 100, 25);
  // Hidden after creation, so the page still has its controls but none that is shown.
  if (p->all_hidden_) {
    p->a->Hide();
    p->b->Hide();
  }
  return 1;
}
void FakePage::Done(MWinCollectionController* c) { static_cast<FakePage*>(c)->Note("done"); }

class OptionsScreenTest : public ModulesDataFolderTest {
 protected:
  void SetUp() override {
    ModulesDataFolderTest::SetUp();
    hooks_.context = &world_;
    hooks_.game_state = State;
    hooks_.user_options = Options;
    hooks_.apply_card_sounds = Sounds;
    hooks_.save_player = Save;
    hooks_.options_screen_done = Done;
    hooks_.board_editor_open = EditorOpen;
    hooks_.board_editor_close = EditorClose;
    screens_ = new MWinScreens(root_.mwin, 0);
    ASSERT_EQ(screens_->SetupAllScreens(), 1);
    main_ = new BlankCC(screens_);
    options_ = new OptionsCC(screens_, &hooks_);
    screens_->AddScreen(kMainScreen, main_);
    screens_->AddScreen(kOptionsScreen, options_);
    for (int i = 0; i < OPTIONS_NUM_MENU_TYPES; i++) {
      OptionsPage page;
      page.controller = &pages_[i];
      page.add_controls = FakePage::Add;
      // Only the first page has a done function. The others leave it null, so leaving them has to
      // work without one.
      page.done = i == 0 ? FakePage::Done : nullptr;
      options_->SetPage(i, page);
    }
    screens_->StartScreen(kMainScreen, -1);
  }
  void TearDown() override {
    // The screens go first, since they were given pointers to the two controllers deleted after
    // them.
    screens_->End(0);
    delete screens_;
    delete options_;
    delete main_;
    ModulesDataFolderTest::TearDown();
  }
  void Open(char state, EngInt8 category) {
    // State and category must be stored before GotoScreen, because the screen reads them while it
    // starts.
    world_.state = state;
    world_.options.options_category = category;
    screens_->GotoScreen(kOptionsScreen, nullptr);
    ASSERT_EQ(screens_->GetCurrentScreen(), kOptionsScreen);
    world_.events.clear();
  }
  static Dimension Area(MWinButton* b) { return *b->GetOrigArea(); }

  World world_;
  OptionsGameHooks hooks_;
  MWinTestRoot root_{TestStandInGame()};
  MWinScreens* screens_ = nullptr;
  BlankCC* main_ = nullptr;
  OptionsCC* options_ = nullptr;
  // The index is the category number. Entry 7, "system", is the one page with its controls hidden.
  FakePage pages_[OPTIONS_NUM_MENU_TYPES] = {
      {&world_, "main", 0},  {&world_, "display", 0}, {&world_, "decks", 0},  {&world_, "boards", 0},
      {&world_, "startup", 0}, {&world_, "cameras", 0}, {&world_, "lights", 0}, {&world_, "system", 1},
      {&world_, "keys", 0},  {&world_, "network", 0}};
};

TEST_F(OptionsScreenTest, InTheMenusThePageSitsUnderTheChoiceAtItsOwnX) {
  // The choice spans the 640-wide window less 10 on either side, which gives 620.
  Open(2, 1);
  MWinButton* type = options_->GetType();
  ASSERT_NE(type, nullptr);
  const Dimension t = Area(type);
  EXPECT_EQ(t.x, 10);
  EXPECT_EQ(t.y, 8);
  EXPECT_EQ(t.width, 620);
  EXPECT_EQ(t.height, 30);
  EXPECT_FALSE(options_->GetTypeBg()->shown);
  EXPECT_EQ(type->ChoiceGetNumItems(), 10);
  EXPECT_STREQ(type->GetEntryText(4), "Startup");
  EXPECT_STREQ(options_->GetTypeTitle(4), "Startup Options");
  FakePage& p = pages_[1];
  // Down by 8 + 30 - 100 + 10 to y 48; the first shown control then sits 15
  // under it and the background ends 15 under the last.
  EXPECT_EQ(Area(p.bg).x, 100);
  EXPECT_EQ(Area(p.bg).y, 48);
  // A moves from y 150 to 63, so the controls shift by -87 while the background shifts by -52. B
  // follows from 250 to 163.
  EXPECT_EQ(Area(p.a).x, 120);
  EXPECT_EQ(Area(p.a).y, 63);
  EXPECT_EQ(Area(p.b).y, 163);
  // Comes to 155, replacing the 200 the page was created with.
  EXPECT_EQ(Area(p.bg).height, 163 + 25 + 15 - 48);
  EXPECT_STREQ(options_->GetMainWin()->GetTitleText(), "Display Options");
}

// The choice is 520 wide and centred: (640 - 520) / 2 = 60. The 400-wide page lands at (640 - 400)
// / 2 = 120, a shift of 20 that takes A from 120 to 140.
TEST_F(OptionsScreenTest, DuringAGameTheChoiceNarrowsAndThePageIsCentred) {
  Open(3, 1);
  const Dimension t = Area(options_->GetType());
  EXPECT_EQ(t.x, 60);
  EXPECT_EQ(t.y, 3);
  EXPECT_EQ(t.width, 520);
  FakePage& p = pages_[1];
  // The page block (x 100..500) centred in the 640-wide window: x 120.
  EXPECT_EQ(Area(p.bg).x, 120);
  EXPECT_EQ(Area(p.a).x, 140);
  // The gap under the choice is 5 here, against 10 in the menus, so the background starts at 38
  // and A at 53.
  EXPECT_EQ(Area(p.bg).y, 3 + 30 + 5);
  EXPECT_EQ(Area(p.a).y, 3 + 30 + 5 + 15);
}

TEST_F(OptionsScreenTest, SwitchingFinishesTheOldPageBeforeTheNewOneIsBuilt) {
  Open(2, 0);
  MWinButton* old_a = pages_[0].a;
  ASSERT_NE(old_a, nullptr);
  MWinButton* type = options_->GetType();
  type->ChoiceSetSel(4, 1);  // the player picks Startup
  // The old page must finish while category 0 is still stored, and the new page must already see 4
  // when it adds its controls. Reversing either would let a page act on the wrong category.
  const std::vector<std::string> expected = {"main done @0", "sounds", "save player", "startup add @4",
                                             "startup start @4"};
  EXPECT_EQ(world_.events, expected);
  EXPECT_EQ(world_.options.options_category, 4);
  // The pages use the same ids, so finding page 4's button under "A" shows that the old page's
  // button is gone.
  EXPECT_EQ(options_->GetMainWin()->GetButtonFromID("A", 0), pages_[4].a);
  // Three buttons come from the page and two belong to the screen itself; a higher count would
  // mean leftovers.
  EXPECT_EQ(options_->GetMainWin()->GetNumButtons(), 2 + 3);
  EXPECT_TRUE(FileExistsAt(Data("Resolution.dat")));
  // Presses go to the current page; ticks too.
  world_.events.clear();
  EXPECT_EQ(options_->ButtonsCallback(pages_[4].a, nullptr), 1);
  EXPECT_EQ(world_.events, std::vector<std::string>{"startup press @4"});
  options_->TickCB();
  EXPECT_EQ(pages_[4].ticks, 1);
}

TEST_F(OptionsScreenTest, APageWithNothingShownSaysSo) {
  Open(2, 7);
  FakePage& p = pages_[7];
  // With no shown control to measure from, the background gets a fixed height of 40.
  EXPECT_EQ(Area(p.bg).height, 40);
  EXPECT_STREQ(p.bg->GetTextP(), "No Options Available");
  EXPECT_FLOAT_EQ(p.bg->GetTransparency(), 0.5f);
}

TEST_F(OptionsScreenTest, AStoredCategoryOutsideTheListStartsOnMain) {
  // The valid range is 0 to 9, so -1 and 10 are the nearest values outside it.
  for (EngInt8 bad : {EngInt8{-1}, EngInt8{10}, EngInt8{100}}) {
    Open(2, bad);
    EXPECT_EQ(world_.options.options_category, 0) << int(bad);
    EXPECT_EQ(options_->GetType()->ChoiceGetSel(), 0);
    // Leaves the screen so that the next Open starts it again with another bad value.
    screens_->GoBack();
  }
}

// The page finishes and the settings are saved in both states. In the menus the screen then goes
// back by itself; during a game it calls options_screen_done and stays current.
TEST_F(OptionsScreenTest, BackLeavesByTheGameState) {
  Open(2, 0);
  options_->BackCB(1);
  EXPECT_EQ(screens_->GetCurrentScreen(), kMainScreen);
  EXPECT_EQ(world_.events, (std::vector<std::string>{"main done @0", "sounds", "save player"}));
  Open(3, 0);
  options_->BackCB(1);
  EXPECT_EQ(world_.events.back(), "options done");
  EXPECT_EQ(screens_->GetCurrentScreen(), kOptionsScreen);  // the game takes it from there
}

// With the editor open, Back closes only the editor. The Boards page is started again and the
// options screen stays.
TEST_F(OptionsScreenTest, BackWithTheBoardEditorOpenReturnsToThePage) {
  Open(2, 3);
  world_.editor_open = 1;
  options_->BackCB(1);
  EXPECT_EQ(screens_->GetCurrentScreen(), kOptionsScreen);
  EXPECT_EQ(world_.events.front(), "editor closed");
  EXPECT_EQ(world_.events.back(), "boards start @3");
}

TEST_F(OptionsScreenTest, OpeningDisplayFromOutsideFinishesThePageBeingLeft) {
  Open(2, 0);
  options_->OpenDisplayOptions();
  EXPECT_EQ(world_.events.front(), "main done @0");
  EXPECT_EQ(world_.events.back(), "display start @1");
  EXPECT_EQ(options_->GetType()->ChoiceGetSel(), 1);
  EXPECT_TRUE(options_->IsMenuType(1));
  EXPECT_FALSE(options_->IsCurrentMenuTypeGeneral());
  // Once the options screen has been left, asking for a page is only logged. The log is emptied
  // first, so the message must come from this call.
  screens_->GoBack();
  LogReset();
  options_->OpenSetsOptions();
  EXPECT_TRUE(LogContains("Not in options screen."));
}

}  // namespace
