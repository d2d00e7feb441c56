/*
 * Points FH_SETTINGS at a JSON file, reloads, and checks which lookups yield the file's text and
 * which yield the caller's fallback. The variable and the loaded settings are process-wide, so
 * each test unsets the one and reloads the other at its end.
 */
#include "EngSettings.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "EngTestFiles.h"

TEST(EngSettings, FileFromEnvironmentOverridesDefaults) {
  TempDir dir;
  WriteFileBytes(dir / "s.json", "{\"EncryptionPassword\": \"OTHER_WORDS_XY\", \"Number\": 3}");
  setenv("FH_SETTINGS", (dir / "s.json").c_str(), 1);
  EngSettingsReload();
  EXPECT_EQ(std::string(EngSettingsGetFilePath()), dir / "s.json");
  EXPECT_STREQ(EngSettingsGetString(ENG_SETTINGS_ENCRYPTION_PASSWORD, "x"), "OTHER_WORDS_XY");
  EXPECT_STREQ(EngSettingsGetString("Missing", "fallback"), "fallback");
  EXPECT_STREQ(EngSettingsGetString("Number", "fallback"), "fallback");  // not a text

  WriteFileBytes(dir / "s.json", "{ broken");
  EngSettingsReload();
  // A file that does not parse drops the values loaded before it, so the earlier text is gone and
  // the fallback returns.
  EXPECT_STREQ(EngSettingsGetString(ENG_SETTINGS_ENCRYPTION_PASSWORD, "default"), "default");
  unsetenv("FH_SETTINGS");
  EngSettingsReload();
}

TEST(EngSettings, ShippedFileHoldsTheDefaults) {
  setenv("FH_SETTINGS", (TestResourceDir() + "/Settings.json").c_str(), 1);
  EngSettingsReload();
  EXPECT_STREQ(EngSettingsGetString(ENG_SETTINGS_ENCRYPTION_PASSWORD, ""),
               ENG_SETTINGS_DEFAULT_ENCRYPTION_PASSWORD);
  unsetenv("FH_SETTINGS");
  EngSettingsReload();
}
