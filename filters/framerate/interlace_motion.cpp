#include "filters/framerate/interlace_motion.h"

#include <algorithm>
#include <cstring>

#include "frame/cpu_features.h"
#include "frame/host_report.h"
#include "frame/module_state.h"

namespace {

bool AcceptedFormat(int32_t format) {
  return format == XRGB8888 || format == UYVY || format == YUYV;
}

// Only the even rows of the kept frame are ever read again (the weave's rows and the sampled
// rows 0, 4, 8, ...), so only they are kept.
int32_t StoredRows(int32_t rows) { return (rows + 1) / 2; }

}  // namespace

bool TOVRA_InterlaceMotion::Init() {
  stored = AlignedBuffer{};
  return true;
}

// The weave reads the kept frame and the source while it writes the destination: the
// destination is a buffer of its own.
int32_t TOVRA_InterlaceMotion::DescribeOutput() {
  if (HostApiVersion() >= 12 && !AcceptedFormat(activation->source->layout->format))
    return NotSupported;
  activation->destination->offset = activation->source->offset;
  return AltFormats | SeparateBuffers;
}

void TOVRA_InterlaceMotion::Start() {
  const int32_t host = HostApiVersion();
  layout = FillFrameLayout(*activation, host, RowWalk::BufferOrder);
  handled = host < 12 || AcceptedFormat(activation->source->pixmap->format);
  const VideoMode mode = host < 12 ? ModeLegacyRgb32 : static_cast<VideoMode>(layout.workMode);
  const bool rgb = mode == ModeLegacyRgb32 || mode == ModeXRGB8888;
  const int32_t width = layout.source.width[0];
  groups = rgb ? width : (width + 1) / 2;
  rows = layout.source.height[0];
  // The pointer held now may be a copied instance's; it is replaced, never freed, here.
  stored = AlignedBuffer{};
  if (handled && groups > 0 && rows > 0) {
    const uint64_t bytes =
        uint64_t{4} * static_cast<uint32_t>(groups) * static_cast<uint32_t>(StoredRows(rows));
    if (bytes > SIZE_MAX / 2 || !Allocate(stored, static_cast<size_t>(bytes)))
      ReportOutOfMemory(hostFunctions);
  }
  // The same row routine as Correct Frame Rate Blur's: the weave shows and keeps rows the same way.
  BlurMotionKernels kernels{};
  InitBlurMotionKernels(kernels, ReadCpuFeatures(hostFunctions));
  showAndKeep =
      PickWeaveShowAndKeep(kernels, size_t{4} * static_cast<uint32_t>(std::max(groups, 0)) *
                                        static_cast<uint32_t>(std::max(rows, 0)));
  clock.Restart();
}

void TOVRA_InterlaceMotion::End() { Free(stored); }

void TOVRA_InterlaceMotion::Run() {
  if (!handled || groups <= 0 || rows <= 0) return;
  const int32_t host = HostApiVersion();
  const FramePlanes source = PlanesOf(*activation->source, host);
  const FramePlanes destination = PlanesOf(*activation->destination, host);
  const auto rowBytes = static_cast<size_t>(groups) * 4;
  // Even row y of the frame is row y / 2 of the kept rows.
  auto storedRow = [&](int32_t y) { return stored.data + rowBytes * static_cast<size_t>(y / 2); };
  auto sourceRow = [&](int32_t y) { return source.data[0] + source.pitch[0] * y; };
  auto destinationRow = [&](int32_t y) { return destination.data[0] + destination.pitch[0] * y; };

  // A frame that does not follow the one before starts again as the first one does.
  if (!clock.Tick(*activation->source).follows) {
    for (int32_t y = 0; y < rows; ++y) {
      std::memcpy(destinationRow(y), sourceRow(y), rowBytes);
      if ((y & 1) == 0) std::memcpy(storedRow(y), sourceRow(y), rowBytes);
    }
    return;
  }
  // Passed as a repeat while the sampled rows are compared in the same pass; a difference makes
  // the frame new, and the even rows passed so far are shown from the kept frame after all.
  int32_t y = 0;
  for (; y < rows; ++y) {
    if (y % 4 == 0 && !SampledRowEqual(sourceRow(y), storedRow(y), groups)) break;
    std::memcpy(destinationRow(y), sourceRow(y), rowBytes);
  }
  if (y == rows) return;
  // A new frame: the kept frame's even rows under the new frame's odd rows; each kept row is
  // replaced by the new one once it has been written out.
  auto showAndKeepRow = [&](int32_t evenRow) {
    showAndKeep(destinationRow(evenRow), storedRow(evenRow), sourceRow(evenRow), rowBytes);
  };
  for (int32_t passed = 0; passed < y; passed += 2) showAndKeepRow(passed);
  for (; y < rows; ++y) {
    if ((y & 1) == 0)
      showAndKeepRow(y);
    else
      std::memcpy(destinationRow(y), sourceRow(y), rowBytes);
  }
}
