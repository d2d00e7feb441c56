// MWinGraph (kind 13): a simple chart in the button's area: two axes, tick
// marks, optional horizontal grid lines with value labels, four labels and
// one series of N values drawn as a thick line (N - 1 segments), a filled
// area or N bars. The geometry is computed on every change as flat-coloured
// triangles in the ratioed 640 x 480 space and drawn from there.
#pragma once

#include <string>
#include <vector>

#include "MWinButton.h"

enum MWinGraphStyle { MWIN_GRAPH_LINE = 0, MWIN_GRAPH_AREA = 1, MWIN_GRAPH_BARS = 2 };
enum MWinGraphDrawMarksType { MWIN_GRAPH_MARKS_NONE = 0, MWIN_GRAPH_MARKS_ENDS = 1, MWIN_GRAPH_MARKS_ALL = 2 };

struct MWinGraphVerticalLinesInfo {
  char on;
  float thickness;
  float r, g, b, a;
  char labels_on;
  int label_kind;  // 2: two decimals, else none
  float label_scale_x, label_scale_y;
  float label_r, label_g, label_b, label_a;
};

// Triangles of one part of the chart: 6 ratioed coordinates and a colour each.
struct MWinGraphTriangles {
  std::vector<float> xy;
  std::vector<ColourRGBA> colours;
  int Count() const { return static_cast<int>(colours.size()); }
  void Clear() {
    xy.clear();
    colours.clear();
  }
  void Quad(float x0, float y0, float x1, float y1, float x2, float y2, float x3, float y3, const ColourRGBA& c);
  void Rect(float l, float t, float r, float b, const ColourRGBA& c) { Quad(l, t, r, t, r, b, l, b, c); }
};

struct MWinGraphLine {
  float y;
  char label[16];
};

class MWinGraph : public MWinButton {
 public:
  MWinGraph(MWin* mwin, const char* id, MWinGroup* group, const char* texbut, float x, float y, float w, float h);
  ~MWinGraph() override;

  void Reset();
  void SetStyle(int style, int frame, int marks, float inset, float line, float axis, float tick, float tick_length,
                float bar_gap);
  void SetColours(float ar, float ag, float ab, float tr, float tg, float tb, float dr, float dg, float db);
  void SetBlocksOffset(float start, float width);
  char SetTexts(const ENG_CHAR* top, const ENG_CHAR* bottom, const ENG_CHAR* left, const ENG_CHAR* right);
  void SetVerticalLinesSettings(const MWinGraphVerticalLinesInfo* info);
  char SetMarks(double hmin, double hmax, int hcount, double vmin, double vmax, int vcount);
  char SetMarkValue(int k, double value);
  double GetVertMarkValue(int k) const;
  int GetHorzMarkCount() const { return hcount_; }
  int GetMarksType() const { return marks_; }
  // The label set by SetTexts (0 top .. 3 right); "" for none.
  const char* GetText(int i) const { return i >= 0 && i < 4 ? texts_[i].c_str() : ""; }

  // The computed geometry (for tests and drawing).
  const MWinGraphTriangles& GetAxes() const { return axes_; }
  const MWinGraphTriangles& GetData() const { return data_; }
  const MWinGraphTriangles& GetGrid() const { return grid_; }
  const std::vector<MWinGraphLine>& GetGridLines() const { return lines_; }
  const std::vector<float>& GetHorzMarkPositions() const { return hmarks_; }

  void PositionUpdated() override;
  void Render() override;

 private:
  void Rebuild();
  void RenderLabel(const char* text, float x, float y, MWinTextAlign align, int v);

  double hmin_ = 0, hmax_ = 100, vmin_ = 0, vmax_ = 100;
  int hcount_ = 0, vcount_ = 4;
  MWinGraphVerticalLinesInfo vlines_{};
  std::vector<MWinGraphLine> lines_;
  std::string texts_[4];
  char offset_on_ = 0;
  float offset_start_ = 0, offset_width_ = 0;
  std::vector<double> values_;
  std::vector<float> hmarks_, vmarks_;
  int style_ = 0;
  char frame_ = 1;
  int marks_ = 2;
  float inset_ = 0, line_ = 4, axis_ = 2, tick_ = 2, tick_len_ = 8, bar_gap_ = 0;
  ColourRGB axes_colour_{1, 1, 1}, ticks_colour_{1, 1, 1}, data_colour_{1, 1, 1};
  float text_pos_[4][2] = {{0, 0}, {0, 0}, {0, 0}, {0, 0}};
  MWinGraphTriangles axes_, ticks_, grid_, data_;
};
