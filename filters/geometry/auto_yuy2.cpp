/*
 * Turns planar 4:2:0 frames into one of three 4:2:2 layouts by handing each frame to
 * Convert420To422. Init builds the weight tables, DescribeOutput accepts or refuses the formats,
 * and Start records the frame layout, checks the size, allocates three work rows and picks the row
 * routines. Run relies on all of that state and only wraps the current planes for the converter.
 * End gives the work rows back. Settings are raw bytes, given their meaning by the two mapping
 * functions below.
 */
#include "filters/geometry/auto_yuy2.h"

#include "filters/geometry/yuv420_to_422.h"
#include "frame/host_report.h"
#include "frame/module_state.h"
#include "frame/settings_text.h"

namespace {

// Script values above 3 convert as progressive frames.
ChromaInterpolation InterpolationOf(uint8_t convertMode) {
  // Start's height check, Run and DescribeSettings all use this mapping, so an out-of-range byte
  // means the same in each of them.
  switch (convertMode) {
    case TOVRA_AutoYUY2::Interlaced:
      return ChromaInterpolation::Interlaced;
    case TOVRA_AutoYUY2::Automatic:
      return ChromaInterpolation::Automatic;
    case TOVRA_AutoYUY2::Test:
      return ChromaInterpolation::Test;
    default:
      return ChromaInterpolation::Progressive;
  }
}

// Zero is the refusal value that DescribeOutput tests for; a script can store a byte such as 3
// that names no layout.
int32_t DestinationFormat(uint8_t outputFormat) {
  switch (outputFormat) {
    case TOVRA_AutoYUY2::OutputYuyv:
      return YUYV;
    case TOVRA_AutoYUY2::OutputUyvy:
      return UYVY;
    case TOVRA_AutoYUY2::OutputPlanar422:
      return YUV422Planar;
    default:
      return 0;  // no layout: refused
  }
}

}  // namespace

bool TOVRA_AutoYUY2::Init() {
  for (AlignedBuffer& row : flagRows) row = AlignedBuffer{};
  // The tables depend on no setting, so they are built here once and not at each Start.
  BuildChromaWeightTables(tables);
  return true;
}

int32_t TOVRA_AutoYUY2::DescribeOutput() {
  const int32_t host = HostApiVersion();
  // Has to precede any use of source.layout, which older hosts do not provide.
  if (host < 12) return NotSupported;
  const FrameBitmap& source = *activation->source;
  FrameBitmap& destination = *activation->destination;
  if (source.layout->format != YUV420Planar) return NotSupported;
  const int32_t format = DestinationFormat(settings.outputFormat);
  if (format == 0) return NotSupported;
  destination.layout->format = format;
  // Pitch 0 leaves the row spacing to the host. Width and height stay as they are, because only
  // the chroma gains rows.
  destination.layout->pitch = 0;
  destination.depth = 0;
  destination.offset = source.offset;
  // Separate buffers are needed because the output is larger: 4:2:0 takes 1.5 bytes per pixel,
  // 4:2:2 takes 2. PureTransform is reported only to hosts from version 14 on.
  return host >= 14 ? SeparateBuffers | AltFormats | PureTransform : SeparateBuffers | AltFormats;
}

void TOVRA_AutoYUY2::Start() {
  const int32_t host = HostApiVersion();
  if (host < 12)
    ReportError(hostFunctions, "This virtualdub version doesn't support this filter !");
  layout = FillFrameLayout(*activation, host, RowWalk::BufferOrder);
  const int32_t width = layout.source.width[0];
  const int32_t height = layout.source.height[0];
  if (height < 8 || width < 4) ReportError(hostFunctions, "Size must be at least 4x8 !");
  // The row patterns cover whole chroma rows, and in the field-aware modes whole field pairs.
  if (InterpolationOf(settings.convertMode) == ChromaInterpolation::Progressive) {
    if (height % 2 != 0) ReportError(hostFunctions, "Vertical size must be multiple of 2 !");
  } else if (height % 4 != 0) {
    // A height of 482 passes the progressive check but is refused here, since 482 % 4 is 2.
    ReportError(hostFunctions, "Vertical size must be multiple of 4 in this mode !");
  }

  // The pointers held now may be a copied instance's; they are replaced, never freed, here.
  for (AlignedBuffer& row : flagRows) row = AlignedBuffer{};
  for (AlignedBuffer& row : flagRows) {
    // One byte per luma column. As all three rows were emptied first, a failure partway frees only
    // what this Start obtained, not another instance's memory.
    if (!Allocate(row, static_cast<size_t>(width))) {
      FreeFlagRows();
      ReportOutOfMemory(hostFunctions);
    }
  }
  InitAutoYuy2Kernels(kernels, ReadCpuFeatures(hostFunctions));
}

void TOVRA_AutoYUY2::Run() {
  const int32_t width = layout.source.width[0];
  const int32_t height = layout.source.height[0];
  if (width <= 0 || height <= 0 || HostApiVersion() < 12) return;
  // Rows are allocated in the order 0, 1, 2, so a non-null last row shows that all three were
  // obtained.
  if (layout.sourceMode != ModeYUV420Planar || flagRows[2].data == nullptr) return;
  Layout422 destinationLayout;
  switch (layout.destinationMode) {
    case ModeYUYV:
      destinationLayout = Layout422::Yuyv;
      break;
    case ModeUYVY:
      destinationLayout = Layout422::Uyvy;
      break;
    case ModeYUV422Planar:
      destinationLayout = Layout422::Planar;
      break;
    default:
      return;  // a layout the filter never asked for
  }
  // Taken afresh for each frame, as the host may pass different buffers from one frame to the
  // next.
  const FramePlanes in = PlanesOf(*activation->source, HostApiVersion());
  const FramePlanes out = PlanesOf(*activation->destination, HostApiVersion());
  const Picture420 source{in.data[0],  in.data[1],  in.data[2], in.pitch[0],
                          in.pitch[1], in.pitch[2], width,      height};
  const Picture422 destination{destinationLayout,
                               {out.data[0], out.data[1], out.data[2]},
                               {out.pitch[0], out.pitch[1], out.pitch[2]}};
  // Only lends the routines, tables and rows for this call; the filter instance keeps them.
  const ConversionTools tools{
      &kernels, &tables, {flagRows[0].data, flagRows[1].data, flagRows[2].data}};
  // The preview may switch to a field-aware mode after Start accepted the height for the
  // progressive one; such a frame is converted as progressive rather than left half written.
  ChromaInterpolation mode = InterpolationOf(settings.convertMode);
  // Overrides the mode for this frame only and leaves the setting alone: 482 rows convert as
  // progressive, 480 keep the chosen mode.
  if (height % 4 != 0) mode = ChromaInterpolation::Progressive;
  Convert420To422(source, destination, mode, settings.threshold, tools);
}

// Shared by End and by a Start that runs out of memory.
void TOVRA_AutoYUY2::FreeFlagRows() {
  for (int i = 2; i >= 0; --i) Free(flagRows[i]);
}

void TOVRA_AutoYUY2::End() { FreeFlagRows(); }

void TOVRA_AutoYUY2::DescribeSettings(char* buffer, int maxLength) {
  // Stays for output bytes above 2, which DescribeOutput refuses.
  const char* output = "Unknown";
  switch (settings.outputFormat) {
    case OutputYuyv:
      output = "YUY2";
      break;
    case OutputUyvy:
      output = "UYVY";
      break;
    case OutputPlanar422:
      output = "Planar 4:2:2";
      break;
    default:
      break;
  }
  // Switches on the mapped mode, so a script value of 9 reads as Progressive, just as Run treats
  // it. The threshold appears only for the modes that use it.
  switch (InterpolationOf(settings.convertMode)) {
    case ChromaInterpolation::Interlaced:
      FormatSettings(buffer, maxLength, " Output : %s Mode : Interlaced", output);
      break;
    case ChromaInterpolation::Automatic:
      FormatSettings(buffer, maxLength, " Output : %s Mode : Automatic Threshold : %d", output,
                     settings.threshold);
      break;
    case ChromaInterpolation::Test:
      FormatSettings(buffer, maxLength, " Output : %s Mode : Test Threshold : %d", output,
                     settings.threshold);
      break;
    default:
      FormatSettings(buffer, maxLength, " Output : %s Mode : Progressive", output);
      break;
  }
}

// Writes the stored bytes unmapped, in the order Config reads them, so that the line restores the
// same settings; the defaults give Config(2, 0, 4).
void TOVRA_AutoYUY2::WriteScriptLine(char* buffer, int maxLength) {
  FormatSettings(buffer, maxLength, "Config(%d, %d, %d)", settings.outputFormat,
                 settings.convertMode, settings.threshold);
}

// No range check happens here: a mode of 9 is stored as it is and interpreted later by
// InterpolationOf.
void TOVRA_AutoYUY2::Config(const ScriptValue* arguments, int count) {
  settings.outputFormat = ScriptLow8(arguments, count, 0);
  settings.convertMode = ScriptLow8(arguments, count, 1);
  settings.threshold = ScriptLow8(arguments, count, 2);
}
