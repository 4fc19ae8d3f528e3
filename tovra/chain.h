// A filter chain as the host sees it: instances of module filters, configured through their
// script method, described in chain order (each filter gets the previous one's output), started
// and ended together. ChainRunner (chain_runner.h) pulls the frames through it.
#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "host/frame_binding.h"
#include "host/frame_buffer.h"
#include "host/host_context.h"
#include "host/hosted_filter.h"
#include "platform/plugin_records.h"

namespace tovra {

// A failure that belongs to one filter of the chain; shown as "tovra: <filter>: <message>".
class ChainError : public std::runtime_error {
 public:
  ChainError(std::string filter, const std::string& message)
      : std::runtime_error(message), filter_(std::move(filter)) {}
  const std::string& filter() const { return filter_; }

 private:
  std::string filter_;
};

// A Config text that does not parse or does not fit the filter's method; a usage error.
class ConfigError : public ChainError {
 public:
  using ChainError::ChainError;
};

// A script call that configures a filter, e.g. "Config(3, 1 , 5)", and where it was written
// ("script.vcf:4"; empty for the command line), for messages.
struct ConfigCall {
  std::string text;
  std::string where;
};

// One filter to put in the chain and the script calls that configure it, in order.
struct ChainLink {
  const FilterDefinition* definition = nullptr;
  std::vector<ConfigCall> configCalls;
  // A filter that refuses its input gets 32-bit RGB in front of it, as VirtualDub gives
  // the filters of its scripts.
  bool convertToRgb = false;
  // Insets cut from the filter's input (SetClipping); `where` names the line for messages.
  struct Clip {
    int32_t left = 0, top = 0, right = 0, bottom = 0;
    bool precise = true;  // off the format's chroma grid is an error; otherwise rounded down
    std::string where;
  };
  std::optional<Clip> clip = std::nullopt;
  // The preview the filter's dialog drives (not owned); null offers none.
  FilterPreview* preview = nullptr;
};

// One planned step: a filter, or a pixel-format conversion the host puts in front of a filter
// that refuses the format it would get.
struct ChainStep {
  bool conversion = false;
  bool clip = false;  // a cut of the picture: input from (left, top), output's size
  int32_t left = 0, top = 0;
  int32_t chromaLeft = 0, chromaTop = 0;  // the same in samples of the chroma planes
  size_t filter = 0;  // index of the filter (for a conversion or a clip: the one it feeds)
  std::string name;   // the filter's definition name, or "convert"
  StreamFormat input;
  StreamFormat output;
  int32_t lag = 0;
  bool separateBuffers = false;
  bool selectsFrames = false;  // the definition asks for its source frames
};

class FilterChain {
 public:
  // Builds one instance per link and applies its Config calls. Throws ChainError (a filter that
  // cannot be built) or ConfigError.
  FilterChain(const Host& host, const std::vector<ChainLink>& links);
  ~FilterChain();
  FilterChain(const FilterChain&) = delete;
  FilterChain& operator=(const FilterChain&) = delete;

  size_t size() const { return filters_.size(); }
  HostedFilter& filter(size_t index) { return filters_[index]; }
  const std::string& name(size_t index) const { return names_[index]; }

  // Plans the chain for frames of `input` laid out with `spacing`: DescribeOutput of every
  // filter in order. A refused format is a ChainError naming the filter, the format and the
  // formats the filter accepts, unless `autoConvert` lets the host convert to the nearest one
  // (or the link asks for 32-bit RGB and the filter takes it).
  void Describe(const StreamFormat& input, const FrameSpacing& spacing, bool autoConvert);
  const std::vector<ChainStep>& steps() const { return steps_; }
  const StreamFormat& input() const { return input_; }
  const StreamFormat& output() const { return output_; }
  const FrameSpacing& spacing() const { return spacing_; }

  // The chain formats filter `index` accepts for frames like `like` (probed through
  // DescribeOutput; the filter must be described again afterwards).
  std::vector<int32_t> AcceptedFormats(size_t index, StreamFormat like);

  // Start every filter in order (a failure ends the ones already started); End them in order.
  void Start();
  void End();

 private:
  const Host& host_;
  std::vector<HostedFilter> filters_;
  std::vector<std::string> names_;
  std::vector<bool> convertToRgb_;
  std::vector<std::optional<ChainLink::Clip>> clips_;
  std::vector<ChainStep> steps_;
  StreamFormat input_;
  StreamFormat output_;
  FrameSpacing spacing_;
};

// The chain format among `accepted` nearest to `format` (same chroma resolution first, then
// the closest one, crossing between RGB and YCbCr last).
int32_t NearestAcceptedFormat(int32_t format, const std::vector<int32_t>& accepted);

}  // namespace tovra
