/*
 * Translates between the host's pixel-format codes, the names people type and FFmpeg's pixel
 * formats, and parses and prints frame rates. One table drives the lookups by code and by name, so
 * a chain format that has no row there is refused by name and maps to AV_PIX_FMT_NONE. Going from
 * FFmpeg to a chain format is a judgement rather than a table lookup: NearestChainFormat chooses a
 * target from the chroma layout, and SameLayout tells whether the bytes can be used without
 * conversion. The functions share no mutable state and can be called in any order.
 */
#include "tovra/io/video_format.h"

#include <charconv>
#include <cmath>

extern "C" {
#include <libavutil/pixdesc.h>
}

#include "platform/frame_records.h"

namespace tovra {

namespace {

struct ChainFormatEntry {
  int32_t format;
  const char* name;
  const char* alias;  // or null
  AVPixelFormat av;
};

// XRGB8888 holds the bytes B, G, R, X: FFmpeg's bgr0.
constexpr ChainFormatEntry kChainFormats[] = {
    {XRGB8888, "xrgb8888", "rgb32", AV_PIX_FMT_BGR0},
    {YUYV, "yuyv", "yuy2", AV_PIX_FMT_YUYV422},
    {UYVY, "uyvy", nullptr, AV_PIX_FMT_UYVY422},
    {Y8, "y8", "gray", AV_PIX_FMT_GRAY8},
    {YUV444Planar, "yuv444p", nullptr, AV_PIX_FMT_YUV444P},
    {YUV422Planar, "yuv422p", nullptr, AV_PIX_FMT_YUV422P},
    {YUV420Planar, "yuv420p", nullptr, AV_PIX_FMT_YUV420P},
    {YUV411Planar, "yuv411p", nullptr, AV_PIX_FMT_YUV411P},
    {YUV410Planar, "yuv410p", nullptr, AV_PIX_FMT_YUV410P},
};

const ChainFormatEntry* EntryOf(int32_t format) {
  for (const auto& entry : kChainFormats)
    if (entry.format == format) return &entry;
  return nullptr;
}

// Changes ASCII letters alone, so the result does not depend on the locale. Just the typed name
// passes through here, so names and aliases in the table must be lower case to match.
std::string Lower(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

std::optional<uint32_t> ParseUnsigned(std::string_view text) {
  uint32_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The whole text must be digits: "25.0" stops at the dot and is refused here, which lets
  // ParseRate go on to read it as a decimal. Signs, spaces and values beyond 32 bits are refused
  // too.
  if (error != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
  return value;
}

}  // namespace

std::string RateText(Rational rate) {
  if (rate.den == 1) return std::to_string(rate.num);
  return std::to_string(rate.num) + "/" + std::to_string(rate.den);
}

std::optional<Rational> ParseRate(std::string_view text) {
  const size_t slash = text.find('/');
  if (slash != std::string_view::npos) {
    const auto num = ParseUnsigned(text.substr(0, slash));
    const auto den = ParseUnsigned(text.substr(slash + 1));
    if (!num || !den || *num == 0 || *den == 0) return std::nullopt;
    // The fraction is kept as typed, not reduced: "50/2" stays 50/2 and does not compare equal to
    // 25/1.
    return Rational{*num, *den};
  }
  if (const auto whole = ParseUnsigned(text)) {
    if (*whole == 0) return std::nullopt;
    return Rational{*whole, 1};
  }
  // Decimal rates: the NTSC family is what people mean by 29.97, 23.976 and 59.94.
  double value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // Written as !(value > 0) so that a NaN, which from_chars can read, is refused as well. The
  // upper bound keeps the thousandths below at 1e9 or less, which fits in uint32_t.
  if (error != std::errc() || end != text.data() + text.size() || !(value > 0) || value > 1e6)
    return std::nullopt;
  // The tolerance admits the usual roundings: 23.98 is 0.004 from 24000/1001 and becomes that
  // rate. 24.0 is 0.024 away, so it falls through and becomes 24000/1000.
  for (const uint32_t base : {24000u, 30000u, 48000u, 60000u, 120000u}) {
    if (std::fabs(value - base / 1001.0) < 0.006) return Rational{base, 1001};
  }
  // In thousandths; a rate too small to have one is refused rather than made 0.
  const long thousandths = std::lround(value * 1000);
  if (thousandths == 0) return std::nullopt;
  return Rational{static_cast<uint32_t>(thousandths), 1000};
}

bool IsChainFormat(int32_t format) { return EntryOf(format) != nullptr; }

std::optional<int32_t> ChainFormatFromName(std::string_view name) {
  const std::string lower = Lower(name);
  for (const auto& entry : kChainFormats) {
    if (lower == entry.name || (entry.alias && lower == entry.alias)) return entry.format;
  }
  return std::nullopt;
}

const char* ChainFormatName(int32_t format) {
  const ChainFormatEntry* entry = EntryOf(format);
  // Callers join the result into messages, so an unknown code gives a printable "?" and not a null
  // pointer.
  return entry ? entry->name : "?";
}

std::string ChainFormatList() {
  std::string list;
  for (const auto& entry : kChainFormats) {
    if (!list.empty()) list += ", ";
    list += entry.name;
    if (entry.alias) list += std::string(" (") + entry.alias + ")";
  }
  return list;
}

AVPixelFormat AvFormatOf(int32_t chainFormat) {
  const ChainFormatEntry* entry = EntryOf(chainFormat);
  return entry ? entry->av : AV_PIX_FMT_NONE;
}

int32_t NearestChainFormat(AVPixelFormat format) {
  // Packed 4:2:2 must be picked out before the descriptor is read, since its chroma shifts alone
  // would give the planar 4:2:2 format.
  switch (format) {
    case AV_PIX_FMT_YUYV422:
    case AV_PIX_FMT_YVYU422:
      return YUYV;
    case AV_PIX_FMT_UYVY422:
      return UYVY;
    case AV_PIX_FMT_NV12:
    case AV_PIX_FMT_NV21:
      return YUV420Planar;
    case AV_PIX_FMT_NV16:
      return YUV422Planar;
    default:
      break;
  }
  const AVPixFmtDescriptor* descriptor = av_pix_fmt_desc_get(format);
  if (!descriptor) return YUV420Planar;
  // Tested before the chroma shifts: RGB formats have shifts of 0 and would otherwise be taken for
  // 4:4:4.
  if (descriptor->flags & (AV_PIX_FMT_FLAG_RGB | AV_PIX_FMT_FLAG_PAL)) return XRGB8888;
  if (descriptor->nb_components <= 2) return Y8;  // grey, grey with alpha
  // The shifts are powers of two: w = 1, h = 1 halves chroma both ways (4:2:0), w = 2, h = 0
  // quarters its width (4:1:1). Bit depth plays no part, so a 10-bit 4:2:0 format also gives
  // YUV420Planar and SameLayout then reports that a conversion is needed.
  const int w = descriptor->log2_chroma_w, h = descriptor->log2_chroma_h;
  if (w == 0 && h == 0) return YUV444Planar;
  if (w == 1 && h == 0) return YUV422Planar;
  if (w == 1 && h == 1) return YUV420Planar;
  if (w == 2 && h == 0) return YUV411Planar;
  if (w == 2 && h == 2) return YUV410Planar;
  return YUV444Planar;  // 4:4:0 and other rare layouts: keep every chroma sample
}

bool SameLayout(AVPixelFormat format, int32_t chainFormat) {
  if (format == AvFormatOf(chainFormat)) return true;
  switch (format) {
    case AV_PIX_FMT_YUVJ444P:
      return chainFormat == YUV444Planar;
    case AV_PIX_FMT_YUVJ422P:
      return chainFormat == YUV422Planar;
    case AV_PIX_FMT_YUVJ420P:
      return chainFormat == YUV420Planar;
    case AV_PIX_FMT_YUVJ411P:
      return chainFormat == YUV411Planar;
    case AV_PIX_FMT_BGRA:
      return chainFormat == XRGB8888;  // the X byte is not looked at
    default:
      return false;
  }
}

}  // namespace tovra
