#include "Program.h"

#include <sys/utsname.h>

#include <ctime>

#include "CurlInterface.h"
#include "EngDebug.h"
#include "EngDevice.h"
#include "EngEncryption.h"
#include "EngLanguages.h"
#include "EngMainClock.h"
#include "EngSettings.h"
#include "EngWindow.h"
#include "PrefFolder.h"
#include "Scripts.h"

namespace {

const char* const kGameName = "Fernhollow Hearts";
// The data folder's name inside the maker's folder.
const char* const kDataFolderName = "Fernhollow Hearts";
const char* const kCompactGameName = "FernhollowHearts";
const float kGameVersion = 2.832f;
const float kUserFileVersion = 2.0f;
const float kSettingsVersion = 2.7f;
const char* const kDashes = "------------------------------------------------------";

char services_set_up = 0;
Program* main_program = nullptr;
EngCreateWindowParms window_parms;
char window_parms_set = 0;

}  // namespace

const char* MainGetGameName() { return kGameName; }
const char* MainGetCompactGameName() { return kCompactGameName; }
float MainGetGameVersion() { return kGameVersion; }
float MainGetUserFileVersion() { return kUserFileVersion; }

EngCreateWindowParms* MainGetCreateWindowParms() {
  if (!window_parms_set) {
    EngWindowSetDefaultCreateWindowParms(&window_parms);
    window_parms_set = 1;
  }
  return &window_parms;
}

char MainCreateAndInitMainProgram(void* context, int argc, char** argv, int* exit_code) {
  if (!services_set_up) {
    services_set_up = 1;
    EngEncryptionInit(EngSettingsGetString(ENG_SETTINGS_ENCRYPTION_PASSWORD, ENG_SETTINGS_DEFAULT_ENCRYPTION_PASSWORD));
    PrefFolderMoveOldFolderIfExistsToApplicationSupportFolder_MAC(kDataFolderName);
    PrefFolderSetup(kDataFolderName, 1, "LogFile.txt", 1);
    PrefFolderMoveOldUsersIfAnyToNewFolder(PREF_FOLDER_EARLIER_EDITION_NAME, kDataFolderName);
  }
  main_program = new Program();
  EngMainUpdateCurrentTime();
  char r = main_program->Init(context, argc, argv);
  if (r < 0) {
    if (exit_code) *exit_code = 0;
    return 0;
  }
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
  DebugPlainText("Exited program.");
  DebugPlainText("%s", kDashes);
}

Program::Program() = default;

Program::~Program() = default;

char Program::InitCB(int, char**) {
  game_ = nullptr;
  CurlInterface_InitCurl();
  if (!SetupModules()) return 0;
  SetMainDeviceType(1);
  char r = SetupResolution();
  if (r <= 0) return r;
  return 1;
}

char Program::SetupModules() {
  // The language kept in the start-up settings; English until they exist.
  if (!EngLanguagesInit("./Texts", "English", 1)) return 0;
  if (!EngLanguagesInitAddCommonTextsPath()) return 0;
  if (!EngLanguagesInitAddCardsTextsPath()) return 0;
  EngLanguagesInitFinished();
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
  return 1;
}

char Program::PreCreateWindowCB(EngCreateWindowParms*) { return 1; }

char Program::PreDeviceInitCB() {
  if (!ScriptsSetupLua()) return 0;
  return 1;
}

char Program::PostDeviceInitCB() { return 1; }

char Program::CreateGraphicsObjectsCB() { return 1; }

void Program::DestroyGraphicsObjectsCB() {}

char Program::TickCB() {
  if (!eng_main_device) return 0;
  return 1;
}

void Program::RenderCB() {
  // Until the table is drawn, the frame is the engine's clear.
  EngProgram::RenderCB();
}

char Program::InputCB(EngDesktopInputType, EngInputParm1, EngInputParm2) { return 0; }

void Program::OrientationChangedCB(EngOrientation) {}

void Program::ComputerSleepingCB(char) {}

void Program::WindowActivatedCB(char) {}

void Program::WindowWasMinimized(char) {}

void Program::WindowResizedCB() {}

void Program::PreDeviceExitCB() { ScriptsExitLua(); }

void Program::ExitCB() {
  game_ = nullptr;
  CurlInterface_ExitCurl();
  EngLanguagesExit();
}
