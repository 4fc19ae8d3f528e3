// VHS III's kernel table in the kernel check. The routines work on 16-bit samples, so each
// call copies the random rows into samples of the working range in scratch memory (kept off
// the 16-byte grid by an even amount, as rows inside a working plane are), runs the routine
// there and copies its samples back into the output rows. A routine that writes past its
// samples in scratch spoils its first output byte, so the check sees it.
#include <cstring>
#include <vector>

#include "filters/noise/division_table.h"
#include "filters/noise/vhs_iii_kernels.h"
#include "tests/kernels/kernel_check.h"

namespace {

using kernel_check::Routine;
using kernel_check::Rows;
using K = VhsIIIKernels;

constexpr int32_t kLargestSum = kVhsLargestSample * 11;

// The division table of each weight (1, 4, 8), built once.
const int16_t* TableFor(int32_t weight) {
  static std::vector<int16_t> tables[9];
  std::vector<int16_t>& table = tables[weight];
  if (table.empty()) {
    table.resize(2 * kLargestSum + 1);
    FillDivisionTable(table.data(), -kLargestSum, kLargestSum, weight + 3, kVhsLargestSample);
  }
  return table.data() + kLargestSum;
}

const VhsIIITables& Tables() {
  static const VhsIIITables tables = [] {
    VhsIIITables t;
    BuildVhsIIITables(t);
    return t;
  }();
  return tables;
}

// Samples of scratch memory laid out one area after another, each followed by a guard.
class Areas {
 public:
  Areas(Rows& rows, int count, int32_t samples)
      : rows_(rows), samples_(samples), stride_(((2 * samples + 15) & ~15) + 32) {
    base_ = rows.scratch(static_cast<size_t>(stride_) * count + 16) + 6;
  }
  int16_t* operator[](int i) const { return reinterpret_cast<int16_t*>(base_ + stride_ * i); }
  // A sample of the working range from two random bytes: luminance 0 … 4080, chrominance
  // −4080 … 4080; neighbouring bytes give neighbouring samples.
  void Fill(int i, const uint8_t* bytes, bool chroma) const {
    for (int32_t x = 0; x < samples_; ++x) {
      const int32_t fine = 16 * bytes[x] + (bytes[(x + 1) % samples_] & 15);
      const int32_t value = chroma ? 2 * fine - kVhsLargestSample : fine;
      (*this)[i][x] = static_cast<int16_t>(value > kVhsLargestSample ? kVhsLargestSample : value);
    }
  }
  // Copies the samples of area i into output row j; bytes past them come from input 0.
  void Out(int i, int j) const {
    uint8_t* out = rows_.out(j);
    std::memcpy(out, rows_.in(0), static_cast<size_t>(rows_.n));
    std::memcpy(out, (*this)[i], 2 * static_cast<size_t>(samples_));
    const uint8_t* guard = reinterpret_cast<const uint8_t*>((*this)[i] + samples_);
    for (int b = 0; b < 16; ++b)
      if (guard[b] != 0 && rows_.n > 0) out[0] ^= 0xFF;
  }

 private:
  Rows& rows_;
  int32_t samples_;
  ptrdiff_t stride_;
  uint8_t* base_;
};

VhsRuleSet RulesOfCall(int u) { return {u >= 4, true, u >= 3}; }

kernel_check::Line<K> LumaLine(const char* name, int32_t l1, int32_t l2, int32_t weight, int u) {
  const VhsNoiseParams p{{16 * l1, 16 * l2}, weight, RulesOfCall(u), TableFor(weight)};
  return Routine(name, &K::lumaFilter, {.inputs = 6, .outputs = 2}, [p](auto f, Rows& r) {
    const int32_t m = r.n / 2;
    Areas a(r, 8, m);
    for (int i = 0; i < 6; ++i) a.Fill(i, r.in(i), false);
    f(VhsWindowRows{{a[0], a[1], a[2], a[3], a[4]}}, a[5], a[6], m, p);
    a.Out(6, 0);
    a.Out(5, 1);
  });
}

kernel_check::Line<K> ChromaLine(const char* name, int32_t l1, int32_t l2, int32_t weight, int u) {
  const VhsNoiseParams p{{16 * l1, 16 * l2}, weight, RulesOfCall(u), TableFor(weight)};
  return Routine(name, &K::chromaFilter, {.inputs = 12, .outputs = 4}, [p](auto f, Rows& r) {
    const int32_t m = r.n / 2;
    Areas a(r, 14, m);
    for (int i = 0; i < 12; ++i) a.Fill(i, r.in(i), true);
    f(VhsWindowRows{{a[0], a[1], a[2], a[3], a[4]}}, VhsWindowRows{{a[5], a[6], a[7], a[8], a[9]}},
      a[10], a[11], a[12], a[13], m, p);
    a.Out(12, 0);
    a.Out(13, 1);
    a.Out(10, 2);
    a.Out(11, 3);
  });
}

kernel_check::Line<K> TransientLine(const char* name, VhsDtiParams p, bool chroma) {
  return Routine(name, &K::transient, {.inputs = 1}, [p, chroma](auto f, Rows& r) {
    const int32_t m = r.n / 2;
    Areas a(r, 2, m);
    a.Fill(0, r.in(0), chroma);
    f(a[0], a[1], m, p);
    a.Out(1, 0);
  });
}

template <auto Slot>
kernel_check::Line<K> RgbInLine(const char* name) {
  return Routine(name, Slot, {.inputs = 1, .outputs = 3}, [](auto f, Rows& r) {
    const int32_t pixels = r.n / 4;
    Areas a(r, 3, 2 * pixels);
    f(r.in(0), a[0], a[1], a[2], pixels, Tables());
    for (int c = 0; c < 3; ++c) a.Out(c, c);
  });
}

template <auto Slot>
kernel_check::Line<K> RgbOutLine(const char* name) {
  return Routine(name, Slot, {.inputs = 3}, [](auto f, Rows& r) {
    const int32_t pixels = r.n / 4;
    Areas a(r, 3, pixels);
    a.Fill(0, r.in(0), false);
    a.Fill(1, r.in(1), true);
    a.Fill(2, r.in(2), true);
    std::memcpy(r.out(0), r.in(0), static_cast<size_t>(r.n));
    f(a[0], a[1], a[2], r.out(0), pixels, Tables());
  });
}

kernel_check::Line<K> PlaneInLine(const char* name, bool chroma) {
  return Routine(name, &K::planeIn, {.inputs = 1}, [chroma](auto f, Rows& r) {
    const int32_t m = r.n / 2;
    Areas a(r, 1, m);
    f(r.in(0), a[0], m, chroma);
    a.Out(0, 0);
  });
}

kernel_check::Line<K> PlaneOutLine(const char* name, bool chroma) {
  return Routine(name, &K::planeOut, {.inputs = 1}, [chroma](auto f, Rows& r) {
    Areas a(r, 1, r.n);
    a.Fill(0, r.in(0), chroma);
    f(a[0], r.out(0), r.n, chroma);
  });
}

const kernel_check::Registration kVhsIII{
    "VHS III",
    &InitVhsIIIKernels,
    {
        RgbInLine<&K::rgbInBy4>("rgbInBy4"),
        RgbInLine<&K::rgbInBy8>("rgbInBy8"),
        RgbOutLine<&K::rgbOutBy4>("rgbOutBy4"),
        RgbOutLine<&K::rgbOutBy8>("rgbOutBy8"),
        PlaneInLine("planeIn luminance", false),
        PlaneInLine("planeIn chrominance", true),
        PlaneOutLine("planeOut luminance", false),
        PlaneOutLine("planeOut chrominance", true),
        LumaLine("lumaFilter defaults", 5, 8, 1, 4),
        LumaLine("lumaFilter first call", 5, 8, 1, 2),
        LumaLine("lumaFilter second call", 12, 20, 4, 3),
        LumaLine("lumaFilter exact", 0, 0, 4, 4),
        LumaLine("lumaFilter wide", 65535, 65535, 8, 4),
        ChromaLine("chromaFilter defaults", 14, 20, 4, 4),
        ChromaLine("chromaFilter first call", 14, 20, 4, 2),
        ChromaLine("chromaFilter mode 3", 40, 60, 8, 4),
        ChromaLine("chromaFilter mode 1", 3, 4, 1, 3),
        TransientLine("transient luminance", {5, 3, 3200, 1280, 1920, 768, false}, false),
        TransientLine("transient chrominance", {8, 4, 1600, 400, 800, 200, false}, true),
        TransientLine("transient test mode", {8, 2, 1600, 48, 400, 12, true}, true),
        TransientLine("transient long window", {40, 40, 4000, 100, 4000, 100, false}, false),
        TransientLine("transient wide levels", {2, 2, 1048560, 0, 1048560, 0, true}, false),
    }};

}  // namespace
