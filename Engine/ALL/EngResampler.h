// Two-pass image resampler: resizes an 8-bit-per-channel picture to any other
// size, first along rows and then along columns, with a triangle filter whose
// support widens when the picture shrinks. Weights are fixed point with 65535
// standing for 1.0, so a uniform area of 255 comes out as 254 and results are
// rounded down.
#pragma once

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "EngDebug.h"
#include "EngTypes.h"

// The bilinear (triangle) filter: width 1.
class CBilinearFilter {
 public:
  // The distance at which Filter reaches zero. CalcContributions sizes its window from it, so the
  // two must agree.
  static double GetWidth() { return 1.0; }
  static double Filter(double dist) {
    dist = std::fabs(dist);
    return dist < 1.0 ? 1.0 - dist : 0.0;
  }
};

// Weights of one output sample: source samples first..last.
struct ContributionType {
  // Weights[0] belongs to source sample Left, so sample i is found at Weights[i - Left].
  EngInt32* Weights;
  EngInt32 Left;
  EngInt32 Right;
};

// The weights for one axis: LineLength entries, one per output sample, each owning an array of
// WindowSize weights. Release it with FreeContributions.
struct LineContribType {
  ContributionType* ContribRow;
  EngUInt32 WindowSize;
  EngUInt32 LineLength;
};

// Called with a percentage (0 to 99); answering false cancels the scale.
typedef bool (*ProgressAndAbortCallBack)(EngUInt8 percent);

// FilterClass must supply static GetWidth and Filter. Scale runs HorizScale into a temporary
// picture and VertScale from there into the destination, and each pass builds its own table with
// CalcContributions. The pixel size and the cancelled flag are members set anew by each Scale, so
// one object can serve only one Scale at a time.
template <class FilterClass>
class C2PassScale {
 public:
  explicit C2PassScale(EngUInt32 pixel_size, ProgressAndAbortCallBack callback = nullptr)
      : m_pixel_size(pixel_size), m_callback(callback), m_cancelled(false) {}
  virtual ~C2PassScale() {}

  // Resizes src into the caller's dst and answers dst; null when cancelled, when
  // the pixel size is above 4 or when no memory is left.
  EngUInt8* Scale(const EngUInt8* src, EngUInt32 pixel_size, EngUInt32 src_width, EngUInt32 src_pitch,
                  EngUInt32 src_height, EngUInt8* dst, EngUInt32 dst_width, EngUInt32 dst_pitch,
                  EngUInt32 dst_height, EngUInt8 flip) {
    m_pixel_size = pixel_size;
    m_cancelled = false;
    if (pixel_size > 4 || pixel_size == 0) {
      // The accumulators hold four channels; more would overrun them.
      DebugErrorAlt("Scale", "size of pixel is too big");
      return nullptr;
    }
    if (!src || !dst || src_width == 0 || src_height == 0 || dst_width == 0 || dst_height == 0) {
      DebugStandardError("Scale", BAPA);
      return nullptr;
    }
    // The temporary picture has the output's row length but the source's row count. Scaling 100x80
    // to 50x40 with an output pitch of 200 bytes needs 200 * 80 = 16000 bytes.
    EngUInt8* temp = static_cast<EngUInt8*>(malloc(static_cast<size_t>(dst_pitch) * src_height));
    if (!temp) {
      DebugStandardError("Scale", OMEM);
      return nullptr;
    }
    HorizScale(src, src_width, src_pitch, src_height, temp, dst_width, dst_pitch);
    // Set by the callback or by a failed weight table. The destination has not been touched at
    // this point.
    if (m_cancelled) {
      free(temp);
      return nullptr;
    }
    VertScale(temp, dst_width, dst_pitch, src_height, dst, dst_height, dst_pitch, flip);
    free(temp);
    // A cancel in the second pass answers null too, but leaves the columns already done in dst.
    return m_cancelled ? nullptr : dst;
  }

  // The weight table for out_size outputs from in_size inputs at scale
  // (out_size / in_size). Null when no memory is left.
  LineContribType* CalcContributions(EngUInt32 out_size, EngUInt32 in_size, double scale) {
    double width = FilterClass::GetWidth();
    double fscale = 1.0;
    // When shrinking, the filter is stretched so that each source sample still contributes. At
    // scale 0.5 the width becomes 2, distances are halved before filtering, and the window is 2 *
    // 2 + 2 = 6.
    if (scale < 1.0) {
      width = width / scale;
      fscale = scale;
    }
    EngUInt32 window = 2 * static_cast<EngUInt32>(std::ceil(width)) + 2;
    LineContribType* res = AllocContributions(out_size, window);
    if (!res) return nullptr;
    double* weights = static_cast<double*>(malloc(sizeof(double) * window));
    if (!weights) {
      FreeContributions(res);
      return nullptr;
    }
    for (EngUInt32 i = 0; i < out_size; i++) {
      // The output index mapped back to the source: at scale 0.5, output 3 is centred on source
      // sample 6.
      double center = static_cast<double>(i) / scale;
      EngInt32 left = static_cast<EngInt32>(std::floor(center - width));
      if (left < 0) left = 0;
      EngInt32 right = static_cast<EngInt32>(std::ceil(center + width));
      if (right > static_cast<EngInt32>(in_size) - 1) right = static_cast<EngInt32>(in_size) - 1;
      // The weights buffer and each entry's Weights hold window values, so the inclusive span may
      // not exceed that count.
      if (right - left >= static_cast<EngInt32>(window)) {
        if (left < static_cast<EngInt32>(in_size)) {
          left++;
        } else {
          right--;
        }
      }
      EngInt32 step_left = left;
      EngInt32 first = left;
      EngInt32 last = right;
      EngInt32 count = 0;
      bool found = false;
      double total = 0.0;
      // Collects the contiguous run of non-zero weights. For centre 6 at scale 0.5 the span is 4
      // to 8; samples 4 and 8 weigh nothing, so samples 5, 6 and 7 remain with 0.25, 0.5 and 0.25.
      for (EngInt32 j = left; j <= right; j++) {
        double w = FilterClass::Filter((center - static_cast<double>(j)) * fscale);
        if (w > 0.0) {
          if (!found) first = j;
          found = true;
          weights[count++] = w * fscale;
          total += w * fscale;
        } else if (!found) {
          continue;
        } else {
          last = j - 1;
          // The triangle falls to zero only once on this side, so nothing further can contribute.
          break;
        }
      }
      // Derived from the count, so it also holds when the loop ended at the picture's edge without
      // meeting a zero weight.
      if (found && count > 0) last = first + count - 1;
      // Leaves one valid entry of weight zero, so the scaling loops stay within bounds and write 0
      // for that sample.
      if (!found) {
        DebugErrorAlt("CalcContributions", "Internal Error (A)");
        weights[0] = 0.0;
        count = 1;
        first = last = step_left;
      }
      if (total < 0.0) DebugErrorAlt("CalcContributions", "Internal Error (B)");
      ContributionType& entry = res->ContribRow[i];
      entry.Left = first;
      entry.Right = last;
      for (EngInt32 k = 0; k < count; k++) {
        // Dividing by the total makes up for samples cut off at the edges. At output 0 and scale
        // 0.5 only 0.5 and 0.25 remain, which become two thirds and one third.
        double w = total > 0.0 ? weights[k] / total : weights[k];
        // Truncation keeps the fixed-point sum from exceeding full weight: 0.25, 0.5, 0.25 become
        // 16383, 32767, 16383, or 65533 in all.
        entry.Weights[k] = static_cast<EngInt32>(w * 65535.0);
      }
    }
    free(weights);
    return res;
  }

  LineContribType* AllocContributions(EngUInt32 line_length, EngUInt32 window_size) {
    LineContribType* res = static_cast<LineContribType*>(malloc(sizeof(LineContribType)));
    if (!res) return nullptr;
    res->WindowSize = window_size;
    res->LineLength = line_length;
    // Zeroed so that the Weights pointers not yet allocated are null, which lets FreeContributions
    // release a half-built table.
    res->ContribRow = static_cast<ContributionType*>(calloc(line_length, sizeof(ContributionType)));
    if (!res->ContribRow) {
      free(res);
      return nullptr;
    }
    for (EngUInt32 i = 0; i < line_length; i++) {
      res->ContribRow[i].Weights = static_cast<EngInt32*>(calloc(window_size, sizeof(EngInt32)));
      if (!res->ContribRow[i].Weights) {
        FreeContributions(res);
        return nullptr;
      }
    }
    return res;
  }

  void FreeContributions(LineContribType* p) {
    if (!p) return;
    for (EngUInt32 i = 0; i < p->LineLength; i++) free(p->ContribRow[i].Weights);
    free(p->ContribRow);
    free(p);
  }

  void ScaleRow(const EngUInt8* src, EngUInt8* res, const LineContribType* contrib) {
    for (EngUInt32 x = 0; x < contrib->LineLength; x++) {
      const ContributionType& c = contrib->ContribRow[x];
      // 32 bits are enough: full weight times the largest byte is 65535 * 255 = 16711425.
      EngUInt32 sum[4] = {0, 0, 0, 0};
      for (EngInt32 i = c.Left; i <= c.Right; i++) {
        const EngUInt8* p = src + static_cast<size_t>(i) * m_pixel_size;
        EngUInt32 w = static_cast<EngUInt32>(c.Weights[i - c.Left]);
        for (EngUInt32 ch = 0; ch < m_pixel_size; ch++) sum[ch] += w * p[ch];
      }
      EngUInt8* out = res + static_cast<size_t>(x) * m_pixel_size;
      for (EngUInt32 ch = 0; ch < m_pixel_size; ch++) out[ch] = ToByte(sum[ch]);
    }
  }

  // Produces one output column. The caller has already moved src and res to the wanted pixel, so
  // only the pitches are needed to step through rows.
  void ScaleCol(const EngUInt8* src, EngUInt32 src_pitch, EngUInt8* res, EngUInt32 res_pitch, EngUInt32 res_height,
                const LineContribType* contrib, EngUInt8 flip) {
    for (EngUInt32 y = 0; y < res_height; y++) {
      const ContributionType& c = contrib->ContribRow[y];
      EngUInt32 sum[4] = {0, 0, 0, 0};
      for (EngInt32 i = c.Left; i <= c.Right; i++) {
        const EngUInt8* p = src + static_cast<size_t>(i) * src_pitch;
        EngUInt32 w = static_cast<EngUInt32>(c.Weights[i - c.Left]);
        for (EngUInt32 ch = 0; ch < m_pixel_size; ch++) sum[ch] += w * p[ch];
      }
      // Flipping happens only on writing: with 40 rows, row 0 lands in row 39, while the weights
      // are still looked up by y.
      EngUInt32 out_row = flip ? res_height - 1 - y : y;
      EngUInt8* out = res + static_cast<size_t>(out_row) * res_pitch;
      for (EngUInt32 ch = 0; ch < m_pixel_size; ch++) out[ch] = ToByte(sum[ch]);
    }
  }

  void HorizScale(const EngUInt8* src, EngUInt32 src_width, EngUInt32 src_pitch, EngUInt32 height, EngUInt8* dst,
                  EngUInt32 dst_width, EngUInt32 dst_pitch) {
    if (dst_width == src_width) {
      // With equal pitches the whole block is copied, padding included, so the source must hold a
      // full pitch for its last row as well. Otherwise only the pixel bytes of each row are
      // copied.
      if (src_pitch == dst_pitch) {
        memcpy(dst, src, static_cast<size_t>(src_pitch) * height);
      } else {
        for (EngUInt32 y = 0; y < height; y++)
          memcpy(dst + static_cast<size_t>(y) * dst_pitch, src + static_cast<size_t>(y) * src_pitch,
                 static_cast<size_t>(dst_width) * m_pixel_size);
      }
      return;
    }
    // All rows share the same horizontal mapping, so one table serves the whole pass.
    LineContribType* contrib =
        CalcContributions(dst_width, src_width, static_cast<double>(dst_width) / static_cast<double>(src_width));
    if (!contrib) {
      DebugStandardError("HorizScale", OMEM);
      m_cancelled = true;
      return;
    }
    for (EngUInt32 y = 0; y < height; y++) {
      // Asked before each row, and this pass reports 0 to 49: row 40 of 80 gives 25.
      if (m_callback && !m_callback(static_cast<EngUInt8>(static_cast<double>(y) / height * 50.0))) {
        m_cancelled = true;
        break;
      }
      ScaleRow(src + static_cast<size_t>(y) * src_pitch, dst + static_cast<size_t>(y) * dst_pitch, contrib);
    }
    // Reached after a cancel too, since the loop breaks instead of returning.
    FreeContributions(contrib);
  }

  void VertScale(const EngUInt8* src, EngUInt32 width, EngUInt32 src_pitch, EngUInt32 src_height, EngUInt8* dst,
                 EngUInt32 dst_height, EngUInt32 dst_pitch, EngUInt8 flip) {
    // An equal height with flip still goes through the table. Each output row then has a single
    // source row at weight 65535, so a byte of 200 is written as 199.
    if (src_height == dst_height && !flip) {
      memcpy(dst, src, static_cast<size_t>(src_pitch) * src_height);
      return;
    }
    LineContribType* contrib =
        CalcContributions(dst_height, src_height, static_cast<double>(dst_height) / static_cast<double>(src_height));
    if (!contrib) {
      DebugStandardError("VertScale", OMEM);
      m_cancelled = true;
      return;
    }
    // Works column by column, so progress follows x and runs from 50 to 99.
    for (EngUInt32 x = 0; x < width; x++) {
      if (m_callback && !m_callback(static_cast<EngUInt8>(50 + static_cast<int>(static_cast<double>(x) / width * 50.0)))) {
        m_cancelled = true;
        break;
      }
      ScaleCol(src + static_cast<size_t>(x) * m_pixel_size, src_pitch, dst + static_cast<size_t>(x) * m_pixel_size,
               dst_pitch, dst_height, contrib, flip);
    }
    FreeContributions(contrib);
  }

  // Also true after a pass could not allocate its weight table. Arguments refused by Scale and a
  // failed temporary buffer leave it false.
  bool IsCancelled() const { return m_cancelled; }

 private:
  // The shift divides by 65536, one more than full weight, and the cap keeps a larger sum from
  // wrapping round.
  static EngUInt8 ToByte(EngUInt32 sum) { return sum > 0xFFFFFF ? 255 : static_cast<EngUInt8>(sum >> 16); }

  EngUInt32 m_pixel_size;
  ProgressAndAbortCallBack m_callback;
  bool m_cancelled;
};
