#include "filters/deinterlace/yadif.h"

#include <cstring>

#include "filters/deinterlace/yadif_kernels.h"

namespace {

constexpr int32_t kBorder = 16;   // bytes left and right of every history row
constexpr int32_t kWorkRows = 4;  // d is read one rebuilt row above and below the clipped one

int32_t StrideFor(int32_t rowBytes) { return ((rowBytes + 15) & ~15) + 2 * kBorder; }

// Row `row` of a buffer of rows laid out with the history's stride (16 spare bytes first).
uint8_t* RowOf(const AlignedBuffer& buffer, int32_t stride, int32_t row) {
  return buffer.data + kBorder + static_cast<ptrdiff_t>(row) * stride + kBorder;
}

bool AllocateRows(AlignedBuffer& buffer, int32_t rows, int32_t stride) {
  const uint64_t bytes = static_cast<uint64_t>(kBorder) + static_cast<uint64_t>(rows) * stride;
  if (bytes > SIZE_MAX - 64) return false;
  if (!Allocate(buffer, static_cast<size_t>(bytes))) return false;
  std::memset(buffer.data, 0, buffer.size);
  return true;
}

ComponentLayout LayoutOf(VideoMode mode) {
  return FindPixelFormat(FormatFromMode(mode))->components;
}

// The borders repeat the edge pixel so that the spatial step reads past the edges without tests.
void FillBorders(uint8_t* row, int32_t n, ComponentLayout layout) {
  uint8_t left[4] = {};
  uint8_t right[4] = {};
  switch (layout) {
    case ComponentLayout::Bytes:
    case ComponentLayout::Packed:  // formats that are only passed through never come here
      std::memset(row - kBorder, row[0], kBorder);
      std::memset(row + n, row[n - 1], kBorder);
      return;
    case ComponentLayout::Rgb32:
      std::memcpy(left, row, 4);
      std::memcpy(right, row + n - 4, 4);
      break;
    case ComponentLayout::Yuyv:  // Y0 U Y1 V: both lumas of a border group are the edge luma
      left[0] = left[2] = row[0];
      left[1] = row[1];
      left[3] = row[3];
      right[0] = right[2] = row[n - 2];
      right[1] = row[n - 3];
      right[3] = row[n - 1];
      break;
    case ComponentLayout::Uyvy:  // U Y0 V Y1
      left[0] = row[0];
      left[1] = left[3] = row[1];
      left[2] = row[2];
      right[0] = row[n - 4];
      right[1] = right[3] = row[n - 1];
      right[2] = row[n - 2];
      break;
  }
  for (int32_t i = 0; i < kBorder; i += 4) {
    std::memcpy(row - kBorder + i, left, 4);
    std::memcpy(row + n + i, right, 4);
  }
}

uint8_t* FrameRow(const FramePlanes& frame, int plane, int32_t row) {
  return frame.data[plane] + frame.pitch[plane] * row;
}

// Copies rows [begin, end) of the frame into a slot and fills their borders.
void CopyIntoSlot(const YadifPlaneHistory& p, int slot, const FramePlanes& frame, int plane,
                  ComponentLayout layout, int32_t begin, int32_t end) {
  for (int32_t r = begin; r < end; ++r) {
    uint8_t* row = RowOf(p.slot[slot], p.stride, r);
    std::memcpy(row, FrameRow(frame, plane, r), p.rowBytes);
    FillBorders(row, p.rowBytes, layout);
  }
}

// Which rows of a plane are kept and which rebuilt, and the kept rows around a rebuilt one.
struct FieldRows {
  bool keepOdd;
  int32_t fieldRows;  // K
  int32_t Kept(int32_t j) const { return keepOdd ? 2 * j + 1 : 2 * j; }
  int32_t Rebuilt(int32_t k) const { return keepOdd ? 2 * k : 2 * k + 1; }
  int32_t KeptAbove(int32_t k) const { return keepOdd ? k - 1 : k; }  // -1: none
  int32_t KeptBelow(int32_t k) const { return keepOdd ? k : k + 1; }  // K: none
  bool Exists(int32_t j) const { return j >= 0 && j < fieldRows; }
};

struct PlaneRun {
  const YadifPlaneHistory& p;
  const YadifKernels& kernels;
  ComponentLayout layout;
  FieldRows field;
  int cur, prv, nxt;
  int a, b;  // slots of the temporal pair
  const FramePlanes& frame;
  int plane;

  uint8_t* Slot(int slot, int32_t row) const { return RowOf(p.slot[slot], p.stride, row); }
  // The work buffers keep the last kWorkRows rebuilt rows.
  uint8_t* Work(const AlignedBuffer& buffer, int32_t k) const {
    return RowOf(buffer, p.stride, k % kWorkRows);
  }
  uint8_t* FieldDiff(int slot, int32_t j) const { return RowOf(p.fieldDiff[slot], p.stride, j); }

  // Field difference of kept row j into slot cur's rows, and the kept row into the frame.
  void KeptRow(int32_t j) const {
    const int32_t row = field.Kept(j);
    kernels.absDiff(Slot(cur, row), Slot(nxt, row), FieldDiff(cur, j), p.rowBytes);
    std::memcpy(FrameRow(frame, plane, row), Slot(cur, row), p.rowBytes);
  }

  // t1 or t2: the mean of the difference rows above and below, or the one that exists.
  void NeighbourDiff(int slot, int32_t k, uint8_t* out) const {
    const int32_t above = field.KeptAbove(k);
    const int32_t below = field.KeptBelow(k);
    if (field.Exists(above) && field.Exists(below))
      kernels.average(FieldDiff(slot, above), FieldDiff(slot, below), out, p.rowBytes);
    else
      std::memcpy(out, FieldDiff(slot, field.Exists(above) ? above : below), p.rowBytes);
  }

  void PredictRow(int32_t k) const {
    const int32_t row = field.Rebuilt(k);
    uint8_t* out = FrameRow(frame, plane, row);
    const int32_t above = field.KeptAbove(k);
    const int32_t below = field.KeptBelow(k);
    if (field.Exists(above) && field.Exists(below)) {
      kernels.spatial[static_cast<int>(layout)](Slot(cur, field.Kept(above)),
                                                Slot(cur, field.Kept(below)),
                                                p.pairs.data + kBorder, p.stride, out, p.rowBytes);
      return;
    }
    // The edge row: the vertical mean of the two nearest kept rows on its one side, averaged
    // with the input frame's own byte there (held in slot nxt).
    const int32_t last = field.fieldRows - 1;
    const int32_t first = field.keepOdd ? 0 : (last > 0 ? last - 1 : 0);
    const int32_t second = field.keepOdd ? (last > 0 ? 1 : 0) : last;
    kernels.edge(Slot(cur, field.Kept(first)), Slot(cur, field.Kept(second)), Slot(nxt, row), out,
                 p.rowBytes);
  }

  void ClipRow(int32_t k) const {
    const int32_t row = field.Rebuilt(k);
    uint8_t* out = FrameRow(frame, plane, row);
    const YadifClipRows rows{out,
                             Slot(cur, field.Kept(field.KeptAbove(k))),
                             Slot(cur, field.Kept(field.KeptBelow(k))),
                             Work(p.average, k - 1),
                             Work(p.average, k),
                             Work(p.average, k + 1),
                             Work(p.temporalDiff, k),
                             Work(p.previousDiff, k),
                             Work(p.nextDiff, k)};
    kernels.clip(rows, out, p.rowBytes);
  }

  // One pass down the plane: the input rows enter slot nxt just before they are first read or
  // overwritten, and each step runs as soon as the rows it reads are ready, so that the rows in
  // work stay in the cache.
  void Run() const {
    const int32_t fieldRows = field.fieldRows;
    int32_t copied = 0;
    int32_t keptDone = 0;
    for (int32_t k = 0; k < fieldRows; ++k) {
      const int32_t needed = field.Exists(field.KeptBelow(k)) ? field.KeptBelow(k) : fieldRows - 1;
      const int32_t row = field.Rebuilt(k);
      const int32_t lastRow = field.Kept(needed) > row ? field.Kept(needed) : row;
      CopyIntoSlot(p, nxt, frame, plane, layout, copied, lastRow + 1);
      copied = lastRow + 1;
      for (; keptDone <= needed; ++keptDone) KeptRow(keptDone);
      kernels.temporal(Slot(a, row), Slot(b, row), Work(p.average, k), Work(p.temporalDiff, k),
                       p.rowBytes);
      NeighbourDiff(prv, k, Work(p.previousDiff, k));
      NeighbourDiff(cur, k, Work(p.nextDiff, k));
      PredictRow(k);
      if (k - 1 >= 1 && k - 1 <= fieldRows - 2) ClipRow(k - 1);
    }
    CopyIntoSlot(p, nxt, frame, plane, layout, copied, p.rows);
    // A trailing row of an odd plane belongs to neither field: it shows the current frame.
    if (p.rows > 2 * fieldRows)
      std::memcpy(FrameRow(frame, plane, p.rows - 1), Slot(cur, p.rows - 1), p.rowBytes);
  }
};

uint8_t Next(uint8_t index) { return static_cast<uint8_t>((index + 1) % 3); }

}  // namespace

void ClearYadifHistory(YadifHistory& history) {
  history = YadifHistory{};
  ResetYadifRing(history);
}

void ResetYadifRing(YadifHistory& history) {
  history.wr = 0;
  history.cur = 1;
  history.prv = 0;
  history.nxt = 2;
}

void FreeYadifHistory(YadifHistory& history) {
  for (YadifPlaneHistory& p : history.plane) {
    for (int s = 0; s < 3; ++s) {
      Free(p.slot[s]);
      Free(p.fieldDiff[s]);
    }
    Free(p.average);
    Free(p.temporalDiff);
    Free(p.previousDiff);
    Free(p.nextDiff);
    Free(p.pairs);
    p.rowBytes = p.rows = p.stride = 0;
  }
  history.planeCount = 0;
}

bool AllocateYadifHistory(YadifHistory& history, const FrameLayout& layout) {
  const auto mode = static_cast<VideoMode>(layout.workMode);
  const int planes = PlaneCount(mode);
  for (int plane = 0; plane < 3; ++plane) history.plane[plane] = YadifPlaneHistory{};
  history.planeCount = 0;
  for (int plane = 0; plane < planes; ++plane) {
    const PlaneShape shape =
        PlaneGeometry(mode, plane, layout.source.width[0], layout.source.height[0]);
    YadifPlaneHistory& p = history.plane[plane];
    history.planeCount = plane + 1;
    // A plane needs one row of each field; smaller (or absurd) sizes leave it untouched.
    if (shape.rowBytes <= 0 || shape.rows < 2 || shape.rowBytes > INT32_MAX - 64) continue;
    const int32_t stride = StrideFor(shape.rowBytes);
    const int32_t fieldRows = shape.rows / 2;
    bool ok = AllocateRows(p.average, kWorkRows, stride) &&
              AllocateRows(p.temporalDiff, kWorkRows, stride) &&
              AllocateRows(p.previousDiff, kWorkRows, stride) &&
              AllocateRows(p.nextDiff, kWorkRows, stride) && AllocateRows(p.pairs, 10, stride);
    for (int s = 0; s < 3 && ok; ++s)
      ok = AllocateRows(p.slot[s], shape.rows, stride) &&
           AllocateRows(p.fieldDiff[s], fieldRows, stride);
    if (!ok) {
      FreeYadifHistory(history);
      return false;
    }
    p.rowBytes = shape.rowBytes;
    p.rows = shape.rows;
    p.stride = stride;
  }
  return true;
}

void RunYadif(YadifHistory& history, const YadifOptions& options, const FramePlanes& frame,
              const FrameLayout& /*layout*/, bool startsHistory) {
  const YadifKernels& kernels = *options.kernels;
  const ComponentLayout layout = LayoutOf(options.mode);
  // The legacy bitmap runs bottom-up: the other buffer parity is the same field of the picture.
  const bool keepOdd = options.keepOddRows != (options.mode == ModeLegacyRgb32);

  if (startsHistory) {
    // Prime slots wr and wr+1 with this frame, as right after Start; its field difference is 0.
    ResetYadifRing(history);
    const uint8_t first = history.wr;
    const uint8_t second = Next(first);
    for (int plane = 0; plane < history.planeCount; ++plane) {
      const YadifPlaneHistory& p = history.plane[plane];
      if (p.rows == 0 || frame.data[plane] == nullptr) continue;
      CopyIntoSlot(p, first, frame, plane, layout, 0, p.rows);
      CopyIntoSlot(p, second, frame, plane, layout, 0, p.rows);
      const FieldRows field{keepOdd, p.rows / 2};
      for (int32_t j = 0; j < field.fieldRows; ++j)
        kernels.absDiff(RowOf(p.slot[first], p.stride, field.Kept(j)),
                        RowOf(p.slot[second], p.stride, field.Kept(j)),
                        RowOf(p.fieldDiff[first], p.stride, j), p.rowBytes);
    }
    history.wr = Next(second);
    return;
  }

  // Mode 6 with top field first, and mode 5 with bottom field first, pair the current frame with
  // the next one; the other two pair it with the previous one.
  const bool pairWithNext = options.keepOddRows == options.topFieldFirst;
  const int a = pairWithNext ? history.cur : history.prv;
  const int b = pairWithNext ? history.nxt : history.cur;
  for (int plane = 0; plane < history.planeCount; ++plane) {
    const YadifPlaneHistory& p = history.plane[plane];
    if (p.rows == 0 || frame.data[plane] == nullptr) continue;
    const PlaneRun run{p,           kernels,     layout,      FieldRows{keepOdd, p.rows / 2},
                       history.cur, history.prv, history.nxt, a,
                       b,           frame,       plane};
    run.Run();
  }
  history.cur = Next(history.cur);
  history.prv = Next(history.prv);
  history.nxt = Next(history.nxt);
  history.wr = Next(history.wr);
}
