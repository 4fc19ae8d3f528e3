// Fuzz target for tovra's raw input: the --raw layout text (the input's first line) and the
// headerless frames after it. Besides not crashing: a layout that reads has a size and format
// tovra can carry; a file delivers exactly as many frames as its size holds, each picture the
// bytes of the file, and a cut last frame is an input error, never a frame.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "fuzz/memory_file.h"
#include "tovra/io/raw_video.h"

namespace {

void Require(bool condition) {
  if (!condition) std::abort();
}

constexpr size_t kMaxFrameBytes = size_t{1} << 20;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static fuzzing::MemoryFile* file = new fuzzing::MemoryFile;  // lives for the whole run
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const size_t newline = input.find('\n');
  if (newline == std::string_view::npos) return 0;
  std::string error;
  const std::optional<tovra::RawLayout> layout =
      tovra::ParseRawLayout(input.substr(0, newline), &error);
  if (!layout) {
    Require(!error.empty());
    return 0;
  }
  Require(layout->width > 0 && layout->height > 0 && layout->width <= 65536 &&
          layout->height <= 65536 && tovra::IsKnownFormat(layout->format));
  Require(layout->rate.num > 0 && layout->rate.den > 0);
  const size_t frameBytes = tovra::RawFrameBytes(layout->format, layout->width, layout->height);
  Require(frameBytes > 0);
  if (frameBytes > kMaxFrameBytes) return 0;

  const std::string_view body = input.substr(newline + 1);
  file->Fill(body.data(), body.size());
  tovra::RawSource source(file->path(), *layout,
                          tovra::FrameSpacing{.padding = 5, .bottomUp = true});
  const int64_t whole = static_cast<int64_t>(body.size() / frameBytes);
  Require(source.info().frameCount == whole);
  int64_t frames = 0;
  try {
    while (std::optional<tovra::Frame> frame = source.Next()) {
      Require(frames < whole && frame->GuardsIntact());
      // The picture holds the file's bytes, plane by plane, top row first.
      size_t at = static_cast<size_t>(frames) * frameBytes;
      for (int plane = 0; plane < frame->planeCount(); ++plane) {
        const tovra::PlaneSize planeSize = frame->planeSize(plane);
        for (int32_t y = 0; y < planeSize.rows; ++y) {
          const size_t rowBytes = static_cast<size_t>(planeSize.rowBytes);
          Require(std::memcmp(frame->Row(plane, y), body.data() + at, rowBytes) == 0);
          at += rowBytes;
        }
      }
      ++frames;
    }
    Require(frames == whole && body.size() % frameBytes == 0);
  } catch (const tovra::InputError&) {
    Require(frames == whole && body.size() % frameBytes != 0);
  }
  return 0;
}
