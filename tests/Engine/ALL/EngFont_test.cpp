#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "EngDebug.h"
#include "EngFont.h"

namespace {

// Every printable character 1 unit wide, lines 10 units high.
void MakeUnitFont(EngFont* f) {
  for (int c = 32; c < 127; ++c) f->SetCharWidthForLayout(static_cast<char>(c), 1.0f, 10.0f);
  f->SetCharWidthForLayout('\t', 1.0f, 10.0f);
}

}  // namespace

TEST(EngFontLayout, WordWrapTable) {
  struct Case {
    const char* text;
    float box_w, box_h;
    int first_line;
    int lines;
    float widest, height;
    char complete;
  };
  const Case cases[] = {
      // Two of three words fit; the second line starts on the breaking space.
      {"aaa bbb ccc", 8, 100, 0, 2, 7, 20, 1},
      // A word wider than the box is cut where the width test fails; the
      // first character of each following piece is not measured.
      {"abcdefghij", 4, 100, 0, 4, 2, 40, 1},
      // New lines: a letter, an empty line, a letter.
      {"a\n\nb", 20, 100, 0, 3, 1, 30, 1},
      // A text that begins with a new line counts one empty line first.
      {"\nab", 20, 100, 0, 2, 2, 20, 1},
      // A box shorter than one line shows the first line and stops.
      {"aaa bbb ccc", 8, 5, 0, 1, 7, 10, 0},
      // Lines before the first line are measured but not counted.
      {"aaa bbb ccc", 8, 100, 1, 1, 7, 10, 1},
      // Empty and single blank texts are one empty line.
      {"", 8, 100, 0, 1, 0, 10, 1},
      {" ", 8, 100, 0, 1, 0, 10, 1},
      {"\t", 8, 100, 0, 1, 0, 10, 1},
      // A text that fits is one line.
      {"ab cd", 50, 100, 0, 1, 5, 10, 1},
      // The box height stops the layout after the line that passes the bottom.
      {"aa bb cc dd ee", 4, 25, 0, 2, 3, 20, 0},
  };
  EngFont font;
  MakeUnitFont(&font);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("text <") + c.text + ">");
    float widest = -1, height = -1;
    int lines = -1;
    char complete = -1;
    font.DrawMultilineText(0, 0, c.box_w, c.box_h, 0, 0, c.text, 0, c.first_line, &widest, &height, &lines,
                           &complete);
    EXPECT_EQ(lines, c.lines);
    EXPECT_FLOAT_EQ(widest, c.widest);
    EXPECT_FLOAT_EQ(height, c.height);
    EXPECT_EQ(complete, c.complete);
  }
}

TEST(EngFontLayout, NullTextAndUncreatedFontAreEmpty) {
  EngFont font;
  float widest = -1, height = -1;
  int lines = -1;
  char complete = -1;
  font.DrawMultilineText(0, 0, 100, 100, 0, 0, "abc", 0, 0, &widest, &height, &lines, &complete);
  EXPECT_EQ(lines, 0);
  EXPECT_EQ(complete, 1);
  MakeUnitFont(&font);
  font.DrawMultilineText(0, 0, 100, 100, 0, 0, nullptr, 0, 0, &widest, &height, &lines, &complete);
  EXPECT_EQ(lines, 0);
  EXPECT_FLOAT_EQ(height, 0);
  // Null result pointers are skipped.
  font.DrawMultilineText(0, 0, 100, 100, 0, 0, "abc", 0, 0, nullptr, nullptr, nullptr, nullptr);
}

TEST(EngFontLayout, LineGapAndScaleMoveThePen) {
  EngFont font;
  MakeUnitFont(&font);
  font.SetScale(2.0f, 3.0f);  // lines 30 high, letters 2 wide
  float height = 0, widest = 0;
  int lines = 0;
  font.DrawMultilineText(0, 0, 8, 1000, 0, 0, "aaa bbb", 0, 0, &widest, &height, &lines, nullptr);
  EXPECT_EQ(lines, 2);
  EXPECT_FLOAT_EQ(widest, 6);
  EXPECT_FLOAT_EQ(height, 60);
  font.SetMultilineYgap(12.0f);
  font.DrawMultilineText(0, 0, 8, 1000, 0, 0, "aaa bbb", 0, 0, nullptr, &height, &lines, nullptr);
  EXPECT_FLOAT_EQ(height, 24);
}

TEST(EngFontSettings, ScaleColourAndMeasuring) {
  EngFont font;
  // An uncreated font ignores settings and reports white.
  font.SetColour(0.2f, 0.2f, 0.2f, 0.2f);
  ColourRGBA c;
  font.GetColour(&c);
  EXPECT_FLOAT_EQ(c.r, 1.0f);
  MakeUnitFont(&font);
  font.SetCharWidthForLayout('W', 5.0f, 10.0f);

  struct ScaleCase {
    float x, y;
    float width_of_W;
  };
  const ScaleCase scales[] = {{0.5f, 1.0f, 2.5f}, {1.0f, 1.0f, 5.0f}, {0.0f, 2.0f, 5.0f}, {2.0f, 2.0f, 10.0f}};
  for (const ScaleCase& s : scales) {
    font.SetScale(s.x, s.y);
    EXPECT_FLOAT_EQ(font.GetStringWidth("W"), s.width_of_W) << s.x << " " << s.y;
  }
  font.SetScale(1.0f, 1.0f);
  EXPECT_FLOAT_EQ(font.GetStringWidth("aW a"), 8.0f);
  // A code the font never built measures 0.
  EXPECT_FLOAT_EQ(font.GetStringWidth("\xe9"), 0.0f);
  EXPECT_FLOAT_EQ(font.GetStringWidth(nullptr), 0.0f);

  font.GetColour(&c);
  EXPECT_FLOAT_EQ(c.g, 1.0f);
  font.SetColour(0.1f, 0.2f, 0.3f, 0.4f);
  font.SetColour(-1.0f, 0.5f, -1.0f, -1.0f);
  float r, g, b, a;
  font.GetColour(&r, &g, &b, &a);
  EXPECT_FLOAT_EQ(r, 0.1f);
  EXPECT_FLOAT_EQ(g, 0.5f);
  EXPECT_FLOAT_EQ(b, 0.3f);
  EXPECT_FLOAT_EQ(a, 0.4f);
}

TEST(EngFontSettings, AlignmentPositions) {
  EngFont font;
  font.SetCharWidthForLayout('a', 5.0f, 20.0f);
  font.SetCharWidthForLayout('b', 6.0f, 20.0f);
  font.SetCharWidthForLayout('c', 7.0f, 20.0f);
  EXPECT_FLOAT_EQ(font.GetAlignedXPos(100, 2, "abc"), 82.0f);
  EXPECT_FLOAT_EQ(font.GetAlignedXPos(100, 1, "abc"), 91.0f);
  EXPECT_FLOAT_EQ(font.GetAlignedXPos(100, 0, "abc"), 100.0f);
  EXPECT_FLOAT_EQ(font.GetAlignedXPos(100, 7, "abc"), 100.0f);
  EXPECT_FLOAT_EQ(font.DrawStringPartAlignGetYPos(50, 0), 70.0f);
  EXPECT_FLOAT_EQ(font.DrawStringPartAlignGetYPos(50, 1), 60.0f);
  EXPECT_FLOAT_EQ(font.DrawStringPartAlignGetYPos(50, 2), 50.0f);
}
