/*
 * Exercises the picture substitution callback, the light presets, the desktop table size and the
 * copying of the settings record. ModulesSetup fills module-wide state that outlives a test: the
 * item callback and the settings record in mwm_user_mod. A test that depends on this state
 * therefore calls ModulesSetup itself first, and the last one clears the record again. Results
 * come back through return values, out buffers and the log, which is emptied before a message is
 * looked for.
 */
#include "Modules.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "EngTestFiles.h"
#include "UserInfo.h"

namespace {

const char* GameItems(ModulesItem item) {
  switch (item) {
    case MODULES_ITEM_RING:
      return "FernRing.png";
    case MODULES_ITEM_MAKER_TEXT:
      return "FhText.png";
    case MODULES_ITEM_EFFECTS:
      return "TexEffects1.png";
    case MODULES_ITEM_MENU_BG:
      return "MenuBg.jpg";
    // Null is a legal answer: the lookup of Misc.png below still succeeds with it and yields an
    // empty name.
    default:
      return nullptr;
  }
}

char ExtraKnowsSplash(const ENG_CHAR*, const ENG_CHAR* file, ENG_CHAR* out, EngInt32 size) {
  if (strcmp(file, "Splash.png") != 0) return 0;
  snprintf(out, static_cast<size_t>(size), "SplashOwn.png");
  return 1;
}

TEST(Modules, PictureSubstitutionMap) {
  // Clears the item callback, whatever ran before, so the lookup has nothing to ask and must fail
  // with a log entry.
  ModulesSetup(nullptr, nullptr);
  char out[64] = "x";
  LogReset();
  EXPECT_FALSE(ModulesEngPictureTextureFileOverwriteCB(".", "FernRing.png", out, sizeof(out)));
  EXPECT_TRUE(LogContains("CBs not setup"));

  ModulesSetup(nullptr, GameItems);
  struct Case {
    const char* file;
    char ok;
    const char* out;
  } cases[] = {{"FernRing.png", 1, "FernRing.png"}, {"FhText.png", 1, "FhText.png"},
               {"TexEffects1.png", 1, "TexEffects1.png"}, {"MenuBg.jpg", 1, "MenuBg.jpg"},
               {"Misc.png", 1, ""},  // the game names no miscellaneous picture
               {"menubg.jpg", 0, nullptr}, {"Other.png", 0, nullptr}};
  for (const Case& c : cases) {
    // The marker proves that a success wrote the buffer: Misc.png expects an empty string, which
    // an untouched buffer would not give.
    strcpy(out, "unchanged");
    LogReset();
    EXPECT_EQ(ModulesEngPictureTextureFileOverwriteCB(".", c.file, out, sizeof(out)), c.ok) << c.file;
    if (c.ok) {
      EXPECT_STREQ(out, c.out);
    } else {
      EXPECT_TRUE(LogContains(std::string("Unexpected file <") + c.file + ">"));
    }
  }
  // A short buffer is cut, never overrun.
  char small[5];
  // Five bytes hold four characters and the terminator, so "TexEffects1.png" comes back as "TexE".
  EXPECT_TRUE(ModulesEngPictureTextureFileOverwriteCB(".", "TexEffects1.png", small, sizeof(small)));
  EXPECT_STREQ(small, "TexE");

  ModulesSetEngPictureTextureFileOverwriteCB(ExtraKnowsSplash);
  EXPECT_TRUE(ModulesEngPictureTextureFileOverwriteCB(".", "Splash.png", out, sizeof(out)));
  EXPECT_STREQ(out, "SplashOwn.png");
  ModulesSetEngPictureTextureFileOverwriteCB(nullptr);  // keeps the extra one
  EXPECT_TRUE(ModulesEngPictureTextureFileOverwriteCB(".", "Splash.png", out, sizeof(out)));
}

TEST(Modules, LightPresets) {
  LightOptions o;
  memset(&o, 0, sizeof(o));
  LightsSetDefaultOptions(&o);
  EXPECT_FLOAT_EQ(o.ambient, 0.2f);
  EXPECT_EQ(o.light_system, 1);
  EXPECT_EQ(o.position, 1);
  EXPECT_FLOAT_EQ(o.height, 15);
  struct Case {
    int preset;
    float r, g, b;
  } cases[] = {{1, 0.9f, 0.8946f, 0.8109f}, {2, 0.85f, 0.89f, 1.0f}, {3, 1.0f, 0.92f, 0.9f}, {0, 1, 1, 1}};
  for (const Case& c : cases) {
    LightsSetupMainColourInOptions(c.preset, &o);
    EXPECT_FLOAT_EQ(o.red, c.r);
    EXPECT_FLOAT_EQ(o.green, c.g);
    EXPECT_FLOAT_EQ(o.blue, c.b);
  }
  // No preset has this red, so a write by setting 4 or 5 would show.
  o.red = 0.3f;
  LightsSetupMainColourInOptions(4, &o);  // the player's own colour stays
  EXPECT_FLOAT_EQ(o.red, 0.3f);
  LogReset();
  LightsSetupMainColourInOptions(5, &o);
  EXPECT_TRUE(LogContains("Unexpected setting 5"));
  EXPECT_FLOAT_EQ(o.red, 0.3f);
}

TEST(Modules, DesktopTableSize) {
  float w = 0, d = 0;
  LogReset();
  EXPECT_FALSE(Modules_GetTableWidthAndHeight(nullptr, 0, 0, ENG_LAYOUT_DESKTOP, &w, &d, 0));
  EXPECT_TRUE(LogContains("Bad parameters."));
  Game* game = reinterpret_cast<Game*>(&w);  // only its presence matters here
  ASSERT_TRUE(Modules_GetTableWidthAndHeight(game, 0, 0, ENG_LAYOUT_DESKTOP, &w, &d, 0));
  EXPECT_FLOAT_EQ(w, 75);
  EXPECT_FLOAT_EQ(d, 60);
  EXPECT_FLOAT_EQ(Modules_GetTableWidthMult(ENG_LAYOUT_DESKTOP), 1);
  EXPECT_FLOAT_EQ(Modules_GetTableHeightMult(ENG_LAYOUT_DESKTOP), 1);
  EXPECT_TRUE(Modules_HasInternetBeenTested(game));
}

TEST(Modules, SettingsRecordIsCopiedWhole) {
  UserModule mod;
  // The comparison below covers the whole record, padding included, so the bytes are zeroed before
  // the fields are set.
  memset(&mod, 0, sizeof(mod));
  mod.title_kind = 1;
  mod.device_button = 4;
  strcpy(mod.forums_path, "hearts/forums/mac.html");
  mod.title_width_factor = 0.6f;
  ModulesSetup(&mod, GameItems);
  EXPECT_EQ(memcmp(&mwm_user_mod.mod, &mod, sizeof(mod)), 0);
  ModulesSetup(nullptr, GameItems);  // no record keeps the last one
  EXPECT_FLOAT_EQ(mwm_user_mod.mod.title_width_factor, 0.6f);
  memset(&mwm_user_mod, 0, sizeof(mwm_user_mod));
}

}  // namespace
