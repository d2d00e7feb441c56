/*
 * Runs the main menu: builds its controls, keeps their texts and states in step with the game and
 * player, and sends each click on to a screen or a game start. CreateCollection fills the control
 * pointers, StartingCB prepares graphics and texts, and TickCB then updates the statistics line
 * and the fading "Other Games" label. ButtonsCallback compares the clicked button with those
 * pointers and calls the matching handler. Handlers that leave for a change of player first drop
 * the pointers and graphics, and the null pointers make later ticks harmless. A failed game start
 * brings the menu back.
 */
#include "MainScreen.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "Account.h"
#include "EngDebug.h"
#include "EngLanguages.h"
#include "EngMainClock.h"
#include "EngMisc.h"
#include "EngSettings.h"
#include "EngTexture.h"
#include "Game.h"
#include "GameAds.h"
#include "GameAdsCC.h"
#include "GameUser.h"
#include "HeartsLayout.h"
#include "HeartsScreens.h"
#include "Stats.h"
#include "UserClass.h"
#include "UsersScreen.h"
#include "Various.h"

extern float eng_main_frames_per_second;

namespace {

// Shown with two decimals, so 2.832 appears as "V2.83"; a change in the third decimal may not be
// visible in the menu.
const float kProgramVersion = 2.832f;

// Plain function for the popup, which passes the controller back through data. The controller
// therefore has to exist until the popup is answered.
void MpGameConnectAccountCB_Static(MWin*, signed char result, void* data) {
  if (data) static_cast<MainCC*>(data)->AfterMpGameConnectAccountPopupCB(result);
}

// The keys screen has a struct of the same name with other fields. Both are in unnamed namespaces,
// which keeps the two types apart.
struct ControlDef {
  const char* id;
  MWinButtonType kind;
  const char* texbut;
  const char* text;
  float x, y, w, h;
};

}  // namespace

char MainCollectionController::CreateCollection(MWin* mwin) {
  const HeartsWindowSpec spec = {0, 0, 640, 480, nullptr, nullptr, nullptr, nullptr};
  MainWin = HeartsAddCollectionWindow(mwin, "Main", &spec, this, &collection_);
  if (!MainWin) return 0;
  const char* def = "MWIN_TEXBUT_DEFAULT";
  const char* none = "MWIN_TEXBUT_NONE";
  // The menu buttons form a grid with columns at 90, 210, 330 and 450 and rows at 330, 380 and
  // 430. With a width of 100 the last column ends at 550, leaving 90 free on the right as on the
  // left. The texts of Welcome, Connect and Version are placeholders that StartingCB replaces.
  const ControlDef defs[] = {
      {"TitlePic", MWIN_BT_PUSH, none, "", 200, 10, 240, 90},
      {"NewGame", MWIN_BT_PUSH, def, "New Game", 90, 330, 100, 35},
      {"ContinueGame", MWIN_BT_PUSH, def, "Continue Game", 210, 330, 100, 35},
      {"MpGame", MWIN_BT_PUSH, def, "Network Game", 330, 330, 100, 35},
      {"Options", MWIN_BT_PUSH, def, "Options", 450, 330, 100, 35},
      {"GameRules", MWIN_BT_PUSH, def, "Game Rules", 90, 380, 100, 35},
      {"GamePlayers", MWIN_BT_PUSH, def, "Game Players", 210, 380, 100, 35},
      {"Help", MWIN_BT_PUSH, def, "How to Play", 210, 430, 100, 35},
      {"Stats", MWIN_BT_PUSH, def, "Stats", 330, 380, 100, 35},
      {"Awards", MWIN_BT_PUSH, def, "Awards", 450, 380, 100, 35},
      {"About", MWIN_BT_PUSH, def, "About", 90, 430, 100, 35},
      {"OtherGames", MWIN_BT_PUSH, def, "Other Games", 330, 430, 100, 35},
      {"Exit", MWIN_BT_PUSH, def, "Exit", 450, 430, 100, 35},
      {"HeartsPic", MWIN_BT_PUSH, none, "", 235, 186.85f, 170, 115.75f},
      {"Welcome", MWIN_BT_PUSH, none, "Welcome, Name.", 170, 110, 300, 25},
      {"PlayerChange", MWIN_BT_PUSH, def, "Change Player", 156.25f, 140, 100, 25},
      {"Connect", MWIN_BT_PUSH, def, "Sign In / Logout", 270, 140, 100, 25},
      {"Rankings", MWIN_BT_PUSH, def, "View Rankings", 383.75f, 140, 100, 25},
      {"Version", MWIN_BT_STATIC, none, "Version", 565, 0, 70, 23},
      {"Debug", MWIN_BT_PUSH, def, "Dbg", 590, 25, 45, 25},
      {"StatsLoading", MWIN_BT_STATIC, none, "", 170, 167, 300, 17},
  };
  // Entry i receives the control made from defs[i], so both lists must keep the same order. The
  // assertion below compares only their lengths: two swapped entries would still compile, and a
  // click would then run the wrong handler.
  MWinButton** slots[] = {&TitlePic, &NewGame,   &ContinueGame, &MpGame,       &Options, &GameRules, &GamePlayers,
                          &Help,     &Stats,     &Awards,       &About,        &OtherGames, &Exit,   &HeartsPic,
                          &Welcome,  &PlayerChange, &Connect,   &Rankings,     &Version, &Debug, &StatsLoading};
  static_assert(sizeof(defs) / sizeof(defs[0]) == sizeof(slots) / sizeof(slots[0]), "one slot per control");
  const HeartsControlStyle style = {1, 1, 1, 0.7f, 1, 1.1f, MWIN_ALIGN_CENTRE};
  char ok = 1;
  for (size_t i = 0; i < sizeof(defs) / sizeof(defs[0]); i++) {
    const ControlDef& d = defs[i];
    *slots[i] = HeartsAddStyledButton(MainWin, d.id, d.kind, d.texbut, d.text, d.x, d.y, d.w, d.h, &style);
    if (!*slots[i]) ok = 0;
  }
  // The code below uses the pointers without checks, so one missing control ends the setup here.
  if (!ok) return 0;
  for (MWinButton* b : {TitlePic, HeartsPic}) {
    b->SetTextColour(0, 0, 0, 0.7f);
    b->SetTextScale(0.7f, 1);
  }
  Welcome->SetTextColour(1, 1, 1, 0.75f);
  Welcome->SetTextScale(1.3f, 1.42f);
  for (MWinButton* b : {PlayerChange, Connect, Rankings, Version, StatsLoading}) b->SetTextScale(0.9f, 0.95f);
  StatsLoading->SetTextColour(1, 1, 1, 0.9f);
  // Hidden until UpdateStatsLoading finds that statistics are being loaded.
  StatsLoading->Hide();
  Version->SetTextAlign(MWIN_ALIGN_RIGHT);
  Version->SetButtonColour(1, 1, 1, 0.164f);
  Debug->SetButtonColour(1, 1, 1, 0.271f);
  return 1;
}

// Clears the pointers without destroying the controls. Handlers call it before the player is
// unloaded, so that callbacks arriving afterwards find nothing to touch.
void MainCollectionController::RemoveVars() {
  collection_ = nullptr;
  MainWin = nullptr;
  TitlePic = NewGame = ContinueGame = MpGame = Options = GameRules = GamePlayers = Help = Stats = Awards = About =
      OtherGames = Exit = HeartsPic = Welcome = PlayerChange = Connect = Rankings = Version = Debug = StatsLoading =
          nullptr;
}

// The texture object is created here, but its image is loaded later by CreateGraphics. This class
// owns it and deletes it in the destructor, which is why the class cannot be copied.
MainCC::MainCC(MWinScreens* screens) : picture_(new EngTexture("MainHeartsPic")) {
  SetScreens(screens);
  RemoveVars();
}

MainCC::~MainCC() { delete picture_; }

// Looks the control up in the window by its id, not through the member pointers, and gives null
// once RemoveVars has cleared MainWin.
MWinButton* MainCC::GetButton(const char* id) const {
  return MainWin ? MainWin->GetButtonFromID(id, 0) : nullptr;
}

void MainCC::StartingCB(void*) {
  SetupGameDetails();
  // Has to come before the pictures are attached, because HeartsPic gets its texture only if
  // picture_ is loaded by then.
  CreateGraphics();
  if (TitlePic) TitlePic->PictureAttachTextureToButton(&uc_title_text_tex, 0);
  if (HeartsPic && picture_->IsOk()) HeartsPic->PictureAttachTextureToButton(picture_, 0);
  if (Version) {
    char text[32];
    snprintf(text, sizeof(text), "V%.2f", kProgramVersion);
    Version->SetText(text);
  }
  UpdateButtons();
  if (Debug) Debug->Hide();
  // Forgets the last percentage shown, so the call below writes the line afresh even if the number
  // has not changed since the menu was last open.
  stats_percent_ = -1;
  UpdateStatsLoading();
}

// Called at the start and on each tick. stats_percent_ holds the number on display, with -1 for no
// line, so the text is set only when the number changes. The first 0% is still shown because 0
// differs from -1.
void MainCC::UpdateStatsLoading() {
  if (!StatsLoading) return;
  // (Stats is also the name of the menu's statistics button.)
  ::Stats* stats = game_ ? game_->GetStats() : nullptr;
  // No game, no statistics and finished loading are treated alike: the line is hidden and the
  // number goes back to -1, ready for the next load.
  if (!stats || !stats->IsPlayerLoading()) {
    if (stats_percent_ >= 0 || StatsLoading->shown) StatsLoading->Hide();
    stats_percent_ = -1;
    return;
  }
  const int percent = stats->GetPlayerLoadPercent();
  if (percent == stats_percent_) return;
  stats_percent_ = percent;
  char text[64];
  snprintf(text, sizeof(text), "Loading statistics... %d%%", percent);
  StatsLoading->SetText(text);
  StatsLoading->Show();
}

// "Continue Game" can be used only with a valid saved game; having no game at all disables it too.
void MainCC::SetupGameDetails() {
  if (!ContinueGame) return;
  if (game_ && game_->IsSavedGameOk()) {
    ContinueGame->Enable();
  } else {
    ContinueGame->Disable();
  }
}

// Gives 0 when the game or the account is missing. A result of 1 therefore also proves that game_
// and GetAccount(1) are not null, which UpdateButtons relies on.
char MainCC::IsAccountSetup() const {
  Account* account = game_ ? game_->GetAccount(1) : nullptr;
  return account && account->IsSetup();
}

void MainCC::UpdateButtons() {
  const char set_up = IsAccountSetup();
  if (Welcome) {
    // The fixed parts take 10 characters and the terminator one, leaving 53 for the name. With a
    // longer name snprintf cuts the end off, including the full stop.
    char text[64];
    snprintf(text, sizeof(text), "Welcome, %s.",
             set_up ? game_->GetAccount(1)->GetUserName() : game_ ? GameUserGetName(game_->GetUser()) : "");
    Welcome->SetText(text);
  }
  if (Connect) Connect->SetText(set_up ? "View Profile" : "Connect");
}

// The picture is loaded only while it is not usable, so repeated starts do not load it again. The
// result is 1 even if loading fails; StartingCB then leaves HeartsPic without a picture.
char MainCC::CreateGraphics() {
  UsersControlCreateGraphics();
  if (picture_ && !picture_->IsOk()) picture_->LoadFromPngFile("MainHeartsPic.png", 1, 2);
  return 1;
}

void MainCC::DestroyGraphics() {
  if (picture_) picture_->Destroy();
  UsersControlDestroyGraphics();
}

void MainCC::TickCB() {
  UpdateStatsLoading();
  unsigned char* seen = game_ ? GameUserOtherGamesSeen(game_->GetUser()) : nullptr;
  // The label fades only until the player has opened the other games list; OtherGamesCB makes the
  // value nonzero, and from then on the tick ends here.
  if (!OtherGames || !seen || *seen != 0) return;
  // One cycle runs from 0 to 4, with the first text in the lower half and the second in the upper
  // half. The opacity rises to 1 and falls back to 0 in each half: phase 0.5 gives 0.5, phase 1.5
  // gives 2 - 1.5 = 0.5, phase 3.25 gives 4 - 3.25 = 0.75. The text changes at phase 2, where the
  // opacity is 0, so the switch itself is not seen.
  phase_ += eng_main_frames_per_second / 2.0f;
  if (phase_ > 4.0f) phase_ = 0.0f;
  float alpha;
  if (phase_ < 2.0f) {
    OtherGames->SetText(EngLanguagesGetStringIfExists("Main_OtherGames", "Other Games"));
    alpha = phase_ < 1.0f ? phase_ : 2.0f - phase_;
  } else {
    OtherGames->SetText(EngLanguagesGetStringIfExists("Main_OtherGames_New", "Other Games"));
    alpha = phase_ < 3.0f ? phase_ - 2.0f : 4.0f - phase_;
  }
  OtherGames->SetTextColour(1, 1, 1, alpha);
  // The label fades in and out on its own: every frame of it is drawn.
  if (eng_main_program) eng_main_program->RenderNeeded();
}

void MainCC::Goto(const char* id) {
  if (!screens_ || !id) return;
  // Packs the four characters into one number with the first in the highest byte: "HELP" becomes
  // 0x48454C50. The id must have at least four characters. The casts to unsigned char stop a
  // character above 127 from being sign-extended into the other bytes.
  const euint v = (euint(static_cast<unsigned char>(id[0])) << 24) | (euint(static_cast<unsigned char>(id[1])) << 16) |
                  (euint(static_cast<unsigned char>(id[2])) << 8) | euint(static_cast<unsigned char>(id[3]));
  screens_->GotoScreen(v, nullptr);
}

char MainCC::ButtonsCallback(MWinButton* button, MWinButtonCallbackInfo*) {
  // Needed for the comparisons below: after RemoveVars the members are null, and a null button
  // would match PlayerChange.
  if (!button) return 0;
  if (button == PlayerChange) {
    PlayerChangeCB();
  } else if (button == Connect) {
    ConnectCB();
  } else if (button == Rankings) {
    RankingsCB();
  } else if (button == GameRules) {
    Goto("RULE");
  } else if (button == GamePlayers) {
    Goto("PLRS");
  } else if (button == Stats) {
    Goto("STAT");
  } else if (button == Awards) {
    Goto("mTRO");
  } else if (button == NewGame) {
    DoNewGameCB();
  } else if (button == ContinueGame) {
    DoContinueGameCB();
  } else if (button == MpGame) {
    MpGameCB();
  } else if (button == Help) {
    Goto("HELP");
  } else if (button == About) {
    Goto("ABOT");
  } else if (button == OtherGames) {
    OtherGamesCB();
  } else if (button == Options) {
    Goto("OPTN");
  } else if (button == Exit) {
    EngMiscCloseProgram();
  } else {
    return 0;
  }
  return 1;
}

// The pointers and graphics go first, then the player is unloaded, then the stage changes and the
// user screen opens. Nothing after RemoveVars may use a control of the menu.
void MainCC::PlayerChangeCB() {
  RemoveVars();
  DestroyGraphics();
  if (!game_ || !game_->GetUser()) {
    DebugStandardError(__PRETTY_FUNCTION__, NOGM);
    // Nobody to unload: the start screen still lets a player be chosen. The
    // menu lost its controls, so it is built again should that screen be missing.
    if (game_) game_->SetStage(GAME_STAGE_USERS);
    if (!screens_) return;
    screens_->GotoScreen(EngFourCharID("uUSR"), nullptr);
    if (screens_->GetCurrentScreen() == MAIN_SCREEN_ID) screens_->ReloadCurrentScreen();
    return;
  }
  GameUserUnloadForChange(game_->GetUser());
  game_->SetStage(GAME_STAGE_USERS);
  if (screens_) screens_->GotoScreen(EngFourCharID("uUSR"), nullptr);
}

// Only the result of the lookup counts; index is there because the call needs somewhere to write
// it.
char MainCC::ScreenExists(euint id) const {
  int index = -1;
  return screens_ && screens_->GetEngScreens()->GetScreenFromID(id, &index);
}

// The name of the screen goes to the debug output only; the player sees the general message for
// NAVL.
void MainCC::ShowNotAvailable(const char* what) {
  DebugInfoAlt(__PRETTY_FUNCTION__, "%s is not available.", what);
  if (mwin_) mwin_->PopupMessage(DebugGetStringFromErrorNumber(NAVL));
}

void MainCC::ConnectCB() {
  if (IsAccountSetup()) {
    Goto("aPRO");
    return;
  }
  // Connecting unloads the player towards the account choice.
  if (!ScreenExists(EngFourCharID("aNSL"))) {
    ShowNotAvailable("Screen 'aNSL' (AccNewSelCC)");
    return;
  }
  RemoveVars();
  DestroyGraphics();
  if (game_ && game_->GetUser()) {
    game_->SetStage(GAME_STAGE_USERS);
    game_->GetUser()->ConnectToOnlineAccount();
  }
}

// Without an account this leads into ConnectCB, where the same test fails again and the player is
// sent on to connect.
void MainCC::RankingsCB() {
  if (!IsAccountSetup()) {
    ConnectCB();
  } else if (ScreenExists(EngFourCharID("aRNK"))) {
    Goto("aRNK");
  } else {
    ShowNotAvailable("Screen 'aRNK' (AccRankingsCC)");
  }
}

void MainCC::OtherGamesCB() {
  GameAdsSetupAdsToBeIncluded();
  // The cast gives null both for null screens and for screens of another type, and the function
  // then ends before any setting or player data is changed.
  HeartsScreens* screens = dynamic_cast<HeartsScreens*>(screens_);
  GameAdsCC* ads = screens ? screens->GetGameAdsCC() : nullptr;
  DebugAssertAlt(ads != nullptr, __PRETTY_FUNCTION__, "No game ads CC.");
  if (!ads) return;
  ads->UseBrowseStyle();
  ads->CustomiseAppearence(0, 1.0f, 0.75f);
  // The slash is added here, so the setting is expected to come without one at its end.
  const std::string path = std::string(EngSettingsGetString(VARIOUS_SETTING_WEB_SITE, VARIOUS_DEFAULT_WEB_SITE)) + "/";
  UserOptions* options = game_ ? GameUserGetOptions(game_->GetUser()) : nullptr;
  GameAdsSetInternetLinksPath(path.c_str(), "HeartsLinux", game_ ? GameUserGetName(game_->GetUser()) : "");
  unsigned char* seen = game_ ? GameUserOtherGamesSeen(game_->GetUser()) : nullptr;
  if (seen && *seen == 0) {
    // Used once: the list opens on the all-in-one entry, and the label stops
    // alternating and keeps its own text.
    if (options) options->other_games_counter = GAME_ADS_ALL_IN_ONE_AD;
    *seen = 14;
    if (OtherGames) {
      OtherGames->SetText("Other Games");
      OtherGames->SetTextColour(1, 1, 1, 0.7f);
    }
  }
  // The list keeps the entry shown in the player's record.
  if (options) GameAdsSetGameAdInt16Variable(&options->other_games_counter);
  // The list is opened last, after its style, link path and starting entry have been set.
  Goto("GADS");
}

// The account is checked before the screen, so a player without one is offered the connection
// first. The popup returns its answer later through the static callback, with this controller as
// its data.
void MainCC::MpGameCB() {
  if (!IsAccountSetup()) {
    if (mwin_)
      mwin_->PopupOkCancel(nullptr, "You need to connect your player to an online account first.",
                           MpGameConnectAccountCB_Static, this);
    return;
  }
  if (!ScreenExists(EngFourCharID("mpSL"))) {
    ShowNotAvailable("Screen 'mpSL' (MpSelectCC)");
    return;
  }
  Goto("mpSL");
}

void MainCC::AfterMpGameConnectAccountPopupCB(char result) {
  // Any result other than 1 leaves the menu as it is.
  if (result == 1) ConnectCB();
}

void MainCC::DoNewGameCB() {
  // A new game supersedes any saved one.
  StartGame(1, 0);
}

// Differs from a new game only in the second argument, which reaches Game::StartGame as resume.
void MainCC::DoContinueGameCB() { StartGame(1, 1); }

// The screens are ended before the game is started, so a failure has to set the stage back and
// start the menu again before the error popup appears. Members are still used after End, so the
// controller must outlive that call.
void MainCC::StartGame(char type, char resume) {
  DestroyGraphics();
  if (screens_) screens_->End(0);
  if (!DoStartGame(type, resume)) {
    if (game_) game_->SetStage(GAME_STAGE_MENUS);
    if (screens_) screens_->StartScreen(MAIN_SCREEN_ID, -1);
    if (mwin_) mwin_->PopupErrorMessage("The game could not be started.");
    return;
  }
}

char MainCC::DoStartGame(char type, char resume) {
  // A missing game counts as a failed start, which sends StartGame down its path back to the menu.
  if (!game_) return 0;
  return game_->StartGame(type, resume);
}
