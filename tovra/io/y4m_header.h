// The YUV4MPEG2 stream header: reading it into a stream description and writing one back.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tovra/io/video_stream.h"

namespace tovra {

inline constexpr std::string_view kY4mSignature = "YUV4MPEG2";
inline constexpr std::string_view kY4mFrameMarker = "FRAME";

// The chain format of a Y4M colour-space token value ("420jpeg", "422", "mono", ...); nullopt for
// colour spaces tovra does not handle (high bit depths, alpha).
std::optional<int32_t> Y4mColorSpaceFormat(std::string_view value);
// Whether a chain format can be carried by Y4M (planar 4:4:4, 4:2:2, 4:2:0, 4:1:1 and grey).
bool Y4mCarries(int32_t format);

// Parses the header line without its signature and line feed ("W720 H480 F30000:1001 ...").
// Throws InputError on a missing or malformed size, rate or colour space.
StreamInfo ParseY4mHeader(std::string_view tokens);

// The header line (signature to line feed) for `info`. Tokens kept from a Y4M input are written
// again in their order, with size, rate and colour space brought up to date.
std::string FormatY4mHeader(const StreamInfo& info);

}  // namespace tovra
