/*
 * Runs frames through optional stages on 16-bit component planes and writes the result two frames
 * late. Run converts the pixels in, stores the planes in a ring of five history slots, filters the
 * centre frame against its neighbours, shifts the chrominance and converts back; the transient
 * stage runs either before the storing or after the filter. A component has two working planes,
 * and `current` names the one with its latest result. Start must have sized the planes and built
 * the tables first.
 */
#include "filters/noise/vhs_iii.h"

#include <algorithm>
#include <cstring>

#include "filters/noise/division_table.h"
#include "frame/host_report.h"
#include "frame/module_state.h"
#include "frame/settings_text.h"

namespace {

enum Component : int { Y = 0, U = 1, V = 2 };

// Sums of the weighted means reach ±4080 · 11 (mode 3); the table holds them all.
constexpr int32_t kLargestSum = kVhsLargestSample * 11;
// One entry for every sum from -44880 to 44880, zero included: 89761.
constexpr size_t kTableEntries = 2 * kLargestSum + 1;

// The range test relies on the planar format numbers being contiguous from YUV444Planar to
// YUV410Planar.
bool AcceptedFormat(int32_t format) {
  return format == XRGB8888 || format == UYVY || format == YUYV ||
         (format >= YUV444Planar && format <= YUV410Planar);
}

// Luminance pixels per chrominance sample across a row.
int32_t ChromaStep(VideoMode mode) {
  switch (mode) {
    case ModeYUYV:
    case ModeUYVY:
    case ModeYUV422Planar:
    case ModeYUV420Planar:
      return 2;
    case ModeYUV411Planar:
    case ModeYUV410Planar:
      return 4;
    default:
      return 1;
  }
}

// The shift size rounded up to whole chrominance samples; a size that would pass 255 is
// rounded down instead, so that it still fits its byte.
uint8_t RoundedShiftSize(uint8_t size, int32_t step) {
  // With a step of 4, size 5 gives 8; size 254 gives 256, which is cut back to 252.
  int32_t rounded = (size + step - 1) / step * step;
  if (rounded > 255) rounded -= step;
  return static_cast<uint8_t>(rounded);
}

bool AllocatePlane(AlignedBuffer& buffer, VhsPlaneShape shape) {
  const uint64_t bytes =
      uint64_t{2} * static_cast<uint32_t>(shape.width) * static_cast<uint32_t>(shape.height);
  return bytes <= SIZE_MAX / 2 && Allocate(buffer, static_cast<size_t>(bytes));
}

int16_t* Samples(const AlignedBuffer& buffer) { return reinterpret_cast<int16_t*>(buffer.data); }

// The table of ⌊S / D + 1/2⌋, its pointer at S = 0.
const int16_t* TableCentre(const AlignedBuffer& table) { return Samples(table) + kLargestSum; }

// The divisor is three frames plus the running weight; in mode 3 it is 8 + 3 = 11, the factor in
// kLargestSum.
void BuildTable(AlignedBuffer& table, int32_t weight) {
  FillDivisionTable(Samples(table), -kLargestSum, kLargestSum, weight + 3, kVhsLargestSample);
}

VhsDtiParams DtiParams(uint8_t size1, uint8_t size2, uint16_t levelMax, uint16_t levelMin,
                       bool test) {
  // Sizes below 2 are taken as 2, and the short window is never longer than the long one.
  const int32_t n1 = std::max<int32_t>(size1, 2);
  const int32_t n2 = std::min<int32_t>(std::max<int32_t>(size2, 2), n1);
  // Scales a level by n2 / n1 and rounds to nearest: n1 = 3, n2 = 2, level 1 gives (64 + 3) / 6 =
  // 11 for 10.67. The largest product, 2 * 255 * 16 * 65535, still fits int32_t.
  auto scaled = [&](int32_t level) { return (2 * n2 * 16 * level + n1) / (2 * n1); };
  // The factor 16 brings 8-bit levels to the scale of the planes, where the largest sample is 4080
  // = 16 * 255.
  return {n1, n2, 16 * levelMax, 16 * levelMin, scaled(levelMax), scaled(levelMin), test};
}

}  // namespace

bool TOVRA_VHS_III::Init() {
  BuildVhsIIITables(tables);
  ForgetBuffers();
  return true;
}

// Drops the pointers without freeing them, so buffers this instance owns must go through
// FreeBuffers first.
void TOVRA_VHS_III::ForgetBuffers() {
  for (auto& set : working)
    for (auto& plane : set) plane = AlignedBuffer{};
  for (auto& slot : history)
    for (auto& plane : slot) plane = AlignedBuffer{};
  for (auto& plane : running) plane = AlignedBuffer{};
  lumaTable = chromaTable = AlignedBuffer{};
}

int32_t TOVRA_VHS_III::DescribeOutput() {
  const int32_t host = HostApiVersion();
  const FrameBitmap& source = *activation->source;
  if (host >= 12 && !AcceptedFormat(source.layout->format)) return NotSupported;
  activation->destination->offset = source.offset;
  return AltFormats | LagFlags(2);
}

void TOVRA_VHS_III::Start() {
  const int32_t host = HostApiVersion();
  layout = FillFrameLayout(*activation, host, RowWalk::BufferOrder);
  handled = host < 12 || AcceptedFormat(activation->source->pixmap->format);
  mode = host < 12 ? ModeLegacyRgb32 : static_cast<VideoMode>(layout.workMode);
  // Rounded in the settings themselves, so a script line written later shows the rounded size. The
  // mode must be known by now, as it decides the step.
  settings.shiftSize = RoundedShiftSize(settings.shiftSize, ChromaStep(mode));
  InitVhsIIIKernels(kernels, ReadCpuFeatures(hostFunctions));
  clock.Restart();
  calls = 0;
  newestSlot = 0;
  // The pointers held now may be a copied instance's; they are replaced, never freed, here.
  ForgetBuffers();
  const int32_t w = layout.source.width[0], h = layout.source.height[0];
  if (!handled || w <= 0 || h <= 0) {
    handled = false;
    return;
  }
  // Odd widths round up: 5 pixels make 3 pairs, so luminance rows hold 6 samples and the last pair
  // is stored whole.
  const int32_t pairs = w / 2 + w % 2;
  switch (mode) {
    case ModeLegacyRgb32:
    case ModeXRGB8888:
      shape[Y] = shape[U] = shape[V] = {w, h};
      break;
    case ModeYUYV:
    case ModeUYVY:
      shape[Y] = {2 * pairs, h};
      shape[U] = shape[V] = {pairs, h};
      break;
    default:
      for (int c = 0; c < 3; ++c) shape[c] = {layout.source.width[c], layout.source.height[c]};
      break;
  }
  // After the first failure the && skips the remaining calls, which leaves those buffers as
  // ForgetBuffers set them.
  bool allocated = true;
  for (int c = 0; c < 3; ++c) {
    for (auto& set : working) allocated = allocated && AllocatePlane(set[c], shape[c]);
    for (auto& slot : history) allocated = allocated && AllocatePlane(slot[c], shape[c]);
    allocated = allocated && AllocatePlane(running[c], shape[c]);
  }
  allocated = allocated && Allocate(lumaTable, sizeof(int16_t) * kTableEntries) &&
              Allocate(chromaTable, sizeof(int16_t) * kTableEntries);
  if (!allocated) {
    FreeBuffers();
    ReportOutOfMemory(hostFunctions);
  }
  // A table fits just the weight it was built with, and Run reads the modes again for its weights,
  // so the modes must stay unchanged between Start and End.
  BuildTable(lumaTable, VhsWeight(settings.lumaMode));
  BuildTable(chromaTable, VhsWeight(settings.chromaMode));
}

void TOVRA_VHS_III::FreeBuffers() {
  Free(chromaTable);
  Free(lumaTable);
  for (auto& plane : running) Free(plane);
  for (auto& slot : history)
    for (auto& plane : slot) Free(plane);
  for (auto& set : working)
    for (auto& plane : set) Free(plane);
}

void TOVRA_VHS_III::End() { FreeBuffers(); }

// Runs `stage(from, to, count)` over the rows of component c, from its current working plane into
// the other, then makes that one current. Input and output are separate planes, so a stage may
// read samples on either side of the one it writes.
template <class Stage>
void TOVRA_VHS_III::Alternate(int c, Stage stage) {
  const int16_t* from = Samples(working[current[c]][c]);
  int16_t* to = Samples(working[1 - current[c]][c]);
  const int32_t w = shape[c].width;
  for (int32_t row = 0; row < shape[c].height; ++row) {
    const size_t at = static_cast<size_t>(w) * static_cast<size_t>(row);
    stage(from + at, to + at, w);
  }
  current[c] = 1 - current[c];
}

void TOVRA_VHS_III::Run() {
  if (!handled) return;
  const int32_t host = HostApiVersion();
  // A frame that doesn't follow the last one restarts the count, so the history is filled anew
  // before output resumes.
  if (!clock.Tick(*activation->source, host).follows) calls = 0;
  const uint32_t u = calls;
  newestSlot = u == 0 ? 2 : (newestSlot + 1) % 5;  // the frame of call k goes into slot k + 2
  const FramePlanes source = PlanesOf(*activation->source, host);
  const FramePlanes destination = PlanesOf(*activation->destination, host);
  const Settings& s = settings;
  int16_t* planes[3] = {Samples(working[0][Y]), Samples(working[0][U]), Samples(working[0][V])};
  current[Y] = current[U] = current[V] = 0;
  ConvertIn(source, planes);

  auto transient = [this](const VhsDtiParams& params) {
    return [this, params](const int16_t* from, int16_t* to, int32_t n) {
      kernels.transient(from, to, n, params);
    };
  };
  const VhsDtiParams uvDti =
      DtiParams(s.uvDtiSize1, s.uvDtiSize2, s.uvDtiLevelMax, s.uvDtiLevelMin, s.uvDtiTest);
  const VhsDtiParams yDti =
      DtiParams(s.yDtiSize1, s.yDtiSize2, s.yDtiLevelMax, s.yDtiLevelMin, s.yDtiTest);
  // Applied before the frame enters the history, the transient stage feeds the noise filters of
  // this call and the next ones; with the First flag off it runs on their result instead.
  if (s.uvDtiEnable && s.uvDtiFirst) {
    Alternate(U, transient(uvDti));
    Alternate(V, transient(uvDti));
  }
  if (s.yDtiEnable && s.yDtiFirst) Alternate(Y, transient(yDti));

  // The whole frame is kept, because the next call converts into the same working planes.
  for (int c = 0; c < 3; ++c)
    std::memcpy(history[newestSlot][c].data, working[current[c]][c].data,
                2 * static_cast<size_t>(shape[c].width) * static_cast<size_t>(shape[c].height));
  // The centre frame is two calls back, so the first two calls after a restart store their frame
  // and write no output.
  if (u < 2) {
    ++calls;
    return;
  }

  // P2, P1, C, F1, F2: the frames of calls u − 4 … u.
  int slots[5];
  // The slot after the newest is the oldest in the ring, so slots[4] is the newest frame and
  // slots[2] the one two calls back.
  for (int i = 0; i < 5; ++i) slots[i] = (newestSlot + 1 + i) % 5;
  // At u = 2 slots[2] to slots[4] hold frames since the restart, at u = 3 slots[1] does too, and
  // at u = 4 all five do; the flags open as the window fills.
  const VhsRuleSet rules{u >= 4, true, u >= 3};
  const int centre = slots[2];
  auto windowRows = [&](int c, size_t at) {
    VhsWindowRows rows;
    for (int i = 0; i < 5; ++i) rows.row[i] = Samples(history[slots[i]][c]) + at;
    return rows;
  };
  // The noise filters (or the centre frame) into the free working planes.
  int16_t* out[3];
  // The filters read from the history, so flipping `current` up front just picks the plane they
  // write; the later stages then find the result there.
  for (int c = 0; c < 3; ++c) {
    current[c] = 1 - current[c];
    out[c] = Samples(working[current[c]][c]);
  }
  const size_t lumaSamples = static_cast<size_t>(shape[Y].width) * shape[Y].height;
  const size_t chromaSamples = static_cast<size_t>(shape[U].width) * shape[U].height;
  if (s.lumaEnable) {
    const VhsNoiseParams params{{16 * s.lumaLevel1, 16 * s.lumaLevel2},
                                VhsWeight(s.lumaMode),
                                rules,
                                TableCentre(lumaTable)};
    for (int32_t row = 0; row < shape[Y].height; ++row) {
      const size_t at = static_cast<size_t>(shape[Y].width) * row;
      kernels.lumaFilter(windowRows(Y, at), Samples(running[Y]) + at, out[Y] + at, shape[Y].width,
                         params);
    }
  } else {
    // With the filter off the centre frame passes through, so luminance keeps the same two-frame
    // lag as chrominance.
    std::memcpy(out[Y], Samples(history[centre][Y]), 2 * lumaSamples);
  }
  if (s.chromaEnable) {
    const VhsNoiseParams params{{16 * s.chromaLevel1, 16 * s.chromaLevel2},
                                VhsWeight(s.chromaMode),
                                rules,
                                TableCentre(chromaTable)};
    // Both chrominance planes go through in one call with the row count and width of U, so V must
    // have the same shape.
    for (int32_t row = 0; row < shape[U].height; ++row) {
      const size_t at = static_cast<size_t>(shape[U].width) * row;
      kernels.chromaFilter(windowRows(U, at), windowRows(V, at), Samples(running[U]) + at,
                           Samples(running[V]) + at, out[U] + at, out[V] + at, shape[U].width,
                           params);
    }
  } else {
    std::memcpy(out[U], Samples(history[centre][U]), 2 * chromaSamples);
    std::memcpy(out[V], Samples(history[centre][V]), 2 * chromaSamples);
  }

  if (s.uvDtiEnable && !s.uvDtiFirst) {
    Alternate(U, transient(uvDti));
    Alternate(V, transient(uvDti));
  }
  if (s.yDtiEnable && !s.yDtiFirst) Alternate(Y, transient(yDti));
  if (s.shiftEnable) {
    const int32_t step = ChromaStep(mode);
    // The size counts luminance pixels: 8 pixels at a step of 4 move the chrominance by 2 samples.
    const int32_t samples = (s.shiftSize + step - 1) / step;
    const bool left = s.shiftDirection <= 1;  // other directions only come from a script
    auto shift = [samples, left](const int16_t* from, int16_t* to, int32_t n) {
      // Capped at the row length, so a shift wider than the row clears all of it and `kept` can't
      // go negative.
      const int32_t k = std::min(samples, n);
      const auto kept = static_cast<size_t>(n - k);
      const auto cleared = static_cast<size_t>(k);
      // For k = 2 the row 1 2 3 4 becomes 3 4 0 0 to the left and 0 0 1 2 otherwise.
      if (left) {
        std::memcpy(to, from + k, 2 * kept);
        std::memset(to + kept, 0, 2 * cleared);
      } else {
        std::memset(to, 0, 2 * cleared);
        std::memcpy(to + k, from, 2 * kept);
      }
    };
    Alternate(U, shift);
    Alternate(V, shift);
  }
  // The components may have passed different numbers of stages and so end in different working
  // sets.
  for (int c = 0; c < 3; ++c) planes[c] = Samples(working[current[c]][c]);
  ConvertOut(planes, destination);
  ++calls;
  // Nothing above tells counts past 4 apart, so the count stays there and can't wrap back to 0,
  // which would restart the history.
  if (calls > 4) calls = 4;
}

// Plane rows follow one another without padding, while source rows are a pitch apart, hence the
// two row offsets.
void TOVRA_VHS_III::ConvertIn(const FramePlanes& source, int16_t* const (&planes)[3]) {
  switch (mode) {
    case ModeLegacyRgb32:
    case ModeXRGB8888: {
      const int32_t w = shape[Y].width;
      // The width picks the kernel: 720 takes rgbInBy8, 724 takes rgbInBy4 and 722 takes rgbIn.
      auto convert = w % 8 == 0 ? kernels.rgbInBy8 : w % 4 == 0 ? kernels.rgbInBy4 : kernels.rgbIn;
      for (int32_t row = 0; row < shape[Y].height; ++row) {
        const size_t at = static_cast<size_t>(w) * row;
        convert(source.data[0] + source.pitch[0] * row, planes[Y] + at, planes[U] + at,
                planes[V] + at, w, tables);
      }
      break;
    }
    case ModeYUYV:
    case ModeUYVY: {
      const VhsPairBytes bytes = mode == ModeYUYV ? kYuyvBytes : kUyvyBytes;
      const int32_t pairs = shape[U].width;
      for (int32_t row = 0; row < shape[Y].height; ++row)
        VhsPackedInRow(source.data[0] + source.pitch[0] * row,
                       planes[Y] + static_cast<size_t>(2 * pairs) * row,
                       planes[U] + static_cast<size_t>(pairs) * row,
                       planes[V] + static_cast<size_t>(pairs) * row, pairs, bytes);
      break;
    }
    default:
      for (int c = 0; c < 3; ++c)
        for (int32_t row = 0; row < shape[c].height; ++row)
          kernels.planeIn(source.data[c] + source.pitch[c] * row,
                          planes[c] + static_cast<size_t>(shape[c].width) * row, shape[c].width,
                          c != Y);
      break;
  }
}

// Mirrors ConvertIn and must keep the same plane layout and mode cases, since both work from
// `shape`.
void TOVRA_VHS_III::ConvertOut(int16_t* const (&planes)[3], const FramePlanes& destination) {
  switch (mode) {
    case ModeLegacyRgb32:
    case ModeXRGB8888: {
      const int32_t w = shape[Y].width;
      auto convert = w % 8 == 0   ? kernels.rgbOutBy8
                     : w % 4 == 0 ? kernels.rgbOutBy4
                                  : kernels.rgbOut;
      for (int32_t row = 0; row < shape[Y].height; ++row) {
        const size_t at = static_cast<size_t>(w) * row;
        convert(planes[Y] + at, planes[U] + at, planes[V] + at,
                destination.data[0] + destination.pitch[0] * row, w, tables);
      }
      break;
    }
    case ModeYUYV:
    case ModeUYVY: {
      const VhsPairBytes bytes = mode == ModeYUYV ? kYuyvBytes : kUyvyBytes;
      const int32_t pairs = shape[U].width;
      for (int32_t row = 0; row < shape[Y].height; ++row)
        VhsPackedOutRow(planes[Y] + static_cast<size_t>(2 * pairs) * row,
                        planes[U] + static_cast<size_t>(pairs) * row,
                        planes[V] + static_cast<size_t>(pairs) * row,
                        destination.data[0] + destination.pitch[0] * row, pairs, bytes);
      break;
    }
    default:
      for (int c = 0; c < 3; ++c)
        for (int32_t row = 0; row < shape[c].height; ++row)
          kernels.planeOut(planes[c] + static_cast<size_t>(shape[c].width) * row,
                           destination.data[c] + destination.pitch[c] * row, shape[c].width,
                           c != Y);
      break;
  }
}

void TOVRA_VHS_III::DescribeSettings(char* buffer, int maxLength) {
  const Settings& s = settings;
  FormatSettings(buffer, maxLength, " Enable :%s%s%s%s%s", s.lumaEnable ? " Y filter" : "",
                 s.chromaEnable ? " UV filter" : "", s.uvDtiEnable ? " Dti (UV)" : "",
                 s.yDtiEnable ? " Dti (Y)" : "", s.shiftEnable ? " C. Shift" : "");
}

namespace {

// Levels 12 and 16 pack to 12 * 65536 + 16 = 786448. The shift is done unsigned, because a high
// half of 32768 or more reaches the sign bit and comes out as a negative number.
int32_t Pack16(uint16_t high, uint16_t low) {
  return static_cast<int32_t>(uint32_t{high} << 16 | low);
}
int32_t Pack8(uint8_t a, uint8_t b, uint8_t c, uint8_t d) {
  return static_cast<int32_t>(uint32_t{a} << 24 | uint32_t{b} << 16 | uint32_t{c} << 8 | d);
}

}  // namespace

void TOVRA_VHS_III::WriteScriptLine(char* buffer, int maxLength) {
  const Settings& s = settings;
  // Nine flags and six packed words; their order must match the argument indexes in Config, so
  // that a saved line restores the same settings.
  FormatSettings(buffer, maxLength,
                 "Config(%d, %d, %d, %d, %d, %d, %d, %d, %d, %d, %d, %d, %d, %d, %d)", s.lumaEnable,
                 s.chromaEnable, s.uvDtiEnable, s.uvDtiFirst, s.uvDtiTest, s.yDtiEnable,
                 s.yDtiFirst, s.yDtiTest, s.shiftEnable, Pack16(s.lumaLevel1, s.lumaLevel2),
                 Pack16(s.chromaLevel1, s.chromaLevel2), Pack16(s.uvDtiLevelMax, s.uvDtiLevelMin),
                 Pack16(s.yDtiLevelMax, s.yDtiLevelMin),
                 Pack8(s.lumaMode, s.chromaMode, s.uvDtiSize1, s.uvDtiSize2),
                 Pack8(s.yDtiSize1, s.yDtiSize2, s.shiftSize, s.shiftDirection));
}

void TOVRA_VHS_III::Config(const ScriptValue* arguments, int count) {
  Settings& s = settings;
  bool* const flags[9] = {&s.lumaEnable, &s.chromaEnable, &s.uvDtiEnable,
                          &s.uvDtiFirst, &s.uvDtiTest,    &s.yDtiEnable,
                          &s.yDtiFirst,  &s.yDtiTest,     &s.shiftEnable};
  for (int i = 0; i < 9; ++i) *flags[i] = ScriptFlag(arguments, count, i);
  // Taken as unsigned so that a negative argument, from a high half of 32768 or more, shifts
  // without sign bits: -65536 gives the levels 65535 and 0.
  auto word = [&](int index) { return static_cast<uint32_t>(ScriptInt(arguments, count, index)); };
  auto high16 = [](uint32_t v) { return static_cast<uint16_t>(v >> 16); };
  auto low16 = [](uint32_t v) { return static_cast<uint16_t>(v & 0xFFFF); };
  auto byte = [](uint32_t v, int shift) { return static_cast<uint8_t>(v >> shift); };
  s.lumaLevel1 = high16(word(9));
  s.lumaLevel2 = low16(word(9));
  s.chromaLevel1 = high16(word(10));
  s.chromaLevel2 = low16(word(10));
  s.uvDtiLevelMax = high16(word(11));
  s.uvDtiLevelMin = low16(word(11));
  s.yDtiLevelMax = high16(word(12));
  s.yDtiLevelMin = low16(word(12));
  const uint32_t modes = word(13), shapes = word(14);
  s.lumaMode = byte(modes, 24);
  s.chromaMode = byte(modes, 16);
  s.uvDtiSize1 = byte(modes, 8);
  s.uvDtiSize2 = byte(modes, 0);
  s.yDtiSize1 = byte(shapes, 24);
  s.yDtiSize2 = byte(shapes, 16);
  s.shiftSize = byte(shapes, 8);
  s.shiftDirection = byte(shapes, 0);
}
