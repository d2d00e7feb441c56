#include "Sounds.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "EngSound.h"
#include "EngTestFiles.h"
#include "Resolution.h"
#include "UserClass.h"
#include "../../../Multi_Engine/Modules/ModulesTestFolder.h"

// The sounds play through OpenAL's null output; the files are the game's own,
// found in the resource folder as the running program finds them.
class SoundsTest : public ModulesDataFolderTest {
 protected:
  void SetUp() override {
    ModulesDataFolderTest::SetUp();
    ASSERT_NE(getcwd(cwd_, sizeof(cwd_)), nullptr);
    game_ = reinterpret_cast<Game*>(&token_);
    user_ = new UserClass(game_, "Hearts", 0, USER_FILE_ENCRYPTED);
    UserClassSetGameUser(game_, user_, nullptr);
    ASSERT_TRUE(user_->CreateNewUser("Ann", "GB", 0));
  }
  void TearDown() override {
    ASSERT_EQ(chdir(cwd_), 0);
    UserClassSetGameUser(nullptr, nullptr, nullptr);
    delete user_;
    ModulesDataFolderTest::TearDown();
  }
  void EnterFolder(const std::string& folder) { ASSERT_EQ(chdir(folder.c_str()), 0); }
  // Sound on, and the game's own sound files at hand.
  void SwitchSoundOn() {
    resolution.sounds_on = 1;
    ASSERT_TRUE(SoundInit());
    EngSoundOn();
    EnterFolder(TestResourceDir());
  }

  char cwd_[4096];
  int token_ = 0;
  Game* game_ = nullptr;
  UserClass* user_ = nullptr;
};

TEST_F(SoundsTest, SoundSwitchedOffLoadsAndPlaysNothing) {
  resolution.sounds_on = 0;
  EXPECT_TRUE(SoundInit());
  EnterFolder(TestResourceDir());
  Sounds sounds(game_);
  EXPECT_TRUE(sounds.LoadAllSounds());
  EXPECT_FALSE(sounds.AreSoundsLoaded());
  sounds.Play(SOUNDS_BROKEN);
  EXPECT_EQ(sounds.GetSound(SOUNDS_BROKEN), nullptr);
}

TEST_F(SoundsTest, GameSoundsLoadPlayAndFollowTheOptions) {
  SwitchSoundOn();
  {
    Sounds sounds(game_);
    LogReset();
    ASSERT_TRUE(sounds.LoadAllSounds());
    ASSERT_TRUE(sounds.AreSoundsLoaded());
    EXPECT_FALSE(LogContains("Could not load"));
    for (int slot : {0, 7, 14, 17, 23}) EXPECT_NE(sounds.GetSound(slot), nullptr) << slot;
    EXPECT_EQ(sounds.GetSound(15), nullptr);  // no sound in that slot
    EXPECT_EQ(sounds.GetSound(34), nullptr);
    EXPECT_EQ(Sounds::GetMpSoundNumFromNum(25), 1);
    EXPECT_EQ(Sounds::GetMpSoundNumFromNum(23), -1);

    sounds.Play(SOUNDS_BLACK_LADY);
    EXPECT_TRUE(sounds.GetSound(SOUNDS_BLACK_LADY)->IsPlaying());
    sounds.Stop(SOUNDS_BLACK_LADY);
    UserOptionsFromGame(game_)->game_sounds = 0;  // "Game Sounds" off: effects are silent
    sounds.Play(SOUNDS_MOON);
    EXPECT_FALSE(sounds.GetSound(SOUNDS_MOON)->IsPlaying());
    Sounds::SoundPlay(SOUNDS_CARD_DROP + 2, &sounds);  // card sounds still play
    EXPECT_TRUE(sounds.GetSound(SOUNDS_CARD_DROP + 2)->IsPlaying());
    sounds.Play(15);  // an empty slot plays nothing
  }
  SoundExit();
}

TEST_F(SoundsTest, NetworkSoundsPlayThroughSlots24To33ByTheNetworkOptions) {
  SwitchSoundOn();
  {
    Sounds sounds(game_);
    LogReset();
    ASSERT_TRUE(sounds.LoadAllSounds());
    EXPECT_FALSE(LogContains("Could not load sound"));
    MpSounds* mp = sounds.GetMpSounds();
    for (int type = 0; type < MPS_NUM_SOUNDS; type++) {
      EXPECT_EQ(mp->GetSoundNum(type), SOUNDS_FIRST_MP + type);
      EXPECT_TRUE(mp->IsSoundNumAMpSound(SOUNDS_FIRST_MP + type));
    }
    EXPECT_FALSE(mp->IsSoundNumAMpSound(7));
    MpOptions* options = &UserOptionsFromGame(game_)->mp;
    struct Case {
      int connection_sounds;
      int slot;
      bool heard;
    };
    const Case cases[] = {
        {1, 24, false}, {1, 28, true}, {1, 31, true}, {1, 32, false},  // only types 4 to 7
        {0, 28, false}, {0, 27, false},                                // none
        {2, 27, true},  {2, 24, true},                                 // all
    };
    for (const Case& c : cases) {
      SCOPED_TRACE(::testing::Message() << c.connection_sounds << " " << c.slot);
      options->connection_sounds = static_cast<EngUInt8>(c.connection_sounds);
      sounds.Stop(c.slot);
      sounds.Play(c.slot);
      EXPECT_EQ(sounds.GetSound(c.slot)->IsPlaying(), c.heard);
      sounds.Stop(c.slot);
    }
    // A chat line needs a chat area: without network play it stays silent.
    options->chat_sounds = 1;
    mp->PlayChatTextSound();
    EXPECT_FALSE(sounds.GetSound(33)->IsPlaying());
    // Slot 7 is the game's own and plays as before.
    sounds.Play(7);
    EXPECT_TRUE(sounds.GetSound(7)->IsPlaying());
    EXPECT_FALSE(mp->PlaySound(10));
  }
  {
    // The file name chooses the slot.
    Sounds sounds(game_);
    EXPECT_EQ(sounds.AddSound("MpChat.wav"), 33);
    LogReset();
    EXPECT_EQ(sounds.AddSound("CardDrop1.wav"), -1);
    EXPECT_TRUE(LogContains("Unuspported sound [CardDrop1.wav]"));
  }
  SoundExit();
}

TEST_F(SoundsTest, MissingBrokenSoundLeavesVolumesAlone) {
  resolution.sounds_on = 1;
  ASSERT_TRUE(SoundInit());
  TempDir folder;
  WriteFileBytes(folder / "CardDrop1.wav", ReadFileBytes(TestResourceDir() + "/CardDrop1.wav"));
  EnterFolder(folder.path());
  {
    Sounds sounds(game_);
    LogReset();
    ASSERT_TRUE(sounds.LoadAllSounds());
    EXPECT_TRUE(sounds.AreSoundsLoaded());
    EXPECT_TRUE(LogContains("Could not load broken sound"));
    EXPECT_TRUE(LogContains("Sounds not loaded."));
  }
  SoundExit();
}

// A sound device that does not start silences the run, but the player's
// switch in the start-up settings (saved with them) stays as it was.
TEST_F(SoundsTest, DeviceThatFailsKeepsThePlayersSoundSwitch) {
  // OpenAL Soft reads its driver list once per process, at its first use.
  setenv("ALSOFT_DRIVERS", "no-such-driver", 1);
  resolution.sounds_on = 1;
  const char started = SoundInit();
  unsetenv("ALSOFT_DRIVERS");
  if (started) {
    SoundExit();
    GTEST_SKIP() << "OpenAL was already started in this process with its usual drivers";
  }
  EXPECT_TRUE(LogContains("EngSoundInit() Failed - turning off sound"));
  EXPECT_EQ(resolution.sounds_on, 1);
  EXPECT_FALSE(SoundIsOn());
  EnterFolder(TestResourceDir());
  Sounds sounds(game_);
  EXPECT_TRUE(sounds.LoadAllSounds());
  EXPECT_FALSE(sounds.AreSoundsLoaded());
}
