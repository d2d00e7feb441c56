// The game's program object and the entry functions through which the engine
// creates, names and ends it.
#pragma once

#include "AccountFriends.h"
#include "EngFont.h"
#include "EngProgram.h"
#include "Modules.h"
#include "Resolution.h"

class Friends;
class Game;

class Program : public EngProgram {
 public:
  Program();
  ~Program() override;

  char InitCB(int argc, char** argv) override;
  char PreCreateWindowCB(EngCreateWindowParms* parms) override;
  char PreDeviceInitCB() override;
  char PostDeviceInitCB() override;
  char CreateGraphicsObjectsCB() override;
  void DestroyGraphicsObjectsCB() override;
  char TickCB() override;
  void RenderCB() override;
  char InputCB(EngDesktopInputType type, EngInputParm1 parm1, EngInputParm2 parm2) override;
  void OrientationChangedCB(EngOrientation orientation) override;
  void ComputerSleepingCB(char sleeping) override;
  void WindowActivatedCB(char active) override;
  void WindowWasMinimized(char minimized) override;
  void WindowResizedCB() override;
  void PreDeviceExitCB() override;
  void ExitCB() override;

  Game* GetGame() { return game_; }
  Friends* GetFriends() { return friends_; }
  EngFont* GetFont() { return &font_; }

 private:
  char SetupModules();
  char SetupResolution();
  char CreateMainGraphics();
  void DestroyMainGraphics();
  char CreateFont();

  EngFont font_;
  Game* game_ = nullptr;
  Friends* friends_ = nullptr;
  // The start-up settings were set up for this run: its end writes them back.
  char settings_running_ = 0;
};

const char* MainGetCompactGameName();
// A start without the start-up window (a benchmark's, where nobody answers
// it): the stored start-up settings are used as they are and the player's
// choice to show the window is kept for the next start. A data folder whose
// agreement was never accepted ends such a start (the program is not made).
// Set before EngMainCreateMainProgram.
void MainSkipStartupWindow(char skip);
float MainGetGameVersion();
float MainGetUserFileVersion();
// The start-up window's web links: the game's home page, its forum and a third page.
const char* MainGetResolutionLinkCB(ResolutionLinkType type);
// The shared modules' picture names.
const char* Program_GetModulesItemFilenameCB(ModulesItem item);
// The friends list's details: 1 the game's name, 2 its page on the maker's web
// site; "" (logged) for any other type.
const char* Program_GetFriendsDetailsCB(FriendsDetailsType type);
// Deletes a player's account, awards, statistics and old avatar files (not on a reset).
void Program_DeleteExtraUserFilesCB(const char* name, char reset_only, void* context);
