/*
 * Parses the --raw text into a frame layout and moves headerless frames between files and Frame
 * objects. Reading and writing share one description of a frame, a list of iovec ranges over its
 * planes, so both sides agree on the byte order. The source takes its frame size from the layout;
 * each Next then makes a frame, fills it through those ranges and counts it, until a read that
 * delivers nothing ends the stream.
 */
#include "tovra/io/raw_video.h"

#include <sys/uio.h>

#include <charconv>
#include <vector>

namespace tovra {

namespace {

// The whole text must be the number: from_chars stops at the first other character, so "720p"
// leaves `end` short of the text and is refused, as are an empty text, zero and values above
// 65536.
std::optional<int32_t> Dimension(std::string_view text) {
  int32_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || value <= 0 || value > 65536)
    return std::nullopt;
  return value;
}

}  // namespace

std::optional<RawLayout> ParseRawLayout(std::string_view text, std::string* error) {
  auto fail = [&](const std::string& why) -> std::optional<RawLayout> {
    if (error) *error = why;
    return std::nullopt;
  };
  // In "720x480:yuv420p", x is 3 and colon is 7, so the width is characters 0 to 2, the height 4
  // to 6, and the rest starts at 8.
  const size_t x = text.find('x');
  const size_t colon = text.find(':');
  if (x == std::string_view::npos || colon == std::string_view::npos || x > colon)
    return fail("--raw wants WxH:FORMAT[:RATE], e.g. 720x480:yuv420p:30000/1001");
  RawLayout layout;
  const auto width = Dimension(text.substr(0, x));
  const auto height = Dimension(text.substr(x + 1, colon - x - 1));
  if (!width || !height) return fail("--raw: bad frame size in '" + std::string(text) + "'");
  layout.width = *width;
  layout.height = *height;
  std::string_view rest = text.substr(colon + 1);
  // Without a second colon this is npos, and substr(0, npos) takes the whole rest as the format
  // name.
  const size_t rateColon = rest.find(':');
  const auto format = ChainFormatFromName(rest.substr(0, rateColon));
  if (!format)
    return fail("--raw: unknown format '" + std::string(rest.substr(0, rateColon)) + "' (one of " +
                ChainFormatList() + ")");
  layout.format = *format;
  if (rateColon != std::string_view::npos) {
    const auto rate = ParseRate(rest.substr(rateColon + 1));
    if (!rate)
      return fail("--raw: bad frame rate '" + std::string(rest.substr(rateColon + 1)) + "'");
    layout.rate = *rate;
  }
  return layout;
}

size_t RawFrameBytes(int32_t format, int32_t width, int32_t height) {
  size_t bytes = 0;
  for (int plane = 0; plane < FormatPlaneCount(format); ++plane) {
    const PlaneSize size = FormatPlaneSize(format, plane, width, height);
    // Widened before multiplying, so that a large plane does not overflow 32 bits.
    bytes += static_cast<size_t>(size.rowBytes) * static_cast<size_t>(size.rows);
  }
  return bytes;
}

namespace {

// The picture bytes of a frame as ranges in file order: planes in turn, rows top first, rows
// that follow each other without padding as one range.
std::vector<iovec> PictureRanges(const Frame& frame) {
  std::vector<iovec> ranges;
  ranges.reserve(4);
  for (int plane = 0; plane < frame.planeCount(); ++plane) {
    const PlaneSize size = frame.planeSize(plane);
    if (size.rows == 0 || size.rowBytes == 0) continue;
    // Rows are addressed from the top row and the pitch: Frame::Row checks every call.
    auto* top = const_cast<uint8_t*>(frame.plane(plane));
    const ptrdiff_t pitch = frame.pitch(plane);
    // A pitch equal to the picture bytes of a row means no gaps, so one range covers the plane;
    // otherwise each row gets its own range and the padding stays out of the file.
    if (pitch == size.rowBytes) {
      ranges.push_back({top, static_cast<size_t>(size.rowBytes) * static_cast<size_t>(size.rows)});
      continue;
    }
    for (int32_t y = 0; y < size.rows; ++y)
      ranges.push_back({top + pitch * y, static_cast<size_t>(size.rowBytes)});
  }
  return ranges;
}

}  // namespace

bool ReadRawPicture(InputFile& file, Frame& frame, int64_t frameNumber, size_t lookahead) {
  const std::vector<iovec> ranges = PictureRanges(frame);
  const size_t wanted = RawFrameBytes(frame.format(), frame.width(), frame.height());
  // The comparisons below rely on this total covering the ranges only, without the lookahead
  // bytes.
  const size_t total = file.ReadScattered(ranges, lookahead);
  if (total == wanted) return true;
  // Nothing read means the input ended exactly between two frames, which is its normal end.
  if (total == 0) return false;
  throw InputError((file.path() == "-" ? "standard input" : file.path()) +
                   ": truncated input: frame " + std::to_string(frameNumber) + " has " +
                   std::to_string(total) + " of " + std::to_string(wanted) + " bytes");
}

void WriteRawPicture(OutputFile& file, const Frame& frame, std::string_view before) {
  std::vector<iovec> ranges = PictureRanges(frame);
  if (!before.empty())
    ranges.insert(ranges.begin(), iovec{const_cast<char*>(before.data()), before.size()});
  file.WriteScattered(ranges);
}

RawSource::RawSource(const std::string& path, const RawLayout& layout, FrameSpacing spacing)
    : file_(path), spacing_(spacing) {
  info_.width = layout.width;
  info_.height = layout.height;
  info_.format = layout.format;
  info_.rate = layout.rate;
  const size_t frameBytes = RawFrameBytes(layout.format, layout.width, layout.height);
  // Rounds down, so a partial last frame is not counted here; Next throws when it gets there. The
  // layout must describe at least one byte, since its size is the divisor.
  if (file_.size() >= 0) info_.frameCount = file_.size() / static_cast<int64_t>(frameBytes);
  info_.origin = "raw " + std::to_string(layout.width) + "x" + std::to_string(layout.height) + " " +
                 ChainFormatName(layout.format);
}

std::optional<Frame> RawSource::Next() {
  Frame frame = MakeFrame(spacing_);
  // frames_ is still the zero-based number of the frame being read, as the error text needs it.
  if (!ReadRawPicture(file_, frame, frames_)) return std::nullopt;
  ++frames_;
  return frame;
}

}  // namespace tovra
