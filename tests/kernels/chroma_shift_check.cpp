// Chroma Shift's kernel table in the kernel check: the RGB rows to YCbCr and back (a row of n
// bytes holds n / 4 pixels), and the in-place masked shift with the luma, Cb and Cr masks of
// both packed layouts, both ways, by distances below and above a vector step; and both chroma
// planes of a row moved at once, opposite ways within and beyond a vector step, and alike.
#include <cstring>

#include "filters/geometry/chroma_shift_kernels.h"
#include "tests/kernels/kernel_check.h"

namespace {

using kernel_check::Routine;
using kernel_check::Rows;
using K = ChromaShiftKernels;

constexpr kernel_check::Shape kInPlace{.inputs = 1};
constexpr kernel_check::Shape kToYcc{.inputs = 1, .outputs = 3};
constexpr kernel_check::Shape kToBgrx{.inputs = 3};

const ChromaShiftTables& Tables() {
  static const ChromaShiftTables tables = [] {
    ChromaShiftTables t{};
    BuildChromaShiftTables(t);
    return t;
  }();
  return tables;
}

// The rows of Y, Cb and Cr hold one value 0 to 255 in each 16-bit word: n / 4 of them.
void ToYcc(ToYccRowFn f, Rows& r) { f(Tables(), r.in(0), r.out(0), r.out(1), r.out(2), r.n / 4); }
void ToBgrx(ToBgrxRowFn f, Rows& r) { f(Tables(), r.in(0), r.in(1), r.in(2), r.out(0), r.n / 4); }
void ValuesInWords(Rows& r) {
  for (int i = 0; i < 3; ++i)
    for (int32_t j = 1; j < r.n; j += 2) r.in(i)[j] = 0;
}

// The routine works in place: the output row starts as a copy of the input.
template <uint32_t kMask, size_t kDistance, bool kLeft>
void Shift(ShiftMaskedFn f, Rows& r) {
  std::memcpy(r.out(0), r.in(0), static_cast<size_t>(r.n));
  f(r.out(0), static_cast<size_t>(r.n), kDistance, kLeft, kMask);
}

// Both chroma planes in place, the vacated places taking a fill of 0x80.
template <ptrdiff_t kCbOffset, ptrdiff_t kCrOffset, bool kYuyv>
void ShiftBoth(ShiftTwoFn f, Rows& r) {
  std::memcpy(r.out(0), r.in(0), static_cast<size_t>(r.n));
  f(r.out(0), static_cast<size_t>(r.n), kCbOffset, kYuyv ? 0x0000FF00u : 0x000000FFu, kCrOffset,
    kYuyv ? 0xFF000000u : 0x00FF0000u, 0x80, r.scratch(static_cast<size_t>(r.n) + 2 * 64));
}

const kernel_check::Registration kChromaShift{
    "Chroma Shift",
    &InitChromaShiftKernels,
    {
        Routine("to YCbCr", &K::toYcc, kToYcc, ToYcc),
        Routine("to RGB", &K::toBgrx, kToBgrx, ToBgrx, ValuesInWords),
        Routine("shift YUYV luma left 2", &K::shiftMasked, kInPlace, Shift<0x00FF00FFu, 2, true>),
        Routine("shift UYVY luma right 14", &K::shiftMasked, kInPlace,
                Shift<0xFF00FF00u, 14, false>),
        Routine("shift YUYV Cb left 12", &K::shiftMasked, kInPlace, Shift<0x0000FF00u, 12, true>),
        Routine("shift YUYV Cb right 4", &K::shiftMasked, kInPlace, Shift<0x0000FF00u, 4, false>),
        Routine("shift UYVY Cr left 36", &K::shiftMasked, kInPlace, Shift<0x00FF0000u, 36, true>),
        Routine("shift UYVY Cr right 20", &K::shiftMasked, kInPlace, Shift<0x00FF0000u, 20, false>),
        Routine("YUYV Cb left 8, Cr right 12", &K::shiftTwo, kInPlace, ShiftBoth<8, -12, true>),
        Routine("UYVY Cb right 32, Cr left 4", &K::shiftTwo, kInPlace, ShiftBoth<-32, 4, false>),
        Routine("YUYV Cb left 32, Cr right 20", &K::shiftTwo, kInPlace, ShiftBoth<32, -20, true>),
        Routine("UYVY Cb right 44, Cr left 36", &K::shiftTwo, kInPlace, ShiftBoth<-44, 36, false>),
        Routine("YUYV Cb and Cr right 4", &K::shiftTwo, kInPlace, ShiftBoth<-4, -4, true>),
    }};

}  // namespace
