// Fuzz target for tovra's Y4M input. Besides not crashing: a stream either opens or is refused
// with an input error; every frame it delivers has the header's format and size; a stream that
// ends cleanly delivers exactly the frame count the reader announced from the file size (when
// no frame carries parameters); and a header written back from what was read reads back to the
// same stream.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string_view>

#include "fuzz/memory_file.h"
#include "tovra/io/raw_video.h"
#include "tovra/io/y4m_header.h"
#include "tovra/io/y4m_reader.h"

namespace {

void Require(bool condition) {
  if (!condition) std::abort();
}

// Frames beyond this are not read: a header may promise a picture of gigabytes.
constexpr size_t kMaxFrameBytes = size_t{1} << 24;
constexpr int kMaxFrames = 64;

void CheckHeaderRoundTrip(const tovra::StreamInfo& info) {
  const std::string header = tovra::FormatY4mHeader(info);
  Require(header.rfind(tovra::kY4mSignature, 0) == 0 && header.back() == '\n');
  const tovra::StreamInfo again = tovra::ParseY4mHeader(std::string_view(header).substr(
      tovra::kY4mSignature.size(), header.size() - tovra::kY4mSignature.size() - 1));
  Require(again.width == info.width && again.height == info.height && again.format == info.format &&
          again.interlace == info.interlace && again.rate == info.rate);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static fuzzing::MemoryFile* file = new fuzzing::MemoryFile;  // lives for the whole run
  file->Fill(data, size);
  std::optional<tovra::Y4mSource> source;
  try {
    source.emplace(file->path(), tovra::FrameSpacing{.padding = 3, .misalign = 1});
  } catch (const tovra::InputError&) {
    return 0;
  }
  const tovra::StreamInfo& info = source->info();
  Require(info.width > 0 && info.height > 0 && tovra::Y4mCarries(info.format));
  Require(info.rate.num > 0 && info.rate.den > 0);
  CheckHeaderRoundTrip(info);
  if (tovra::RawFrameBytes(info.format, info.width, info.height) > kMaxFrameBytes) return 0;
  // The count is announced from the file size, which holds only for frames without parameters.
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  bool plainMarkers = true;
  for (size_t at = bytes.find("FRAME"); at != std::string_view::npos && plainMarkers;
       at = bytes.find("FRAME", at + 1))
    plainMarkers = at + 5 >= size || bytes[at + 5] == '\n';
  const int64_t announced = plainMarkers ? info.frameCount : -1;
  int frames = 0;
  try {
    while (frames < kMaxFrames) {
      std::optional<tovra::Frame> frame = source->Next();
      if (!frame) {
        Require(announced < 0 || announced == frames);
        break;
      }
      Require(frame->format() == info.format && frame->width() == info.width &&
              frame->height() == info.height && frame->GuardsIntact());
      ++frames;
    }
  } catch (const tovra::InputError&) {
    // A damaged or cut stream: the reader must not have promised it as whole.
    Require(announced < 0 || announced > frames);
  }
  return 0;
}
