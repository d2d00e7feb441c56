#include "Program.h"

#include <sys/utsname.h>

#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>

#include "CurlInterface.h"
#include "EngDebug.h"
#include "EngDevice.h"
#include "EngEncryption.h"
#include "EngFile.h"
#include "EngFolders_MAC.h"
#include "EngGtk_MAC.h"
#include "EngLanguages.h"
#include "EngMainClock.h"
#include "EngMisc.h"
#include "EngSettings.h"
#include "Country.h"
#include "Platform.h"
#include "EngWindow.h"
#include "Game.h"
#include "HeartsLook.h"
#include "Modules.h"
#include "MpResultOutbox.h"
#include "PrefFolder.h"
#include "Resolution.h"
#include "ResolutionDialog.h"
#include "Scripts.h"
#include "Sounds.h"
#include "Updater.h"
#include "UserClass.h"
#include "Various.h"

namespace {

const char* const kGameName = "Fernhollow Hearts";
// The data folder's name inside the maker's folder.
const char* const kDataFolderName = "Fernhollow Hearts";
const char* const kCompactGameName = "FernhollowHearts";
const float kGameVersion = 2.832f;
const float kUserFileVersion = 2.0f;
const float kSettingsVersion = 2.7f;
const char* const kDashes = "------------------------------------------------------";
// The start-up window's names: its title and the agreement's title (language
// tokens), the agreement text, the interface file and the title picture.
const char* const kResolutionNames[RESOLUTION_NUM_NAMES] = {"Startup_WindowTitle", "Startup_AgreementTitle",
                                                             "Agreement.txt", "Resolution", "ResolutionTitle.png"};
const char kResolutionFlags[RESOLUTION_NUM_FLAGS] = {0, 0, 1, 1, 1};

char services_set_up = 0;
Program* main_program = nullptr;
EngCreateWindowParms window_parms;
char window_parms_set = 0;
char skip_startup_window = 0;

}  // namespace

const char* MainGetGameName() { return kGameName; }
const char* MainGetCompactGameName() { return kCompactGameName; }
float MainGetGameVersion() { return kGameVersion; }
float MainGetUserFileVersion() { return kUserFileVersion; }

void MainSkipStartupWindow(char skip) { skip_startup_window = skip; }

EngCreateWindowParms* MainGetCreateWindowParms() {
  if (!window_parms_set) {
    EngWindowSetDefaultCreateWindowParms(&window_parms);
    window_parms_set = 1;
  }
  return &window_parms;
}

// One copy of the game at a time on a data folder: a second one would save
// the profiles, statistics and games over the first's when it exits. The
// second start says so and ends (status 0), leaving the first's log alone.
static char HoldDataFolder() {
  if (PrefFolderLockMainFolder() != 0) return 1;
  DebugSetLogFileOff(1);
  char text[PREF_FOLDER_BUFFER_SIZE + 200];
  snprintf(text, sizeof(text),
           "%s is already running with the data folder\n%s\n\nOnly one copy of the game can use it at a time.",
           kGameName, PrefFolderGetMainFolder());
  DebugErrorAlt(__PRETTY_FUNCTION__, "%s", text);
  EngMisc_ShowNativePopup_MAC(2, kGameName, text);
  return 0;
}

// The data folder taken into use: the log file (the previous run's log
// becomes "LogFile.old.txt") with the lines held until now, the temporary
// files a killed run left half-written, and the players of the earlier
// edition. Until the agreement is accepted none of this happens.
static char data_folder_in_use = 0;
static void StartUsingDataFolder() {
  if (data_folder_in_use) return;
  data_folder_in_use = 1;
  PrefFolderSetDebugLogFile("LogFile.txt");
  DebugHoldLogFile(0);
  // Earlier versions named the players' files in Latin-1: they take the
  // UTF-8 names the system shows, here and in the earlier edition's folder
  // whose players move in below.
  // Players whose names came to share a file are kept apart first.
  const std::string main_folder = PrefFolderGetMainFolder();
  UserKeepPlayersWhoseNamesShareAFile(main_folder.c_str());
  EngFolderRenameLatin1Names_MAC(main_folder.c_str(), 3);
  const std::string earlier =
      main_folder.substr(0, main_folder.rfind('/') + 1) + PREF_FOLDER_EARLIER_EDITION_NAME;
  UserKeepPlayersWhoseNamesShareAFile(earlier.c_str());
  EngFolderRenameLatin1Names_MAC(earlier.c_str(), 3);
  EngFileRemoveStaleTemporaryFiles(main_folder.c_str(), 3);
  PrefFolderMoveOldUsersIfAnyToNewFolder(PREF_FOLDER_EARLIER_EDITION_NAME, kDataFolderName);
}

char MainCreateAndInitMainProgram(void* context, int argc, char** argv, int* exit_code) {
  if (!services_set_up) {
    services_set_up = 1;
    // The agreement says that refusing it changes nothing: until it is
    // accepted (or was, at an earlier start) the log is held in memory.
    DebugHoldLogFile(1);
    EngEncryptionInit(EngSettingsGetString(ENG_SETTINGS_ENCRYPTION_PASSWORD, ENG_SETTINGS_DEFAULT_ENCRYPTION_PASSWORD));
    PrefFolderMoveOldFolderIfExistsToApplicationSupportFolder_MAC(kDataFolderName);
    PrefFolderSetup(kDataFolderName, 0, nullptr, 1);
    if (!HoldDataFolder()) {
      DebugDropHeldLog();
      DebugHoldLogFile(0);
      services_set_up = 0;
      if (exit_code) *exit_code = 0;
      return 0;
    }
    // The agreement and start-up windows leave GTK out of the game's memory.
    EngResDialogsInOwnProcess_MAC(1);
    ResolutionSetupModule(UPDATER_PROGRAM_HEARTS, UPDATER_TYPE_FULL, kGameVersion, kSettingsVersion,
                          MainGetResolutionLinkCB, kResolutionFlags, kResolutionNames);
    // The start-up window's version check, and the weekly one.
    ResolutionSetUpdaterHook(Updater);
    ResolutionSetWeeklyCheckHook(UpdaterDoWeeklyVersionCheck);
    ResolutionLoadSettings();
    if (!ResolutionIsAgreementPending()) StartUsingDataFolder();
  }
  main_program = new Program();
  EngMainUpdateCurrentTime();
  // Results of ranked games the last run could not submit go out again.
  MpResultOutboxStart();
  char r = main_program->Init(context, argc, argv);
  if (r < 0) {
    if (!data_folder_in_use) {
      // The agreement refused (or its window closed): the data folder is
      // left as this start found it.
      delete main_program;
      main_program = nullptr;
      DebugDropHeldLog();
      DebugHoldLogFile(0);
      DebugSetLogFileOff(1);
      PrefFolderLeaveAsFound();
      services_set_up = 0;
    }
    if (exit_code) *exit_code = 0;
    return 0;
  }
  // A failure keeps its log.
  StartUsingDataFolder();
  if (r == 0) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Init Failed");
    if (exit_code) *exit_code = -1;
    return 0;
  }
  return 1;
}

void MainExitAndDeleteMainProgram(char) {
  if (main_program) {
    main_program->Exit(1);
    delete main_program;
    main_program = nullptr;
  }
  MpResultOutboxStop();
  DebugPlainText("Exited program.");
  DebugPlainText("%s", kDashes);
  // A program made again in this process takes the data folder into use
  // again, as the next start does.
  data_folder_in_use = 0;
}

const char* Program_GetFriendsDetailsCB(FriendsDetailsType type) {
  switch (type) {
    case FRIENDS_DETAILS_GAME_NAME: return kGameName;
    case FRIENDS_DETAILS_WEB_PAGE: return MainGetResolutionLinkCB(RESOLUTION_LINK_HOME_PAGE);
    default:
      DebugStandardError(__PRETTY_FUNCTION__, IERR);
      return "";
  }
}

const char* MainGetResolutionLinkCB(ResolutionLinkType type) {
  // Pages of the maker's web site (the setting "WebSiteAddress").
  static std::string link;
  const char* page = nullptr;
  switch (type) {
    case RESOLUTION_LINK_HOME_PAGE:
      page = "hearts";
      break;
    case RESOLUTION_LINK_FORUMS:
      page = "hearts/forum";
      break;
    case 3:
      page = "games";
      break;
    default:
      return nullptr;
  }
  link = std::string(EngSettingsGetString(VARIOUS_SETTING_WEB_SITE, VARIOUS_DEFAULT_WEB_SITE)) + "/" + page;
  return link.c_str();
}

const char* Program_GetModulesItemFilenameCB(ModulesItem item) {
  switch (item) {
    case MODULES_ITEM_TITLE_PICTURE:
      return "HeartsTitle.png";
    case MODULES_ITEM_MAKER_TEXT_ANIMATED:
      return "FhText.ttx";
    case MODULES_ITEM_RING:
      return "FernRing.png";
    case MODULES_ITEM_MAKER_TEXT:
      return "FhText.png";
    case MODULES_ITEM_EFFECTS:
      return "TexEffects1.png";
    case MODULES_ITEM_MENU_BG:
      return "MenuBg.jpg";
    default:
      DebugErrorAlt(__PRETTY_FUNCTION__, "Unexpected item %d", static_cast<int>(item));
      return nullptr;
  }
}

Program::Program() = default;

Program::~Program() = default;

char Program::InitCB(int, char**) {
  game_ = nullptr;
  // The one friends list, read before anything else (a first start has none).
  friends_ = new Friends(FRIENDS_STORE_NAME, Program_GetFriendsDetailsCB);
  friends_->Setup();
  CurlInterface_InitCurl();
  if (!SetupModules()) return 0;
  SetMainDeviceType(1);
  // A window at rest ticks but is not redrawn; what moves asks for frames
  // through RenderNeeded.
  ConstantFrameRateLoopIdleWhenNothingMoves(1);
  char r = SetupResolution();
  if (r <= 0) return r;
  // A failure only turns sound off for this run.
  SoundInit();
  game_ = new Game(this, nullptr, -1);
  DebugAssertAlt(game_ != nullptr, __PRETTY_FUNCTION__, "No game");
  game_->InitVars();
  FriendsInstall(game_, friends_);
  return 1;
}

char Program::SetupModules() {
  // The language kept in the start-up settings.
  char language[sizeof(resolution.language) + 1];
  memcpy(language, resolution.language, sizeof(resolution.language));
  language[sizeof(resolution.language)] = 0;
  if (!EngLanguagesInit("./Texts", language[0] ? language : "English", 1)) return 0;
  if (!EngLanguagesInitAddCommonTextsPath()) return 0;
  if (!EngLanguagesInitAddCardsTextsPath()) return 0;
  EngLanguagesInitFinished();

  UserModule mod;
  memset(&mod, 0, sizeof(mod));
  mod.title_kind = 1;
  mod.title_alpha = 1;
  mod.maker_text_kind = 0;
  mod.flags_off = 0;
  mod.show_splash = 1;
  mod.check_missing_players = 1;
  snprintf(mod.forums_path, sizeof(mod.forums_path), "%s", "hearts/forums/mac.html");
  mod.title_width_factor = 0.6f;
  mod.device_button = 4;
  mod.delete_extra_user_files_cb = Program_DeleteExtraUserFilesCB;
  mod.delete_extra_user_files_context = this;
  if (!ModulesSetup(&mod, Program_GetModulesItemFilenameCB)) return 0;
  CountrySetupModule(1, 0, nullptr, nullptr, 0, 0);
  return 1;
}

char Program::SetupResolution() {
  DebugPlainText("%s", kDashes);
  DebugPlainText("Program:  %s", kGameName);
  struct utsname u;
  if (uname(&u) == 0) {
    DebugPlainText("Arch:     %s %s (%s)", u.sysname, u.release, u.machine);
  } else {
    DebugPlainText("Arch:     %s", "Linux");
  }
  time_t now = time(nullptr);
  struct tm t;
  localtime_r(&now, &t);
  DebugPlainText("Date:     %d/%02d/%04d %d:%02d", t.tm_mday, t.tm_mon + 1, t.tm_year + 1900, t.tm_hour, t.tm_min);
  DebugPlainText("Versions: %0.3f, %.3f, %.3f", kGameVersion, kSettingsVersion, kUserFileVersion);
  DebugPlainText("%s", kDashes);

  // The start-up window is skipped only for settings this version saved
  // with its show byte cleared; the first start always shows it (and the
  // agreement), and refusing or closing it ends the start.
  resolution.show_startup_window = 1;
  char loaded = ResolutionLoadSettings();
  char remembered = resolution.show_startup_window;
  if (skip_startup_window) {
    // Nobody is there to accept the agreement or to press Start: the stored
    // settings are used as they are, and the player's choice to see the
    // window is kept for the next start.
    if (!loaded || ResolutionIsAgreementPending()) {
      DebugErrorAlt(__PRETTY_FUNCTION__, "The start-up window is skipped, but no start has accepted the agreement.");
      return -1;
    }
  } else if (ResolutionShouldShowStartupWindow(loaded)) {
    resolution.show_startup_window = 1;
    int r = ResolutionDoDialog();
    if (r <= 0) return static_cast<char>(r < 0 ? -1 : 0);
    // The agreement, when it was asked, is accepted.
    StartUsingDataFolder();
    remembered = resolution.show_startup_window;
  } else {
    remembered = 0;
  }
  // The file on disk asks for the window while the program runs; the choice
  // in memory is written by later saves.
  resolution.show_startup_window = 1;
  ResolutionUpdateSettingsFromCurrent();
  ResolutionSaveSettings();
  resolution.show_startup_window = remembered;
  settings_running_ = 1;
  CommonAddResolutionToLogfile(-1);
  DebugPlainText("%s", kDashes);
  return 1;
}

char Program::PreCreateWindowCB(EngCreateWindowParms*) { return 1; }

char Program::PreDeviceInitCB() {
  if (!ScriptsSetupLua()) return 0;
  return 1;
}

char Program::PostDeviceInitCB() {
  if (game_) game_->Post3dInit();
  return 1;
}

char Program::CreateGraphicsObjectsCB() {
  if (!CreateMainGraphics()) return 0;
  // The country flags load when a screen first draws one.
  CommonCreateMacWindowCornerTex();
  return game_ ? game_->CreateGraphics() : 1;
}

char Program::CreateMainGraphics() {
  EngFontShowCharWarnings(0);
  if (!CreateFont()) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Could not create font");
    return 0;
  }
  return 1;
}

char Program::CreateFont() {
  if (font_.IsCreated()) return 1;
  if (!HeartsMWinCreateFontApart(0, "VeraBd.ttf", &font_)) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Program::CreateFontApart() failed");
    return 0;
  }
  return 1;
}

void Program::DestroyGraphicsObjectsCB() {
  if (game_) game_->DestroyGraphics();
  CommonDestroyMacWindowCornerTex();
  CountryDestroyGraphics();
  PlatformDestroyGraphics();
  DestroyMainGraphics();
}

void Program::DestroyMainGraphics() { font_.Destroy(); }

char Program::TickCB() {
  if (!eng_main_device) return 0;
  if (eng_main_window && game_) game_->Tick();
  return 1;
}

void Program::RenderCB() {
  if (game_) {
    game_->Render();
  } else {
    EngProgram::RenderCB();
  }
  CommonRenderMacWindowCorner();
}

char Program::InputCB(EngDesktopInputType type, EngInputParm1 parm1, EngInputParm2 parm2) {
  return game_ ? game_->InputCB(type, parm1, parm2) : 0;
}

void Program::OrientationChangedCB(EngOrientation) {}

void Program::ComputerSleepingCB(char sleeping) {
  DebugNote(0, "%d", sleeping);
  if (game_) game_->GameSuspended(sleeping);
}

void Program::WindowActivatedCB(char) {}

void Program::WindowWasMinimized(char minimized) {
  if (game_) game_->WindowWasMinimized(minimized);
}

void Program::WindowResizedCB() {
  if (game_) game_->WindowResizedCB();
}

void Program::PreDeviceExitCB() {
  if (game_) game_->Pre3dExit();
  ScriptsExitLua();
}

void Program::ExitCB() {
  if (game_) game_->Post3dExit();
  delete game_;
  game_ = nullptr;
  // An end in order (Exit, the window closed, a signal) writes the player's
  // choice of the start-up window back; only a run that never got here (a
  // crash) leaves the file asking for the window.
  if (settings_running_) {
    ResolutionSaveSettings();
    settings_running_ = 0;
  }
  // The list is saved with the player, never at exit.
  FriendsInstall(nullptr, nullptr);
  delete friends_;
  friends_ = nullptr;
  // What the game could not show any more (a save at exit that failed).
  EngMiscShowKeptPlayerMessages();
  SoundExit();
  CurlInterface_ExitCurl();
  EngLanguagesExit();
}
