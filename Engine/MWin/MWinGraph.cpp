/*
 * Turns a series of values into coloured triangles for a line, area or bar chart and draws them
 * with labels. SetMarks fixes the ranges and the number of values and must come before
 * SetMarkValue, which fills them in one at a time. Rebuild computes the geometry from the
 * settings, the values and the button's actual area, then asks for a redraw; Render draws the
 * stored triangles and copies the tick shapes to their marks. Larger values have smaller y.
 */
#include "MWinGraph.h"

#include <cmath>
#include <cstdio>

#include "EngDebug.h"
#include "MWin.h"
#include "MWinDevice.h"

// The corners go round the shape, which is split from corner 0 to corner 2. Twelve numbers and two
// colours keep xy at six entries per colour, as Count and the drawing expect.
void MWinGraphTriangles::Quad(float x0, float y0, float x1, float y1, float x2, float y2, float x3, float y3,
                              const ColourRGBA& c) {
  const float t[12] = {x0, y0, x1, y1, x2, y2, x0, y0, x2, y2, x3, y3};
  xy.insert(xy.end(), t, t + 12);
  colours.push_back(c);
  colours.push_back(c);
}

MWinGraph::MWinGraph(MWin* mwin, const char* id, MWinGroup* group, const char* texbut, float x, float y, float w,
                     float h)
    : MWinButton(mwin, id, group, MWIN_BT_GRAPH, texbut, nullptr, x, y, w, h) {
  Reset();
  ready_ = 1;
}

MWinGraph::~MWinGraph() = default;

// With values_ empty, SetMarkValue is refused until SetMarks has been called again. Without
// settings or layout, the style, colours and sizes keep their present values.
void MWinGraph::Reset() {
  hmin_ = 0;
  hmax_ = 100;
  vmin_ = 0;
  vmax_ = 100;
  hcount_ = 0;
  vcount_ = 4;
  vlines_ = MWinGraphVerticalLinesInfo{};
  lines_.clear();
  for (std::string& t : texts_) t.clear();
  offset_on_ = 0;
  offset_start_ = offset_width_ = 0;
  values_.clear();
  hmarks_.clear();
  vmarks_.clear();
  MWinSettings* s = mwin_ ? mwin_->GetSettings() : nullptr;
  if (s) {
    style_ = s->graph_style;
    frame_ = s->graph_frame;
    marks_ = s->graph_marks;
    axes_colour_ = ColourRGB{s->graph_colours[0], s->graph_colours[1], s->graph_colours[2]};
    ticks_colour_ = ColourRGB{s->graph_colours[3], s->graph_colours[4], s->graph_colours[5]};
    data_colour_ = ColourRGB{s->graph_colours[6], s->graph_colours[7], s->graph_colours[8]};
  }
  MWinLayoutSettings* ls = GetLayoutSettings();
  if (ls) {
    inset_ = ls->graph_inset;
    line_ = ls->graph_line_thickness;
    axis_ = ls->graph_axis_thickness;
    tick_ = ls->graph_tick_thickness;
    tick_len_ = ls->graph_tick_length;
  }
  bar_gap_ = 0;
}

// A negative argument leaves its setting alone. Nothing is rebuilt here: frame_ and marks_ are
// read at drawing time, the rest takes effect at the next Rebuild. Call it before SetMarks, whose
// smallest allowed count depends on the style.
void MWinGraph::SetStyle(int style, int frame, int marks, float inset, float line, float axis, float tick,
                         float tick_length, float bar_gap) {
  if (style >= 0 && style <= 2) style_ = style;
  if (frame >= 0) frame_ = static_cast<char>(frame);
  if (marks >= 0) marks_ = marks;
  if (inset >= 0) inset_ = inset;
  if (line >= 0) line_ = line;
  if (axis >= 0) axis_ = axis;
  if (tick >= 0) tick_ = tick;
  if (tick_length >= 0) tick_len_ = tick_length;
  if (bar_gap >= 0) bar_gap_ = bar_gap;
}

// The red part decides for its whole colour: a negative ar, tr or dr keeps the old one.
void MWinGraph::SetColours(float ar, float ag, float ab, float tr, float tg, float tb, float dr, float dg, float db) {
  if (ar >= 0) axes_colour_ = ColourRGB{ar, ag, ab};
  if (tr >= 0) ticks_colour_ = ColourRGB{tr, tg, tb};
  if (dr >= 0) data_colour_ = ColourRGB{dr, dg, db};
  Rebuild();
}

// Both are fractions of one bar's slot: 0.25 and 0.5 in a slot of 40 put the bar from 10 to 30
// when there is no gap. A width of 0 or less turns the offset off.
void MWinGraph::SetBlocksOffset(float start, float width) {
  offset_on_ = width > 0;
  offset_start_ = start;
  offset_width_ = width;
  Rebuild();
}

char MWinGraph::SetTexts(const ENG_CHAR* top, const ENG_CHAR* bottom, const ENG_CHAR* left, const ENG_CHAR* right) {
  const ENG_CHAR* in[4] = {top, bottom, left, right};
  for (int i = 0; i < 4; i++) texts_[i] = in[i] ? std::string(in[i]).substr(0, 31) : std::string();
  return 1;
}

void MWinGraph::SetVerticalLinesSettings(const MWinGraphVerticalLinesInfo* info) {
  vlines_ = info ? *info : MWinGraphVerticalLinesInfo{};
  Rebuild();
}

char MWinGraph::SetMarks(double hmin, double hmax, int hcount, double vmin, double vmax, int vcount) {
  // A line or area needs two points for its first segment, while a bar stands alone.
  int least = style_ == MWIN_GRAPH_BARS ? 1 : 2;
  if (vmin > vmax || hmin > hmax || hcount < least || vcount < least) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Invalid Parameters");
    return 0;
  }
  hmin_ = hmin;
  hmax_ = hmax;
  hcount_ = hcount;
  vmin_ = vmin;
  vmax_ = vmax;
  vcount_ = vcount;
  values_.assign(static_cast<size_t>(hcount) + 1, 0.0);
  Rebuild();
  return 1;
}

char MWinGraph::SetMarkValue(int k, double value) {
  if (values_.empty()) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Marks not setup");
    return 0;
  }
  if (k < 0 || k >= hcount_) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Invalid horz mark num %d", k);
    return 0;
  }
  // An out of range value is still taken: in a range of 0 to 100, 130 is logged, stored as 100 and
  // the call returns 1.
  if (value < vmin_ || value > vmax_) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Warning - Invalid vert val %f - cropping", value);
    value = value < vmin_ ? vmin_ : vmax_;
  }
  values_[static_cast<size_t>(k)] = value;
  Rebuild();
  return 1;
}

double MWinGraph::GetVertMarkValue(int k) const {
  if (values_.empty()) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Marks not setup");
    return 0;
  }
  if (k < 0 || k >= hcount_) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Invalid horz mark num %d", k);
    return 0;
  }
  return values_[static_cast<size_t>(k)];
}

void MWinGraph::PositionUpdated() {
  Rebuild();
  MWinButton::PositionUpdated();
}

void MWinGraph::Rebuild() {
  axes_.Clear();
  ticks_.Clear();
  grid_.Clear();
  data_.Clear();
  lines_.clear();
  hmarks_.clear();
  vmarks_.clear();
  float e = inset_, a = axis_, d = tick_, g = tick_len_, z = line_, u = bar_gap_;
  // The plot area is the button less the inset, and ya, the top of the horizontal axis, is the
  // base line for the data. A 200 by 100 button at 0, 0 with inset 10 and axis 2 gives x 10 to
  // 190, y 10 to 90 and ya 88.
  float x0 = actual_.x + e, x1 = actual_.x + actual_.width - e;
  float y0 = actual_.y + e, y1 = actual_.y + actual_.height - e;
  float ya = y1 - a;
  ColourRGBA ac{axes_colour_.r, axes_colour_.g, axes_colour_.b, 1};
  ColourRGBA tc{ticks_colour_.r, ticks_colour_.g, ticks_colour_.b, 1};
  ColourRGBA dc{data_colour_.r, data_colour_.g, data_colour_.b, 1};
  axes_.Rect(x0, y0, x0 + a, y1, ac);
  axes_.Rect(x0, ya, x1, y1, ac);
  // The two tick shapes at the origin; drawing moves them to each mark.
  ticks_.Rect(x0 - g, -d / 2, x0, d / 2, tc);
  ticks_.Rect(-d / 2, y1, d / 2, y1 + g, tc);
  int N = hcount_;
  // L counts the slots between marks: five values give four segments and five marks as a line, but
  // five slots and six marks as bars.
  int L = style_ == MWIN_GRAPH_BARS ? N : N - 1;
  if (L > 0) {
    for (int k = 0; k <= L; k++) hmarks_.push_back(x0 + d / 2 + static_cast<float>(k) * (x1 - x0 - d) / L);
  }
  // The first mark is the bottom one. A count of 1, allowed for bars, gets none, as the spacing
  // divides by vcount_ - 1.
  for (int b = 0; b < vcount_ && vcount_ > 1; b++) {
    vmarks_.push_back(y1 - d / 2 - static_cast<float>(b) * (y1 - y0 - d) / static_cast<float>(vcount_ - 1));
  }
  if (L > 0 && static_cast<int>(values_.size()) >= N) {
    float s = (x1 - x0 - a) / static_cast<float>(L);
    auto yv = [&](int k) {
      // SetMarks allows equal limits, and this avoids dividing by zero then. Otherwise 25 in a
      // range of 0 to 100, with ya 88 and y0 10, lands at 88 - 0.25 * 78 = 68.5.
      if (vmax_ == vmin_) return ya;
      double t = (values_[static_cast<size_t>(k)] - vmin_) / (vmax_ - vmin_);
      return static_cast<float>(ya - t * (ya - y0));
    };
    for (int k = 0; k < L; k++) {
      float xk = x0 + a + static_cast<float>(k) * s;
      float yk = yv(k);
      if (style_ == MWIN_GRAPH_BARS) {
        // Half the gap comes off both sides: a slot of 40 with a gap of 10 leaves a bar of 30.
        float h = s <= u / 2 ? 0 : u / 2;
        float l = xk + h, r = xk + s - h;
        if (offset_on_) {
          l = xk + offset_start_ * s + h;
          r = xk + offset_start_ * s + offset_width_ * s - h;
        }
        data_.Rect(l, yk, r, ya, dc);
      } else {
        float yk1 = yv(k + 1);
        if (style_ == MWIN_GRAPH_AREA) {
          data_.Quad(xk, yk, xk + s, yk1, xk + s, ya, xk, ya, dc);
        } else {
          // The segment is widened by half the thickness to both sides, at right angles to its
          // direction. A level one has angle 0, so ox is 0 and oy is -2 for a thickness of 4.
          float ang = std::atan2(yk1 - yk, s);
          float ox = std::sin(ang) * z / 2, oy = -std::cos(ang) * z / 2;
          data_.Quad(xk + ox, yk + oy, xk + s + ox, yk1 + oy, xk + s - ox, yk1 - oy, xk - ox, yk - oy, dc);
        }
      }
    }
  }
  if (vlines_.on) {
    double R = vmax_ - vmin_;
    const double steps[][2] = {{200000, 100000}, {20000, 10000}, {2000, 1000}, {200, 100}, {20, 10},
                               {2, 1},           {0.2, 0.1},     {0.02, 0.01}, {0.002, 0.001}};
    double step = 0;
    // The first threshold below the range wins and the step is half of it: a range of 100 is above
    // 20 but not above 200, so the step is 10. A range of 0.002 or less gets no lines.
    for (const auto& st : steps) {
      if (R > st[0]) {
        step = st[1];
        break;
      }
    }
    if (step > 0) {
      double hi = vmax_, lo = vmin_;
      while (hi > step) hi -= step;
      while (lo > step) lo -= step;
      // For 0 to 100, hi comes down to 10 and lo stays 0, so count is 9: lines at 10 to 90, none
      // at the top. The step stops growing at 100000, so 0 to 5000000 gives 49 and is refused
      // below.
      int count = static_cast<int>((vmax_ - hi - (vmin_ - lo)) / step);
      if (count > 20) {
        DebugErrorAlt(__PRETTY_FUNCTION__, "VLines problem");
      } else {
        ColourRGBA lc{vlines_.r, vlines_.g, vlines_.b, vlines_.a};
        for (int m = 1; m <= count; m++) {
          double v = m * step;
          float y = static_cast<float>(y1 - d / 2 + ((v - vmin_) / R) * (y0 - ya));
          grid_.Rect(x0, y - vlines_.thickness / 2, x1, y + vlines_.thickness / 2, lc);
          MWinGraphLine line;
          line.y = y;
          std::snprintf(line.label, sizeof(line.label), vlines_.label_kind == 2 ? "%.2f" : "%.0f", v);
          lines_.push_back(line);
        }
      }
    }
  }
  // The top and bottom texts mark the ends of the vertical axis, left and right those of the
  // horizontal one, 3 units beyond the ticks.
  text_pos_[0][0] = x0 - g - 3;
  text_pos_[0][1] = y0;
  text_pos_[1][0] = x0 - g - 3;
  text_pos_[1][1] = ya;
  text_pos_[2][0] = x0 + a;
  text_pos_[2][1] = y1 + g + 3;
  text_pos_[3][0] = x1;
  text_pos_[3][1] = y1 + g + 3;
  if (mwin_) mwin_->RenderNeeded();
}

// Builds a box 200 wide so that the alignment lands on x: right aligned at 300 it runs from 100 to
// 300. Without a font a height of 10 is assumed.
void MWinGraph::RenderLabel(const char* text, float x, float y, MWinTextAlign align, int v) {
  if (!text || !text[0] || !mwin_) return;
  EngFont* font = GetTextFont();
  float h = font ? MWinDeviceFontHeight(font) : 10;
  // v: 0 centred on y, 1 lower edge on y, 2 below y.
  float top = v == 0 ? y - h / 2 : v == 1 ? y - h : y;
  float w = 200;
  float left = align == MWIN_ALIGN_RIGHT ? x - w : align == MWIN_ALIGN_CENTRE ? x - w / 2 : x;
  mwin_->RenderText(font_num_, align, 0, left, top, w, h, nullptr, text, 0, 1, 0);
}

void MWinGraph::Render() {
  if (!on_screen_ || !PrepareForRender()) return;
  RenderNormalBack(GetRenderState());
  RestoreAfterRenderAreaCrop();
  if (frame_) MWinDeviceDrawTriangles(axes_.xy.data(), axes_.colours.data(), axes_.Count());
  if (marks_ > 0 && ticks_.Count() == 4) {
    // The horizontal tick moves along the vertical marks, the vertical one along the horizontal marks.
    MWinGraphTriangles moved;
    // Copies one tick, two triangles, to a mark: first is 0 for the vertical axis and 2 for the
    // horizontal one. Odd entries are y.
    auto place = [&](int first, float dx, float dy) {
      for (int t = first; t < first + 2; t++) {
        float p[6];
        for (int i = 0; i < 6; i++) p[i] = ticks_.xy[static_cast<size_t>(t) * 6 + i] + (i % 2 ? dy : dx);
        moved.xy.insert(moved.xy.end(), p, p + 6);
        moved.colours.push_back(ticks_.colours[static_cast<size_t>(t)]);
      }
    };
    for (size_t i = 0; i < vmarks_.size(); i++) {
      if (marks_ == 1 && i != 0 && i + 1 != vmarks_.size()) continue;
      place(0, 0, vmarks_[i]);
    }
    for (size_t i = 0; i < hmarks_.size(); i++) {
      if (marks_ == 1 && i != 0 && i + 1 != hmarks_.size()) continue;
      place(2, hmarks_[i], 0);
    }
    MWinDeviceDrawTriangles(moved.xy.data(), moved.colours.data(), moved.Count());
  }
  MWinDeviceDrawTriangles(grid_.xy.data(), grid_.colours.data(), grid_.Count());
  MWinDeviceDrawTriangles(data_.xy.data(), data_.colours.data(), data_.Count());
  UpdateTextFontColourAndScale();
  RenderLabel(texts_[0].c_str(), text_pos_[0][0], text_pos_[0][1], MWIN_ALIGN_RIGHT, 0);
  RenderLabel(texts_[1].c_str(), text_pos_[1][0], text_pos_[1][1], MWIN_ALIGN_RIGHT, 1);
  RenderLabel(texts_[2].c_str(), text_pos_[2][0], text_pos_[2][1], MWIN_ALIGN_CENTRE, 2);
  RenderLabel(texts_[3].c_str(), text_pos_[3][0], text_pos_[3][1], MWIN_ALIGN_CENTRE, 2);
  if (vlines_.on && vlines_.labels_on) {
    EngFont* font = GetTextFont();
    if (font) {
      // This changes the font itself, so the button's own scale and colour are set again after the
      // loop.
      MWinDeviceFontSetScale(font, vlines_.label_scale_x, vlines_.label_scale_y);
      MWinDeviceFontSetColour(font, ColourRGBA{vlines_.label_r, vlines_.label_g, vlines_.label_b, vlines_.label_a});
    }
    for (const MWinGraphLine& l : lines_) {
      // Line labels within 20 units of the top or bottom text position are left out, which keeps
      // them from overprinting those texts.
      if (l.y > text_pos_[0][1] + 20 && l.y < text_pos_[1][1] - 20) {
        RenderLabel(l.label, text_pos_[0][0], l.y, MWIN_ALIGN_RIGHT, 0);
      }
    }
    UpdateTextFontColourAndScale();
  }
}
