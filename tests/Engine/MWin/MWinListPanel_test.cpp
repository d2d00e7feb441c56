// The panel (list box) and the drop-down list: rows and bar, selection with
// Shift and Ctrl, keys, type-ahead, the wheel, the open list's layout and its
// automatic scrolling on the engine clock.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "EngDebug.h"
#include "EngTestFiles.h"
#include "MWinTestRoot.h"

namespace {

const char* kNames[] = {"Alder", "Birch", "Beech", "Cedar", "Elm", "Fir", "Hazel", "Larch", "Maple", "Oak",
                        "Pine", "Rowan", "Spruce", "Teak", "Walnut", "Willow", "Yew", "Ash", "Box", "Holly"};

struct Call {
  int a, pos, source;
  bool operator==(const Call& o) const { return a == o.a && pos == o.pos && source == o.source; }
};
std::vector<Call> calls;
void PanelCB(MWin*, MWinButtonCallbackInfo* i, int, int) {
  calls.push_back(Call{i->panel_activation, i->panel_pos, i->panel_source});
}
void ListCB(MWin*, MWinButtonCallbackInfo* i, int, int) { calls.push_back(Call{i->list_state, i->list_pos, 0}); }

class MWinListPanelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    calls.clear();
    DebugClearLog(0);
    MWinButton::ListResetAutoScrollClock();
  }
  MWinButton* Panel(int n, int rows, float h) {
    MWinButton* p =
        root_.win->AddButton("Panel", MWIN_BT_PANEL, MWIN_TEXBUT_DEFAULT, "", 100, 100, 200, h, PanelCB, 0, 0);
    p->SetFont("Main");
    p->PanelSetStrings(n, rows, kNames);
    return p;
  }
  void ClickRow(MWinButton* p, int row) {
    Dimension* a = p->GetActualArea();
    root_.MoveTo(a->x + 10, a->y + (row + 0.5f) * p->panel_.row_height);
    root_.Click();
  }
  MWinTestRoot root_;
};

TEST_F(MWinListPanelTest, PanelRowsPerPageBarAndThumb) {
  MWinButton* p = Panel(10, -1, 100);  // rows mode 1: rows of the default height 20
  EXPECT_EQ(p->PanelGetNumEntriesPerPage(), 5);
  EXPECT_FLOAT_EQ(p->panel_.row_height, 20);
  EXPECT_TRUE(p->panel_.bar_shown);
  EXPECT_FLOAT_EQ(p->panel_.thumb_height, p->panel_.track_length / 2) << "half the entries fit";
  EXPECT_FLOAT_EQ(p->panel_.text_width, 200 - p->panel_.bar_width);
  p->PanelSetDisplayPos(4.5f);
  int first = 0, end = 0;
  p->PanelGetStartAndEndDisplayPos(&first, &end);
  EXPECT_EQ(first, 4);
  EXPECT_EQ(end, 9);
  // A page that holds everything has no bar.
  root_.win->RemoveAllButtons();
  p = Panel(4, -1, 100);
  EXPECT_FALSE(p->panel_.bar_shown);
  EXPECT_FLOAT_EQ(p->panel_.text_width, 200);
}

TEST_F(MWinListPanelTest, PanelClicksKeysAndPageUpToNoPosition) {
  MWinButton* p = Panel(20, 5, 100);
  ClickRow(p, 2);
  EXPECT_EQ(p->PanelGetPos(), 2);
  EXPECT_EQ(calls, (std::vector<Call>{{0, 2, 1}}));
  // A double click selects on the first release, then activates.
  calls.clear();
  root_.DoubleClick();
  EXPECT_EQ(calls, (std::vector<Call>{{1, 2, 2}}));

  struct Row {
    int key, from, to;
    char allow_no_pos;
  };
  const Row rows[] = {
      {MWIN_KEY_DOWN, 2, 3, 0},       {MWIN_KEY_UP, 0, 0, 0},          {MWIN_KEY_PAGE_DOWN, 3, 8, 0},
      {MWIN_KEY_PAGE_DOWN, 18, 19, 0}, {MWIN_KEY_PAGE_UP, 3, 0, 0},    {MWIN_KEY_PAGE_UP, 3, -1, 1},
      {'W', 0, 14, 0},                 {'W', 14, 15, 0},               {'W', 15, 14, 0},
  };
  for (const Row& r : rows) {
    if (r.allow_no_pos) p->PanelAllowNoPos();
    p->PanelSetPos(r.from, 0, 0);
    EXPECT_EQ(root_.Key(r.key), 1) << r.key;
    EXPECT_EQ(p->PanelGetPos(), r.to) << r.key << " from " << r.from;
  }
  // The selection stays in view.
  p->PanelSetPos(17, 0, 0);
  EXPECT_GE(p->PanelGetDisplayPos(), 13.0f);
  EXPECT_EQ(root_.Key('Q'), 0) << "no entry starts with Q";
  // The wheel scrolls the view, not the selection.
  p->PanelSetDisplayPos(5);
  root_.MoveTo(p);
  root_.Wheel(2);
  EXPECT_FLOAT_EQ(p->PanelGetDisplayPos(), 3);
  EXPECT_EQ(p->PanelGetPos(), 17);
}

TEST_F(MWinListPanelTest, PanelMultipleSelectionWithShiftAndCtrl) {
  MWinButton* p = Panel(10, 10, 200);
  p->PanelAllowMultisel(1, 0);
  ClickRow(p, 2);
  root_.Hold(MWIN_KEY_SHIFT, 1);
  ClickRow(p, 5);
  root_.Hold(MWIN_KEY_SHIFT, 0);
  auto selected = [&]() {
    std::string s;
    for (int i = 0; i < 10; i++) s += p->PanelIsItemSelected(i) ? '1' : '0';
    return s;
  };
  EXPECT_EQ(selected(), "0011110000");
  root_.Hold(MWIN_KEY_COMMAND, 1);
  ClickRow(p, 3);
  root_.Hold(MWIN_KEY_COMMAND, 0);
  EXPECT_EQ(selected(), "0010110000");
  // Shift+Down extends from the anchor (3) without clearing.
  root_.Hold(MWIN_KEY_SHIFT, 1);
  p->PanelHandleKeyDown(MWIN_KEY_DOWN);
  root_.Hold(MWIN_KEY_SHIFT, 0);
  EXPECT_EQ(selected(), "0011110000");
  EXPECT_EQ(p->PanelGetNumSelectedItems(), 4);
  EXPECT_EQ(p->PanelGetNthSelectedItemNum(1), 3);
  EXPECT_EQ(p->PanelHandleKeyDown('E'), 0) << "no type-ahead with multiple selection";
}

void DeletePanel(MWin*, MWinButtonCallbackInfo* i, int, int) {
  calls.push_back(Call{i->panel_activation, i->panel_pos, 9});
  i->button->GetWindow()->RemoveButton(i->button);
}

TEST_F(MWinListPanelTest, CallbacksMayDeleteTheirPanelOrList) {
  MWinButton* p = root_.win->AddButton("P", MWIN_BT_PANEL, MWIN_TEXBUT_DEFAULT, "", 100, 100, 200, 100,
                                       DeletePanel, 0, 0);
  p->PanelSetStrings(10, 5, kNames);
  root_.MoveTo(p);
  EXPECT_EQ(root_.Key(MWIN_KEY_DOWN), 0) << "gone: nothing more is read from it";
  EXPECT_EQ(calls.size(), 1u);
  p = root_.win->AddButton("P", MWIN_BT_PANEL, MWIN_TEXBUT_DEFAULT, "", 100, 100, 200, 100, DeletePanel, 0, 0);
  p->PanelSetStrings(10, 5, kNames);
  root_.MoveTo(p);
  root_.DoubleClick();
  EXPECT_EQ(calls.size(), 2u);

  MWinButton* l =
      root_.win->AddButton("L", MWIN_BT_LIST, MWIN_TEXBUT_DEFAULT, "", 100, 100, 200, 20, DeletePanel, 0, 0);
  l->ListSetStrings(5, kNames);
  root_.MoveTo(l);
  root_.Key(MWIN_KEY_DOWN);  // opens, steps and closes choosing: the callback deletes the list
  EXPECT_EQ(root_.win->GetButtonFromID("L", 0), nullptr);
}

class MWinListTest : public MWinListPanelTest {
 protected:
  MWinButton* List(int n, float y, int pos) {
    MWinButton* l = root_.win->AddButton("List", MWIN_BT_LIST, MWIN_TEXBUT_DEFAULT, "", 100, y, 200, 20, ListCB, 0, 0);
    l->SetFont("Main");
    l->ListSetStrings(n, kNames);
    l->ListSetPos(pos);
    return l;
  }
};

TEST_F(MWinListTest, OpenListLaysOutAroundTheSelection) {
  MWinButton* l = List(20, 400, 10);
  root_.MoveTo(l);
  root_.Click();
  ASSERT_TRUE(l->ListIsOpen());
  // 3 rows below the button, 10 entries above it: entries 0..13 laid out from
  // y 200 to 480, the last row an arrow row, so entries 0..12 are shown.
  EXPECT_EQ(l->list_.first_shown, 0);
  EXPECT_EQ(l->list_.end_shown, 13);
  EXPECT_FALSE(l->list_.more_above);
  EXPECT_TRUE(l->list_.more_below);
  EXPECT_FLOAT_EQ(l->list_.open_top_y, 200);
  EXPECT_FLOAT_EQ(l->list_.down_arrow_y, 460);
  // Moving sideways out of the column closes it; no callback while the
  // highlight stayed on the selection.
  calls.clear();
  root_.MoveTo(20, 410);
  EXPECT_FALSE(l->ListIsOpen());
  EXPECT_TRUE(calls.empty());
  // Near the bottom the list still ends within the screen.
  root_.win->RemoveAllButtons();
  l = List(20, 455, 2);
  root_.MoveTo(l);
  root_.Click();
  EXPECT_LE(l->list_.open_top_y + l->list_.open_height, 480.0f);
  EXPECT_GT(l->list_.end_shown, l->list_.first_shown);
}

TEST_F(MWinListTest, AutoScrollStepsOnTheEngineClock) {
  MWinButton* l = List(20, 400, 10);
  root_.MoveTo(l);
  root_.Click();
  // Onto the down-arrow row (y 460..480) at once: nothing within 0.1 s of opening.
  root_.MoveTo(150, 470);
  EXPECT_EQ(l->ListGetOpenPos(), 13);
  ASSERT_EQ(l->list_.highlighted, l->list_.end_shown);
  root_.Tick();
  EXPECT_EQ(l->list_.scroll_offset, 0);
  // Open for a while and no list scrolled in the last 400 ms: one step at
  // once, then after 330, 260, 190, 120 and 50 ms; the delay is then 5 ms.
  root_.MoveTo(150, 300);
  root_.Tick();
  root_.SetTime(root_.now + 1);
  root_.MoveTo(150, 470);
  root_.Tick();
  EXPECT_EQ(l->list_.scroll_offset, 1);
  const double waits[] = {0.33, 0.26, 0.19, 0.12, 0.05};
  int expected = 1;
  for (double w : waits) {
    root_.SetTime(root_.now + w - 0.002);
    root_.Tick();
    EXPECT_EQ(l->list_.scroll_offset, expected) << "too early after " << w;
    root_.SetTime(root_.now + 0.004);
    root_.Tick();
    EXPECT_EQ(l->list_.scroll_offset, ++expected) << "after " << w;
  }
  EXPECT_EQ(l->list_.auto_scroll_delay_ms, 5);
  // Leaving the row resets the delay.
  root_.MoveTo(150, 300);
  root_.Tick();
  EXPECT_EQ(l->list_.auto_scroll_delay_ms, 400);
}

TEST_F(MWinListTest, KeysWheelAndTypeAhead) {
  MWinButton* l = List(3, 100, 0);
  const char* abb[] = {"Apple", "Banana", "Blueberry"};
  l->ListSetStrings(3, abb);
  root_.MoveTo(l);
  // A closed list steps with Down: it opens, moves and closes choosing.
  EXPECT_EQ(root_.Key(MWIN_KEY_DOWN), 1);
  EXPECT_FALSE(l->ListIsOpen());
  EXPECT_EQ(l->ListGetPos(), 1);
  ASSERT_FALSE(calls.empty());
  EXPECT_EQ(calls.back().a, 1);
  l->ListSetPos(0);
  EXPECT_EQ(root_.Key(MWIN_KEY_RETURN), 1);
  ASSERT_TRUE(l->ListIsOpen());
  root_.Key('B');
  EXPECT_EQ(l->ListGetOpenPos(), 1);
  root_.Key('B');
  EXPECT_EQ(l->ListGetOpenPos(), 2);
  root_.Key('B');
  EXPECT_EQ(l->ListGetOpenPos(), 1) << "wraps to the first match";
  calls.clear();
  root_.Key(MWIN_KEY_ESCAPE);
  EXPECT_FALSE(l->ListIsOpen());
  EXPECT_EQ(calls, (std::vector<Call>{{2, 0, 0}})) << "closed without choosing another entry";
  // The wheel on a closed list steps the position (a turn towards the user moves down).
  root_.Wheel(-1);
  EXPECT_EQ(l->ListGetPos(), 1);
  root_.Wheel(1);
  EXPECT_EQ(l->ListGetPos(), 0);
  EXPECT_EQ(l->ListSetPos(3), 0);
  EXPECT_TRUE(LogContains("invalid pos : 3"));
}

}  // namespace
