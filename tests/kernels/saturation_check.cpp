// Sat/Hue/Bright/Contr's kernel table in the kernel check. The routines read tables built from
// settings; each line runs with one set of them: ordinary settings, settings past +100 (32-bit
// sums that the routines clip), and for the byte maps each way the vector code evaluates a step
// (plain, lifted, clamped) and the settings where it falls back to the tables; for the hue
// turn a rotation with its exact integer form and one without (a half turn has ties).
#include <cstring>

#include "filters/colour/saturation_kernels.h"
#include "tests/kernels/kernel_check.h"

namespace {

using kernel_check::Routine;
using kernel_check::Rows;
using K = SaturationKernels;

const SaturationTables& TablesFor(const SaturationSettings& settings, bool withHue = false) {
  auto* tables = new SaturationTables;  // kept for the whole run
  BuildSaturationTables(settings, *tables, withHue);
  return *tables;
}

const SaturationTables& kOrdinary = TablesFor({30, 0, 10, 20, false, false});
const SaturationTables& kLarge = TablesFor({400, 0, 255, 250, false, false});
const SaturationTables& kExtreme = TablesFor({100, 0, -255, -100, false, false});
const SaturationTables& kGrey = TablesFor({0, 0, 30, 100, true, false});
const SaturationTables& kGreyExtreme = TablesFor({0, 0, -255, 100, true, false});
const SaturationTables& kLifted = TablesFor({80, 0, -40, 60, false, true});
const SaturationTables& kClamped = TablesFor({150, 0, 200, 150, false, false});
const SaturationTables& kTurned = TablesFor({30, 40, 10, 20, false, false}, true);
const SaturationTables& kTurnedFull = TablesFor({-45, -123, 0, 0, false, true}, true);
const SaturationTables& kHalfTurn = TablesFor({30, 180, 0, 0, false, false}, true);

constexpr kernel_check::Shape kPixels{.inputs = 1, .inPlaceOutput = 0, .inPlaceInput = 0};
constexpr kernel_check::Shape kPairs{
    .inputs = 2, .outputs = 2, .inPlaceOutput = 0, .inPlaceInput = 0};

// RGB rows: the n bytes hold n / 4 whole pixels; the bytes after them are carried over as they
// are, so that the output row is whole both apart and in place.
auto RgbWith(const SaturationTables& tables) {
  return [&tables](auto f, Rows& r) {
    const int32_t pixels = r.n / 4;
    f(r.in(0), r.out(0), pixels, tables);
    std::memmove(r.out(0) + 4 * pixels, r.in(0) + 4 * pixels, static_cast<size_t>(r.n % 4));
  };
}

// Cb on the first input, Cr on the second.
auto PairsWith(const SaturationTables& t) {
  return [&t](auto f, Rows& r) { f(r.in(0), r.in(1), r.out(0), r.out(1), r.n, t); };
}

// Packed rows: luma on the even bytes, chroma on the odd ones.
auto BytesWith(const SaturationTables& t) {
  return [&t](auto f, Rows& r) {
    f(r.in(0), r.out(0), r.n, ByteMaps{t.luma, t.chroma, t.lumaMap, t.chromaMap});
  };
}

const kernel_check::Registration kSaturation{
    "Sat/Hue/Bright/Contr",
    &InitSaturationKernels,
    {
        Routine("rgbColourPairs", &K::rgbColourPairs, kPixels, RgbWith(kOrdinary)),
        Routine("rgbColourPairs large", &K::rgbColourPairs, kPixels, RgbWith(kLarge)),
        Routine("rgbColourPairs extreme", &K::rgbColourPairs, kPixels, RgbWith(kExtreme)),
        Routine("rgbGrey", &K::rgbGrey, kPixels, RgbWith(kGrey)),
        Routine("rgbGrey large", &K::rgbGrey, kPixels, RgbWith(kLarge)),
        Routine("rgbGrey extreme", &K::rgbGrey, kPixels, RgbWith(kGreyExtreme)),
        Routine("mapBytes", &K::mapBytes, kPixels, BytesWith(kOrdinary)),
        Routine("mapBytes lifted", &K::mapBytes, kPixels, BytesWith(kLifted)),
        Routine("mapBytes clamped", &K::mapBytes, kPixels, BytesWith(kClamped)),
        Routine("mapBytes grey", &K::mapBytes, kPixels, BytesWith(kGrey)),
        Routine("mapBytes tables", &K::mapBytes, kPixels, BytesWith(kLarge)),
        Routine("turnHue", &K::turnHue, kPairs, PairsWith(kTurned)),
        Routine("turnHue full range", &K::turnHue, kPairs, PairsWith(kTurnedFull)),
        Routine("turnHue lookups", &K::turnHue, kPairs, PairsWith(kHalfTurn)),
    }};

}  // namespace
