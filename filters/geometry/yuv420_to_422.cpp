#include "filters/geometry/yuv420_to_422.h"

#include <cstring>

namespace {

// Writes output rows: luma copied, chroma weighed from the 4:2:0 chroma rows named by index.
class RowWriter {
 public:
  RowWriter(const Picture420& source, const Picture422& destination, const ConversionTools& tools,
            AdaptiveStyle style, uint8_t threshold)
      : in_(source),
        out_(destination),
        kernels_(*tools.kernels),
        tables_(*tools.tables),
        style_(style),
        threshold_(threshold),
        chromaWidth_((source.width + 1) / 2) {}

  // Output row y from chroma rows near and far with one weight.
  void Fixed(int32_t y, int32_t near, int32_t far, ChromaWeight weight) const {
    const ChromaTaps taps = Taps(near, far);
    if (out_.layout == Layout422::Planar) {
      CopyLuma(y);
      kernels_.weigh[weight](Out(1, y), taps.cbNear, taps.cbFar, chromaWidth_, tables_);
      kernels_.weigh[weight](Out(2, y), taps.crNear, taps.crFar, chromaWidth_, tables_);
    } else {
      kernels_.pack[Order()][weight](Out(0, y), Luma(y), taps, in_.width, tables_);
    }
  }

  // Output row y of the adaptive modes: combed columns (a flag in either row) from the combed
  // taps and weight, the others by weight P from the progressive taps.
  void Adaptive(int32_t y, int32_t combedNear, int32_t combedFar, ChromaWeight combedWeight,
                int32_t progressiveNear, int32_t progressiveFar, const uint8_t* flagsA,
                const uint8_t* flagsB) const {
    const AdaptiveTaps taps{Taps(combedNear, combedFar), Taps(progressiveNear, progressiveFar),
                            flagsA, flagsB};
    if (out_.layout == Layout422::Planar) {
      CopyLuma(y);
      const auto weigh = kernels_.weighAdaptive[style_][combedWeight];
      weigh(Out(1, y),
            {taps.combed.cbNear, taps.combed.cbFar, taps.progressive.cbNear, taps.progressive.cbFar,
             flagsA, flagsB},
            chromaWidth_, tables_);
      weigh(Out(2, y),
            {taps.combed.crNear, taps.combed.crFar, taps.progressive.crNear, taps.progressive.crFar,
             flagsA, flagsB},
            chromaWidth_, tables_);
    } else {
      kernels_.packAdaptive[style_][Order()][combedWeight](Out(0, y), Luma(y), taps, in_.width,
                                                           tables_);
    }
  }

  // The comb flags of chroma row k, judged against rows k - 1 and k + 1.
  void Judge(int32_t k, uint8_t* flags) const {
    const JudgeRows rows{Cb(k - 1), Cb(k), Cb(k + 1), Cr(k - 1), Cr(k), Cr(k + 1)};
    kernels_.judge(flags, rows, threshold_, chromaWidth_);
  }

 private:
  const uint8_t* Luma(int32_t y) const { return in_.luma + in_.lumaPitch * y; }
  const uint8_t* Cb(int32_t k) const { return in_.cb + in_.cbPitch * k; }
  const uint8_t* Cr(int32_t k) const { return in_.cr + in_.crPitch * k; }
  uint8_t* Out(int plane, int32_t y) const { return out_.data[plane] + out_.pitch[plane] * y; }
  ChromaTaps Taps(int32_t near, int32_t far) const {
    return {Cb(near), Cb(far), Cr(near), Cr(far)};
  }
  PackedOrder Order() const { return out_.layout == Layout422::Yuyv ? OrderYuyv : OrderUyvy; }
  void CopyLuma(int32_t y) const {
    std::memcpy(Out(0, y), Luma(y), static_cast<size_t>(in_.width));
  }

  const Picture420& in_;
  const Picture422& out_;
  const AutoYuy2Kernels& kernels_;
  const ChromaWeightTables& tables_;
  const AdaptiveStyle style_;
  const uint8_t threshold_;
  const int32_t chromaWidth_;
};

void Progressive(const RowWriter& write, int32_t h) {
  const int32_t last = h / 2 - 1;
  write.Fixed(0, 0, 0, CopyNear);
  for (int32_t y = 1; y + 1 < h; ++y) {
    const int32_t k = y / 2;
    if ((y & 1) != 0) {
      write.Fixed(y, k, k + 1, WeightP);
    } else {
      write.Fixed(y, k, k - 1, WeightP);
    }
  }
  write.Fixed(h - 1, last, last, CopyNear);
}

// Rows 0 to 3 and h - 4 to h - 1, the same in the interlaced and adaptive modes.
void InterlacedEdges(const RowWriter& write, int32_t h) {
  const int32_t c = h / 2;
  write.Fixed(0, 0, 0, CopyNear);
  write.Fixed(1, 1, 1, CopyNear);
  write.Fixed(2, 0, 2, WeightR);
  write.Fixed(3, 1, 3, WeightQ);
  write.Fixed(h - 4, c - 2, c - 4, WeightQ);
  write.Fixed(h - 3, c - 1, c - 3, WeightR);
  write.Fixed(h - 2, c - 2, c - 2, CopyNear);
  write.Fixed(h - 1, c - 1, c - 1, CopyNear);
}

void Interlaced(const RowWriter& write, int32_t h) {
  InterlacedEdges(write, h);
  for (int32_t m = 1; m < h / 4 - 1; ++m) {
    write.Fixed(4 * m, 2 * m, 2 * m - 2, WeightQ);
    write.Fixed(4 * m + 1, 2 * m + 1, 2 * m - 1, WeightR);
    write.Fixed(4 * m + 2, 2 * m, 2 * m + 2, WeightR);
    write.Fixed(4 * m + 3, 2 * m + 1, 2 * m + 3, WeightQ);
  }
}

// Each group of four rows finds the flags of chroma rows 2m - 1 and 2m from the group before;
// the row of 2m - 1 is free after output row 4m and takes 2m + 1, the spare row takes 2m + 2,
// and the row of 2m becomes the next group's spare.
void Adaptive(const RowWriter& write, int32_t h, uint8_t* const (&flagRows)[3]) {
  InterlacedEdges(write, h);
  uint8_t* older = flagRows[0];  // comb(2m - 1)
  uint8_t* newer = flagRows[1];  // comb(2m)
  uint8_t* spare = flagRows[2];
  write.Judge(1, older);
  write.Judge(2, newer);
  for (int32_t m = 1; m < h / 4 - 1; ++m) {
    const int32_t k = 2 * m;
    write.Adaptive(4 * m, k, k - 2, WeightQ, k, k - 1, older, newer);
    uint8_t* const third = older;  // comb(2m + 1)
    write.Judge(k + 1, third);
    write.Adaptive(4 * m + 1, k + 1, k - 1, WeightR, k, k + 1, newer, third);
    write.Adaptive(4 * m + 2, k, k + 2, WeightR, k + 1, k, newer, third);
    uint8_t* const fourth = spare;  // comb(2m + 2)
    write.Judge(k + 2, fourth);
    write.Adaptive(4 * m + 3, k + 1, k + 3, WeightQ, k + 1, k + 2, third, fourth);
    spare = newer;
    older = third;
    newer = fourth;
  }
}

}  // namespace

void Convert420To422(const Picture420& source, const Picture422& destination,
                     ChromaInterpolation mode, uint8_t threshold, const ConversionTools& tools) {
  const int32_t h = source.height;
  RowWriter write(source, destination, tools,
                  mode == ChromaInterpolation::Test ? Paint : Interpolate, threshold);
  switch (mode) {
    case ChromaInterpolation::Interlaced:
      Interlaced(write, h);
      break;
    case ChromaInterpolation::Automatic:
    case ChromaInterpolation::Test:
      Adaptive(write, h, tools.flagRows);
      break;
    default:
      Progressive(write, h);
      break;
  }
}
