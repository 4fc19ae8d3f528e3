/*
 * Writes the header on construction, so the stream description must be final by then, and hands
 * WriteRawPicture a FRAME line with each picture.
 */
#include "tovra/io/y4m_writer.h"

#include "tovra/io/raw_video.h"
#include "tovra/io/y4m_header.h"

namespace tovra {

Y4mSink::Y4mSink(const std::string& path, const StreamInfo& info) : file_(path) {
  const std::string header = FormatY4mHeader(info);
  file_.Write(header.data(), header.size());
}

void Y4mSink::Write(const Frame& frame) {
  // sizeof counts the terminating zero, which must not reach the stream.
  static constexpr char kMarker[] = "FRAME\n";
  WriteRawPicture(file_, frame, std::string_view(kMarker, sizeof kMarker - 1));
}

}  // namespace tovra
