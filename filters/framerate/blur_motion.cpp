#include "filters/framerate/blur_motion.h"

#include <cstring>

#include "frame/host_report.h"
#include "frame/module_state.h"

namespace {

bool AcceptedFormat(int32_t format) {
  return format == XRGB8888 || format == UYVY || format == YUYV;
}

}  // namespace

bool TOVRA_BlurMotion::Init() {
  previous = AlignedBuffer{};
  return true;
}

int32_t TOVRA_BlurMotion::DescribeOutput() {
  if (HostApiVersion() >= 12 && !AcceptedFormat(activation->source->layout->format))
    return NotSupported;
  activation->destination->offset = activation->source->offset;
  return AltFormats | SeparateBuffers | LagFlags(1);
}

void TOVRA_BlurMotion::Start() {
  const int32_t host = HostApiVersion();
  layout = FillFrameLayout(*activation, host, RowWalk::BufferOrder);
  handled = host < 12 || AcceptedFormat(activation->source->pixmap->format);
  const VideoMode mode = host < 12 ? ModeLegacyRgb32 : static_cast<VideoMode>(layout.workMode);
  const bool rgb = mode == ModeLegacyRgb32 || mode == ModeXRGB8888;
  const int32_t width = layout.source.width[0];
  groups = rgb ? width : (width + 1) / 2;
  rows = layout.source.height[0];
  cpu = ReadCpuFeatures(hostFunctions);
  InitBlurMotionKernels(kernels, cpu);
  average =
      PickBlurAverage(kernels, rgb, width, layout.source.pitch[0], layout.destination.pitch[0]);
  // The pointer held now may be a copied instance's; it is replaced, never freed, here.
  previous = AlignedBuffer{};
  if (handled && groups > 0 && rows > 0) {
    const uint64_t bytes =
        uint64_t{4} * static_cast<uint32_t>(groups) * static_cast<uint32_t>(rows);
    if (bytes > SIZE_MAX / 2 || !Allocate(previous, static_cast<size_t>(bytes)))
      ReportOutOfMemory(hostFunctions);
  }
  showAndKeep = PickBlurShowAndKeep(kernels, previous.size);
  averageAndKeep = PickBlurAverageAndKeep(kernels, average, previous.size);
  previousRepeated = false;
  clock.Restart();
}

void TOVRA_BlurMotion::End() { Free(previous); }

void TOVRA_BlurMotion::Run() {
  if (!handled || groups <= 0 || rows <= 0) return;
  const int32_t host = HostApiVersion();
  const FramePlanes source = PlanesOf(*activation->source, host);
  const FramePlanes destination = PlanesOf(*activation->destination, host);
  const auto rowBytes = static_cast<size_t>(groups) * 4;
  auto keptRow = [&](int32_t y) { return previous.data + rowBytes * static_cast<size_t>(y); };
  auto sourceRow = [&](int32_t y) { return source.data[0] + source.pitch[0] * y; };
  auto destinationRow = [&](int32_t y) { return destination.data[0] + destination.pitch[0] * y; };

  // The first frame is only kept: the host drops the output of the lagging first call. A frame
  // that does not follow the one kept starts again the same way.
  if (!clock.Tick(*activation->source).follows) {
    for (int32_t y = 0; y < rows; ++y) std::memcpy(keptRow(y), sourceRow(y), rowBytes);
    previousRepeated = false;
    return;
  }

  // Each row is written out and then replaced by the source row while it is still in the cache.
  auto showAndKeepRow = [&](int32_t y) {
    showAndKeep(destinationRow(y), keptRow(y), sourceRow(y), rowBytes);
  };
  if (!previousRepeated) {
    // The kept frame is shown whatever the comparison says, so each sampled row is compared in
    // the same pass, before it is replaced.
    bool repeats = true;
    for (int32_t y = 0; y < rows; ++y) {
      if (repeats && y % 4 == 0) repeats = SampledRowEqual(sourceRow(y), keptRow(y), groups);
      showAndKeepRow(y);
    }
    kernels.endStreams();
    previousRepeated = repeats;
    return;
  }
  const bool repeats = SampledGroupsEqual(source.data[0], source.pitch[0], previous.data,
                                          static_cast<ptrdiff_t>(rowBytes), groups, rows);
  if (repeats) {
    for (int32_t y = 0; y < rows; ++y) showAndKeepRow(y);
    kernels.endStreams();
  } else if (averageAndKeep != nullptr) {
    // The kept frame was the last repeat and this one is new: show their average instead.
    for (int32_t y = 0; y < rows; ++y)
      averageAndKeep(destinationRow(y), keptRow(y), sourceRow(y), rowBytes);
    kernels.endStreams();
  } else {
    for (int32_t y = 0; y < rows; ++y) {
      average(destinationRow(y), sourceRow(y), keptRow(y), rowBytes);
      std::memcpy(keptRow(y), sourceRow(y), rowBytes);
    }
  }
  previousRepeated = repeats;
}
