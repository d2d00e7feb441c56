// The General, Display and Startup pages inside the options screen: what
// each control is bound to, the enable rules, the battery placement, the
// texts the pages write and the files they do (and do not) write.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "../../Multi_Engine/Modules/ModulesTestFolder.h"
#include "Battery.h"
#include "DisplayCC.h"
#include "EngTestFiles.h"
#include "GeneralCC.h"
#include "MWinScreens.h"
#include "MWinScrollbar.h"
#include "MWinTestRoot.h"
#include "OptionsCC.h"
#include "StartupCC.h"
#include "TestStandIns.h"
#include "UserInfo.h"

namespace {

// Runs the General, Display and Startup pages in an options screen without the game around them.
// The pages reach the player's options through hook tables whose context is one Calls object, and
// the other page hooks add a word to its log, so a test can check effects and their order. SetUp
// registers the pages and starts on a blank screen; a test then sets options, calls Open for a
// category and works the controls. Options set directly must be in place before Open, because the
// pages take their state from them as they open.
const euint kOptionsScreen = EngFourCharID("OPTN");

// An empty screen to start from and to return to, so that GoBack has somewhere to go when a test
// leaves the options. It handles no button and draws nothing.
class BlankScreen final : public MWinCollectionController {
 public:
  explicit BlankScreen(MWinScreens* s) { SetScreens(s); }
  char CreateCollection(MWin* mwin) override {
    collection_ = mwin->GetDesktop()->AddCollection("Blank");
    return 1;
  }
  // Only forgets the pointer; nothing is deleted here.
  void RemoveVars() override { collection_ = nullptr; }
  void StartingCB(void*) override {}
  void TickCB() override {}
  void RenderCB(MWinRenderStage) override {}
  char ButtonsCallback(MWinButton*, MWinButtonCallbackInfo*) override { return 0; }
};

// The reference names the options inside info, so the defaults written through info are the ones
// the hooks hand out. Don't copy this struct: the copy's reference would still name the first
// object's options.
struct Calls {
  UserInfo info{};
  UserOptions& options = info.options;
  std::vector<std::string> log;
};
char InMenus(void*) { return 2; }
UserOptions* Opts(void* c) { return &static_cast<Calls*>(c)->options; }
// The context comes back as a bare pointer and the cast is unchecked, so each hook table must have
// a Calls as its context.
void Note(void* c, const char* what) { static_cast<Calls*>(c)->log.push_back(what); }

class OptionPagesTest : public ModulesDataFolderTest {
 protected:
  void SetUp() override {
    ModulesDataFolderTest::SetUp();
    // The defaults are filled in before a page exists, so no page sees the zeroed record.
    UserInfoSetDefaultOptions(&calls_.info);
    options_hooks_.context = &calls_;
    options_hooks_.game_state = InMenus;
    options_hooks_.user_options = Opts;
    page_hooks_.context = &calls_;
    page_hooks_.user_options = Opts;
    page_hooks_.update_button_positions = [](void* c) { Note(c, "positions"); };
    page_hooks_.turn_on_menu_button = [](void* c) { Note(c, "corner buttons on"); };
    page_hooks_.update_time_text = [](void* c) { Note(c, "time text"); };
    page_hooks_.load_player_textures = [](void* c) { Note(c, "pictures"); };
    page_hooks_.apply_sounds = [](void* c) { Note(c, "sounds"); };
    screens_ = new MWinScreens(root_.mwin, 0);
    ASSERT_EQ(screens_->SetupAllScreens(), 1);
    main_ = new BlankScreen(screens_);
    options_ = new OptionsCC(screens_, &options_hooks_);
    // The pages get the address of the hook table, not a table of their own, so page_hooks_ must
    // outlive them. The last test relies on this when it clears a hook after SetUp.
    general_ = new GeneralCC(screens_, &page_hooks_);
    display_ = new DisplayCC(screens_, &page_hooks_);
    startup_ = new StartupCC(screens_, &page_hooks_);
    OptionsPage g, d, s;
    g.controller = general_;
    g.add_controls = GeneralCollectionController::AddPageControls;
    // General is the one page registered with a done step; it runs when the category is left and
    // leads to the "sounds" entry in the log.
    g.done = GeneralCC::PageDone;
    d.controller = display_;
    d.add_controls = DisplayCollectionController::AddPageControls;
    s.controller = startup_;
    s.add_controls = StartupCollectionController::AddPageControls;
    options_->SetPage(OPTIONS_MAIN, g);
    options_->SetPage(OPTIONS_DISPLAY, d);
    options_->SetPage(OPTIONS_STARTUP, s);
    screens_->AddScreen(EngFourCharID("MAIN"), main_);
    screens_->AddScreen(kOptionsScreen, options_);
    screens_->StartScreen(EngFourCharID("MAIN"), -1);
  }
  // The screens are ended while their controllers still exist, then the screen set is deleted,
  // then the controllers, which the fixture made and owns. The window root is a member and is
  // destroyed only after this.
  void TearDown() override {
    screens_->End(0);
    delete screens_;
    delete options_;
    delete general_;
    delete display_;
    delete startup_;
    delete main_;
    ModulesDataFolderTest::TearDown();
  }
  // The category is written first, since the options screen picks its page from it. The log is
  // emptied last, so that a test sees only the calls its own actions cause and not those of
  // opening the page.
  void Open(int category) {
    calls_.options.options_category = static_cast<EngInt8>(category);
    screens_->GotoScreen(kOptionsScreen, nullptr);
    calls_.log.clear();
  }
  // The pages put their controls into the options screen's window, so all of them are looked up
  // there.
  MWinButton* Get(const char* id) { return options_->GetMainWin()->GetButtonFromID(id, 0); }

  Calls calls_;
  OptionsGameHooks options_hooks_;
  OptionPageHooks page_hooks_;
  MWinTestRoot root_{TestStandInGame()};
  MWinScreens* screens_ = nullptr;
  BlankScreen* main_ = nullptr;
  OptionsCC* options_ = nullptr;
  GeneralCC* general_ = nullptr;
  DisplayCC* display_ = nullptr;
  StartupCC* startup_ = nullptr;
};

TEST_F(OptionPagesTest, GeneralChoicesWriteStraightIntoThePlayersOptions) {
  Open(OPTIONS_MAIN);
  UserOptions& o = calls_.options;
  // Each field is read by a function after the choice is made, because a value stored in the table
  // would be the one from before. CardSounds goes to 0 and then to 1, so at least one of the two
  // rows must change it whatever the default is.
  const struct {
    const char* id;
    int entry;
    std::function<int()> field;
  } kCases[] = {
      {"CardSounds", 0, [&] { return o.card_sounds; }},
      {"CardSounds", 1, [&] { return o.card_sounds; }},
      {"GameSounds", 0, [&] { return o.game_sounds; }},
      {"Effects", 3, [&] { return o.table_effects; }},
      {"Effects", 1, [&] { return o.table_effects; }},
  };
  for (const auto& c : kCases) {
    Get(c.id)->ChoiceSetSel(c.entry, 1);
    EXPECT_EQ(c.field(), c.entry) << c.id;
  }
  static_cast<MWinScrollbar*>(Get("GameSoundsVol"))->SetPosFloat(0.5f, 1);
  EXPECT_NEAR(o.game_sounds_volume, 0.5f, 0.01f);
  EXPECT_FALSE(FileExistsAt(Users("")));  // no player file written by a choice
  // The desktop never shows the handheld controls; the backdrop ends 15 under "Effects".
  for (const char* id : {"ConfirmInput", "Rotation", "Device", "HybridMode", "HybridModeInfo"}) {
    EXPECT_FALSE(Get(id)->shown) << id;
  }
  const Dimension* bg = Get("Bg")->GetOrigArea();
  const Dimension* fx = Get("Effects")->GetOrigArea();
  EXPECT_EQ(bg->width, 438);
  EXPECT_EQ(bg->y + bg->height, fx->y + fx->height + 15);
  // Leaving the category applies the sounds.
  options_->GetType()->ChoiceSetSel(OPTIONS_DISPLAY, 1);
  // Open emptied the log, so its first entry is the first thing that leaving General caused.
  EXPECT_EQ(calls_.log.front(), "sounds");
}

TEST_F(OptionPagesTest, GeneralSoundControlsFollowTheStartupSoundSwitch) {
  // The page is opened anew for each value, as the controls take their state from the switch on
  // opening. The order 0, 1 also leaves the global switch on at the end.
  for (int on : {0, 1}) {
    resolution.sounds_on = static_cast<EngUInt8>(on);
    Open(OPTIONS_MAIN);
    for (const char* id : {"CardSounds", "CardSoundsVol", "GameSounds", "GameSoundsVol"}) {
      EXPECT_EQ(Get(id)->IsEnabled(), on) << id << " sound " << on;
    }
    // The table effects are not sounds and stay enabled with the switch at either value.
    EXPECT_TRUE(Get("Effects")->IsEnabled());
    screens_->GoBack();
  }
}

TEST_F(OptionPagesTest, DisplayEnableRules) {
  UserOptions& o = calls_.options;
  // The time format follows show_time, the blend is the reverse of hide_menu, and the own
  // picture's place is enabled for pictures 1 only: the third row has 2 and expects it disabled.
  const struct {
    EngUInt8 show_time, hide_menu, pictures;
    char format_on, blend_on, own_pos_on;
  } kCases[] = {{0, 0, 0, 0, 1, 0}, {1, 0, 1, 1, 1, 1}, {1, 1, 2, 1, 0, 0}, {0, 1, 1, 0, 0, 1}};
  for (const auto& c : kCases) {
    o.game_time_shown = c.show_time;
    o.auto_hide_corner_buttons = c.hide_menu;
    o.player_pictures = c.pictures;
    Open(OPTIONS_DISPLAY);
    EXPECT_EQ(Get("TimeFormat")->IsEnabled(), c.format_on);
    EXPECT_EQ(Get("ScoresTimeBlend")->IsEnabled(), c.blend_on);
    EXPECT_EQ(Get("OwnPicPos")->IsEnabled(), c.own_pos_on);
    screens_->GoBack();
  }
  // Switching on: the dependants follow at once.
  o.game_time_shown = 0;
  o.player_pictures = 0;
  Open(OPTIONS_DISPLAY);
  Get("ShowTime")->ChoiceSetSel(1, 1);
  EXPECT_TRUE(Get("TimeFormat")->IsEnabled());
  Get("ShowPics")->ChoiceSetSel(1, 1);
  EXPECT_TRUE(Get("OwnPicPos")->IsEnabled());
  // The log is compared as a whole, so each of the two choices must cause exactly one call.
  EXPECT_EQ(calls_.log, (std::vector<std::string>{"positions", "pictures"}));
}

TEST_F(OptionPagesTest, BatteryPlacementAndTint) {
  UserOptions& o = calls_.options;
  // The flat battery is centred on x 320 (300 plus half of 40), the upright one on y 240 (220 plus
  // half of 40), with width and height swapped. Positions 0 to 3 are bottom, top, left and right;
  // 4 and 200 show that a value out of range is placed like 3.
  const struct {
    EngUInt8 pos;
    char horizontal;
    float x, y, w, h;
  } kCases[] = {{0, 1, 300, 463, 40, 14}, {1, 1, 300, 2, 40, 14}, {2, 0, 4, 220, 14, 40},
                {3, 0, 622, 220, 14, 40}, {4, 0, 622, 220, 14, 40}, {200, 0, 622, 220, 14, 40}};
  for (const auto& c : kCases) {
    o.battery_position = c.pos;
    o.battery_transparency = 35;
    // Called directly with no options page open, so the placement has to come from the player's
    // options alone. The transparency is a percentage: 35 gives an alpha of 0.35.
    display_->ShowBatteryCB(nullptr, 1);
    EXPECT_EQ(battery_render_settings.horizontal, c.horizontal) << int(c.pos);
    EXPECT_EQ(battery_render_settings.x, c.x) << int(c.pos);
    EXPECT_EQ(battery_render_settings.y, c.y);
    EXPECT_EQ(battery_render_settings.w, c.w);
    EXPECT_EQ(battery_render_settings.h, c.h);
    EXPECT_FLOAT_EQ(battery_render_settings.a, 0.35f);
  }
  // The loop ended on 200, so a valid position is put back before the page opens.
  o.battery_position = 0;
  // The threshold reads as the number, a space and a percent sign at once.
  for (EngInt8 v : {EngInt8{15}, EngInt8{1}}) {
    // EngInt8 counts as a number in std::to_string, so 15 is expected to read "15 %" and not as a
    // character.
    o.battery_flash_below = v;
    Open(OPTIONS_DISPLAY);
    EXPECT_EQ(std::string(Get("FlashBattery")->GetTextP()), std::to_string(v) + " %");
    screens_->GoBack();
  }
  Open(OPTIONS_DISPLAY);
  Get("BatteryPos")->ChoiceSetSel(1, 1);
  EXPECT_EQ(o.battery_position, 1);
  EXPECT_EQ(battery_render_settings.y, 2);
}

TEST_F(OptionPagesTest, AutoHideShowsItsMessageOncePerRun) {
  // The flag is shared by the whole run, so it is cleared here; otherwise an earlier test that
  // showed the message would make this one fail.
  DisplayCC::PopupShown() = 0;
  Open(OPTIONS_DISPLAY);
  MWinButton* hide = Get("HideMenu");
  hide->ChoiceSetSel(1, 1);
  EXPECT_TRUE(root_.mwin->IsPopupOn());
  EXPECT_FALSE(Get("ScoresTimeBlend")->IsEnabled());
  // Closed by hand, so that a popup found at the end could only be a new one.
  root_.mwin->PopupCloseCollection();
  hide->ChoiceSetSel(0, 1);
  // Hiding logs one "positions"; showing again first turns the corner buttons on and then updates
  // the positions.
  EXPECT_EQ(calls_.log, (std::vector<std::string>{"positions", "corner buttons on", "positions"}));
  hide->ChoiceSetSel(1, 1);
  EXPECT_FALSE(root_.mwin->IsPopupOn());
}

TEST_F(OptionPagesTest, OnlyTheStartupWindowChoiceWritesTheStartupFile) {
  Open(OPTIONS_STARTUP);
  // This choice goes only into the player's options, so the startup file must still be absent
  // before the loop below creates it.
  Get("AlwaysStart")->ChoiceSetSel(1, 1);
  EXPECT_EQ(calls_.options.always_start, 1);
  EXPECT_FALSE(FileExistsAt(Data("Resolution.dat")));
  for (int v : {0, 1}) {
    Get("ShowResWin")->ChoiceSetSel(v, 1);
    const std::string f = ReadFileBytes(Data("Resolution.dat"));
    // The size is asserted before the byte at 0x08 is read, so a short or missing file stops the
    // test instead of being indexed past its end.
    ASSERT_EQ(f.size(), 412u);
    EXPECT_EQ(f[0x08], v);
  }
}

}  // namespace

namespace {

TEST_F(OptionPagesTest, WithoutAPlayerThePagesSayWhyAndStayStill) {
  // Only the pages lose their options; the options screen has its own hook table and can still
  // open the category asked for.
  page_hooks_.user_options = nullptr;
  for (int category : {OPTIONS_MAIN, OPTIONS_DISPLAY}) {
    // Cleared for each category, so the message found must come from the page just opened.
    LogReset();
    Open(category);
    EXPECT_TRUE(LogContains("No user options")) << category;
    screens_->GoBack();
  }
}

}  // namespace
