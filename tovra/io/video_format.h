// The pixel formats tovra feeds to a filter chain, their names on the command line, and how they
// map onto FFmpeg's pixel formats.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

extern "C" {
#include <libavutil/pixfmt.h>
}

namespace tovra {

struct Rational {
  uint32_t num = 0;
  uint32_t den = 1;
  double value() const { return den ? static_cast<double>(num) / den : 0.0; }
  bool operator==(const Rational&) const = default;
};
std::string RateText(Rational rate);  // "24000/1001" or "25"
// "30000/1001", "25", "29.97" (read as 30000/1001) or "23.976"; nullopt for anything else.
std::optional<Rational> ParseRate(std::string_view text);

// The nine chain formats, as host pixel-format codes.
bool IsChainFormat(int32_t format);
// Lower-case names and aliases ("xrgb8888", "rgb32", "yuyv", "yuy2", ...); nullopt when unknown.
std::optional<int32_t> ChainFormatFromName(std::string_view name);
const char* ChainFormatName(int32_t format);  // canonical lower-case name
std::string ChainFormatList();                // "xrgb8888 (rgb32), yuyv (yuy2), ..."

// FFmpeg's pixel format with the same memory layout as a chain format.
AVPixelFormat AvFormatOf(int32_t chainFormat);
// The chain format whose layout FFmpeg's format has, or the nearest one: same chroma
// subsampling at 8 bits, grey for one-component formats, XRGB8888 for RGB.
int32_t NearestChainFormat(AVPixelFormat format);
// True when `format` holds exactly the bytes of the chain format (full-range "J" variants
// included), so that no conversion is needed.
bool SameLayout(AVPixelFormat format, int32_t chainFormat);

}  // namespace tovra
