/*
 * Turns the text of a YUV4MPEG2 stream header into a StreamInfo and builds a header line from one.
 * Parsing keeps the input's tokens in y4mTokens, in their order; writing walks that list again and
 * brings size, rate, field order and colour space up to date, or composes a fresh line when the
 * list is empty. Both directions use Y4mColorSpaceFormat, which is how the writer tells whether
 * the input's colour-space word still fits the format.
 */
#include "tovra/io/y4m_header.h"

#include <algorithm>
#include <charconv>
#include <cstdint>

#include "platform/frame_records.h"

namespace tovra {

namespace {

// Runs of spaces give no empty tokens, so "W720  H480" yields two; the parser and the writer rely
// on that when they read token[0]. At the last token find returns npos, min turns it into the
// text's size, and the loop ends.
std::vector<std::string> SplitTokens(std::string_view text) {
  std::vector<std::string> tokens;
  size_t start = 0;
  while (start < text.size()) {
    const size_t end = std::min(text.find(' ', start), text.size());
    if (end > start) tokens.emplace_back(text.substr(start, end - start));
    start = end + 1;
  }
  return tokens;
}

// The whole text must be a number: "720x" stops at the x and gives nullopt, as do an empty text
// and a value too large for int64_t. A minus sign is accepted, so callers check the range.
std::optional<int64_t> Number(std::string_view text) {
  int64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
  return value;
}

// Splits at the first colon: "30000:1001" gives {30000, 1001}, while "1:2:3" fails because Number
// refuses "2:3".
std::optional<std::pair<int64_t, int64_t>> Ratio(std::string_view text) {
  const size_t colon = text.find(':');
  if (colon == std::string_view::npos) return std::nullopt;
  const auto a = Number(text.substr(0, colon)), b = Number(text.substr(colon + 1));
  if (!a || !b) return std::nullopt;
  return std::pair{*a, *b};
}

// The colour-space token tovra writes for a format, and the chroma-siting extension FFmpeg
// writes beside it.
const char* ColorSpaceToken(int32_t format) {
  // A format that Y4mCarries refuses would end up in the 4:2:0 default as well, so it has to be
  // ruled out before.
  switch (format) {
    case YUV444Planar:
      return "C444";
    case YUV422Planar:
      return "C422";
    case YUV411Planar:
      return "C411";
    case Y8:
      return "Cmono";
    default:
      return "C420jpeg";
  }
}
const char* SitingToken(int32_t format) {
  switch (format) {
    case YUV444Planar:
      return "XYSCSS=444";
    case YUV422Planar:
      return "XYSCSS=422";
    case YUV411Planar:
      return "XYSCSS=411";
    case Y8:
      return nullptr;
    default:
      return "XYSCSS=420JPEG";
  }
}

}  // namespace

std::optional<int32_t> Y4mColorSpaceFormat(std::string_view value) {
  if (value == "420jpeg" || value == "420paldv" || value == "420mpeg2" || value == "420")
    return YUV420Planar;
  if (value == "422") return YUV422Planar;
  if (value == "444") return YUV444Planar;
  if (value == "411") return YUV411Planar;
  if (value == "mono") return Y8;
  return std::nullopt;
}

bool Y4mCarries(int32_t format) {
  return format == YUV444Planar || format == YUV422Planar || format == YUV420Planar ||
         format == YUV411Planar || format == Y8;
}

StreamInfo ParseY4mHeader(std::string_view text) {
  StreamInfo info;
  info.format = YUV420Planar;
  info.interlace = '?';
  bool haveWidth = false, haveHeight = false;
  info.y4mTokens = SplitTokens(text);
  for (const std::string& token : info.y4mTokens) {
    const std::string_view value = std::string_view(token).substr(1);
    switch (token[0]) {
      case 'W':
      case 'H': {
        const auto n = Number(value);
        if (!n || *n <= 0 || *n > 65536)
          throw InputError("Y4M header has a bad frame size (" + token + ")");
        (token[0] == 'W' ? info.width : info.height) = static_cast<int32_t>(*n);
        (token[0] == 'W' ? haveWidth : haveHeight) = true;
        break;
      }
      case 'F': {
        const auto ratio = Ratio(value);
        // Number works in 64 bits; the upper bounds keep the casts to uint32_t from cutting a
        // value short.
        if (!ratio || ratio->first <= 0 || ratio->second <= 0 || ratio->first > UINT32_MAX ||
            ratio->second > UINT32_MAX)
          throw InputError("Y4M header has a bad frame rate (" + token + ")");
        info.rate = {static_cast<uint32_t>(ratio->first), static_cast<uint32_t>(ratio->second)};
        break;
      }
      case 'I':
        info.interlace = value.empty() ? '?' : value[0];
        break;
      case 'C': {
        const auto format = Y4mColorSpaceFormat(value);
        if (!format)
          throw InputError("Y4M colour space " + std::string(value) +
                           " is not supported (8-bit 4:4:4, 4:2:2, 4:2:0, 4:1:1 or mono)");
        info.format = *format;
        break;
      }
      default:
        break;  // aspect, extensions: kept in y4mTokens
    }
  }
  if (!haveWidth || !haveHeight) throw InputError("Y4M header has no frame size");
  return info;
}

std::string FormatY4mHeader(const StreamInfo& info) {
  const std::string size[2] = {"W" + std::to_string(info.width), "H" + std::to_string(info.height)};
  const std::string rate =
      "F" + std::to_string(info.rate.num) + ":" + std::to_string(info.rate.den);
  std::string header(kY4mSignature);
  auto add = [&header](const std::string& token) { header += " " + token; };
  if (info.y4mTokens.empty()) {
    add(size[0]);
    add(size[1]);
    add(rate);
    add(std::string("I") + info.interlace);
    add("A0:0");
    add(ColorSpaceToken(info.format));
    if (const char* siting = SitingToken(info.format)) add(siting);
    return header + "\n";
  }
  // Keep the input's colour-space wording (420mpeg2, 420paldv, ...) while the format is the same.
  bool sameColorSpace = true;
  // Settled before the writing loop, because an XYSCSS token may stand ahead of the C token and is
  // kept or dropped by the answer. An unknown word gives nullopt, which equals no format.
  for (const std::string& token : info.y4mTokens) {
    if (token[0] == 'C') sameColorSpace = Y4mColorSpaceFormat(token.substr(1)) == info.format;
  }
  bool wroteColorSpace = false, wroteRate = false;
  for (const std::string& token : info.y4mTokens) {
    switch (token[0]) {
      case 'W':
        add(size[0]);
        break;
      case 'H':
        add(size[1]);
        break;
      case 'F':
        add(rate);
        wroteRate = true;
        break;
      case 'I':
        // The input's wording while the field order is the same; a deinterlaced stream says Ip.
        add(token.size() > 1 && token[1] == info.interlace ? token
                                                           : std::string("I") + info.interlace);
        break;
      case 'C':
        add(sameColorSpace ? token : std::string(ColorSpaceToken(info.format)));
        wroteColorSpace = true;
        break;
      default:
        if (!sameColorSpace && token.rfind("XYSCSS=", 0) == 0) break;  // siting of the old space
        add(token);
    }
  }
  if (!wroteRate) add(rate);
  // ParseY4mHeader reads a missing C as 4:2:0, so only other formats need the token added. Size
  // needs no such step: a header without W or H does not get through parsing.
  if (!wroteColorSpace && info.format != YUV420Planar) add(ColorSpaceToken(info.format));
  return header + "\n";
}

}  // namespace tovra
