/*
 * Delivers the pictures of a Y4M stream in order. The constructor consumes the header line and
 * fills info_; from there on Next reads one FRAME line and one picture per call from the same
 * file, with frames_ counting the pictures delivered so far for the error messages. LooksLikeY4m
 * stands apart and opens the path itself to test its first bytes.
 */
#include "tovra/io/y4m_reader.h"

#include <cstdio>

#include "tovra/io/raw_video.h"
#include "tovra/io/y4m_header.h"

namespace tovra {

namespace {

constexpr size_t kHeaderLimit = 4096;

}  // namespace

Y4mSource::Y4mSource(const std::string& path, FrameSpacing spacing)
    : file_(path), spacing_(spacing) {
  std::string header;
  const std::string name = path == "-" ? "standard input" : path;
  if (!file_.ReadLine(header, kHeaderLimit)) throw InputError(name + ": empty input");
  if (header.rfind(kY4mSignature, 0) != 0 ||
      (header.size() > kY4mSignature.size() && header[kY4mSignature.size()] != ' '))
    throw InputError(name + ": not a Y4M stream (no YUV4MPEG2 header)");
  try {
    info_ = ParseY4mHeader(std::string_view(header).substr(kY4mSignature.size()));
  } catch (const InputError& error) {
    throw InputError(name + ": " + error.what());
  }
  // A plain file whose frames carry no parameters tells its length by its size.
  const int64_t frameBytes =
      static_cast<int64_t>(RawFrameBytes(info_.format, info_.width, info_.height)) +
      static_cast<int64_t>(kY4mFrameMarker.size()) + 1;
  // What follows the header and its line feed. If a picture takes 518400 bytes, a frame takes
  // 518406, and a body of 5184060 bytes means ten frames. A remainder leaves the count at -1, and
  // so does a negative file size.
  const int64_t body = file_.size() - static_cast<int64_t>(header.size()) - 1;
  if (file_.size() >= 0 && body % frameBytes == 0) info_.frameCount = body / frameBytes;
  info_.origin = "y4m " + std::to_string(info_.width) + "x" + std::to_string(info_.height) + " " +
                 ChainFormatName(info_.format);
}

std::optional<Frame> Y4mSource::Next() {
  std::string marker;
  const std::string name = file_.path() == "-" ? "standard input" : file_.path();
  // No further line is the regular end of the stream; once a marker has been read, a picture that
  // does not follow is an error.
  if (!file_.ReadLine(marker, kHeaderLimit)) return std::nullopt;
  if (marker.rfind(kY4mFrameMarker, 0) != 0 ||
      (marker.size() > kY4mFrameMarker.size() && marker[kY4mFrameMarker.size()] != ' '))
    throw InputError(name + ": damaged Y4M stream: no FRAME marker before frame " +
                     std::to_string(frames_));
  Frame frame = MakeFrame(spacing_);
  if (!ReadRawPicture(file_, frame, frames_, kY4mFrameMarker.size() + 1))
    throw InputError(name + ": truncated input: frame " + std::to_string(frames_) +
                     " has no picture");
  ++frames_;
  return frame;
}

bool LooksLikeY4m(const std::string& path) {
  FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) return false;
  // Nine bytes of signature and the separator after it; a shorter file fails on the byte count.
  char start[10] = {};
  const size_t got = std::fread(start, 1, sizeof start, file);
  std::fclose(file);
  return got == sizeof start && std::string_view(start, 9) == kY4mSignature &&
         (start[9] == ' ' || start[9] == '\n');
}

}  // namespace tovra
