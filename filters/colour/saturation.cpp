/*
 * Adjusts a frame by pushing its samples through tables and row kernels that are prepared before
 * the first frame. Start fixes the size and video mode, picks the kernels for the processor and
 * builds the tables. Run then uses that state for each frame and branches by mode into the RGB,
 * packed or planar path, where RunOf decides how many kernel calls a plane takes. A change to the
 * settings reaches the tables only through RebuildTables, while the black-and-white flag and the
 * hue are also read directly during Run. The remaining methods turn the settings into display text
 * or a script line and read them back.
 */
#include "filters/colour/saturation.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "frame/module_state.h"
#include "frame/settings_text.h"

namespace {

// Asked by both DescribeOutput and Start, so the format refused up front is also the one that gets
// an empty size later.
bool AcceptedFormat(int32_t format) {
  switch (format) {
    case XRGB8888:
    case Y8:
    case UYVY:
    case YUYV:
    case YUV444Planar:
    case YUV422Planar:
    case YUV420Planar:
    case YUV411Planar:
    case YUV410Planar:
      return true;
    default:
      return false;
  }
}

inline const uint8_t* RowOf(const FramePlanes& planes, int plane, int32_t row) {
  return planes.data[plane] + planes.pitch[plane] * row;
}
inline uint8_t* WritableRowOf(const FramePlanes& planes, int plane, int32_t row) {
  return planes.data[plane] + planes.pitch[plane] * row;
}

// The rows a kernel call covers: a plane whose rows follow one another without a gap in both
// frames is one long row, which saves the per-row setup of the vector routines.
struct RowRun {
  int32_t count;   // calls
  int32_t length;  // items per call
};
// A pitch equal to rowBytes in both frames means no padding, so a 640 x 480 RGB plane with pitch
// 2560 becomes one call of 307200 pixels. A negative pitch never matches and goes row by row.
RowRun RunOf(const FramePlanes& source, const FramePlanes& destination, int plane, int32_t rowBytes,
             int32_t items, int32_t rows) {
  const bool joined = source.pitch[plane] == rowBytes && destination.pitch[plane] == rowBytes;
  // A joined plane without rows must give zero calls, not one call of length 0.
  return joined ? RowRun{rows > 0 ? 1 : 0, items * rows} : RowRun{rows, items};
}

}  // namespace

int32_t TOVRA_Saturation::DescribeOutput() {
  const int32_t host = HostApiVersion();
  const FrameBitmap& source = *activation->source;
  // The pixel format is consulted only from host version 12 on; below that the frame is taken as
  // legacy 32-bit RGB.
  if (host >= 12 && !AcceptedFormat(source.layout->format)) return NotSupported;
  activation->destination->offset = source.offset;
  return host >= 14 ? AltFormats | PureTransform : AltFormats;
}

void TOVRA_Saturation::Start() {
  const int32_t host = HostApiVersion();
  layout = FillFrameLayout(*activation, host, RowWalk::BufferOrder);
  width = layout.source.width[0];
  height = layout.source.height[0];
  videoMode = ModeLegacyRgb32;
  if (host >= 12) {
    // A format the filter refused never runs; should a host start it anyway, nothing is touched.
    const int32_t format = activation->source->pixmap->format;
    // The zero size makes Run return before it touches a plane.
    if (!AcceptedFormat(format)) width = height = 0;
    videoMode = ModeFromFormat(format);
  }
  InitSaturationKernels(kernels, ReadCpuFeatures(hostFunctions));
  // Comes after videoMode is set, because the mode decides whether the hue table is needed.
  RebuildTables();
}

void TOVRA_Saturation::RebuildTables() {
  // These conditions must match those under which RunPlanar calls turnHue; otherwise it would read
  // a table not built for the current settings. With hue 30 on UYVY there is one plane, so no hue
  // table is built.
  const bool hueUsed = PlaneCount(videoMode) == 3 && settings.hue != 0 && !settings.blackAndWhite;
  BuildSaturationTables(settings, tables, hueUsed);
}

void TOVRA_Saturation::Run() {
  if (width <= 0 || height <= 0) return;
  const int32_t host = HostApiVersion();
  const FramePlanes source = PlanesOf(*activation->source, host);
  const FramePlanes destination = PlanesOf(*activation->destination, host);
  switch (videoMode) {
    case ModeLegacyRgb32:
    case ModeXRGB8888:
      RunRgb(source, destination);
      break;
    case ModeYUYV:
      RunPacked(source, destination, true);
      break;
    case ModeUYVY:
      RunPacked(source, destination, false);
      break;
    default:
      RunPlanar(source, destination);
      break;
  }
}

void TOVRA_Saturation::RunRgb(const FramePlanes& source, const FramePlanes& destination) {
  // Testing the width alone also suits a joined run: an even width times any number of rows is
  // still a whole number of pairs.
  auto* routine = settings.blackAndWhite ? kernels.rgbGrey
                  : width % 2 == 0       ? kernels.rgbColourPairs
                                         : kernels.rgbColour;
  // The pitch is compared in bytes, four per pixel, but the kernel's length counts pixels.
  const RowRun run = RunOf(source, destination, 0, 4 * width, width, height);
  for (int32_t row = 0; row < run.count; ++row)
    routine(RowOf(source, 0, row), WritableRowOf(destination, 0, row), run.length, tables);
}

void TOVRA_Saturation::RunPacked(const FramePlanes& source, const FramePlanes& destination,
                                 bool lumaFirst) {
  // Y0 U Y1 V (YUYV) or U Y0 V Y1 (UYVY): luma on the even or on the odd bytes.
  const ByteMaps maps =
      lumaFirst ? ByteMaps{tables.luma, tables.chroma, tables.lumaMap, tables.chromaMap}
                : ByteMaps{tables.chroma, tables.luma, tables.chromaMap, tables.lumaMap};
  // Rows hold whole pixel pairs, so a joined run keeps luma and chroma on their bytes.
  const int32_t rowBytes = PlaneGeometry(videoMode, 0, width, height).rowBytes;
  const RowRun run = RunOf(source, destination, 0, rowBytes, rowBytes, height);
  for (int32_t row = 0; row < run.count; ++row)
    kernels.mapBytes(RowOf(source, 0, row), WritableRowOf(destination, 0, row), run.length, maps);
}

void TOVRA_Saturation::RunPlanar(const FramePlanes& source, const FramePlanes& destination) {
  // Every byte of this plane is luma, so the even and odd positions share one map.
  const ByteMaps luma{tables.luma, tables.luma, tables.lumaMap, tables.lumaMap};
  const PlaneShape lumaShape = PlaneGeometry(videoMode, 0, width, height);
  const RowRun lumaRun =
      RunOf(source, destination, 0, lumaShape.rowBytes, lumaShape.width, lumaShape.rows);
  for (int32_t row = 0; row < lumaRun.count; ++row)
    kernels.mapBytes(RowOf(source, 0, row), WritableRowOf(destination, 0, row), lumaRun.length,
                     luma);
  // Y8 has no chroma planes and ends here.
  if (PlaneCount(videoMode) < 3) return;

  const ByteMaps chroma{tables.chroma, tables.chroma, tables.chromaMap, tables.chromaMap};
  const PlaneShape chromaShape = PlaneGeometry(videoMode, 1, width, height);
  const RowRun cbRun =
      RunOf(source, destination, 1, chromaShape.rowBytes, chromaShape.width, chromaShape.rows);
  const RowRun crRun =
      RunOf(source, destination, 2, chromaShape.rowBytes, chromaShape.width, chromaShape.rows);
  // The hue turn reads both planes at once, so they are joined only together.
  const RowRun chromaRun =
      cbRun.count == crRun.count ? cbRun : RowRun{chromaShape.rows, chromaShape.width};
  for (int32_t row = 0; row < chromaRun.count; ++row) {
    const uint8_t* cbIn = RowOf(source, 1, row);
    const uint8_t* crIn = RowOf(source, 2, row);
    uint8_t* cbOut = WritableRowOf(destination, 1, row);
    uint8_t* crOut = WritableRowOf(destination, 2, row);
    // Tested before hue, since 128 is neutral chroma and leaves nothing to turn.
    if (settings.blackAndWhite) {
      std::memset(cbOut, 128, static_cast<size_t>(chromaRun.length));
      std::memset(crOut, 128, static_cast<size_t>(chromaRun.length));
    } else if (settings.hue != 0) {
      kernels.turnHue(cbIn, crIn, cbOut, crOut, chromaRun.length, tables);
    } else {
      kernels.mapBytes(cbIn, cbOut, chromaRun.length, chroma);
      kernels.mapBytes(crIn, crOut, chromaRun.length, chroma);
    }
  }
}

void TOVRA_Saturation::DescribeSettings(char* buffer, int maxLength) {
  // The degree sign is byte 0xB0, as the Windows code page writes it.
  std::string format = settings.fullRange ? " Full YCbCr" : "";
  if (settings.blackAndWhite) {
    format += " B&W Mode";
  } else {
    // Zero and positive numbers get an explicit plus, negative ones bring their own sign. Each %d
    // added here needs its argument at the same place in the snprintf calls below.
    format += settings.saturation < 0 ? " Sat : %d%%" : " Sat : +%d%%";
    format += settings.hue < 0 ? " Hue : %d\xB0" : " Hue : +%d\xB0";
  }
  format += settings.brightness < 0 ? " Bright : %d" : " Bright : +%d";
  format += settings.contrast < 0 ? " Contr : %d%%" : " Contr : +%d%%";
  // The adjustments are 16-bit, so the longest text is 71 characters.
  char text[160];
  if (settings.blackAndWhite)
    std::snprintf(text, sizeof text, format.c_str(), settings.brightness, settings.contrast);
  else
    std::snprintf(text, sizeof text, format.c_str(), settings.saturation, settings.hue,
                  settings.brightness, settings.contrast);
  // Passed through "%s" because the text now holds literal percent signs, as in "+20%", which
  // would be read as conversions.
  FormatSettings(buffer, maxLength, "%s", text);
}

void TOVRA_Saturation::WriteScriptLine(char* buffer, int maxLength) {
  // The order must stay the one Config reads, so that a saved script restores the same settings.
  FormatSettings(buffer, maxLength, "Config(%d, %d, %d, %d, %d, %d)", settings.saturation,
                 settings.hue, settings.brightness, settings.contrast,
                 settings.blackAndWhite ? 1 : 0, settings.fullRange ? 1 : 0);
}

void TOVRA_Saturation::Config(const ScriptValue* arguments, int count) {
  // The low 16 bits are taken as a signed number, so 65535 is stored as -1.
  settings.saturation = static_cast<int16_t>(ScriptLow16(arguments, count, 0));
  settings.hue = static_cast<int16_t>(ScriptLow16(arguments, count, 1));
  settings.brightness = static_cast<int16_t>(ScriptLow16(arguments, count, 2));
  settings.contrast = static_cast<int16_t>(ScriptLow16(arguments, count, 3));
  settings.blackAndWhite = ScriptInt(arguments, count, 4) != 0;
  settings.fullRange = ScriptInt(arguments, count, 5) != 0;
}
