// A temporary home whose data folder ("Fernhollow/Fernhollow Hearts") holds
// the players and the start-up settings of one test; the start-up settings
// module is set up as the game sets it up, and the process's folders are
// restored afterwards.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <string>

#include "Account.h"
#include "EngEncryption.h"
#include "EngFolders_MAC.h"
#include "EngTestFiles.h"
#include "PrefFolder.h"
#include "Resolution.h"

class Game;

class ModulesDataFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* v : {"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME"}) {
      const char* old = getenv(v);
      saved_[v] = old ? old : "";
    }
    setenv("HOME", home_.path().c_str(), 1);
    setenv("XDG_DATA_HOME", (home_ / "data").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (home_ / "config").c_str(), 1);
    pf_folder_name[0] = 0;
    PrefFolderSetup("Fernhollow Hearts", 0, nullptr, 1);
    EngEncryptionInit("TestPassword");
    // The account module's switches, as the game sets them.
    Account_SetGlobalVariables(1, 1, 0, 1, 4);
    static const char kFlags[5] = {0, 0, 1, 1, 1};
    static const char* const kNames[5] = {"Startup_Title", "Startup_AgreementTitle", "Agreement.txt", "Resolution",
                                          "ResTitle.png"};
    ResolutionSetupModule(7, 0, 2.832f, 2.7f, nullptr, kFlags, kNames);
    ResolutionSetDefaultResolution();
    LogReset();
  }
  void TearDown() override {
    ResolutionResetModule();
    for (auto& kv : saved_) {
      if (kv.second.empty())
        unsetenv(kv.first.c_str());
      else
        setenv(kv.first.c_str(), kv.second.c_str(), 1);
    }
    pf_folder_name[0] = 0;
  }
  // A game for players and accounts that only need one to exist.
  static Game* TestGame() {
    static char game;
    return reinterpret_cast<Game*>(&game);
  }
  std::string Data(const std::string& rest) const { return home_ / ("data/Fernhollow/Fernhollow Hearts/" + rest); }
  std::string Users(const std::string& file) const { return Data("Users/" + file); }

  TempDir home_;
  std::map<std::string, std::string> saved_;
};
