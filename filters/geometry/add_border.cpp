#include "filters/geometry/add_border.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "frame/module_state.h"
#include "frame/settings_text.h"

namespace {

// A border wider than this only makes frames no host can allocate; the limit keeps the
// destination's sizes and pitches within 32 bits.
constexpr int32_t kLargestBorder = 65535;

// Only a script can give a negative border: it counts as none.
int32_t Effective(int32_t border) { return std::clamp(border, 0, kLargestBorder); }

int32_t RoundUp(int32_t value, int32_t step) { return (value + step - 1) / step * step; }

// Formats passed through untouched when no border is set.
bool PassesThrough(int32_t format) {
  return format >= XRGB1555 && format <= YUV410Planar && format != UnhandledFormat12;
}

bool Bordered(int32_t format) {
  return format >= XRGB8888 && format <= YUV410Planar && format != UnhandledFormat12;
}

// Borders on the chroma grid: whole pixel pairs, or whole chroma samples and rows.
TOVRA_AddBorder::Sides OnChromaGrid(TOVRA_AddBorder::Sides s, VideoMode mode) {
  int32_t across = 1, down = 1;
  switch (mode) {
    case ModeYUYV:
    case ModeUYVY:
    case ModeYUV422Planar:
      across = 2;
      break;
    case ModeYUV420Planar:
      across = down = 2;
      break;
    case ModeYUV411Planar:
      across = 4;
      break;
    case ModeYUV410Planar:
      across = down = 4;
      break;
    default:
      break;
  }
  return {RoundUp(s.top, down), RoundUp(s.bottom, down), RoundUp(s.left, across),
          RoundUp(s.right, across)};
}

TOVRA_AddBorder::Sides ChromaSidesOf(TOVRA_AddBorder::Sides s, VideoMode mode) {
  switch (mode) {
    case ModeYUV422Planar:
      return {s.top, s.bottom, s.left / 2, s.right / 2};
    case ModeYUV420Planar:
      return {s.top / 2, s.bottom / 2, s.left / 2, s.right / 2};
    case ModeYUV411Planar:
      return {s.top, s.bottom, s.left / 4, s.right / 4};
    case ModeYUV410Planar:
      return {s.top / 4, s.bottom / 4, s.left / 4, s.right / 4};
    default:
      return s;
  }
}

uint32_t WordOfBytes(uint8_t b0, uint8_t b1, uint8_t b2, uint8_t b3) {
  const uint8_t bytes[4] = {b0, b1, b2, b3};
  uint32_t word;
  std::memcpy(&word, bytes, 4);
  return word;
}

// The word repeated, 32 bytes at a time (stores the compiler makes whole vector stores of).
void FillWords(uint8_t* out, int32_t count, uint32_t word) {
  uint8_t pattern[32];
  for (size_t i = 0; i < sizeof pattern; i += 4) std::memcpy(pattern + i, &word, 4);
  const size_t bytes = 4 * static_cast<size_t>(count);
  size_t j = 0;
  for (; j + sizeof pattern <= bytes; j += sizeof pattern) std::memcpy(out + j, pattern, 32);
  std::memcpy(out + j, pattern, bytes - j);
}

// One plane's walk: units are 32-bit words (RGB pixels, packed pixel pairs) or bytes.
struct PlaneWalk {
  bool words;
  uint32_t fill;  // the word, or the byte in its low 8 bits
  int32_t left, picture, right;
  size_t copyBytes;
  int32_t bottomRows, pictureRows, topRows;
  ptrdiff_t sourceStep, destinationStep;
  int paddingLuma;  // packed frames of odd width: byte of the last pair that is no pixel, or -1

  void Fill(uint8_t* out, int32_t units) const {
    if (words) {
      FillWords(out, units, fill);
    } else {
      std::memset(out, static_cast<int>(fill & 0xFF), static_cast<size_t>(units));
    }
  }
  size_t UnitBytes() const { return words ? 4 : 1; }
};

}  // namespace

BorderColour BorderColourOf(uint8_t red, uint8_t green, uint8_t blue) {
  const double luma = (green * 0.587 + red * 0.299) + blue * 0.114;
  const double y = std::floor(luma * 219 / 255 + 16 + 0.5);
  const double cb = std::floor((blue - luma) * 0.564 * 224 / 255 + 128 + 0.5);
  const double cr = std::floor((red - luma) * 0.713 * 224 / 255 + 128 + 0.5);
  return {static_cast<uint8_t>(y), static_cast<uint8_t>(cb), static_cast<uint8_t>(cr)};
}

int32_t TOVRA_AddBorder::DescribeOutput() {
  const int32_t host = HostApiVersion();
  FrameBitmap& source = *activation->source;
  FrameBitmap& destination = *activation->destination;
  sides = {Effective(settings.top), Effective(settings.bottom), Effective(settings.left),
           Effective(settings.right)};
  mode = ModeLegacyRgb32;
  const int32_t passFlags = host >= 14 ? AltFormats | PureTransform : AltFormats;
  if (host >= 12) {
    const int32_t format = source.layout->format;
    if (!sides.any()) return PassesThrough(format) ? passFlags : NotSupported;
    if (!Bordered(format)) return NotSupported;
    mode = ModeFromFormat(format);
    sides = OnChromaGrid(sides, mode);
    PixmapLayout& out = *destination.layout;
    out.format = format;
    out.w = source.layout->w + sides.left + sides.right;
    out.h = source.layout->h + sides.top + sides.bottom;
    out.pitch = 0;
    destination.depth = 0;
  } else {
    if (!sides.any()) return AltFormats;
    destination.w = source.w + sides.left + sides.right;
    destination.h = source.h + sides.top + sides.bottom;
    destination.pitch = 4 * destination.w;
  }
  chromaSides = ChromaSidesOf(sides, mode);
  destination.offset = source.offset;
  return passFlags | SeparateBuffers;
}

void TOVRA_AddBorder::Start() {
  if (!sides.any()) return;
  layout = FillFrameLayout(*activation, HostApiVersion(), RowWalk::BottomUp);
  colour = BorderColourOf(settings.red, settings.green, settings.blue);
  switch (mode) {
    case ModeLegacyRgb32:
    case ModeXRGB8888:
      fillWord = WordOfBytes(settings.blue, settings.green, settings.red, 0);
      break;
    case ModeYUYV:
      fillWord = WordOfBytes(colour.y, colour.cb, colour.y, colour.cr);
      break;
    case ModeUYVY:
      fillWord = WordOfBytes(colour.cb, colour.y, colour.cr, colour.y);
      break;
    default:
      fillWord = 0;
      break;
  }
}

void TOVRA_AddBorder::Run() {
  const int32_t width = layout.source.width[0];
  const int32_t height = layout.source.height[0];
  if (!sides.any() || width <= 0 || height <= 0) return;
  const int32_t host = HostApiVersion();
  const FramePlanes source = BottomUpPlanesOf(*activation->source, host, mode);
  const FramePlanes destination = BottomUpPlanesOf(*activation->destination, host, mode);
  for (int plane = 0; plane < PlaneCount(mode); ++plane)
    BorderPlane(plane, source.data[plane], destination.data[plane]);
}

void TOVRA_AddBorder::BorderPlane(int plane, uint8_t* source, uint8_t* destination) {
  const Sides& s = plane == 0 ? sides : chromaSides;
  const int32_t samples = layout.source.width[plane];
  PlaneWalk walk{};
  walk.bottomRows = s.bottom;
  walk.pictureRows = layout.source.height[plane];
  walk.topRows = s.top;
  walk.sourceStep = layout.source.pitch[plane];
  walk.destinationStep = layout.destination.pitch[plane];
  walk.paddingLuma = -1;
  switch (mode) {
    case ModeLegacyRgb32:
    case ModeXRGB8888:
      walk.words = true;
      walk.fill = fillWord;
      walk.left = s.left;
      walk.picture = samples;
      walk.right = s.right;
      break;
    case ModeYUYV:
    case ModeUYVY:
      // Whole pixel pairs, so that an odd width still writes every byte of every row.
      walk.words = true;
      walk.fill = fillWord;
      walk.left = s.left / 2;
      walk.picture = (samples + 1) / 2;
      walk.right = s.right / 2;
      if (samples % 2 != 0) walk.paddingLuma = mode == ModeYUYV ? 2 : 3;
      break;
    default: {
      const uint8_t byte = plane == 0 ? colour.y : plane == 1 ? colour.cb : colour.cr;
      walk.words = false;
      walk.fill = byte;
      walk.left = s.left;
      walk.picture = samples;
      walk.right = s.right;
      break;
    }
  }
  walk.copyBytes = static_cast<size_t>(walk.picture) * walk.UnitBytes();
  const int32_t wholeRow = walk.left + walk.picture + walk.right;
  const size_t leftBytes = static_cast<size_t>(walk.left) * walk.UnitBytes();

  // Rows r = 0, 1, ... of the walk lie at destination + r × step: bottom border, picture,
  // top border. They are written in the order of rising addresses (every row is written alike
  // whichever way), so that both frames are read and written as forward streams.
  const int32_t rows = walk.bottomRows + walk.pictureRows + walk.topRows;
  const bool falling = walk.destinationStep < 0;
  for (int32_t i = 0; i < rows; ++i) {
    const int32_t r = falling ? rows - 1 - i : i;
    uint8_t* out = destination + walk.destinationStep * r;
    const int32_t pictureRow = r - walk.bottomRows;
    if (pictureRow < 0 || pictureRow >= walk.pictureRows) {
      walk.Fill(out, wholeRow);
      continue;
    }
    walk.Fill(out, walk.left);
    uint8_t* picture = out + leftBytes;
    std::memcpy(picture, source + walk.sourceStep * pictureRow, walk.copyBytes);
    // The half of the last pair beyond the picture is a border pixel now.
    if (walk.paddingLuma >= 0) picture[walk.copyBytes - 4 + walk.paddingLuma] = colour.y;
    walk.Fill(picture + walk.copyBytes, walk.right);
  }
}

void TOVRA_AddBorder::DescribeSettings(char* buffer, int maxLength) {
  FormatSettings(buffer, maxLength, " Top : %d Bottom : %d Left : %d Right : %d", settings.top,
                 settings.bottom, settings.left, settings.right);
}

void TOVRA_AddBorder::WriteScriptLine(char* buffer, int maxLength) {
  FormatSettings(buffer, maxLength, "Config(%d, %d, %d, %d, %d, %d, %d)", settings.top,
                 settings.bottom, settings.left, settings.right, settings.red, settings.green,
                 settings.blue);
}

void TOVRA_AddBorder::Config(const ScriptValue* arguments, int count) {
  settings.top = ScriptInt(arguments, count, 0);
  settings.bottom = ScriptInt(arguments, count, 1);
  settings.left = ScriptInt(arguments, count, 2);
  settings.right = ScriptInt(arguments, count, 3);
  settings.red = ScriptLow8(arguments, count, 4);
  settings.green = ScriptLow8(arguments, count, 5);
  settings.blue = ScriptLow8(arguments, count, 6);
}
