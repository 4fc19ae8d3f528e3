#include "filters/geometry/chroma_shift.h"

#include <cstdio>
#include <cstring>
#include <utility>

#include "frame/host_report.h"
#include "frame/module_state.h"
#include "frame/settings_text.h"

namespace {

constexpr uint8_t kBlackLuma = 16, kNeutralChroma = 128;

bool AcceptedFormat(int32_t format) {
  return format == XRGB8888 || format == UYVY || format == YUYV ||
         (format >= YUV444Planar && format <= YUV410Planar);
}

// A move in luma pixels as chroma samples of `mode`, rounding up.
int32_t ChromaSamples(int32_t pixels, VideoMode mode) {
  switch (mode) {
    case ModeYUYV:
    case ModeUYVY:
    case ModeYUV422Planar:
    case ModeYUV420Planar:
      return (pixels + 1) >> 1;
    case ModeYUV411Planar:
    case ModeYUV410Planar:
      return (pixels + 3) >> 2;
    default:
      return pixels;
  }
}

// Moves the first n samples of a row; a move not smaller than the row leaves it as it is.
void MoveRow(uint8_t* row, int32_t n, const TOVRA_ChromaShift::Move& move) {
  const int32_t k = move.samples;
  if (k <= 0 || k >= n) return;
  const auto kept = static_cast<size_t>(n - k);
  if (move.left) {
    std::memmove(row, row + k, kept);
    std::memset(row + kept, move.fill, static_cast<size_t>(k));
  } else {
    std::memmove(row + k, row, kept);
    std::memset(row, move.fill, static_cast<size_t>(k));
  }
}

bool Allocate(AlignedBuffer& buffer, int32_t rowBytes, int32_t rows) {
  const uint64_t bytes = uint64_t{static_cast<uint32_t>(rowBytes)} * static_cast<uint32_t>(rows);
  return bytes <= SIZE_MAX / 2 && Allocate(buffer, static_cast<size_t>(bytes));
}

}  // namespace

TOVRA_ChromaShift::Moves TOVRA_ChromaShift::MovesFor(const Settings& s, VideoMode mode) {
  Moves moves{{0, false, kBlackLuma}, {0, false, kNeutralChroma}, {0, false, kNeutralChroma}};
  if (s.cbEnabled && s.crEnabled && s.cbLeft == s.crLeft && s.cbShift == s.crShift &&
      s.cbShift != 0) {
    // Chroma moving alike is luma moving the other way, in luma pixels.
    moves.luma = {s.cbShift, !s.cbLeft, kBlackLuma};
    return moves;
  }
  if (s.cbEnabled) moves.cb = {ChromaSamples(s.cbShift, mode), s.cbLeft, kNeutralChroma};
  if (s.crEnabled) moves.cr = {ChromaSamples(s.crShift, mode), s.crLeft, kNeutralChroma};
  return moves;
}

bool TOVRA_ChromaShift::Init() {
  BuildChromaShiftTables(tables);
  for (AlignedBuffer& row : work) row = AlignedBuffer{};
  return true;
}

int32_t TOVRA_ChromaShift::DescribeOutput() {
  const int32_t host = HostApiVersion();
  if (host >= 12 && !AcceptedFormat(activation->source->layout->format)) return NotSupported;
  activation->destination->offset = activation->source->offset;
  return host >= 14 ? AltFormats | PureTransform : AltFormats;
}

void TOVRA_ChromaShift::Start() {
  const int32_t host = HostApiVersion();
  layout = FillFrameLayout(*activation, host, RowWalk::BufferOrder);
  handled = host < 12 || AcceptedFormat(activation->source->pixmap->format);
  mode = host < 12 ? ModeLegacyRgb32 : static_cast<VideoMode>(layout.workMode);
  InitChromaShiftKernels(kernels, ReadCpuFeatures(hostFunctions));
  // The pointers held now may be a copied instance's; they are replaced, never freed, here.
  for (AlignedBuffer& row : work) row = AlignedBuffer{};
  pairs = 0;
  if (!handled || mode > ModeUYVY) return;
  const int32_t width = layout.source.width[0];
  if (width <= 0 || layout.source.height[0] <= 0) return;
  // A packed row ends in a whole pixel pair even at an odd width; its planes move within the
  // row itself, or from a copy of it. RGB rows become rows of Y, Cb and Cr.
  pairs = width / 2 + width % 2;
  if (mode > ModeXRGB8888) {
    // Room for a copy of a row between moves' lengths of fill: two chroma planes moving
    // opposite ways cannot always both be read before they are written over in place.
    if (!Allocate(work[0], pairs, 12)) ReportOutOfMemory(hostFunctions);
    return;
  }
  // Each RGB work row is a row of 16-bit values between two rows of its fill: a move is then
  // only where the conversion back starts reading.
  for (int plane = 0; plane < 3; ++plane) {
    if (!Allocate(work[plane], width, 6)) {
      FreeWorkRows();
      ReportOutOfMemory(hostFunctions);
      return;
    }
    const uint16_t fill = plane == 0 ? kBlackLuma : kNeutralChroma;
    auto* words = reinterpret_cast<uint16_t*>(work[plane].data);
    for (size_t x = 0; x < work[plane].size / 2; ++x) words[x] = fill;
  }
}

void TOVRA_ChromaShift::FreeWorkRows() {
  for (int i = 2; i >= 0; --i) Free(work[i]);
}

void TOVRA_ChromaShift::End() { FreeWorkRows(); }

void TOVRA_ChromaShift::Run() {
  const int32_t width = layout.source.width[0];
  const int32_t height = layout.source.height[0];
  if (!handled || width <= 0 || height <= 0) return;
  const int32_t host = HostApiVersion();
  const FramePlanes source = PlanesOf(*activation->source, host);
  const FramePlanes destination = PlanesOf(*activation->destination, host);
  const Moves moves = MovesFor(settings, mode);
  switch (mode) {
    case ModeLegacyRgb32:
    case ModeXRGB8888:
      RunRgb(source, destination, moves);
      break;
    case ModeYUYV:
    case ModeUYVY:
      RunPacked(source, destination, moves);
      break;
    case ModeY8:
      break;
    default:
      RunPlanar(source, destination, moves);
      break;
  }
}

// Every row goes through YCbCr and back, moved or not.
void TOVRA_ChromaShift::RunRgb(const FramePlanes& source, const FramePlanes& destination,
                               const Moves& moves) {
  const int32_t width = layout.source.width[0];
  if (work[2].data == nullptr) return;
  uint8_t* planes[3];
  for (int plane = 0; plane < 3; ++plane)
    planes[plane] = work[plane].data + 2 * static_cast<size_t>(width);
  // Sample x of a moved row is sample x + k of the row (left) or x - k (right), the fill
  // beyond its ends.
  const auto start = [width](const uint8_t* row, const Move& move) {
    const int32_t k = move.samples;
    if (k <= 0 || k >= width) return row;
    const size_t bytes = 2 * static_cast<size_t>(k);
    return move.left ? row + bytes : row - bytes;
  };
  const uint8_t* y = start(planes[0], moves.luma);
  const uint8_t* cb = start(planes[1], moves.cb);
  const uint8_t* cr = start(planes[2], moves.cr);
  for (int32_t row = 0; row < layout.source.height[0]; ++row) {
    kernels.toYcc(tables, source.data[0] + source.pitch[0] * row, planes[0], planes[1], planes[2],
                  width);
    kernels.toBgrx(tables, y, cb, cr, destination.data[0] + destination.pitch[0] * row, width);
  }
}

namespace {

// Moves the bytes under `mask` of a packed row in place by `move.samples` units of `unitBytes`
// (2 for the luma, 4 for a chroma plane) over the first n units; vacated places take `fill`, the
// other bytes and the units past n stay.
void MoveBytes(ShiftMaskedFn shift, uint8_t* row, int32_t unitBytes, int32_t n,
               const TOVRA_ChromaShift::Move& move, uint32_t mask, uint32_t fill) {
  const auto vacated = static_cast<size_t>(move.samples) * static_cast<size_t>(unitBytes);
  const size_t used = static_cast<size_t>(n) * static_cast<size_t>(unitBytes);
  shift(row, used, vacated, move.left, mask);
  // The vacated places start on a unit, so the mask and the fill keep their phase.
  const size_t fillFrom = move.left ? used - vacated : 0;
  for (size_t j = fillFrom; j < fillFrom + vacated; ++j) {
    const auto m = static_cast<uint8_t>(mask >> (8 * (j % 4)));
    row[j] =
        static_cast<uint8_t>((row[j] & ~m) | (static_cast<uint8_t>(fill >> (8 * (j % 4))) & m));
  }
}

bool Shifts(const TOVRA_ChromaShift::Move& m, int32_t n) { return m.samples > 0 && m.samples < n; }

}  // namespace

void TOVRA_ChromaShift::RunPacked(const FramePlanes& source, const FramePlanes& destination,
                                  const Moves& moves) {
  const bool yuyv = mode == ModeYUYV;
  const int32_t width = layout.source.width[0];
  const auto rowBytes = static_cast<size_t>(4) * pairs;
  // Little-endian units: YUYV pairs are Y0 U Y1 V, UYVY pairs U Y0 V Y1.
  const uint32_t lumaMask = yuyv ? 0x00FF00FFu : 0xFF00FF00u;
  const uint32_t lumaFill = kBlackLuma * (yuyv ? 0x00010001u : 0x01000100u);
  const uint32_t cbMask = yuyv ? 0x0000FF00u : 0x000000FFu;
  const uint32_t crMask = yuyv ? 0xFF000000u : 0x00FF0000u;
  const uint32_t cbFill = yuyv ? kNeutralChroma << 8 : kNeutralChroma;
  const uint32_t crFill = yuyv ? uint32_t{kNeutralChroma} << 24 : uint32_t{kNeutralChroma} << 16;
  const bool lumaMoves = Shifts(moves.luma, width), cbMoves = Shifts(moves.cb, pairs),
             crMoves = Shifts(moves.cr, pairs);
  if (cbMoves && crMoves) {
    // Both chroma planes in one pass over the destination row in place.
    if (work[0].data == nullptr) return;
    const auto offset = [](const Move& move) {
      const auto bytes = static_cast<ptrdiff_t>(4) * move.samples;
      return move.left ? bytes : -bytes;
    };
    for (int32_t row = 0; row < layout.source.height[0]; ++row) {
      const uint8_t* in = source.data[0] + source.pitch[0] * row;
      uint8_t* out = destination.data[0] + destination.pitch[0] * row;
      if (in != out) std::memcpy(out, in, rowBytes);
      kernels.shiftTwo(out, rowBytes, offset(moves.cb), cbMask, offset(moves.cr), crMask,
                       kNeutralChroma, work[0].data);
    }
    return;
  }
  // The luma alone or one chroma plane: one pass over the destination row in place.
  struct Pass {
    int32_t unitBytes, units;
    const Move* move;
    uint32_t mask, fill;
  };
  const Pass pass = lumaMoves ? Pass{2, width, &moves.luma, lumaMask, lumaFill}
                    : cbMoves ? Pass{4, pairs, &moves.cb, cbMask, cbFill}
                              : Pass{4, pairs, &moves.cr, crMask, crFill};
  const bool moving = lumaMoves || cbMoves || crMoves;
  for (int32_t row = 0; row < layout.source.height[0]; ++row) {
    const uint8_t* in = source.data[0] + source.pitch[0] * row;
    uint8_t* out = destination.data[0] + destination.pitch[0] * row;
    if (in != out) std::memcpy(out, in, rowBytes);
    if (moving)
      MoveBytes(kernels.shiftMasked, out, pass.unitBytes, pass.units, *pass.move, pass.mask,
                pass.fill);
  }
}

// The planes move in place; a host that hands over a separate destination gets the source
// copied there first.
void TOVRA_ChromaShift::RunPlanar(const FramePlanes& source, const FramePlanes& destination,
                                  const Moves& moves) {
  const Move* const planeMoves[3] = {&moves.luma, &moves.cb, &moves.cr};
  for (int plane = 0; plane < 3; ++plane) {
    const int32_t samples = layout.source.width[plane];
    const int32_t rows = layout.source.height[plane];
    for (int32_t row = 0; row < rows; ++row) {
      const uint8_t* in = source.data[plane] + source.pitch[plane] * row;
      uint8_t* out = destination.data[plane] + destination.pitch[plane] * row;
      if (in != out) std::memcpy(out, in, static_cast<size_t>(samples));
      MoveRow(out, samples, *planeMoves[plane]);
    }
  }
}

void TOVRA_ChromaShift::DescribeSettings(char* buffer, int maxLength) {
  char cb[32], cr[32];
  if (settings.cbEnabled) {
    std::snprintf(cb, sizeof(cb), "%d%s", settings.cbShift, settings.cbLeft ? " (L)" : " (R)");
  } else {
    std::snprintf(cb, sizeof(cb), "Dis.");
  }
  if (settings.crEnabled) {
    std::snprintf(cr, sizeof(cr), "%d%s", settings.crShift, settings.crLeft ? " (L)" : " (R)");
  } else {
    std::snprintf(cr, sizeof(cr), "Dis.");
  }
  FormatSettings(buffer, maxLength, " Cb : %s Cr : %s", cb, cr);
}

void TOVRA_ChromaShift::WriteScriptLine(char* buffer, int maxLength) {
  FormatSettings(buffer, maxLength, "Config(%d, %d, %d, %d, %d, %d)", settings.cbEnabled,
                 settings.cbLeft, settings.cbShift, settings.crEnabled, settings.crLeft,
                 settings.crShift);
}

void TOVRA_ChromaShift::Config(const ScriptValue* arguments, int count) {
  settings.cbEnabled = ScriptFlag(arguments, count, 0);
  settings.cbLeft = ScriptFlag(arguments, count, 1);
  settings.cbShift = ScriptLow16(arguments, count, 2);
  settings.crEnabled = ScriptFlag(arguments, count, 3);
  settings.crLeft = ScriptFlag(arguments, count, 4);
  settings.crShift = ScriptLow16(arguments, count, 5);
}
