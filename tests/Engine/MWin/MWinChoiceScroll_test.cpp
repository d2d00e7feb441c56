// Checkbox, choice, the scrollbars and the script text: values, callbacks,
// bound variables, snapping, the logarithmic scale and the markup.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "EngDebug.h"
#include "EngTestFiles.h"
#include "MWinScriptButton.h"
#include "MWinScrollbar.h"
#include "MWinTestRoot.h"

namespace {

// One line per callback, so a comparison checks their number, order and values together.
std::vector<std::string> log_calls;
// The line for a bar ends in its scrollbar flag, which the drag test reads as the last character:
// 1 while dragging, 0 at the end.
void Record(MWin*, MWinButtonCallbackInfo* i, int, int) {
  char buf[64];
  MWinButton* b = i->button;
  switch (b->GetType()) {
    case MWIN_BT_CHECKBOX: snprintf(buf, sizeof(buf), "check %d", i->checkbox_value); break;
    case MWIN_BT_CHOICE: snprintf(buf, sizeof(buf), "choice %d/%d", i->choice_entry, i->choice_highlight); break;
    default: snprintf(buf, sizeof(buf), "bar %.2f/%d", i->scrollbar_pos, i->scrollbar); break;
  }
  log_calls.push_back(buf);
}

class MWinChoiceScrollTest : public ::testing::Test {
 protected:
  void SetUp() override {
    log_calls.clear();
    DebugClearLog(0);
  }
  MWinTestRoot root_;
};

TEST_F(MWinChoiceScrollTest, CheckboxTogglesOnThePressAndTwiceOnADoubleClick) {
  int v = 0;
  MWinButton* c = root_.win->AddButton("C", MWIN_BT_CHECKBOX, MWIN_TEXBUT_DEFAULT, "Sound", 20, 20, 150, 20, Record,
                                       0, 0);
  c->CheckboxRegisterIntVariable(&v, 0);
  root_.MoveTo(c);
  root_.Press();
  // Checked before the release, since the press alone must toggle.
  EXPECT_EQ(c->CheckboxGet(), 1);
  EXPECT_EQ(v, 1);
  root_.Release();
  EXPECT_EQ(log_calls, std::vector<std::string>{"check 1"});
  root_.Press();
  root_.Release();
  root_.DoubleClick();
  // The first click gave 1, the second press 0 and the double click 1 again: three changes and
  // three callbacks.
  EXPECT_EQ(c->CheckboxGet(), 1) << "a double click toggles twice in all";
  EXPECT_EQ(log_calls.size(), 3u);
  // A refused value leaves the state and the number of callbacks as they were.
  EXPECT_EQ(c->CheckboxSet(2, 1), 0);
  EXPECT_TRUE(LogContains("Invalid check parameter: 2"));
  EXPECT_EQ(c->CheckboxGet(), 1);
  EXPECT_EQ(log_calls.size(), 3u);
}

TEST_F(MWinChoiceScrollTest, ChoiceSelectionArrowsKeysAndBoxes) {
  const char* opts[] = {"Easy", "Normal", "Hard"};
  MWinButton* c = root_.win->AddButton("Ch", MWIN_BT_CHOICE, MWIN_TEXBUT_DEFAULT, "", 20, 20, 120, 20, Record, 0, 0);
  c->ChoiceUseArrows(1, 0);
  c->ChoiceSetStrings(3, opts);
  c->ChoiceSetSel(0, 0);
  EXPECT_STREQ(c->GetTextP(), "Easy");
  EXPECT_FALSE(c->ChoiceLeftArrowShown());
  EXPECT_TRUE(c->ChoiceRightArrowShown());
  root_.MoveTo(c);
  struct Row {
    int key, sel;
  };
  // Arrow keys stop at the ends, while Return wraps from the last entry to the first: 0, 1, 2, 2,
  // 0, 0. Each key is answered with 1 even when the selection stays, but only the three real
  // changes call back.
  const Row rows[] = {{MWIN_KEY_LEFT, 0}, {MWIN_KEY_RIGHT, 1}, {MWIN_KEY_DOWN, 2}, {MWIN_KEY_RIGHT, 2},
                      {MWIN_KEY_RETURN, 0}, {MWIN_KEY_UP, 0}};
  for (const Row& r : rows) {
    EXPECT_EQ(root_.Key(r.key), 1) << r.key;
    EXPECT_EQ(c->ChoiceGetSel(), r.sel) << r.key;
  }
  EXPECT_EQ(log_calls, (std::vector<std::string>{"choice 1/0", "choice 2/0", "choice 0/0"}));
  // -1 is accepted: no text, no left arrow.
  EXPECT_EQ(c->ChoiceSetSel(-1, 0), 1);
  EXPECT_FALSE(c->HasText());
  EXPECT_FALSE(c->ChoiceLeftArrowShown());
  EXPECT_EQ(c->ChoiceSetSel(3, 1), 0);
  EXPECT_TRUE(LogContains("invalid sel : 3"));
  // A click on the right arrow steps.
  c->ChoiceSetSel(0, 0);
  Dimension* a = c->GetActualArea();
  root_.MoveTo(a->x + a->width - 5, a->y + a->height / 2);
  root_.Click();
  EXPECT_EQ(c->ChoiceGetSel(), 1);

  // Boxes with extra width: 30, 60 (selected), 30; clicks outside clamp.
  MWinButton* b = root_.win->AddButton("B", MWIN_BT_CHOICE, MWIN_TEXBUT_DEFAULT, "", 20, 100, 120, 20, Record, 0, 0);
  b->ChoiceSetStrings(3, opts);
  b->ChoiceSetSelectionExtraWidthMultiplier(2);
  b->ChoiceSetSel(1, 0);
  // The selected entry counts double, so 120 is shared as 1 + 2 + 1 parts of 30.
  EXPECT_FLOAT_EQ(b->ChoiceGetItemWidth(0), 30);
  EXPECT_FLOAT_EQ(b->ChoiceGetItemWidth(1), 60);
  root_.MoveTo(b);
  a = b->GetActualArea();
  // At this moment the third box covers 90 to 120, so an offset of 100 picks entry 2.
  root_.MoveTo(a->x + 100, a->y + 5);
  root_.Click();
  EXPECT_EQ(b->ChoiceGetSel(), 2);
  root_.MoveTo(a->x - 3, a->y + 5);
  // Three pixels left of the button: argument 1 clamps to the nearest entry, 0 reports -1 for no
  // entry.
  EXPECT_EQ(b->ChoiceGetItemFromMousePos(1), 0);
  EXPECT_EQ(b->ChoiceGetItemFromMousePos(0), -1);
  // A registered value out of range is refused.
  char bad = 5;
  b->ChoiceRegisterCharVariable(&bad, 0);
  EXPECT_TRUE(LogContains("invalid sel : 5"));
  EXPECT_EQ(b->ChoiceGetSel(), 2);
}

TEST_F(MWinChoiceScrollTest, ScrollbarSetterVariablesAndSnap) {
  MWinHorzScrollbar* s = root_.win->AddHorzScrollbar("S", MWIN_TEXBUT_DEFAULT, "", 20, 20, 300, 20);
  s->SetCallback(Record, 0, 0, 0);
  // Steps given as 0 are derived from the range of 400: a tenth for a page, a hundredth for a
  // line.
  s->SetValues(-200, 200, 0, 0);
  EXPECT_DOUBLE_EQ(s->GetPageStep(), 40);
  EXPECT_DOUBLE_EQ(s->GetLineStep(), 4);
  char c = 0;
  s->RegisterCharVariable(&c, 0);
  struct Row {
    double set;
    double pos;
    int var;
  };
  // The bound char is cut toward zero and held within -127 to 127, while the bar keeps its full
  // value: -150 stays -150 in the bar and is -127 in the char. 500 is first limited to the bar's
  // end, 200, and then to 127.
  const Row rows[] = {{-150, -150, -127}, {-2.5, -2.5, -2}, {3.5, 3.5, 3}, {500, 200, 127}};
  for (const Row& r : rows) {
    s->SetPosDouble(r.set, 0, 0, 1);
    EXPECT_DOUBLE_EQ(s->GetPosDouble(), r.pos) << r.set;
    EXPECT_EQ(c, r.var) << r.set;
  }
  // The same value with force 0 still calls back, and changes nothing.
  log_calls.clear();
  s->SetPosDouble(200, 0, 0, 1);
  EXPECT_EQ(log_calls, std::vector<std::string>{"bar 200.00/0"});
  // Snap steps compare as floats.
  struct Snap {
    float step;
    double in, out;
  };
  // Values go to the nearest multiple of the step, 46 to 50 with step 10; the tie 2.5 with step 1
  // goes down to 2.
  const Snap snaps[] = {{1, 2.5, 2}, {0.1f, 1.26, 1.3}, {0.01f, 1.234, 1.23}, {10, 46, 50}};
  for (const Snap& sn : snaps) {
    s->SetSnapFloat(sn.step);
    s->SetPosDouble(sn.in, 0, 1, 0);
    EXPECT_NEAR(s->GetPosDouble(), sn.out, 1e-6) << sn.step;
  }
  // A step that is not supported is logged and the position is stored unsnapped.
  s->SetSnapFloat(0.3f);
  s->SetPosDouble(1.11, 0, 1, 0);
  EXPECT_TRUE(LogContains("Unsupported snap value"));
  EXPECT_NEAR(s->GetPosDouble(), 1.11, 1e-9);
  // Auto text with a kept prefix.
  s->SetText("Volume");
  s->SetAutoTextFloat(1, 1, 1, 1, 1);
  s->SetPosDouble(12.25, 0, 0, 0);
  // The value 12.25 is exact in binary, a tie at one decimal, and is shown as 12.2.
  EXPECT_STREQ(s->GetTextP(), "Volume [12.2]");
}

TEST_F(MWinChoiceScrollTest, ScrollbarLogScaleArrowsAndDragEndsWithOneCallback) {
  MWinHorzScrollbar* s = root_.win->AddHorzScrollbar("S", MWIN_TEXBUT_DEFAULT, "", 20, 20, 300, 20);
  s->SetCallback(Record, 0, 0, 0);
  s->SetValues(0, 100, 10, 1);
  s->UseLogScale(1, 1);
  s->SetPosDouble(50, 0, 0, 0);
  MWinLayoutSettings* ls = s->GetLayoutSettings();
  float start = 20 + ls->horz_scroll_margin;
  // The distance the thumb's start can travel: the bar's width less the thumb itself and a margin
  // at both ends.
  float len = 300 - s->GetThumbLength() - 2 * ls->horz_scroll_margin;
  // The log scale maps a fraction f of the range to ln(1 + (e - 1) f), which keeps 0 at 0 and 1 at
  // 1. Half the range lands at ln(1.859), about 0.62 of the travel.
  EXPECT_NEAR((s->GetThumbStart() - start) / len, std::log(1 + 1.718281828459045 * 0.5), 1e-4);
  s->UseLogScale(0, 1);
  // An arrow press that would pass an end does nothing.
  s->SetPosDouble(99.5, 0, 0, 0);
  // One line step is 1, so the press would reach 100.5; the position is not moved up to 100
  // either.
  s->ArrowPress(1);
  EXPECT_DOUBLE_EQ(s->GetPosDouble(), 99.5);
  // Drag the thumb: callbacks with the dragging flag, then one with 0.
  s->SetPosDouble(0, 0, 0, 0);
  log_calls.clear();
  float thumb_mid = s->GetThumbStart() + s->GetThumbLength() / 2;
  root_.MoveTo(thumb_mid, 30);
  root_.Press();
  EXPECT_TRUE(s->IsDragging());
  root_.MoveTo(thumb_mid + 50, 30);
  root_.MoveTo(thumb_mid + 100, 30);
  root_.Release();
  EXPECT_FALSE(s->IsDragging());
  // One callback for each of the two moves and one for the release; the press itself makes none.
  ASSERT_EQ(log_calls.size(), 3u);
  EXPECT_EQ(log_calls[0].back(), '1');
  EXPECT_EQ(log_calls[1].back(), '1');
  EXPECT_EQ(log_calls[2].back(), '0');
  EXPECT_GT(s->GetPosDouble(), 0);
  // Pressing and releasing the thumb without moving calls nothing.
  log_calls.clear();
  // The drag moved the thumb, so its middle has to be worked out again.
  thumb_mid = s->GetThumbStart() + s->GetThumbLength() / 2;
  root_.MoveTo(thumb_mid, 30);
  root_.Click();
  EXPECT_TRUE(log_calls.empty());
  // The wheel: +3 is three line steps down.
  double before = s->GetPosDouble();
  root_.Wheel(3);
  // The drag of 100 pixels left the position well above 3, so the lower end does not cut this step
  // short.
  EXPECT_DOUBLE_EQ(s->GetPosDouble(), before - 3);
}

TEST_F(MWinChoiceScrollTest, ScriptMarkupParagraphsAndSideBar) {
  MWinScriptButton* s = root_.win->AddScriptButton("Sc", MWIN_TEXBUT_DEFAULT, 20, 20, 300, 110);
  s->SetFont("Main");
  // Each vector holds one value per expected paragraph; -1 stands where no tag set a style.
  struct Row {
    const char* text;
    std::vector<int> styles, aligns;
    std::vector<int> breaks;
  };
  // The digit is the style and the brackets choose the alignment: <n> gives 1, <n< gives 0, >n>
  // gives 2 and >n< gives -1. A tag in mid-line starts a new paragraph without a line break, so
  // the part before it has break 0. Style 5 is accepted, 6 is not.
  const Row rows[] = {
      {"<1>Word\nSecond", {1, -1}, {1, -1}, {1, 1}},
      {"a<2>b", {-1, 2}, {-1, 1}, {0, 1}},
      {">3<x", {3}, {-1}, {1}},
      {">2>Right", {2}, {2}, {1}},
      {"<6>a<1b", {-1}, {-1}, {1}},  // not tags: plain text
      {"<5<five", {5}, {0}, {1}},
  };
  for (const Row& r : rows) {
    s->SetTextPointer(r.text);
    const auto& p = s->GetParagraphs();
    // Stops the test on a wrong count, because the loop below indexes the expected vectors by
    // paragraph.
    ASSERT_EQ(p.size(), r.styles.size()) << r.text;
    for (size_t i = 0; i < p.size(); i++) {
      EXPECT_EQ(p[i].style, r.styles[i]) << r.text << " " << i;
      EXPECT_EQ(p[i].align, r.aligns[i]) << r.text << " " << i;
      EXPECT_EQ(p[i].line_break, r.breaks[i]) << r.text << " " << i;
    }
  }
  // A text ending in a tag keeps its text: the empty last paragraph starts at the end.
  s->SetTextPointer("Heading\n<1>");
  ASSERT_EQ(s->GetParagraphs().size(), 2u);
  // Seven letters, the line break and the three characters of the tag put the start at 11.
  EXPECT_EQ(s->GetParagraphs()[1].start, 11);
  EXPECT_FALSE(LogContains("Bad start pos"));
  // Five lines fit (110 - 2 x 5 margin, lines 20 high); six show the bar.
  s->SetTextPointer("1\n2\n3\n4\n5");
  EXPECT_FALSE(s->IsSideBarShown());
  EXPECT_FLOAT_EQ(s->GetTextAreaWidth(), 300);
  s->SetTextPointer("1\n2\n3\n4\n5\n6");
  EXPECT_EQ(s->GetLinesPerPage(), 5);
  EXPECT_EQ(s->GetTotalLines(), 6);
  EXPECT_TRUE(s->IsSideBarShown());
  EXPECT_LT(s->GetTextAreaWidth(), 300);
  // The wheel scrolls through the child bar.
  root_.MoveTo(s);
  root_.Wheel(-1);
  EXPECT_FLOAT_EQ(s->GetFirstShownLine(), 1);
  EXPECT_EQ(s->SetStyle(0, 1, 1, 1, 1, 1), 0);
  EXPECT_TRUE(LogContains("Style 0 is the button style and cannot be changed"));
}

}  // namespace
