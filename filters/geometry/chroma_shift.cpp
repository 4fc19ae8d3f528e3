#include "filters/geometry/chroma_shift.h"

#include <cstdio>
#include <cstring>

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

// Byte positions of one packed pixel pair.
struct PairBytes {
  int y0, cb, y1, cr;
};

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
  workY = workCb = workCr = AlignedBuffer{};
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
  // The pointers held now may be a copied instance's; they are replaced, never freed, here.
  workY = workCb = workCr = AlignedBuffer{};
  lumaStride = chromaStride = 0;
  if (!handled || mode > ModeUYVY) return;
  const int32_t width = layout.source.width[0];
  const int32_t height = layout.source.height[0];
  if (width <= 0 || height <= 0) return;
  const bool rgb = mode <= ModeXRGB8888;
  const int32_t pairs = width / 2 + width % 2;
  // A packed row of odd width still ends in a whole pair: its luma row holds both samples.
  lumaStride = rgb ? width : 2 * pairs;
  chromaStride = rgb ? width : pairs;
  if (!Allocate(workY, lumaStride, height) || !Allocate(workCb, chromaStride, height) ||
      !Allocate(workCr, chromaStride, height)) {
    FreeWorkPlanes();
    ReportOutOfMemory(hostFunctions);
  }
}

void TOVRA_ChromaShift::FreeWorkPlanes() {
  Free(workCr);
  Free(workCb);
  Free(workY);
}

void TOVRA_ChromaShift::End() { FreeWorkPlanes(); }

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
  for (int32_t row = 0; row < layout.source.height[0]; ++row) {
    const uint8_t* in = source.data[0] + source.pitch[0] * row;
    uint8_t* out = destination.data[0] + destination.pitch[0] * row;
    uint8_t* y = workY.data + static_cast<size_t>(lumaStride) * row;
    uint8_t* cb = workCb.data + static_cast<size_t>(chromaStride) * row;
    uint8_t* cr = workCr.data + static_cast<size_t>(chromaStride) * row;
    for (int32_t x = 0; x < width; ++x) {
      const Ycc c = ToYcc(tables, in[4 * x], in[4 * x + 1], in[4 * x + 2]);
      y[x] = c.y;
      cb[x] = c.cb;
      cr[x] = c.cr;
    }
    MoveRow(y, width, moves.luma);
    MoveRow(cb, width, moves.cb);
    MoveRow(cr, width, moves.cr);
    for (int32_t x = 0; x < width; ++x) ToBgrx(tables, {y[x], cb[x], cr[x]}, out + 4 * x);
  }
}

void TOVRA_ChromaShift::RunPacked(const FramePlanes& source, const FramePlanes& destination,
                                  const Moves& moves) {
  const PairBytes at = mode == ModeYUYV ? PairBytes{0, 1, 2, 3} : PairBytes{1, 0, 3, 2};
  const int32_t width = layout.source.width[0];
  const int32_t pairs = chromaStride;
  for (int32_t row = 0; row < layout.source.height[0]; ++row) {
    const uint8_t* in = source.data[0] + source.pitch[0] * row;
    uint8_t* out = destination.data[0] + destination.pitch[0] * row;
    uint8_t* y = workY.data + static_cast<size_t>(lumaStride) * row;
    uint8_t* cb = workCb.data + static_cast<size_t>(chromaStride) * row;
    uint8_t* cr = workCr.data + static_cast<size_t>(chromaStride) * row;
    for (int32_t i = 0; i < pairs; ++i) {
      const uint8_t* pair = in + 4 * i;
      y[2 * i] = pair[at.y0];
      y[2 * i + 1] = pair[at.y1];
      cb[i] = pair[at.cb];
      cr[i] = pair[at.cr];
    }
    // Only the row's pixels move; the luma of an odd row's last half pair stays where it is.
    MoveRow(y, width, moves.luma);
    MoveRow(cb, pairs, moves.cb);
    MoveRow(cr, pairs, moves.cr);
    for (int32_t i = 0; i < pairs; ++i) {
      uint8_t* pair = out + 4 * i;
      pair[at.y0] = y[2 * i];
      pair[at.y1] = y[2 * i + 1];
      pair[at.cb] = cb[i];
      pair[at.cr] = cr[i];
    }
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
