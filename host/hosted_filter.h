// One filter instance run by the host: the instance storage, its FilterActivation with source
// and destination bitmaps, and one method per definition callback. Every call runs with the
// instance's Host as the thread's current host; failures the filter reports arrive as HostError.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "host/frame_binding.h"
#include "host/frame_buffer.h"
#include "host/host_context.h"
#include "platform/plugin_records.h"

namespace tovra {

// The construct callback answered non-zero: the filter destroyed its object already.
class ConstructFailed : public std::runtime_error {
 public:
  explicit ConstructFailed(int result)
      : std::runtime_error("construct callback answered " + std::to_string(result)),
        result_(result) {}
  int result() const { return result_; }

 private:
  int result_;
};

// What DescribeOutput answered and what the filter wrote into the destination description.
struct OutputDescription {
  int32_t flags = 0;       // the ParamFlags value as returned
  bool supported = false;  // flags != NotSupported
  bool separateBuffers = false;
  int32_t lag = 0;
  StreamFormat stream;          // destination size, format, rate, count, offset as rewritten
  int32_t depth = 0;            // destination legacy depth as left by the filter
  PlanePitches layoutPitches;   // destination layout pitches as left by the filter
  bool hostPicksPitch = false;  // layout pitch 0: destination frames use the host's spacing

  // Every call of the parameters callback in this preparation, in order: from interface 12
  // bottom-up 32-bit RGB, the probe format 255, the source's format, and 32-bit RGB again when
  // the source's format was refused; below 12 the one call.
  struct Call {
    int32_t format;
    int32_t flags;
    bool operator==(const Call&) const = default;
  };
  std::vector<Call> preparation;
};

class HostedFilter {
 public:
  // Allocates storage of the definition's instance data size and calls construct. `preview`
  // (not owned) is offered through the activation; null offers none. Throws ConstructFailed or
  // HostError.
  HostedFilter(const Host& host, const FilterDefinition& definition,
               FilterPreview* preview = nullptr);
  // Calls End if Start succeeded without a matching End, then destroy.
  ~HostedFilter();
  HostedFilter(HostedFilter&&) noexcept;
  HostedFilter& operator=(HostedFilter&&) = delete;
  HostedFilter(const HostedFilter&) = delete;

  // The copy callback into fresh storage (the copy keeps this instance's description and
  // frames plan but is not started). The copy's calls go through `host` (default: this one's).
  HostedFilter Copy() const;
  HostedFilter Copy(const Host& host) const;
  // The copy-with-new-activation callback, handing the copy its own activation and the
  // functions of `host`.
  HostedFilter CopyWithNewActivation() const;
  HostedFilter CopyWithNewActivation(const Host& host) const;

  // configure: the raw answer (0 accepted, 1 cancelled). Throws std::logic_error when the
  // definition has no configure callback.
  bool hasConfigure() const;
  int Configure(WindowHandle parent);

  // Settings texts. The *Line forms return the text from a buffer of `capacity` bytes; the raw
  // forms hand the caller's buffer to the callback as it is.
  std::string ScriptLine(int capacity = 1024);  // script-string callback
  bool ScriptString(char* buffer, int length);
  std::string SettingsLine(int capacity = 1024);  // settings-string callback (with length)
  void SettingsString(char* buffer, int maxLength);
  std::string LegacyScriptLine();           // legacy settings-string callback
  void LegacySettingsString(char* buffer);  // buffer must hold what the filter writes

  int Serialize(char* buffer, int maxLength);
  int Deserialize(const char* buffer, int length);
  bool Event(uint32_t event, const void* eventData = nullptr);

  // Parses `line` and calls the matching method of the definition's ScriptObject with this
  // activation. Throws ScriptError on syntax or signature mismatch.
  void CallScript(std::string_view line);

  // The parameters callback. The source is described as `source` with frames laid out by
  // `sourceSpacing`; the destination starts as a copy of it. When the filter leaves the layout
  // pitch 0 the destination frames use `destinationSpacing`.
  OutputDescription DescribeOutput(const StreamFormat& source, FrameSpacing sourceSpacing = {},
                                   FrameSpacing destinationSpacing = {});
  const OutputDescription& output() const;  // the last description (throws before any)

  // Frames laid out as planned by the last DescribeOutput: source frames, and destination frames
  // (for filters with separate buffers). A destination frame holds noise by default, as a real
  // host's buffers hold earlier pictures, so that what a filter leaves unwritten shows; a program
  // that only runs filters asks for a cleared one, which costs far less to make.
  enum class Contents { Noise, Cleared };
  Frame MakeSourceFrame() const;
  Frame MakeDestinationFrame(Contents contents = Contents::Noise) const;

  // start / end. Start describes the planned frames (no buffers) to the filter first; it needs a
  // supported DescribeOutput.
  void Start();
  void End();
  bool started() const;

  // run with these frames bound. Pass the same frame twice to run in place (filters without
  // SeparateBuffers). Frames must match the planned formats, sizes and pitches. The frames carry
  // `frameNumber` (with its timestamps); without one, the number after the previous Run's (0 for
  // the first Run after Start).
  void Run(Frame& source, Frame& destination);
  void Run(Frame& source, Frame& destination, int64_t frameNumber);

  // prefetch-with-prefetcher; nullopt when the definition has no such callback.
  std::optional<bool> Prefetch(int64_t frame, FramePrefetcher& prefetcher);

  const FilterDefinition& definition() const;
  const Host& host() const;
  FilterActivation& activation();
  BitmapRecords& source();
  BitmapRecords& destination();
  // The instance storage (its first field points at the filter object) and the object itself.
  void* storage();
  void* object();
  // Bytes after the instance storage still hold their fill value (no write past its size).
  bool StorageGuardIntact() const;

 private:
  struct State;
  explicit HostedFilter(std::unique_ptr<State> state);
  HostedFilter CopyImpl(const Host& host, bool newActivation) const;
  void BindStartFrames();
  std::unique_ptr<State> state_;
};

}  // namespace tovra
