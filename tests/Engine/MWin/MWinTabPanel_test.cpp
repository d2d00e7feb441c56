// The table panel: column splits, the child scrollbar coming and going with
// the rows, heading clicks recording the sort (the table never sorts) and
// the three selection modes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "EngDebug.h"
#include "EngTestFiles.h"
#include "MWinScrollbar.h"
#include "MWinTabPanel.h"
#include "MWinTestRoot.h"

namespace {

// Row numbers below 0 ask for the headings. Other cells share one static buffer, so a returned
// text lasts only until the next call; row 2 of column 1 gives "B2".
const char* Cell(int row, int column, MWinTabPanel*) {
  static char buf[32];
  if (row < 0) return column == 0 ? "Name" : "Score";
  snprintf(buf, sizeof(buf), "%c%d", 'A' + column, row);
  return buf;
}

// One callback as plain numbers: the row, then the three flags for selected, reason and heading.
// The comparison operator lets whole lists be checked at once.
struct Call {
  int row, selected, reason, heading;
  bool operator==(const Call& o) const {
    return row == o.row && selected == o.selected && reason == o.reason && heading == o.heading;
  }
};
std::vector<Call> calls;
void Record(MWin*, MWinButtonCallbackInfo* i, int, int) {
  calls.push_back(Call{i->tab_panel_row, i->tab_panel_flags[0], i->tab_panel_flags[1], i->tab_panel_flags[2]});
}

class MWinTabPanelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    calls.clear();
    DebugClearLog(0);
    t_ = root_.win->AddTabPanel("Table", MWIN_TEXBUT_DEFAULT, 100, 50, 300, 230);
    t_->SetCallback(Record, 0, 0, 0);
  }
  void ClickRow(int row) {
    const Dimension* a = t_->GetRowsArea();
    // The first shown row is taken off so that this also works in a scrolled table, and the half
    // aims at the middle of the row. The row must be among those showing.
    root_.MoveTo(a->x + 20, a->y + (row - t_->GetFirstShownRow() + 0.5f) * t_->GetRowHeight());
    root_.Click();
  }
  // One digit for each row, so "000100" means that only row 3 is selected.
  std::string Selected() {
    std::string s;
    for (int r = 0; r < t_->GetNumRows(); r++) s += t_->IsRowSelected(r) ? '1' : '0';
    return s;
  }
  MWinTestRoot root_;
  MWinTabPanel* t_ = nullptr;
};

TEST_F(MWinTabPanelTest, ColumnSplitsByPercentage) {
  ASSERT_EQ(t_->SetEntryCallback(5, 2, 10, Cell), 1);
  float W = t_->GetRowsArea()->width - 2 * 2;  // the side margin comes off once more
  struct Row {
    int p0, p1;
    float w0, w1;
  };
  // A column left at 0 takes what remains: 30 and 0 give 30 and 70. Two given values are scaled up
  // to fill the width: 30 and 20 add up to 50, so they become 60 and 40. With both at 0 the width
  // is split evenly.
  const Row rows[] = {{30, 0, 0.3f, 0.7f}, {30, 20, 0.6f, 0.4f}, {0, 0, 0.5f, 0.5f}};
  for (const Row& r : rows) {
    t_->SetColumnWidthPercentage(0, r.p0);
    t_->SetColumnWidthPercentage(1, r.p1);
    EXPECT_NEAR(t_->GetColumn(0)->width, r.w0 * W, 0.01) << r.p0 << "/" << r.p1;
    EXPECT_NEAR(t_->GetColumn(1)->width, r.w1 * W, 0.01) << r.p0 << "/" << r.p1;
    EXPECT_NEAR(t_->GetColumn(1)->x, t_->GetColumn(0)->width, 0.01);
  }
  // A hidden column is 0 wide and its neighbour closes up.
  t_->HideColumn(0, 1);
  EXPECT_FLOAT_EQ(t_->GetColumn(0)->width, 0);
  EXPECT_FLOAT_EQ(t_->GetColumn(1)->x, 0);
  EXPECT_EQ(t_->SetColumnWidthPercentage(0, 101), 0);
  EXPECT_TRUE(LogContains("Invalid percentage: [101]"));
  EXPECT_EQ(t_->SetColumnWidthPercentage(5, 10), 0);
  EXPECT_TRUE(LogContains("Column does not exist [5]"));
}

TEST_F(MWinTabPanelTest, ScrollbarComesWithRowsThatDoNotFit) {
  // Rows cannot be set before SetEntryCallback has given the table its contents; the call returns
  // 0 and logs it.
  EXPECT_EQ(t_->SetNumRows(3), 0);
  EXPECT_TRUE(LogContains("Not setup."));
  ASSERT_EQ(t_->SetEntryCallback(25, 2, 10, Cell), 1);
  MWinVertScrollbar* bar = t_->GetScrollbar();
  ASSERT_NE(bar, nullptr);
  EXPECT_DOUBLE_EQ(bar->GetMin(), 0);
  // The bar runs over the first shown row: 25 rows less the 10 on a page leaves 15 as the last
  // start.
  EXPECT_DOUBLE_EQ(bar->GetMax(), 15);
  EXPECT_DOUBLE_EQ(bar->GetPageStep(), 10);
  // Kept to show that the rows get the bar's width back once all 10 fit and the bar is gone.
  float narrowed = t_->GetRowsArea()->width;
  t_->SetNumRows(10);
  EXPECT_EQ(t_->GetScrollbar(), nullptr);
  EXPECT_GT(t_->GetRowsArea()->width, narrowed);
  t_->SetNumRows(25);
  ASSERT_NE(t_->GetScrollbar(), nullptr);
  // Centring: row 0 shows from 0, the last row shows the last page.
  t_->CenterToRowIfPossible(0);
  EXPECT_EQ(t_->GetFirstDisplayedRow(), 0);
  t_->CenterToRowIfPossible(24);
  EXPECT_EQ(t_->GetFirstDisplayedRow(), 15);
  // Keys scroll while the rows do not fit.
  t_->CenterToRowIfPossible(0);
  root_.MoveTo(t_);
  EXPECT_EQ(root_.Key(MWIN_KEY_PAGE_DOWN), 1);
  EXPECT_EQ(t_->GetFirstDisplayedRow(), 10);
  // A full page from 10 would be 20, so the step is cut off at 15.
  root_.Key(MWIN_KEY_PAGE_DOWN);
  EXPECT_EQ(t_->GetFirstDisplayedRow(), 15);
}

TEST_F(MWinTabPanelTest, HeadingClickRecordsTheSortAndCallsBack) {
  ASSERT_EQ(t_->SetEntryCallback(5, 2, 10, Cell), 1);
  t_->SetPreferences(1, 1, 1, 1, 0, 1, 20);
  // Column 0 starts as the main sort column with direction 0, so the first heading click has a
  // direction to flip.
  t_->SetMainSortColumn(0, 0, 0);
  Dimension* a = t_->GetActualArea();
  float col1_x = a->x + 4 + t_->GetColumn(1)->x + 10;
  root_.MoveTo(a->x + 20, a->y + 10);  // heading of column 0
  root_.Click();
  EXPECT_EQ(t_->GetSortInfo()->main_column, 0);
  EXPECT_EQ(t_->GetSortInfo()->main_direction, 1) << "the main column flips";
  root_.MoveTo(col1_x, a->y + 10);
  root_.Click();
  MWinTabPanelSortInfo* s = t_->GetSortInfo();
  EXPECT_EQ(s->main_column, 1);
  // A newly chosen column starts at direction 0, while the old one moves to the previous pair
  // together with its flipped direction.
  EXPECT_EQ(s->main_direction, 0);
  EXPECT_EQ(s->previous_column, 0);
  EXPECT_EQ(s->previous_direction, 1);
  // A heading click reports row -1 with the heading flag set, and no row is selected by it.
  EXPECT_EQ(calls, (std::vector<Call>{{-1, 0, 0, 1}, {-1, 0, 0, 1}}));
  EXPECT_STREQ(t_->GetEntryString(2, 1), "B2") << "rows stay in the owner's order";
}

TEST_F(MWinTabPanelTest, SelectionModes) {
  ASSERT_EQ(t_->SetEntryCallback(6, 2, 10, Cell), 1);
  int var = -1;
  t_->RegisterIntVariable(&var, 0);
  ClickRow(1);
  ClickRow(3);
  // A plain click in this mode replaces the selection, so row 1 is no longer selected, and the
  // registered variable follows to 3.
  EXPECT_EQ(Selected(), "000100");
  EXPECT_EQ(var, 3);
  root_.Hold(MWIN_KEY_SHIFT, 1);
  ClickRow(4);
  root_.Hold(MWIN_KEY_SHIFT, 0);
  EXPECT_EQ(Selected(), "000110") << "Shift adds the row";
  EXPECT_EQ(calls.back(), (Call{4, 1, 1, 0}));
  // Double click: the first selected row again, reason 2.
  root_.DoubleClick();
  // The pointer is still over row 4, but the callback is given row 3, the first of the two
  // selected.
  EXPECT_EQ(calls.back(), (Call{3, 1, 2, 0}));
  // Mode 2 toggles only the clicked row.
  t_->AllowMultipleRowsSelection(2);
  // Changing the mode clears the selection.
  EXPECT_EQ(Selected(), "000000");
  ClickRow(2);
  ClickRow(5);
  ClickRow(2);
  // The second click on row 2 takes it out again and leaves row 5 alone.
  EXPECT_EQ(Selected(), "000001");
  // Without a bar, mode 0 moves the selection with the keys.
  t_->AllowMultipleRowsSelection(0);
  t_->SelectRow(2, 1, 0, 0);
  root_.MoveTo(t_);
  // Six rows fit on a page of ten, so there is no bar to scroll, and Down moves the selection from
  // row 2 to row 3.
  root_.Key(MWIN_KEY_DOWN);
  EXPECT_EQ(Selected(), "000100");
  EXPECT_EQ(t_->SelectRow(9, 1, 1, 0), 0);
  EXPECT_TRUE(LogContains("Bad row number [9]"));
}

void DeleteTable(MWin*, MWinButtonCallbackInfo* i, int, int) {
  // The row is noted before the button is removed, because nothing of the table should be read
  // after that.
  calls.push_back(Call{i->tab_panel_row, 0, 0, 0});
  i->button->GetWindow()->RemoveButton(i->button);
}

TEST_F(MWinTabPanelTest, CallbackMayDeleteTheTable) {
  ASSERT_EQ(t_->SetEntryCallback(30, 2, 10, Cell), 1);
  t_->SetCallback(DeleteTable, 0, 0, 0);
  // The table is removed in the middle of its own click, so the code that made the callback must
  // not touch it when the callback returns. From here on t_ points to a removed button and must
  // not be used.
  ClickRow(1);
  EXPECT_EQ(calls.size(), 1u);
  EXPECT_EQ(root_.win->GetButtonFromID("Table", 0), nullptr);
  root_.MoveTo(200, 200);
  // Input after the removal checks that the GUI keeps no pointer to the table, for example as the
  // button under the mouse.
  root_.Wheel(1);
}

}  // namespace
