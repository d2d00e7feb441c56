/*
 * Sends Latin-1 text to the SDL clipboard as UTF-8 and reads it back, then checks short buffers
 * and characters beyond Latin-1. The clipboard needs SDL's video system, so it is started first,
 * and a copy after its shutdown must be refused and logged.
 */
#include "VariousClipboard_MAC.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "EngTestFiles.h"
#include "Various.h"

TEST(VariousClipboard, RoundTripThroughTheSystemClipboard) {
  if (!getenv("DISPLAY")) GTEST_SKIP() << "needs an X display (run under xvfb-run)";
  ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
  // X11 clipboards belong to a window; SDL makes a hidden one for them.
  EXPECT_TRUE(VariousCopyClipboardFromString("Caf\xE9 au lait"));
  char* raw = SDL_GetClipboardText();
  EXPECT_STREQ(raw, "Caf\xC3\xA9 au lait");  // UTF-8 for other programs
  SDL_free(raw);

  char buffer[64];
  EXPECT_TRUE(VariousPasteClipboardToString(buffer, sizeof(buffer)));
  EXPECT_STREQ(buffer, "Caf\xE9 au lait");
  char small[4];
  // Three characters and the terminator fill the buffer; cut text still counts as success.
  EXPECT_TRUE(VariousPasteClipboardToString(small, sizeof(small)));
  EXPECT_STREQ(small, "Caf");

  // Text from another program, beyond Latin-1.
  ASSERT_EQ(SDL_SetClipboardText("Pique \xE2\x99\xA0 \xC3\xA0 toi"), 0);
  EXPECT_TRUE(VariousPasteClipboardToString(buffer, sizeof(buffer)));
  // The spade has no Latin-1 code and becomes one question mark.
  EXPECT_STREQ(buffer, "Pique ? \xE0 toi");
  SDL_QuitSubSystem(SDL_INIT_VIDEO);

  LogReset();
  EXPECT_FALSE(VariousCopyClipboardFromString_MAC("no video"));
  EXPECT_TRUE(LogContains("No clipboard before the video system is up"));
}
