/*
 * Drives one filter through its callback table, keeping storage, activation, bitmap records and
 * frame plan in a heap-held State. Construction or copying fills the storage; DescribeOutput asks
 * the filter about a format and stores a plan; Start, the frame makers and Run then work from that
 * plan. Run needs an earlier Start, and Start needs a supported plan. Callbacks run inside a
 * Host::Scope, and a required callback that is null raises std::logic_error before anything is
 * called.
 */
#include "host/hosted_filter.h"

#include <cstdlib>
#include <cstring>
#include <vector>

#include "host/script_call.h"

namespace tovra {
namespace {

// From this version on DescribeOutput accepts formats other than XRGB8888, makes the extra
// preparation calls and reads the layout pitches back; below it there is a single call.
constexpr int32_t kPixmapHostVersion = 12;
// The format of the host's probe, which a filter that tests formats refuses.
constexpr int32_t kProbeFormat = 255;
// From this interface version on the host starts filters without binding their frames.
constexpr int32_t kUnboundStartHostVersion = 16;
// Frames bound at start get buffers up to this size; a larger one (a test of a filter's own
// out-of-memory report) gets its sizes and pitches only.
constexpr int64_t kStartFrameBufferLimit = int64_t{256} << 20;
// StorageGuardIntact sees only writes that change one of these bytes directly behind the instance
// data.
constexpr size_t kStorageGuardBytes = 32;
constexpr uint8_t kStorageFill = 0xCD;  // fresh storage is not zero, as a real host's is not
constexpr uint8_t kStorageGuard = 0xFD;

// Returns the pointer unchanged so it can be called in the same expression; `name` only serves the
// error text.
template <class Callback>
Callback Require(Callback callback, const char* name) {
  if (callback == nullptr) throw std::logic_error(std::string("the definition has no ") + name);
  return callback;
}

bool SamePitches(const PlanePitches& a, const PlanePitches& b) {
  return a.pitch[0] == b.pitch[0] && a.pitch[1] == b.pitch[1] && a.pitch[2] == b.pitch[2];
}

}  // namespace

// The activation holds raw pointers into this object and its storage vector. Keeping State behind
// a unique_ptr leaves those addresses valid when a HostedFilter is moved, and the vector must not
// be resized after construction.
struct HostedFilter::State {
  const Host* host;
  const FilterDefinition* definition;
  FilterPreview* preview;
  std::vector<uint8_t> storage;  // instance data, then guard bytes
  size_t storageSize = 0;
  FilterActivation activation{};
  BitmapRecords source;
  BitmapRecords destination;
  bool constructed = false;
  bool started = false;
  int64_t nextFrame = 0;  // the number the next Run's frames carry unless told otherwise
  std::optional<Frame> startSource;
  std::optional<Frame> startDestination;

  // The frames plan of the last DescribeOutput (described: it was supported).
  bool hasOutput = false;
  bool described = false;
  OutputDescription output;
  StreamFormat sourceStream;
  PlanePitches sourcePitches;
  int32_t sourceMisalign = 0;
  StreamFormat destinationStream;
  PlanePitches destinationPitches;
  int32_t destinationMisalign = 0;

  State(const Host& h, const FilterDefinition& d, FilterPreview* p)
      : host(&h), definition(&d), preview(p) {
    // The storage must at least hold the pointer that object() reads from its start; with 8-byte
    // pointers a size of 4 throws and 8 passes.
    if (d.instanceDataSize < static_cast<intptr_t>(sizeof(void*)))
      throw std::logic_error("instance data size smaller than the object pointer");
    storageSize = static_cast<size_t>(d.instanceDataSize);
    // Fills everything with the guard value, then overwrites the instance part. For 24 bytes of
    // instance data the vector has 56 bytes: 0 to 23 hold 0xCD and 24 to 55 hold 0xFD.
    storage.assign(storageSize + kStorageGuardBytes, kStorageGuard);
    std::memset(storage.data(), kStorageFill, storageSize);
    activation.definition = definition;
    activation.instanceStorage = storage.data();
    activation.source = &source.bitmap;
    activation.destination = &destination.bitmap;
    activation.preview = preview;
  }

  // Takes over the plan only. Activation, records, start frames, frame counter and the started
  // flag stay fresh, so a copy can make frames at once but needs its own Start before Run.
  void CopyPlanFrom(const State& other) {
    hasOutput = other.hasOutput;
    described = other.described;
    output = other.output;
    sourceStream = other.sourceStream;
    sourcePitches = other.sourcePitches;
    sourceMisalign = other.sourceMisalign;
    destinationStream = other.destinationStream;
    destinationPitches = other.destinationPitches;
    destinationMisalign = other.destinationMisalign;
  }

  const HostFunctions* functions() const { return host->functions(); }
  int32_t version() const { return host->interfaceVersion(); }
};

// If construct throws or answers non-zero, this constructor does not complete, so the destructor
// never runs and neither end nor destroy is called; the unique_ptr still frees the State.
HostedFilter::HostedFilter(const Host& host, const FilterDefinition& definition,
                           FilterPreview* preview)
    : state_(std::make_unique<State>(host, definition, preview)) {
  auto construct = Require(definition.construct, "construct callback");
  Host::Scope scope(host);
  const int result = construct(&state_->activation, host.functions());
  if (result != 0) throw ConstructFailed(result);
  state_->constructed = true;
}

// Adopts a State whose storage a copy callback has already filled, so construct is not called.
HostedFilter::HostedFilter(std::unique_ptr<State> state) : state_(std::move(state)) {}
// The moved-from instance is left with a null state_, which the destructor checks for. Other
// methods dereference state_, so it may only be destroyed.
HostedFilter::HostedFilter(HostedFilter&&) noexcept = default;

HostedFilter::~HostedFilter() {
  if (!state_ || !state_->constructed) return;
  Host::Scope scope(*state_->host);
  try {
    // End must come before destroy, while the filter object still exists. The end callback is
    // optional here, though End() insists on it.
    if (state_->started && state_->definition->end != nullptr)
      state_->definition->end(&state_->activation, state_->functions());
  } catch (...) {
    // A filter failing in End while being torn down has nobody left to tell.
  }
  if (state_->definition->destroy != nullptr)
    state_->definition->destroy(&state_->activation, state_->functions());
}

// Builds a new State on `host` and lets the filter fill its raw storage. The plain callback gets
// the target host's functions; the other gets this instance's functions plus the copy's activation
// and the target host's functions. If the callback throws, the new State is freed without a
// destroy call.
HostedFilter HostedFilter::CopyImpl(const Host& host, bool newActivation) const {
  const FilterDefinition& definition = *state_->definition;
  auto copy = std::make_unique<State>(host, definition, state_->preview);
  copy->CopyPlanFrom(*state_);
  Host::Scope scope(host);
  if (newActivation) {
    Require(definition.copyWithActivation, "copy-with-new-activation callback")(
        &state_->activation, state_->functions(), copy->storage.data(), &copy->activation,
        host.functions());
  } else {
    Require(definition.copy, "copy callback")(&state_->activation, host.functions(),
                                              copy->storage.data());
  }
  copy->constructed = true;
  return HostedFilter(std::move(copy));
}

HostedFilter HostedFilter::Copy() const { return CopyImpl(*state_->host, false); }
HostedFilter HostedFilter::Copy(const Host& host) const { return CopyImpl(host, false); }
HostedFilter HostedFilter::CopyWithNewActivation() const { return CopyImpl(*state_->host, true); }
HostedFilter HostedFilter::CopyWithNewActivation(const Host& host) const {
  return CopyImpl(host, true);
}

// Lets a caller ask first, since Configure throws when the callback is null.
bool HostedFilter::hasConfigure() const { return state_->definition->configure != nullptr; }

int HostedFilter::Configure(WindowHandle parent) {
  auto configure = Require(state_->definition->configure, "configure callback");
  Host::Scope scope(*state_->host);
  return configure(&state_->activation, state_->functions(), parent);
}

bool HostedFilter::ScriptString(char* buffer, int length) {
  auto scriptString = Require(state_->definition->scriptString, "script-string callback");
  Host::Scope scope(*state_->host);
  return scriptString(&state_->activation, state_->functions(), buffer, length);
}

// A capacity of zero or less still gets a one-byte zeroed buffer, so there is valid memory to read
// back, while the callback receives the capacity exactly as given.
std::string HostedFilter::ScriptLine(int capacity) {
  std::vector<char> buffer(static_cast<size_t>(capacity > 0 ? capacity : 1), '\0');
  ScriptString(buffer.data(), capacity);
  // strnlen stops at the buffer's end, so text the filter left without a terminator comes back as
  // the whole buffer.
  return std::string(buffer.data(), strnlen(buffer.data(), buffer.size()));
}

void HostedFilter::SettingsString(char* buffer, int maxLength) {
  auto settingsString = Require(state_->definition->settingsString, "settings-string callback");
  Host::Scope scope(*state_->host);
  settingsString(&state_->activation, state_->functions(), buffer, maxLength);
}

// Same buffer rules as ScriptLine, but through the settings-string callback.
std::string HostedFilter::SettingsLine(int capacity) {
  std::vector<char> buffer(static_cast<size_t>(capacity > 0 ? capacity : 1), '\0');
  SettingsString(buffer.data(), capacity);
  return std::string(buffer.data(), strnlen(buffer.data(), buffer.size()));
}

void HostedFilter::LegacySettingsString(char* buffer) {
  auto legacy = Require(state_->definition->legacySettingsString, "legacy settings callback");
  Host::Scope scope(*state_->host);
  legacy(&state_->activation, state_->functions(), buffer);
}

std::string HostedFilter::LegacyScriptLine() {
  // The legacy callback has no length; a generous buffer lets an overlong write show up.
  std::vector<char> buffer(1024, '\0');
  // The result is cut at the first zero byte or at 1024 bytes.
  LegacySettingsString(buffer.data());
  return std::string(buffer.data(), strnlen(buffer.data(), buffer.size()));
}

int HostedFilter::Serialize(char* buffer, int maxLength) {
  auto serialize = Require(state_->definition->serialize, "serialize callback");
  Host::Scope scope(*state_->host);
  return serialize(&state_->activation, state_->functions(), buffer, maxLength);
}

int HostedFilter::Deserialize(const char* buffer, int length) {
  auto deserialize = Require(state_->definition->deserialize, "deserialize callback");
  Host::Scope scope(*state_->host);
  return deserialize(&state_->activation, state_->functions(), buffer, length);
}

bool HostedFilter::Event(uint32_t event, const void* eventData) {
  auto handler = Require(state_->definition->event, "event callback");
  Host::Scope scope(*state_->host);
  return handler(&state_->activation, state_->functions(), event, eventData);
}

void HostedFilter::CallScript(std::string_view line) {
  // Parsing comes first, so a line with a syntax error is rejected before the filter is touched.
  const ScriptCall call = ParseScriptCall(line);
  Host::Scope scope(*state_->host);
  CallScriptMethod(state_->definition->scriptObject, call, &state_->activation);
}

// Asks the filter about `source`, reads its answer from the destination records and turns it into
// the plan used by the frame makers, Start and Run. A refusal is returned as a normal result with
// supported false; impossible answers throw.
OutputDescription HostedFilter::DescribeOutput(const StreamFormat& source,
                                               FrameSpacing sourceSpacing,
                                               FrameSpacing destinationSpacing) {
  auto parameters = Require(state_->definition->parameters, "parameters callback");
  State& s = *state_;
  const int32_t version = s.version();
  if (version < kPixmapHostVersion && source.format != XRGB8888)
    throw std::invalid_argument("hosts below interface 12 offer only 32-bit RGB frames");
  if (!IsKnownFormat(source.format)) throw std::invalid_argument("unknown pixel format");

  // Cleared first so that an exception or refusal below leaves no usable plan. output() keeps the
  // previous description until the new one is stored.
  s.described = false;
  OutputDescription out;
  // One call of the parameters callback on frames of `stream`; `probe` overrides the format.
  auto ask = [&](const StreamFormat& stream, const PlanePitches& pitches, int32_t probe) {
    // Both records are rewritten for each call, so changes the filter made to them in an earlier
    // call do not leak into the next question.
    DescribeFrames(s.source, stream, pitches, version);
    DescribeFrames(s.destination, stream, pitches, version);
    if (probe != 0) {
      // The probe keeps the RGB sizes and pitches; only the format is replaced, with the depth set
      // to 0, on both sides.
      for (BitmapRecords* side : {&s.source, &s.destination}) {
        side->bitmap.depth = 0;
        side->layout.format = side->pixmap.format = probe;
      }
    }
    int32_t flags;
    {
      Host::Scope scope(*s.host);
      flags = parameters(&s.activation, s.functions());
    }
    out.preparation.push_back({probe != 0 ? probe : stream.format, flags});
    return flags;
  };
  // The real host's order from interface 12: bottom-up 32-bit RGB, a format no filter knows,
  // then the source's own format (and converted 32-bit RGB when that is refused, below).
  StreamFormat rgb = source;
  rgb.format = XRGB8888;
  // These calls are bottom-up whatever the caller's spacing says; the source's own call below uses
  // the spacing unchanged.
  FrameSpacing upward = sourceSpacing;
  upward.bottomUp = true;
  const PlanePitches rgbPitches = PitchesFor(XRGB8888, source.width, source.height, upward);
  if (version >= kPixmapHostVersion) {
    ask(rgb, rgbPitches, 0);
    ask(rgb, rgbPitches, kProbeFormat);
  }

  s.sourceStream = source;
  s.sourcePitches = PitchesFor(source.format, source.width, source.height, sourceSpacing);
  s.sourceMisalign = sourceSpacing.misalign;
  // This answer alone decides flags, support and lag; the RGB and probe answers are only logged in
  // `preparation`.
  out.flags = ask(source, s.sourcePitches, 0);
  out.supported = out.flags != NotSupported;
  out.separateBuffers = out.supported && (out.flags & SeparateBuffers) != 0;
  out.lag = out.supported ? LagOf(out.flags) : 0;
  // The destination must be read here, because the last RGB offer below describes the records
  // afresh and would wipe what the filter wrote.
  out.stream = StreamOf(s.destination, version);
  out.depth = s.destination.bitmap.depth;
  if (version >= kPixmapHostVersion) {
    out.layoutPitches.pitch[0] = s.destination.layout.pitch;
    out.layoutPitches.pitch[1] = s.destination.layout.pitch2;
    out.layoutPitches.pitch[2] = s.destination.layout.pitch3;
    out.hostPicksPitch = out.layoutPitches.pitch[0] == 0;
  } else {
    // The bitmap pitch has the opposite sign to a layout pitch: 2560 here is recorded as -2560. It
    // is informational, since the host's spacing decides the real pitch.
    out.layoutPitches.pitch[0] = -s.destination.bitmap.pitch;
    out.hostPicksPitch = true;  // an old host allocates the destination as it likes
  }
  if (!out.supported && version >= kPixmapHostVersion && source.format != XRGB8888) {
    // The host's last offer; the answer for the format asked about stays the refusal.
    ask(rgb, rgbPitches, 0);
  }
  // Stored before the checks below, so output() also reports a refusal or an answer that then
  // makes them throw.
  s.output = out;
  s.hasOutput = true;
  if (!out.supported) return out;

  const StreamFormat& produced = out.stream;
  // Only format and size count, as they decide the buffer; the filter may change the frame rate or
  // count and still work in place.
  const bool sameFrames = produced.format == source.format && produced.width == source.width &&
                          produced.height == source.height;
  if (!out.separateBuffers) {
    if (!sameFrames)
      throw std::logic_error("a filter working in place changed the frame size or format");
    // Source and destination are one buffer here, so both sides need the same pitches and
    // misalignment.
    s.destinationPitches = s.sourcePitches;
    s.destinationMisalign = s.sourceMisalign;
  } else if (out.hostPicksPitch) {
    s.destinationPitches =
        PitchesFor(produced.format, produced.width, produced.height, destinationSpacing);
    s.destinationMisalign = destinationSpacing.misalign;
  } else {
    for (int p = 0; p < FormatPlaneCount(produced.format); ++p) {
      const PlaneSize size = FormatPlaneSize(produced.format, p, produced.width, produced.height);
      // A pitch may be negative, so its size is compared. For 640 pixels of XRGB8888 a row is 2560
      // bytes: -2560 passes, 2556 throws. A plane with a single row never steps by its pitch and
      // is exempt.
      if (size.rows > 1 && std::abs(out.layoutPitches.pitch[p]) < size.rowBytes)
        throw std::logic_error("the destination layout asks for a pitch shorter than a row");
    }
    s.destinationPitches = out.layoutPitches;
    s.destinationMisalign = 0;
  }
  s.destinationStream = produced;
  // Set last, so a plan counts as usable only once its destination layout has passed the checks.
  s.described = true;
  return out;
}

const OutputDescription& HostedFilter::output() const {
  if (!state_->hasOutput) throw std::logic_error("DescribeOutput has not run");
  return state_->output;
}

// Each call allocates a new frame, which the caller owns.
Frame HostedFilter::MakeSourceFrame() const {
  const State& s = *state_;
  if (!s.described) throw std::logic_error("no supported DescribeOutput yet");
  return Frame(s.sourceStream.format, s.sourceStream.width, s.sourceStream.height,
               s.sourcePitches.pitch, s.sourceMisalign);
}

Frame HostedFilter::MakeDestinationFrame(Contents contents) const {
  const State& s = *state_;
  if (!s.described) throw std::logic_error("no supported DescribeOutput yet");
  Frame frame(s.destinationStream.format, s.destinationStream.width, s.destinationStream.height,
              s.destinationPitches.pitch, s.destinationMisalign);
  // A host's frame buffers held other pictures before: what a filter leaves unwritten shows.
  if (contents == Contents::Noise) frame.FillRandom(0xDE57);
  return frame;
}

void HostedFilter::Start() {
  auto start = Require(state_->definition->start, "start callback");
  State& s = *state_;
  if (!s.described) throw std::logic_error("Start needs a supported DescribeOutput first");
  // The records may still carry the parameters callback's edits or an earlier Run's frames, so
  // both are described again. The destination now gets its own planned stream rather than a copy
  // of the source's.
  DescribeFrames(s.source, s.sourceStream, s.sourcePitches, s.version());
  DescribeFrames(s.destination, s.destinationStream, s.destinationPitches, s.version());
  BindStartFrames();
  s.nextFrame = 0;
  Host::Scope scope(*s.host);
  start(&s.activation, s.functions());
  // Set only after start returns. If the first start throws, the destructor will not call end.
  s.started = true;
}

// Below interface 16 the host binds frames, first frame's number and all, while the filter
// starts; from 16 on the filter sees none.
void HostedFilter::BindStartFrames() {
  State& s = *state_;
  s.startSource.reset();
  s.startDestination.reset();
  if (s.version() >= kUnboundStartHostVersion) {
    UnbindFrame(s.source);
    UnbindFrame(s.destination);
    return;
  }
  // Sums pitch times rows over the planes. Bottom-up pitches are negative, hence the abs, and
  // 64-bit arithmetic keeps large frames from overflowing.
  auto bytes = [](const StreamFormat& stream, const PlanePitches& pitches) {
    int64_t total = 0;
    for (int p = 0; p < FormatPlaneCount(stream.format); ++p)
      total += std::abs(static_cast<int64_t>(pitches.pitch[p])) *
               FormatPlaneSize(stream.format, p, stream.width, stream.height).rows;
    return total;
  };
  // If either side is too large, both stay unbound. An 8192 x 8192 XRGB8888 frame with a pitch of
  // 32768 is exactly 268435456 bytes and still gets a buffer; one more row does not.
  if (bytes(s.sourceStream, s.sourcePitches) > kStartFrameBufferLimit ||
      bytes(s.destinationStream, s.destinationPitches) > kStartFrameBufferLimit)
    return;
  s.startSource.emplace(MakeSourceFrame());
  // An in-place filter sees the same buffer on both sides; only separate buffers need a second
  // frame. Both live in State, so they outlast this call.
  Frame* destination = &*s.startSource;
  if (s.output.separateBuffers) destination = &s.startDestination.emplace(MakeDestinationFrame());
  BindFrame(s.source, *s.startSource, s.version(), StampOf(0, s.sourceStream));
  BindFrame(s.destination, *destination, s.version(), StampOf(0, s.destinationStream));
}

void HostedFilter::End() {
  auto end = Require(state_->definition->end, "end callback");
  Host::Scope scope(*state_->host);
  // Cleared before the callback, so if end throws the destructor does not call it a second time.
  state_->started = false;
  end(&state_->activation, state_->functions());
}

bool HostedFilter::started() const { return state_->started; }

void HostedFilter::Run(Frame& source, Frame& destination) {
  Run(source, destination, state_->nextFrame);
}

// Checks the frames against the plan, binds them under `frameNumber` and calls run. The checks
// come before any binding, so a rejected call leaves the records and the counter as they were.
void HostedFilter::Run(Frame& source, Frame& destination, int64_t frameNumber) {
  auto run = Require(state_->definition->run, "run callback");
  State& s = *state_;
  if (!s.started) throw std::logic_error("Run before Start");
  // Decided by address: two equal frames in different objects count as separate buffers.
  const bool inPlace = &source == &destination;
  // Equal values are the two wrong cases: one frame for a filter that wants two, or two frames for
  // a filter that works in place.
  if (inPlace == s.output.separateBuffers)
    throw std::logic_error(inPlace ? "the filter asked for separate buffers"
                                   : "the filter works in place: pass the same frame twice");
  auto matches = [](const Frame& frame, const StreamFormat& stream, const PlanePitches& pitches) {
    return frame.format() == stream.format && frame.width() == stream.width &&
           frame.height() == stream.height && SamePitches(PitchesOf(frame), pitches);
  };
  if (!matches(source, s.sourceStream, s.sourcePitches))
    throw std::invalid_argument("source frame does not match the planned layout");
  if (!matches(destination, s.destinationStream, s.destinationPitches))
    throw std::invalid_argument("destination frame does not match the planned layout");
  BindFrame(s.source, source, s.version(), StampOf(frameNumber, s.sourceStream));
  BindFrame(s.destination, destination, s.version(), StampOf(frameNumber, s.destinationStream));
  // Advanced before the callback, so a run that throws still uses up its number. After frame 10
  // the next unnumbered Run carries 11.
  s.nextFrame = frameNumber + 1;
  Host::Scope scope(*s.host);
  run(&s.activation, s.functions());
}

std::optional<bool> HostedFilter::Prefetch(int64_t frame, FramePrefetcher& prefetcher) {
  auto prefetch = state_->definition->prefetchWithPrefetcher;
  // A missing callback is no error here; nullopt keeps it apart from a filter that answered false.
  if (prefetch == nullptr) return std::nullopt;
  Host::Scope scope(*state_->host);
  return prefetch(&state_->activation, state_->functions(), frame, &prefetcher);
}

const FilterDefinition& HostedFilter::definition() const { return *state_->definition; }
const Host& HostedFilter::host() const { return *state_->host; }
FilterActivation& HostedFilter::activation() { return state_->activation; }
BitmapRecords& HostedFilter::source() { return state_->source; }
BitmapRecords& HostedFilter::destination() { return state_->destination; }
void* HostedFilter::storage() { return state_->storage.data(); }
// Reads the pointer the filter stored at the start of its storage.
void* HostedFilter::object() { return *static_cast<void**>(storage()); }

bool HostedFilter::StorageGuardIntact() const {
  const std::vector<uint8_t>& bytes = state_->storage;
  for (size_t i = state_->storageSize; i < bytes.size(); ++i)
    if (bytes[i] != kStorageGuard) return false;
  return true;
}

}  // namespace tovra
