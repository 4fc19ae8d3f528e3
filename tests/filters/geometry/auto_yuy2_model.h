// What Auto YUY2 must give, written sample by sample from its rules: every output chroma sample
// from its own formula, the comb judgement made afresh for every place it is asked about.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "host/frame_buffer.h"

namespace auto_yuy2_model {

// Works out the 4:2:2 picture expected from a 4:2:0 source, as an answer to hold a filter's output
// against. P, Q and R are rounded weighted means of two chroma samples, the first argument
// weighing more. Expected goes through the output rows and chroma columns, asks Painted first, and
// otherwise takes both chroma samples from Chroma, which chooses Progressive or InterlacedRow by
// the mode and by Combed. The model keeps a reference to the source, so the source must outlive
// it.
inline int P(int a, int b) { return (3 * a + b + 2) >> 2; }
inline int Q(int a, int b) { return (7 * a + b + 4) >> 3; }
inline int R(int a, int b) { return (5 * a + 3 * b + 4) >> 3; }

class Model {
 public:
  // A mode above 3 falls back to 0, so mode 9 is expected to convert like progressive.
  Model(const tovra::Frame& source, int mode, int threshold)
      : source_(source), mode_(mode > 3 ? 0 : mode), threshold_(threshold) {}

  // The frame the filter must write in `format` (YUYV, UYVY or YUV422Planar).
  tovra::Frame Expected(int32_t format) const {
    const int32_t w = source_.width(), h = source_.height();
    tovra::Frame out(format, w, h);
    // Rounds up so an odd width keeps its last column: width 5 gives 3 chroma columns.
    const int32_t cw = (w + 1) / 2;
    for (int32_t y = 0; y < h; ++y) {
      const uint8_t* luma = source_.Row(0, y);
      for (int32_t i = 0; i < cw; ++i) {
        // A painted place skips Chroma; its -1 never reaches the output, because each use below
        // picks the constant instead.
        const bool painted = Painted(y, i);
        const int cb = painted ? -1 : Chroma(1, y, i);
        const int cr = painted ? -1 : Chroma(2, y, i);
        if (format == YUV422Planar) {
          out.Row(1, y)[i] = static_cast<uint8_t>(painted ? 239 : cb);
          out.Row(2, y)[i] = static_cast<uint8_t>(painted ? 239 : cr);
          continue;
        }
        const uint8_t y0 = painted ? 180 : luma[2 * i];
        // The last pair of an odd width has no second sample, so it repeats the first: with w = 5
        // and i = 2, index 5 is outside and index 4 is used.
        const uint8_t y1 = painted ? 180 : luma[2 * i + 1 < w ? 2 * i + 1 : 2 * i];
        const auto u = static_cast<uint8_t>(painted ? 128 : cb);
        const auto v = static_cast<uint8_t>(painted ? 128 : cr);
        uint8_t* pair = out.Row(0, y) + 4 * i;
        if (format == YUYV) {
          pair[0] = y0, pair[1] = u, pair[2] = y1, pair[3] = v;
        } else {
          pair[0] = u, pair[1] = y0, pair[2] = v, pair[3] = y1;
        }
      }
      // Planar luma is copied untouched even where the chroma is painted.
      if (format == YUV422Planar)
        for (int32_t x = 0; x < w; ++x) out.Row(0, y)[x] = luma[x];
    }
    return out;
  }

 private:
  int C(int plane, int32_t k, int32_t i) const { return source_.Row(plane, k)[i]; }

  // Needs a chroma row on both sides of k. In 60, 200, 60 both differences are 140, which passes
  // at threshold 4 and fails at 141. The strict comparisons keep flat chroma out even at threshold
  // 0.
  bool Extremum(int plane, int32_t k, int32_t i) const {
    const int above = C(plane, k - 1, i), middle = C(plane, k, i), below = C(plane, k + 1, i);
    const bool far =
        std::abs(above - middle) >= threshold_ && std::abs(below - middle) >= threshold_;
    return far && ((middle < above && middle < below) || (middle > above && middle > below));
  }
  bool Comb(int32_t k, int32_t i) const { return Extremum(1, k, i) || Extremum(2, k, i); }

  // Rows 4 to h - 5 of the adaptive modes: is the place combed?
  bool Combed(int32_t y, int32_t i) const {
    const int32_t h = source_.height();
    // These bounds keep Extremum inside the plane: at h = 12 only rows 4 to 7 remain, which look
    // at chroma rows 0 to 5 of 6.
    if (mode_ < 2 || y < 4 || y >= h - 4) return false;
    const int32_t m = y / 4;
    // The two chroma rows judged are the same two that Progressive would blend for this output
    // row.
    switch (y % 4) {
      case 0:
        return Comb(2 * m - 1, i) || Comb(2 * m, i);
      case 3:
        return Comb(2 * m + 1, i) || Comb(2 * m + 2, i);
      default:
        return Comb(2 * m, i) || Comb(2 * m + 1, i);
    }
  }
  bool Painted(int32_t y, int32_t i) const { return mode_ == 3 && Combed(y, i); }

  int Progressive(int plane, int32_t y, int32_t i) const {
    const int32_t h = source_.height(), k = y / 2;
    if (y == 0) return C(plane, 0, i);
    if (y == h - 1) return C(plane, h / 2 - 1, i);
    // Odd rows lean towards the chroma row below, even rows towards the one above: row 1 blends
    // chroma rows 0 and 1, row 2 blends 1 and 0.
    return (y % 2 != 0) ? P(C(plane, k, i), C(plane, k + 1, i))
                        : P(C(plane, k, i), C(plane, k - 1, i));
  }

  int InterlacedRow(int plane, int32_t y, int32_t i) const {
    const int32_t h = source_.height(), c = h / 2;
    if (y < 2) return C(plane, y, i);
    if (y >= h - 2) return C(plane, c - 2 + (y - (h - 2)), i);
    // Rows 2 and 3 use the formulas the switch gives for m = 0.
    if (y == 2) return R(C(plane, 0, i), C(plane, 2, i));
    if (y == 3) return Q(C(plane, 1, i), C(plane, 3, i));
    const int32_t m = y / 4;
    // Both rows of a blend have the same parity, so the fields never mix: row 4 takes chroma rows
    // 2 and 0, row 5 takes 3 and 1.
    switch (y % 4) {
      case 0:
        return Q(C(plane, 2 * m, i), C(plane, 2 * m - 2, i));
      case 1:
        return R(C(plane, 2 * m + 1, i), C(plane, 2 * m - 1, i));
      case 2:
        return R(C(plane, 2 * m, i), C(plane, 2 * m + 2, i));
      default:
        return Q(C(plane, 2 * m + 1, i), C(plane, 2 * m + 3, i));
    }
  }

  int Chroma(int plane, int32_t y, int32_t i) const {
    const int32_t h = source_.height();
    switch (mode_) {
      case 0:
        return Progressive(plane, y, i);
      case 1:
        return InterlacedRow(plane, y, i);
      default:
        if (y < 4 || y >= h - 4 || Combed(y, i)) return InterlacedRow(plane, y, i);
        return Progressive(plane, y, i);
    }
  }

  const tovra::Frame& source_;
  int mode_;
  int threshold_;
};

}  // namespace auto_yuy2_model
