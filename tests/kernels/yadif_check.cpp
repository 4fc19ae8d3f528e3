// Yadif's kernel table in the kernel check.
#include <string>
#include <type_traits>

#include "filters/deinterlace/yadif_kernels.h"
#include "tests/kernels/kernel_check.h"

namespace {

using kernel_check::Routine;
using kernel_check::RoutineAt;
using kernel_check::Rows;
using kernel_check::Writes;
using K = YadifKernels;

// The block routines may write up to the next multiple of 16 bytes.
constexpr kernel_check::Shape kBlocks{.inputs = 2, .writes = Writes::UpTo16Blocks};
constexpr kernel_check::Shape kTemporal{.inputs = 2, .outputs = 2, .writes = Writes::UpTo16Blocks};
constexpr kernel_check::Shape kEdge{.inputs = 3};
// Inputs 0 to 8: the prediction, then the rows of YadifClipRows in order. The engine clips the
// prediction where it stands, in the frame row.
constexpr kernel_check::Shape kClip{.inputs = 9, .inPlaceOutput = 0, .inPlaceInput = 0};

template <class Fn>
void TwoRows(Fn f, Rows& r) {
  f(r.in(0), r.in(1), r.out(0), r.n);
}

void Temporal(decltype(K::temporal) f, Rows& r) { f(r.in(0), r.in(1), r.out(0), r.out(1), r.n); }

void Edge(decltype(K::edge) f, Rows& r) { f(r.in(0), r.in(1), r.in(2), r.out(0), r.n); }

// The direction pairs: 10 rows with 16 spare bytes before each, as the engine lays them out.
void Spatial(std::remove_reference_t<decltype(K::spatial[0])> f, Rows& r) {
  const int32_t stride = ((r.n + 15) & ~15) + 32;
  uint8_t* pairs = r.scratch(16 + 10 * static_cast<size_t>(stride)) + 16;
  f(r.in(0), r.in(1), pairs, stride, r.out(0), r.n);
}

void Clip(decltype(K::clip) f, Rows& r) {
  const YadifClipRows rows{r.in(0), r.in(1), r.in(2), r.in(3), r.in(4),
                           r.in(5), r.in(6), r.in(7), r.in(8)};
  f(rows, r.out(0), r.n);
}

// Small temporal differences keep the band narrow, so that both bounds of the clamp are reached.
void NarrowTemporalDifferences(Rows& r) {
  for (int i = 0; i < 3; ++i) {
    uint8_t* t = r.in(6 + i);
    for (int32_t x = 0; x < r.n; ++x) t[x] = static_cast<uint8_t>(t[x] % (4 + 40 * i));
  }
}

kernel_check::Line<K> SpatialIn(ComponentLayout layout, const char* name) {
  const int index = static_cast<int>(layout);
  return RoutineAt<K>(
      std::string("spatial ") + name, [index](const K& k) { return k.spatial[index]; },
      {.inputs = 2}, Spatial);
}

const kernel_check::Registration kYadif{
    "Yadif",
    &InitYadifKernels,
    {
        Routine("absDiff", &K::absDiff, kBlocks, TwoRows<decltype(K::absDiff)>),
        Routine("average", &K::average, kBlocks, TwoRows<decltype(K::average)>),
        Routine("temporal", &K::temporal, kTemporal, Temporal),
        SpatialIn(ComponentLayout::Bytes, "bytes"),
        SpatialIn(ComponentLayout::Rgb32, "rgb32"),
        SpatialIn(ComponentLayout::Yuyv, "yuyv"),
        SpatialIn(ComponentLayout::Uyvy, "uyvy"),
        Routine("edge", &K::edge, kEdge, Edge),
        Routine("clip", &K::clip, kClip, Clip, NarrowTemporalDifferences),
    }};

}  // namespace
