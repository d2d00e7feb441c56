// The on-screen keyboard frame: each layout's places, the choice of layout
// by number, and the shared pointers cleared by RemoveVars.
#include "KeyInputCollectionController.h"

#include <gtest/gtest.h>

#include "MWinDesktop.h"
#include "MWinTestRoot.h"

namespace {

// Builds the key input frame once for each layout number in a table and compares the buttons'
// places with the expected ones. The controller publishes its buttons through shared pointers, so
// the checks read those and then expect RemoveVars to null them.
TEST(KeyInputLayouts, EachLayoutPlacesItsButtons) {
  // Numbers 0 and 7 carry the same places as layout 1, which pins it as the fallback for a number
  // without a layout of its own.
  const struct {
    int layout;
    float text_x, keys_h, buttons_y, shift_x, bg_scale_x;
  } kCases[] = {{1, 40, 280, 430, 50, 2.5f}, {2, 10, 250, 400, 20, 2.5f}, {3, 40, 285, 435, 50, 1},
                {4, 10, 290, 435, 20, 1},    {0, 40, 280, 430, 50, 2.5f}, {7, 40, 280, 430, 50, 2.5f}};
  for (const auto& c : kCases) {
    // A new root per case keeps the previous layout's windows out of the next one. It is declared
    // before the controller and so outlives it.
    MWinTestRoot root;
    root.mwin->SetScreenLayout(c.layout);
    KeyInputCollectionController k;
    ASSERT_NE(k.AddCollectionToDesktop(root.mwin, nullptr), nullptr) << c.layout;
    ASSERT_NE(mwinKeyInputMainWinDelButton, nullptr);
    EXPECT_EQ(mwinKeyInputMainWinTextButton->GetOrigArea()->x, c.text_x) << c.layout;
    EXPECT_EQ(mwinKeyInputMainWinKeysBackButton->GetOrigArea()->height, c.keys_h);
    EXPECT_EQ(mwinKeyInputMainWinDoneButton->GetOrigArea()->y, c.buttons_y);
    EXPECT_EQ(mwinKeyInputMainWinShiftButton->GetOrigArea()->x, c.shift_x);
    float sx = 0, sy = 0;
    mwinKeyInputMainWinBgButton->GetTextScaleNoOrientation(&sx, &sy);
    EXPECT_EQ(sx, c.bg_scale_x);
    EXPECT_STREQ(mwinKeyInputMainWinDelButton->GetTextP(), "Delete");
    k.RemoveVars();
    // The cast to const void* gives pointers of different types one element type, so a single loop
    // can check them.
    for (const void* p : {static_cast<const void*>(mwinKeyInputCollection), static_cast<const void*>(mwinKeyInputMainWinWindow),
                          static_cast<const void*>(mwinKeyInputMainWinBgButton), static_cast<const void*>(mwinKeyInputMainWinTitleButton),
                          static_cast<const void*>(mwinKeyInputMainWinMessageButton), static_cast<const void*>(mwinKeyInputMainWinTextButton),
                          static_cast<const void*>(mwinKeyInputMainWinKeysBackButton), static_cast<const void*>(mwinKeyInputMainWinDoneButton),
                          static_cast<const void*>(mwinKeyInputMainWinShiftButton), static_cast<const void*>(mwinKeyInputMainWinDelButton)}) {
      EXPECT_EQ(p, nullptr);
    }
  }
}

}  // namespace
