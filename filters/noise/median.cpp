/*
 * Runs the median filter on a frame, one channel at a time. Start derives the mode and channel
 * sizes, lowers radii that do not fit, picks the kernels and allocates; Run relies on all of that.
 * Run splits packed and RGB frames into source planes or reads planar ones in place, filters each
 * channel into its destination plane and merges the results into the output frame. FilterChannel
 * chooses between one picture and two fields, and FilterField calls the kernel row by row. The
 * channels share one scratch buffer, so they must be filtered one after another.
 */
#include "filters/noise/median.h"

#include <cstring>

#include "filters/noise/channel_planes.h"
#include "frame/cpu_features.h"
#include "frame/host_report.h"
#include "frame/module_state.h"
#include "frame/settings_text.h"

namespace {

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

// A mode only a script can give filters with the square window.
int ShapeOf(uint8_t mode) {
  switch (mode) {
    case TOVRA_Median::Horizontal:
      return MedianHorizontal;
    case TOVRA_Median::Vertical:
      return MedianVertical;
    default:
      return MedianSquare;
  }
}

void CopyRows(const uint8_t* source, ptrdiff_t sourcePitch, uint8_t* out, ptrdiff_t outPitch,
              int32_t width, int32_t first, int32_t end) {
  for (int32_t y = first; y < end; ++y)
    std::memcpy(out + outPitch * y, source + sourcePitch * y, static_cast<size_t>(width));
}

}  // namespace

bool TOVRA_Median::Init() {
  for (ChannelPlanes& channel : channels) channel = ChannelPlanes{};
  scratch = AlignedBuffer{};
  return true;
}

int32_t TOVRA_Median::DescribeOutput() {
  const int32_t host = HostApiVersion();
  const FrameBitmap& source = *activation->source;
  if (host >= 12 && !AcceptedFormat(source.layout->format)) return NotSupported;
  activation->destination->offset = source.offset;
  return host >= 14 ? AltFormats | PureTransform : AltFormats;
}

void TOVRA_Median::Start() {
  const int32_t host = HostApiVersion();
  layout = FillFrameLayout(*activation, host, RowWalk::BufferOrder);
  videoMode = host >= 12 ? static_cast<VideoMode>(layout.sourceMode) : ModeLegacyRgb32;
  // A format the filter refused never runs; should a host start it anyway, nothing is touched.
  const bool handled = host < 12 || AcceptedFormat(activation->source->pixmap->format);
  // Zero channels is the off state: the loop below leaves every slot empty, AllocateBuffers takes
  // nothing and Run returns at once.
  channelCount = handled ? ChannelCount(videoMode) : 0;
  const int32_t w = layout.source.width[0];
  const int32_t h = layout.source.height[0];
  for (int c = 0; c < 3; ++c) {
    // Reset before the continue, so slots this format lacks are empty too; FreeBuffers walks all
    // three and must not meet a stale handle.
    channels[c] = ChannelPlanes{};
    if (c >= channelCount) continue;
    const ChannelSize size = ChannelGeometry(videoMode, c, w, h);
    channels[c].width = size.width;
    channels[c].height = size.height;
    // The window must fit the plane; the lowered radius is what the settings show from now on.
    int32_t& radius = settings.size[c];
    // Keeps 2 * radius + 1 within the height: 9 rows and radius 5 give 9 / 2 - 1 = 3, a window of
    // 7. A plane of 1 row gives -1, which FilterField treats as copy only. Both limits apply to
    // every shape, so a narrow plane lowers a vertical window as well.
    if (radius >= size.height / 2) radius = size.height / 2 - 1;
    if (radius >= size.width / 2) radius = size.width / 2 - 1;
  }
  InitMedianKernels(kernels, ReadCpuFeatures(hostFunctions));
  if (!AllocateBuffers()) {
    FreeBuffers();
    ReportOutOfMemory(hostFunctions);
  }
}

// The pointers held now may be a copied instance's; they are replaced, never freed, here.
bool TOVRA_Median::AllocateBuffers() {
  scratch = AlignedBuffer{};
  int32_t widest = 0;
  for (int c = 0; c < channelCount; ++c) {
    ChannelPlanes& channel = channels[c];
    channel.source = AlignedBuffer{};
    channel.destination = AlignedBuffer{};
    if (channel.width <= 0 || channel.height <= 0) continue;
    const uint64_t bytes =
        uint64_t{static_cast<uint32_t>(channel.width)} * static_cast<uint32_t>(channel.height);
    // The product is formed in 64 bits, where 65536 x 65536 cannot wrap to 0, and is checked
    // before it is narrowed to size_t.
    if (bytes > SIZE_MAX / 4) return false;
    if (SplitNeeded(videoMode) && !Allocate(channel.source, static_cast<size_t>(bytes)))
      return false;
    if (!Allocate(channel.destination, static_cast<size_t>(bytes))) return false;
    if (channel.width > widest) widest = channel.width;
  }
  // One buffer sized for the widest channel serves all of them. With no channel to filter there is
  // nothing to take, which counts as success.
  return widest == 0 || Allocate(scratch, MedianScratchBytes(widest));
}

void TOVRA_Median::FreeBuffers() {
  for (ChannelPlanes& channel : channels) {
    Free(channel.source);
    Free(channel.destination);
  }
  Free(scratch);
}

void TOVRA_Median::End() { FreeBuffers(); }

void TOVRA_Median::Run() {
  const int32_t w = layout.source.width[0];
  const int32_t h = layout.source.height[0];
  if (w <= 0 || h <= 0 || channelCount == 0) return;
  const int32_t host = HostApiVersion();
  const FramePlanes source = PlanesOf(*activation->source, host);
  const FramePlanes destination = PlanesOf(*activation->destination, host);
  const bool split = SplitNeeded(videoMode);
  ChannelSet filtered{};
  if (split) {
    ChannelSet planes{};
    for (int c = 0; c < channelCount; ++c) {
      planes.plane[c] = channels[c].source.data;
      planes.width[c] = channels[c].width;
    }
    SplitChannels(videoMode, source, w, h, planes);
  }
  for (int c = 0; c < channelCount; ++c) {
    const ChannelPlanes& channel = channels[c];
    if (channel.destination.data == nullptr) continue;
    if (split) {
      FilterChannel(c, channel.source.data, channel.width);
    } else {
      FilterChannel(c, source.data[c], source.pitch[c]);
    }
    filtered.plane[c] = channel.destination.data;
    filtered.width[c] = channel.width;
  }
  // The interlace flag goes along because with an odd height the last row of the filtered plane
  // was never written.
  MergeChannels(videoMode, filtered, destination, w, h, settings.interlaceMode);
}

// One channel into its destination plane; interlace mode takes the even and the odd rows as
// two pictures of half the height.
void TOVRA_Median::FilterChannel(int c, const uint8_t* source, ptrdiff_t sourcePitch) {
  const ChannelPlanes& channel = channels[c];
  uint8_t* out = channel.destination.data;
  const ptrdiff_t outPitch = channel.width;
  if (!settings.interlaceMode) {
    FilterField(c, source, sourcePitch, out, outPitch, channel.height);
    return;
  }
  // Rounds down: 5 rows give two fields of 2, rows 0 and 2 and rows 1 and 3, and row 4 belongs to
  // neither.
  const int32_t fieldRows = channel.height / 2;
  // Doubling both pitches steps over the other field, so no window mixes rows of the two.
  FilterField(c, source, 2 * sourcePitch, out, 2 * outPitch, fieldRows);
  FilterField(c, source + sourcePitch, 2 * sourcePitch, out + outPitch, 2 * outPitch, fieldRows);
}

// The rows and columns closer to the edge than the radius are copied; so is a picture too small
// for its window, and every sample when the channel is disabled or its radius below 1.
void TOVRA_Median::FilterField(int c, const uint8_t* source, ptrdiff_t sourcePitch, uint8_t* out,
                               ptrdiff_t outPitch, int32_t rows) {
  const int32_t width = channels[c].width;
  const int32_t radius = settings.size[c];
  const int shape = ShapeOf(settings.mode);
  // rx and ry are the margins where the window would leave the picture. A horizontal window
  // reaches no other row, so ry is 0 and every row is filtered; a vertical one has no side margin.
  const int32_t rx = shape == MedianVertical ? 0 : radius;
  const int32_t ry = shape == MedianHorizontal ? 0 : radius;
  // The size test is needed besides the limit in Start, which looks at the whole plane: radius 3
  // passes there with 8 rows, but a field of 4 rows cannot hold a window 7 rows high.
  if (settings.disable[c] || radius < 1 || width < 2 * rx + 1 || rows < 2 * ry + 1) {
    CopyRows(source, sourcePitch, out, outPitch, width, 0, rows);
    return;
  }
  CopyRows(source, sourcePitch, out, outPitch, width, 0, ry);
  CopyRows(source, sourcePitch, out, outPitch, width, rows - ry, rows);
  const MedianRowFn routine = kernels.For(shape, radius);
  MedianRow row{nullptr, sourcePitch,           nullptr,           width,
                radius,  settings.threshold[c], settings.testMode, scratch.data};
  // With 10 rows and ry = 2, y runs from 2 to 7 and the top of the window from row 0 to row 5, so
  // the last window ends on row 9.
  for (int32_t y = ry; y < rows - ry; ++y) {
    row.top = source + sourcePitch * (y - ry);
    row.out = out + outPitch * y;
    routine(row);
    const uint8_t* centre = source + sourcePitch * y;
    // The side columns are copied after the kernel call, so whatever it leaves there is replaced;
    // with rx = 0 both copies are empty.
    std::memcpy(row.out, centre, static_cast<size_t>(rx));
    std::memcpy(row.out + width - rx, centre + width - rx, static_cast<size_t>(rx));
  }
}

void TOVRA_Median::DescribeSettings(char* buffer, int maxLength) {
  const Settings& s = settings;
  // A disabled channel shows as radius 0, while its stored size is kept for when it is enabled
  // again.
  auto shown = [&s](int c) { return s.disable[c] ? 0 : s.size[c]; };
  FormatSettings(buffer, maxLength, " Sz:(%d,%d,%d) Thrs:(%d,%d,%d) Mode:%d%s%s", shown(0),
                 shown(1), shown(2), s.threshold[0], s.threshold[1], s.threshold[2], s.mode,
                 s.testMode ? " Test" : "", s.interlaceMode ? " Intrl" : "");
}

void TOVRA_Median::WriteScriptLine(char* buffer, int maxLength) {
  const Settings& s = settings;
  // The twelve values must keep the order in which Config reads them, or a saved script restores
  // the wrong settings. The defaults give Config(1, 1, 1, 17, 11, 8, 0, 1, 0, 0, 0, 0).
  FormatSettings(buffer, maxLength, "Config(%d, %d, %d, %d, %d, %d, %d, %d, %d, %d, %d, %d)",
                 s.size[0], s.size[1], s.size[2], s.threshold[0], s.threshold[1], s.threshold[2],
                 s.testMode ? 1 : 0, s.mode, s.interlaceMode ? 1 : 0, s.disable[0] ? 1 : 0,
                 s.disable[1] ? 1 : 0, s.disable[2] ? 1 : 0);
}

void TOVRA_Median::Config(const ScriptValue* arguments, int count) {
  Settings& s = settings;
  for (int c = 0; c < 3; ++c) {
    // The radius is taken without the dialog's range; Start lowers one that is too large, and
    // FilterField only copies when it is below 1.
    s.size[c] = ScriptInt(arguments, count, c);
    s.threshold[c] = ScriptLow8(arguments, count, 3 + c);
    s.disable[c] = ScriptFlag(arguments, count, 9 + c);
  }
  s.testMode = ScriptFlag(arguments, count, 6);
  s.mode = ScriptLow8(arguments, count, 7);
  s.interlaceMode = ScriptFlag(arguments, count, 8);
}
