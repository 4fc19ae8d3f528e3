/*
 * Builds a chain of hosted filters and works out the steps a frame takes through it. The
 * constructor creates and configures the instances; Describe then passes a stream format from
 * filter to filter, putting conversion and clip steps in front of a filter where they are needed,
 * and records the result in steps_ and output_. Start and End run over the same instances
 * afterwards. The instances, names, clips and RGB flags sit in parallel vectors, so one index
 * means the same filter in all of them.
 */
#include "tovra/chain.h"

#include <algorithm>
#include <cstdlib>

#include "host/host_error.h"
#include "platform/frame_records.h"
#include "tovra/io/video_format.h"

namespace tovra {

namespace {

// The order matters: AcceptedFormats keeps it, and NearestAcceptedFormat settles a tie in favour
// of the earlier entry.
constexpr int32_t kAllChainFormats[] = {
    XRGB8888, YUYV, UYVY, Y8, YUV444Planar, YUV422Planar, YUV420Planar, YUV411Planar, YUV410Planar};

// Chroma resolution as log2 steps down from full, horizontally and vertically; RGB counts as
// full resolution, grey as none at all.
struct Chroma {
  int horizontal, vertical;
  bool rgb;
};
Chroma ChromaOf(int32_t format) {
  switch (format) {
    case XRGB8888:
      return {0, 0, true};
    case YUYV:
    case UYVY:
    case YUV422Planar:
      return {1, 0, false};
    case YUV420Planar:
      return {1, 1, false};
    case YUV411Planar:
      return {2, 0, false};
    case YUV410Planar:
      return {2, 2, false};
    // Further down than the coarsest colour format, 4:1:0 with 2 and 2, so dropping colour
    // altogether costs more than any loss of chroma resolution.
    case Y8:
      return {4, 4, false};
    default:
      return {0, 0, false};
  }
}

// From YUYV, planar 4:2:2 costs 1, 4:4:4 costs 2 + 1 = 3, 4:2:0 costs 4 + 1 = 5 and RGB costs 2 +
// 1 + 3 = 6. Any change costs at least 1, so only the same format is free.
int Distance(int32_t from, int32_t to) {
  if (from == to) return 0;
  const Chroma a = ChromaOf(from), b = ChromaOf(to);
  // Losing chroma costs more than gaining it; packed and planar of one kind are neighbours.
  const int dh = b.horizontal - a.horizontal, dv = b.vertical - a.vertical;
  int cost = 4 * (std::max(dh, 0) + std::max(dv, 0)) + 2 * (std::max(-dh, 0) + std::max(-dv, 0));
  cost += 1;
  if (a.rgb != b.rgb) cost += 3;
  return cost;
}

std::string FormatList(const std::vector<int32_t>& formats) {
  std::string list;
  for (size_t i = 0; i < formats.size(); ++i) {
    if (i) list += i + 1 == formats.size() ? " or " : ", ";
    list += ChainFormatName(formats[i]);
  }
  return list;
}

const char* NameOf(int32_t format) {
  return IsChainFormat(format) ? ChainFormatName(format) : FormatName(format);
}

// Insets of a clipping must be multiples of the format's chroma grid.
struct Grid {
  int32_t x, y;
};
// 4:2:0 gives 2x2 and 4:1:1 gives 4x1. Grey has no chroma to line up with, and its steps of 4
// would otherwise demand multiples of 16.
Grid GridOf(int32_t format) {
  const Chroma chroma = ChromaOf(format);
  if (format == Y8 || chroma.rgb) return {1, 1};
  return {1 << chroma.horizontal, 1 << chroma.vertical};
}

// `in` cut by a filter's clipping; `step` receives where the cut starts.
StreamFormat Clipped(const StreamFormat& in, const ChainLink::Clip& clip, const std::string& name,
                     ChainStep& step) {
  const Grid grid = GridOf(in.format);
  int32_t left = clip.left, top = clip.top, right = clip.right, bottom = clip.bottom;
  const std::string asked = "SetClipping(" + std::to_string(left) + ", " + std::to_string(top) +
                            ", " + std::to_string(right) + ", " + std::to_string(bottom) + ")";
  // A precise clipping that is off the grid is an error. Any other is rounded down inset by inset,
  // which cuts less than was asked: 3 becomes 2 on a grid of 2.
  if (left % grid.x || right % grid.x || top % grid.y || bottom % grid.y) {
    if (clip.precise)
      throw ChainError(name, clip.where + ": " + asked + " is off the " + std::to_string(grid.x) +
                                 "x" + std::to_string(grid.y) + " chroma grid of " +
                                 NameOf(in.format) + " frames");
    left -= left % grid.x;
    right -= right % grid.x;
    top -= top % grid.y;
    bottom -= bottom % grid.y;
  }
  // Added in 64 bits so that two huge insets cannot wrap around and pass. At least one column and
  // one row must remain: 4 and 4 off a width of 8 is refused.
  if (int64_t{left} + right >= in.width || int64_t{top} + bottom >= in.height)
    throw ChainError(name, clip.where + ": " + asked + " leaves nothing of " +
                               std::to_string(in.width) + "x" + std::to_string(in.height) +
                               " frames");
  StreamFormat out = in;
  out.width = in.width - left - right;
  out.height = in.height - top - bottom;
  step.clip = true;
  step.name = "clip";
  step.left = left;
  step.top = top;
  // The same start counted in chroma samples: 4 luma columns are 2 chroma columns in 4:2:0. The
  // division is exact, because the insets are on the grid by now.
  step.chromaLeft = left / grid.x;
  step.chromaTop = top / grid.y;
  step.input = in;
  step.output = out;
  return out;
}

}  // namespace

// `accepted` must not be empty. For YUYV with RGB, 4:4:4 and 4:2:0 on offer, the costs are 6, 3
// and 5, so 4:4:4 is chosen.
int32_t NearestAcceptedFormat(int32_t format, const std::vector<int32_t>& accepted) {
  int32_t best = accepted.front();
  for (const int32_t candidate : accepted)
    if (Distance(format, candidate) < Distance(format, best)) best = candidate;
  return best;
}

FilterChain::FilterChain(const Host& host, const std::vector<ChainLink>& links) : host_(host) {
  filters_.reserve(links.size());
  for (const ChainLink& link : links) {
    const std::string name = link.definition->name ? link.definition->name : "?";
    try {
      filters_.emplace_back(host, *link.definition, link.preview);
    } catch (const HostError& error) {
      throw ChainError(name, error.what());
    } catch (const ConstructFailed&) {
      throw ChainError(name, "the filter could not be created");
    }
    names_.push_back(name);
    convertToRgb_.push_back(link.convertToRgb);
    clips_.push_back(link.clip);
    // The calls run in their given order on the instance just created. Text that cannot be run
    // becomes a ConfigError naming where it came from, while a failure in the host becomes a
    // ChainError.
    for (const ConfigCall& call : link.configCalls) {
      try {
        filters_.back().CallScript(call.text);
      } catch (const ScriptError& error) {
        const std::string where = call.where.empty() ? "" : call.where + ": ";
        throw ConfigError(name, where + "bad Config text '" + call.text + "': " + error.what());
      } catch (const HostError& error) {
        throw ChainError(name, error.what());
      }
    }
  }
}

// Emptied by hand because a vector does not promise in which order it destroys its elements.
FilterChain::~FilterChain() {
  // Instances are destroyed last first, as a host tears its chain down.
  while (!filters_.empty()) filters_.pop_back();
}

// Tries each format with the rest of `like` unchanged. The probes use spacing_, so Describe has to
// set it before calling this.
std::vector<int32_t> FilterChain::AcceptedFormats(size_t index, StreamFormat like) {
  std::vector<int32_t> accepted;
  if (host_.interfaceVersion() < 12) {
    accepted.push_back(XRGB8888);  // an old host only has the 32-bit bitmap
    return accepted;
  }
  for (const int32_t format : kAllChainFormats) {
    like.format = format;
    try {
      if (filters_[index].DescribeOutput(like, spacing_, spacing_).supported)
        accepted.push_back(format);
    } catch (const std::exception&) {
      // A format the filter cannot even be described with is not one it accepts.
    }
  }
  return accepted;
}

// Starts from scratch on each call. For each filter the steps come out in the order conversion,
// clip, filter, with every step's output feeding the next one's input. A chain without filters
// gives its input back as its output.
void FilterChain::Describe(const StreamFormat& input, const FrameSpacing& spacing,
                           bool autoConvert) {
  steps_.clear();
  input_ = input;
  spacing_ = spacing;
  StreamFormat current = input;
  for (size_t i = 0; i < filters_.size(); ++i) {
    HostedFilter& filter = filters_[i];
    auto describe = [&](const StreamFormat& source) {
      try {
        return filter.DescribeOutput(source, spacing, spacing);
      } catch (const HostError& error) {
        throw ChainError(names_[i], error.what());
      } catch (const std::logic_error& error) {
        throw ChainError(names_[i], error.what());
      }
    };
    // The filter sees its input cut by its clipping, in the format it is given.
    ChainStep clip;
    auto clipped = [&](const StreamFormat& source) {
      return clips_[i] ? Clipped(source, *clips_[i], names_[i], clip) : source;
    };
    // Whether the insets fit the chroma grid is judged on the format the filter finally gets.
    auto probed = [&](const StreamFormat& source) {
      if (!clips_[i]) return source;
      ChainLink::Clip rounded = *clips_[i];
      rounded.precise = false;
      ChainStep unused;
      return Clipped(source, rounded, names_[i], unused);
    };
    OutputDescription out = describe(probed(current));
    if (!out.supported) {
      const std::vector<int32_t> accepted = AcceptedFormats(i, probed(current));
      if (accepted.empty())
        throw ChainError(names_[i], std::string("refuses ") + NameOf(current.format) +
                                        " frames, and every other format tovra offers");
      // A link's own wish for RGB counts only when automatic conversion is off and the filter
      // takes RGB. With automatic conversion on, the nearest accepted format is used instead.
      const bool toRgb = !autoConvert && convertToRgb_[i] &&
                         std::find(accepted.begin(), accepted.end(), XRGB8888) != accepted.end();
      if (!autoConvert && !toRgb) {
        const char* hint = i == 0 ? "choose one with --format, or let tovra convert with "
                                    "--auto-convert"
                                  : "let tovra convert with --auto-convert";
        throw ChainError(names_[i], std::string("refuses ") + NameOf(current.format) +
                                        " frames; it accepts " + FormatList(accepted) + " (" +
                                        hint + ")");
      }
      // The whole frame is converted before it is cut, so the clipping is measured on the grid of
      // the new format.
      ChainStep conversion;
      conversion.conversion = true;
      conversion.name = "convert";
      conversion.filter = i;  // the filter it is for
      conversion.input = current;
      current.format = toRgb ? XRGB8888 : NearestAcceptedFormat(current.format, accepted);
      conversion.output = current;
      steps_.push_back(conversion);
      // The probes described other formats, so the filter is described again with the one it will
      // really get.
      out = describe(clipped(current));
      if (!out.supported)
        throw ChainError(names_[i], std::string("refuses ") + NameOf(current.format) + " frames");
    }
    if (clips_[i]) {
      // Without a conversion, this is where a precise clipping is first held to the grid. If it
      // passes, the cut equals the probed one, so `out` still describes it.
      current = clipped(current);
      clip.filter = i;
      steps_.push_back(clip);
    }
    ChainStep step;
    step.filter = i;
    step.name = names_[i];
    step.input = current;
    step.output = out.stream;
    if (host_.interfaceVersion() < 12) {
      // An old host's records carry no rate and no count: its filters keep both as they come.
      step.output.frameRateNumerator = current.frameRateNumerator;
      step.output.frameRateDenominator = current.frameRateDenominator;
      step.output.frameCount = current.frameCount;
    }
    step.lag = out.lag;
    step.separateBuffers = out.separateBuffers;
    step.selectsFrames = filter.definition().prefetchWithPrefetcher != nullptr;
    steps_.push_back(step);
    current = step.output;
  }
  output_ = current;
}

// Needs a completed Describe. A failure stops at that filter and is reported under its name.
void FilterChain::Start() {
  for (size_t i = 0; i < filters_.size(); ++i) {
    try {
      filters_[i].Start();
    } catch (const HostError& error) {
      // The filters already started are ended when their instances go.
      throw ChainError(names_[i], error.what());
    } catch (const std::logic_error& error) {
      throw ChainError(names_[i], error.what());
    }
  }
}

void FilterChain::End() {
  for (size_t i = 0; i < filters_.size(); ++i) {
    // After a Start that failed halfway, the later filters never started and have nothing to end.
    if (!filters_[i].started()) continue;
    try {
      filters_[i].End();
    } catch (const HostError& error) {
      throw ChainError(names_[i], error.what());
    }
  }
}

}  // namespace tovra
