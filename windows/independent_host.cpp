/*
 * Plays the host's part for a filter module: loads it, runs a chain of its filters and returns the
 * pictures they make. Run opens a Module, whose entry call fills a Registry, then builds one
 * Instance per link; each is constructed, scripted and prepared on the stream the one before it
 * puts out, and all are started before the first frame. Frames are pulled from the chain's end,
 * each request recursing upstream to job.sourceFrame. The module's functions are called through
 * Guard, which turns a report into Reported, caught in Run, and a crash into std::runtime_error,
 * which leaves Run.
 */
#include "windows/independent_host.h"

#include <windows.h>

#include <algorithm>
#include <cstdarg>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <utility>

#include "windows/seh_guard.h"

namespace independent {
namespace {

// ---- The host's records: its member types, at its byte offsets ----------------------------
// Pitches, sizes and offsets are pointer-sized and every member is naturally aligned, so the
// 32-bit host's offsets are those below and a 64-bit host's follow from the same types.
constexpr bool k64 = sizeof(void*) == 8;

struct HostPixmap {  // also the layout record, whose data fields are offsets
  void* data;
  const uint32_t* palette;
  int32_t w;
  int32_t h;
  ptrdiff_t pitch;
  int32_t format;
  void* data2;
  ptrdiff_t pitch2;
  void* data3;
  ptrdiff_t pitch3;
  uint8_t more[24];
};
// Two pointers, two 32-bit sizes and a pitch put format at 8+8+4=20 with 4-byte pointers and at
// 16+8+8=32 with 8-byte ones. A member added or resized ahead of pitch3 stops the build here.
static_assert(offsetof(HostPixmap, format) == (k64 ? 32 : 20) &&
              offsetof(HostPixmap, pitch3) == (k64 ? 64 : 36));

// The module reads and writes this record by offset, so the order and width of members are fixed.
// pitch has the opposite sign to the pixmap's, because data and pixmap->data start at opposite
// ends of the same rows.
struct HostBitmap {
  void* reserved0;
  void* data;
  void* palette;
  int32_t depth;
  int32_t w;
  int32_t h;
  ptrdiff_t pitch;
  ptrdiff_t modulo;
  ptrdiff_t size;
  ptrdiff_t offset;
  uint32_t flags;
  void* deviceContext;
  uint32_t rateNumerator;
  uint32_t rateDenominator;
  int64_t frameCount;
  HostPixmap* layout;
  HostPixmap* pixmap;
  uint32_t aspect[2];
  int64_t frameNumber;
  int64_t startTime;
  int64_t endTime;
  int64_t cookie;
  uint8_t tail[16];
};
static_assert(sizeof(HostBitmap) == (k64 ? 176 : 128));
static_assert(offsetof(HostBitmap, pitch) == (k64 ? 40 : 24));
// The 32-bit frameCount falls on 56, already a multiple of 8, so its alignment adds no padding; on
// 64 bits the two 32-bit rate fields at 88 and 92 lead up to 96.
static_assert(offsetof(HostBitmap, frameCount) == (k64 ? 96 : 56) &&
              offsetof(HostBitmap, pixmap) == (k64 ? 112 : 68));
static_assert(offsetof(HostBitmap, frameNumber) == (k64 ? 128 : 80) &&
              offsetof(HostBitmap, cookie) == (k64 ? 152 : 104));

struct HostActivation {
  const void* definition;
  void* instance;
  HostBitmap* destination;
  HostBitmap* source;
  void* reserved16[2];
  uint32_t clip[4];
  void* stateInfo;
  void* preview;
  uint8_t more[64];
};
static_assert(offsetof(HostActivation, preview) == (k64 ? 72 : 44));

// The module finds these functions by position alone, so a slot may be neither moved nor dropped,
// even one that does nothing here.
struct HostTable {
  void* (*registerDefinition)(void* host, void* definition, int size);
  void (*unregisterDefinition)(void* handle);
  int (*reserved2)();
  int (*mmxEnabled)();
  void (*reserved4)(void*);
  void (*outOfMemory)();
  void (*error)(const char* format, ...);
  long (*cpuFlags)();
  long (*reserved8)(char*, int);
  void* more[8];
};
static_assert(offsetof(HostTable, error) == 6 * sizeof(void*) &&
              offsetof(HostTable, cpuFlags) == 7 * sizeof(void*));

// The 64-bit member makes the union 8 bytes wide on both targets: 4+4+8=16 bytes in a 32-bit
// build, and 4+4 (padding)+8+8=24 in a 64-bit one.
struct ScriptArgument {
  int32_t type;  // 1 integer, 3 string
  void* owner;
  union {
    int32_t i;
    char** s;
    int64_t wide;
  } value;
};
static_assert(sizeof(ScriptArgument) == (k64 ? 24 : 16) &&
              offsetof(ScriptArgument, value) == (k64 ? 16 : 8));
constexpr int32_t kIntTag = 1;
constexpr int32_t kStringTag = 3;

// Definition fields by index (26 pointer-sized fields).
enum Field {
  // A definition is read as a plain array of pointers, so these indices stand in for a struct; a
  // wrong one would call or read some other field without any compile error.
  kName = 3,
  kInstanceSize = 7,
  kConstruct = 8,
  kDestroy = 9,
  kRun = 10,
  kParameters = 11,
  kStart = 14,
  kEnd = 15,
  kScriptObject = 16,
  kCopyWithActivation = 23,
  kPrefetch = 24,
};

using InitProc = int(__cdecl*)(void*, const HostTable*, int32_t*, int32_t*);
using DeinitProc = void(__cdecl*)(void*, const HostTable*);
using CallbackProc = int(__cdecl*)(HostActivation*, const HostTable*);
using CopyProc = void(__cdecl*)(HostActivation*, const HostTable*, void*, HostActivation*,
                                const HostTable*);
using ScriptProc = void(__cdecl*)(void*, HostActivation*, ScriptArgument*, int);

// ---- The prefetcher: COM-style, stdcall, the object first on the stack ----------------------

struct Prefetcher;
struct PrefetcherSlots {
  long(__stdcall* addRef)(Prefetcher*);
  long(__stdcall* release)(Prefetcher*);
  void*(__stdcall* asInterface)(Prefetcher*, uint32_t);
  void(__stdcall* prefetchFrame)(Prefetcher*, int32_t, int64_t, uint64_t);
  void(__stdcall* prefetchDirect)(Prefetcher*, int32_t, int64_t);
  void(__stdcall* prefetchSymbolic)(Prefetcher*, int32_t, int64_t);
};
// slots must stay the first member: a COM-style caller takes the function table's address from the
// start of the object.
struct Prefetcher {
  const PrefetcherSlots* slots;
  std::vector<int64_t> frames;
};
// Serves both counting slots. The prefetcher is a local of SourceFrameOf, so no count may ever
// free it.
long __stdcall NoCount(Prefetcher*) { return 1; }
void* __stdcall NoInterface(Prefetcher*, uint32_t) { return nullptr; }
// Keeps the frames in the order the filter names them; SourceFrameOf takes the first.
void __stdcall Want(Prefetcher* self, int32_t, int64_t frame, uint64_t) {
  self->frames.push_back(frame);
}
void __stdcall WantOther(Prefetcher* self, int32_t, int64_t frame) {
  self->frames.push_back(frame);
}
const PrefetcherSlots kPrefetcherSlots = {&NoCount, &NoCount,   &NoInterface,
                                          &Want,    &WantOther, &WantOther};
using PrefetchProc = bool(__cdecl*)(HostActivation*, const HostTable*, int64_t, Prefetcher*);

// ---- The function table -------------------------------------------------------------------

struct Registry {
  // These point into the loaded module and are not copies, so they are good only until the library
  // is freed.
  std::vector<const void* const*> definitions;
};

// host is the Registry that Enter hands to the module's entry function, and the definition's own
// address doubles as the handle.
void* RegisterDefinition(void* host, void* definition, int) {
  static_cast<Registry*>(host)->definitions.push_back(static_cast<const void* const*>(definition));
  return definition;
}
void UnregisterDefinition(void*) {}
int Zero() { return 0; }
int Yes() { return 1; }
void Nothing(void*) {}
long AllFeatures() { return 0x04 | 0x08 | 0x10 | 0x20; }
// Leaves a terminated, empty string in a usable buffer and does not touch a null or zero-length
// one.
long NoText(char* buffer, int length) {
  if (buffer != nullptr && length > 0) buffer[0] = '\0';
  return 0;
}
void OutOfMemory() {
  RaiseException(tovra::windows::kOutOfMemoryCode, EXCEPTION_NONCONTINUABLE, 0, nullptr);
}
// printf-style, as the real host's: the text is formatted, then the operation is abandoned.
void Error(const char* format, ...) {
  // Static, because its address travels with the exception and must outlive this function's stack
  // frame. The next report overwrites it, and text beyond 1023 characters is cut.
  static char text[1024];
  va_list values;
  va_start(values, format);
  std::vsnprintf(text, sizeof text, format, values);
  va_end(values);
  const ULONG_PTR arguments[1] = {reinterpret_cast<ULONG_PTR>(text)};
  RaiseException(tovra::windows::kReportedErrorCode, EXCEPTION_NONCONTINUABLE, 1, arguments);
}

// The entries follow HostTable's order; the slots of more are null.
const HostTable kTable = {&RegisterDefinition,
                          &UnregisterDefinition,
                          &Zero,
                          &Yes,
                          &Nothing,
                          &OutOfMemory,
                          &Error,
                          &AllFeatures,
                          &NoText,
                          {}};

// A report ends the job with its text; a crash is the test's failure.
struct Reported {
  // Reported has no base class, so a handler for std::exception lets it pass; Run catches it by
  // its own type.
  std::string text;
};

// Calls function(context) with the stack 4 bytes off the 16-byte grid that the compiler's own
// calls keep: a 32-bit Windows host owes its plug-ins no more than 4-byte alignment. The 64-bit
// calling convention keeps the stack on the grid, so there the call is a plain one.
__attribute__((noinline)) void CallOffGrid(void (*function)(void*), void* context) {
#if !defined(__i386__)
  function(context);
#else
  // With esp at 0x1234, the mask gives 0x1230, the subtraction 0x1228 and the push 0x1224, so the
  // call is made 4 bytes off the grid. The old esp waits in esi, which the callee must preserve,
  // and restoring it also drops the pushed argument. Naming esi as clobbered keeps the operands
  // out of it.
  __asm__ __volatile__(
      "movl %%esp, %%esi\n\t"
      "andl $-16, %%esp\n\t"
      "subl $8, %%esp\n\t"
      "pushl %1\n\t"
      "call *%0\n\t"
      "movl %%esi, %%esp"
      :
      : "r"(function), "r"(context)
      : "esi", "eax", "ecx", "edx", "memory", "cc");
#endif
}

// Runs body off the grid under Guarded. CallOffGrid takes a bare function and one pointer, so the
// lambda captures nothing and gets body's address as its context. The outcome becomes a C++
// exception only after Guarded has returned, outside the module's frames.
template <class Body>
void Guard(Body body) {
  const tovra::windows::GuardOutcome outcome = tovra::windows::Guarded(
      [&body] { CallOffGrid([](void* context) { (*static_cast<Body*>(context))(); }, &body); });
  switch (outcome.kind) {
    case tovra::windows::GuardOutcome::Returned:
      return;
    case tovra::windows::GuardOutcome::Reported:
      throw Reported{outcome.message};
    case tovra::windows::GuardOutcome::OutOfMemory:
      throw Reported{"out of memory"};
    case tovra::windows::GuardOutcome::Crashed:
      throw std::runtime_error("the module crashed: " + outcome.message);
  }
}

// ---- Script lines -------------------------------------------------------------------------

struct ParsedCall {
  std::string method;
  std::vector<std::string> texts;  // string arguments, kept alive for the call
  std::vector<ScriptArgument> arguments;
  // Holds the char* that a string argument's value.s points at, so neither this vector nor texts
  // may grow or move once the arguments are linked.
  std::vector<char*> pointers;
};

// Splits a line such as Config(1, 1, "a") into the method Config, the integers 1 and 1 and the
// string a. Blanks and commas both separate values, so repeated ones are skipped and yield no
// empty argument.
void ParseScript(const std::string& line, ParsedCall& call) {
  // The first opening and the last closing parenthesis are taken, so that parentheses inside a
  // quoted path stay part of the path.
  const size_t open = line.find('(');
  const size_t close = line.rfind(')');
  if (open == std::string::npos || close == std::string::npos || close < open)
    throw std::runtime_error("bad script line " + line);
  call.method = line.substr(0, open);
  std::vector<std::pair<bool, std::string>> values;  // (is string, text)
  size_t at = open + 1;
  while (at < close) {
    while (at < close && (line[at] == ' ' || line[at] == ',')) ++at;
    if (at >= close) break;
    if (line[at] == '"') {
      std::string text;
      for (++at; at < close && line[at] != '"'; ++at) {
        // A backslash is dropped only before another backslash or a quote, which is then taken
        // literally; before other characters it stays, so "C:\dir" keeps its backslash and "a\"b"
        // gives a"b.
        if (line[at] == '\\' && at + 1 < close && (line[at + 1] == '\\' || line[at + 1] == '"'))
          ++at;
        text += line[at];
      }
      ++at;
      values.emplace_back(true, text);
    } else {
      // The closing parenthesis lies ahead, so a separator is always found: in "1 , 5)" the first
      // value ends at the blank and the second at the parenthesis.
      const size_t end = line.find_first_of(", )", at);
      values.emplace_back(false, line.substr(at, end - at));
      at = end;
    }
  }
  call.texts.reserve(values.size());
  for (const auto& [isString, text] : values) {
    call.texts.push_back(text);
    ScriptArgument argument{};
    argument.type = isString ? kStringTag : kIntTag;
    // std::stoi throws when the text does not start with a number or does not fit an int, and that
    // exception is not a Reported.
    if (!isString) argument.value.i = std::stoi(text);
    call.arguments.push_back(argument);
  }
  call.pointers.resize(values.size());
  // Linked in a second pass, when both vectors have their final size: a short string keeps its
  // characters inside the string object, so growth of texts would move them.
  for (size_t i = 0; i < values.size(); ++i) {
    if (call.arguments[i].type != kStringTag) continue;
    call.pointers[i] = call.texts[i].data();
    call.arguments[i].value.s = &call.pointers[i];
  }
}

// ---- Frames -------------------------------------------------------------------------------

// A frame buffer of the host: padded rows, not cleared (it held other pictures before).
struct Buffer {
  // A width of 64 gives a pitch of 268: 256 bytes of pixels and 12 of padding. The 16 spare bytes
  // at the end make room for the 4 that Top skips. pitch is declared before bytes and so is ready
  // when bytes is sized.
  Buffer(int32_t w, int32_t h) : width(w), height(h), pitch(4 * w + 12), bytes(pitch * h + 16) {
    // Gives 0xC7, 0xD4, 0xE1 and so on, so pixels a filter fails to write show up as odd values
    // and not as black.
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(0xC7 + 13 * i);
  }
  uint8_t* Top() { return bytes.data() + 4; }  // off the 16-byte grid
  uint8_t* Row(int32_t y) { return Top() + static_cast<ptrdiff_t>(pitch) * y; }
  // The picture must have this buffer's size; its rows are packed, so each is copied alone and the
  // padding keeps its old bytes.
  void Put(const Picture& picture) {
    for (int32_t y = 0; y < height; ++y)
      std::memcpy(Row(y), picture.bytes.data() + 4 * width * y, 4 * static_cast<size_t>(width));
  }
  Picture Get() {
    Picture picture{width, height, std::vector<uint8_t>(4 * static_cast<size_t>(width) * height)};
    for (int32_t y = 0; y < height; ++y)
      std::memcpy(picture.bytes.data() + 4 * width * y, Row(y), 4 * static_cast<size_t>(width));
    return picture;
  }
  int32_t width, height, pitch;
  std::vector<uint8_t> bytes;
};

constexpr int32_t kRgb32 = 8;
constexpr int32_t kProbeFormat = 255;
constexpr int32_t kNotSupported = -1;

struct Stream {
  int32_t width, height;
  uint32_t rateNumerator, rateDenominator;
  int64_t count;
};

// Describes frames of `stream` in a bitmap and its layout; `pitch` is the pixmap's (negative
// for bottom-up rows).
void Describe(HostBitmap& bitmap, HostPixmap& layout, HostPixmap& pixmap, const Stream& stream,
              int32_t format, int32_t pitch) {
  // Clears what an earlier parameter call left behind; data stays null in all three records until
  // Bind supplies a buffer.
  bitmap = HostBitmap{};
  layout = HostPixmap{};
  pixmap = HostPixmap{};
  bitmap.depth = format == kRgb32 ? 32 : 0;
  bitmap.w = stream.width;
  bitmap.h = stream.height;
  // For width 64 and height 48, a pixmap pitch of -268 gives a bitmap pitch of 268, a modulo of 12
  // and a size of 12864; a pitch of 268 gives -268 and -524 with the same size.
  bitmap.pitch = -pitch;
  bitmap.modulo = -pitch - 4 * stream.width;
  bitmap.size = std::abs(pitch) * stream.height;
  bitmap.rateNumerator = stream.rateNumerator;
  bitmap.rateDenominator = stream.rateDenominator;
  bitmap.frameCount = stream.count;
  bitmap.layout = &layout;
  bitmap.pixmap = &pixmap;
  // Both records start out alike. What a filter then writes to the destination's layout is where
  // Prepare reads the output size.
  for (HostPixmap* record : {&layout, &pixmap}) {
    record->w = stream.width;
    record->h = stream.height;
    record->pitch = pitch;
    record->format = format;
  }
}

void Bind(HostBitmap& bitmap, Buffer& buffer, int64_t number, const Stream& stream) {
  // The bitmap view starts at the last row and steps back with a negative pitch, while the pixmap
  // view starts at the top and steps forward; both cover the same bytes.
  bitmap.data = buffer.Row(buffer.height - 1);
  bitmap.w = buffer.width;
  bitmap.h = buffer.height;
  bitmap.pitch = -buffer.pitch;
  bitmap.modulo = -buffer.pitch - 4 * buffer.width;
  bitmap.size = buffer.pitch * buffer.height;
  bitmap.pixmap->data = buffer.Top();
  bitmap.pixmap->w = buffer.width;
  bitmap.pixmap->h = buffer.height;
  bitmap.pixmap->pitch = buffer.pitch;
  bitmap.pixmap->format = kRgb32;
  bitmap.frameNumber = number;
  // Times are in units of 100 ns. At 30000/1001, frame 1 runs from 333666 to 667333. Its end uses
  // the same formula as frame 2's start, so rounding leaves no gap between frames. A zero rate
  // numerator gives zero times instead of a division by zero.
  const int64_t ticks = 10000000LL * stream.rateDenominator;
  bitmap.startTime = stream.rateNumerator ? number * ticks / stream.rateNumerator : 0;
  bitmap.endTime = stream.rateNumerator ? (number + 1) * ticks / stream.rateNumerator : 0;
  bitmap.cookie = 0;
}

// ---- One filter of the chain --------------------------------------------------------------

class Instance {
 public:
  Instance(const void* const* definition, int32_t version)
      : definition_(definition), version_(version) {}
  ~Instance() {
    auto destroy =
        reinterpret_cast<void(__cdecl*)(HostActivation*, const HostTable*)>(definition_[kDestroy]);
    // Only sides that were really constructed or copied are destroyed, the running copy before the
    // original. Guard may throw, and an exception leaving a destructor would end the program.
    for (Side* side : {&working_, &original_}) {
      if (!side->constructed) continue;
      try {
        Guard([&] { destroy(&side->activation, &kTable); });
      } catch (...) {
        // Nothing is left to tell about a filter failing while it goes.
      }
    }
  }

  void Construct() {
    Setup(original_);
    auto construct = reinterpret_cast<CallbackProc>(definition_[kConstruct]);
    int result = 1;
    Guard([&] { result = construct(&original_.activation, &kTable); });
    if (result != 0) throw std::runtime_error("construct failed");
    // Set only after success, so the destructor does not call destroy on an instance whose
    // construct failed.
    original_.constructed = true;
  }

  // Works on original_, so it must come after Construct and before Prepare, which copies that
  // instance. An empty line is no call at all, and an unknown method throws.
  void Script(const std::string& line) {
    if (line.empty()) return;
    ParsedCall call;
    ParseScript(line, call);
    const auto* object = static_cast<const void* const*>(definition_[kScriptObject]);
    const auto* method = static_cast<const void* const*>(object[1]);
    // Each entry takes three pointers, the function first and the name second, and a null function
    // ends the list. The first entry with the right name is called, whatever its arguments.
    for (; method[0] != nullptr; method += 3) {
      if (call.method != static_cast<const char*>(method[1])) continue;
      auto function = reinterpret_cast<ScriptProc>(const_cast<void*>(method[0]));
      Guard([&] {
        function(nullptr, &original_.activation, call.arguments.data(),
                 static_cast<int>(call.arguments.size()));
      });
      return;
    }
    throw std::runtime_error("no script method " + call.method);
  }

  // The real host's preparation: bottom-up 32-bit RGB, the probe, then the source's format.
  // Then the instance the host runs is copied, with an activation of its own, into storage
  // that is not cleared.
  Stream Prepare(const Stream& input) {
    const int32_t pitch = 4 * input.width + 12;
    int32_t flags = kNotSupported;
    const struct {
      int32_t format, pitch;
    } asks[] = {{kRgb32, -pitch}, {kProbeFormat, -pitch}, {kRgb32, pitch}};
    // Each answer replaces the one before, so only the last question, 32-bit RGB with the positive
    // pitch, decides whether the filter is refused.
    for (const auto& ask : asks) flags = Parameters(original_, input, ask.format, ask.pitch);
    if (flags == kNotSupported) throw std::runtime_error("32-bit RGB refused");
    // Must precede the copy, which needs the new storage and an activation that already points to
    // it.
    Setup(working_);
    auto copy = reinterpret_cast<CopyProc>(definition_[kCopyWithActivation]);
    Guard([&] {
      copy(&original_.activation, &kTable, working_.storage.data(), &working_.activation, &kTable);
    });
    working_.constructed = true;
    // The copy has records of its own that nothing has described yet, so it is asked again; Start
    // and Run go on using these.
    flags = Parameters(working_, input, kRgb32, pitch);
    // The upper 16 bits are the lag and bit 0 asks for separate buffers: 0x00020001 means a lag of
    // 2 and a destination apart from the source. The shift is unsigned so that no sign bits come
    // in.
    lag_ = static_cast<int32_t>(static_cast<uint32_t>(flags) >> 16);
    separate_ = (flags & 1) != 0;
    input_ = input;
    const HostBitmap& out = working_.destination;
    output_ = Stream{out.layout->w, out.layout->h, out.rateNumerator, out.rateDenominator,
                     out.frameCount};
    return output_;
  }

  void Start() {
    Side& s = working_;
    // Below 16 the host binds the frames while the filter starts.
    if (version_ < 16) {
      // Kept as members, so the addresses bound here stay valid after Start returns, until Run
      // binds others.
      startSource_ = std::make_unique<Buffer>(input_.width, input_.height);
      startDestination_ = std::make_unique<Buffer>(output_.width, output_.height);
      Bind(s.source, *startSource_, 0, input_);
      Bind(s.destination, separate_ ? *startDestination_ : *startSource_, 0, output_);
    }
    auto start = reinterpret_cast<CallbackProc>(definition_[kStart]);
    Guard([&] { start(&s.activation, &kTable); });
    // Reached only when Guard did not throw, so End passes over a filter whose start was
    // abandoned.
    started_ = true;
  }

  void End() {
    if (!started_) return;
    // Cleared before the call, so a second End does nothing even if this one throws.
    started_ = false;
    auto end = reinterpret_cast<CallbackProc>(definition_[kEnd]);
    Guard([&] { end(&working_.activation, &kTable); });
  }

  bool selects() const { return definition_[kPrefetch] != nullptr; }
  int32_t lag() const { return lag_; }
  const Stream& input() const { return input_; }

  // Asks the filter which source frame it wants for an output frame. It may name several; the
  // first is used, and naming none is an error.
  int64_t SourceFrameOf(int64_t frame) {
    Prefetcher prefetcher{&kPrefetcherSlots, {}};
    auto prefetch = reinterpret_cast<PrefetchProc>(definition_[kPrefetch]);
    Guard([&] { prefetch(&working_.activation, &kTable, frame, &prefetcher); });
    if (prefetcher.frames.empty()) throw std::runtime_error("no source frame named");
    return prefetcher.frames.front();
  }

  // One Run on a copy of `input` carrying frame number `number`.
  Picture Run(const Picture& input, int64_t number) {
    // A fresh copy for each Run, because a filter without separate buffers writes its result over
    // its source and must not alter the caller's picture.
    Buffer source(input_.width, input_.height);
    source.Put(input);
    Buffer destination(output_.width, output_.height);
    Buffer& written = separate_ ? destination : source;
    Bind(working_.source, source, number, input_);
    Bind(working_.destination, written, number, output_);
    auto run = reinterpret_cast<CallbackProc>(definition_[kRun]);
    Guard([&] { run(&working_.activation, &kTable); });
    return written.Get();
  }

  // Output frame `frame`: from the cache when asked again, by one Run when it follows the last
  // one, and otherwise by restarting at frame..frame+lag.
  template <class Upstream>
  Picture Output(int64_t frame, Upstream&& upstream) {
    // With a lag of 2, a first request for frame 5 runs 5, 6 and 7 and keeps the last result; a
    // request for 6 then runs only 8, and 6 again runs nothing.
    if (cached_ && frame == cachedFrame_) return *cached_;
    const int64_t last = input_.count - 1;
    // Past the end the last source picture is repeated while the number goes on counting: of 20
    // frames, n=21 gets picture 19 numbered 21.
    auto feed = [&](int64_t n) { return Run(upstream(std::min(n, last)), n); };
    Picture picture;
    // The test of cached_ matters for the very first request: cachedFrame_ starts at -1, so frame
    // 0 would otherwise pass for the next in sequence and skip the restart.
    if (cached_ && frame == cachedFrame_ + 1) {
      picture = feed(frame + lag_);
    } else {
      for (int64_t n = frame; n <= frame + lag_; ++n) picture = feed(n);
    }
    cached_ = std::make_unique<Picture>(picture);
    cachedFrame_ = frame;
    return picture;
  }

 private:
  // The activation points at the bitmaps and storage of its own Side, so a Side must not be copied
  // or moved after Setup.
  struct Side {
    std::vector<uint8_t> storage;
    HostActivation activation{};
    HostBitmap source{}, destination{};
    HostPixmap sourceLayout{}, sourcePixmap{}, destinationLayout{}, destinationPixmap{};
    bool constructed = false;
  };

  void Setup(Side& s) {
    // The size is a number kept in a pointer-sized field, not an address.
    const auto size = reinterpret_cast<intptr_t>(definition_[kInstanceSize]);
    s.storage.assign(static_cast<size_t>(size), 0xCD);
    s.activation = HostActivation{};
    s.activation.definition = definition_;
    s.activation.instance = s.storage.data();
    s.activation.source = &s.source;
    s.activation.destination = &s.destination;
  }

  int32_t Parameters(Side& s, const Stream& input, int32_t format, int32_t pitch) {
    Describe(s.source, s.sourceLayout, s.sourcePixmap, input, format, pitch);
    // The destination starts out as a copy of the input's description, so a filter that changes
    // nothing passes the stream on as it came.
    Describe(s.destination, s.destinationLayout, s.destinationPixmap, input, format, pitch);
    auto parameters = reinterpret_cast<CallbackProc>(definition_[kParameters]);
    int32_t flags = kNotSupported;
    Guard([&] { flags = parameters(&s.activation, &kTable); });
    return flags;
  }

  const void* const* definition_;
  int32_t version_;
  Side original_, working_;
  int32_t lag_ = 0;
  bool separate_ = false;
  bool started_ = false;
  Stream input_{}, output_{};
  std::unique_ptr<Buffer> startSource_, startDestination_;
  std::unique_ptr<Picture> cached_;
  int64_t cachedFrame_ = -1;
};

// Takes the full name or the part before " v": "Deinterlace" finds "Deinterlace v2" but not
// "Deinterlacer". The first match in registration order wins.
const void* const* Find(const Registry& registry, const std::string& name) {
  for (const void* const* definition : registry.definitions) {
    const std::string full = static_cast<const char*>(definition[kName]);
    if (full == name || full.rfind(name + " v", 0) == 0) return definition;
  }
  throw std::runtime_error("no filter " + name);
}

class Module {
 public:
  explicit Module(const std::string& path) : path_(path) {
    // Entered while the host scans its plug-ins, exited and freed, then entered for good.
    Enter();
    Leave();
    Enter();
  }
  ~Module() {
    try {
      Leave();
    } catch (...) {
      // As above: the module is on its way out.
    }
  }
  const Registry& registry() const { return registry_; }
  int32_t versionInForce() const { return inForce_; }

 private:
  void Enter() {
    library_ = LoadLibraryA(path_.c_str());
    if (library_ == nullptr) throw std::runtime_error("cannot load " + path_);
    auto init = reinterpret_cast<InitProc>(
        reinterpret_cast<void*>(GetProcAddress(library_, "VirtualdubFilterModuleInit2")));
    if (init == nullptr) throw std::runtime_error("no entry point");
    // Drops the definitions of the previous load, whose addresses died with FreeLibrary.
    registry_ = Registry{};
    // Passed by address: it offers 20 and the module may write its own version there. The lower
    // one is in force, so an answer of 14 gives 14 and one of 25 gives 20.
    int32_t version = 20;
    int32_t compatibility = 0;
    int result = 1;
    Guard([&] { result = init(&registry_, &kTable, &version, &compatibility); });
    if (result != 0) throw std::runtime_error("entry failed");
    inForce_ = std::min<int32_t>(20, version);
  }
  // The exit function has to run before FreeLibrary, as its code lies in the library. A null
  // library_ means nothing is loaded, so a second call does nothing.
  void Leave() {
    if (library_ == nullptr) return;
    auto deinit = reinterpret_cast<DeinitProc>(
        reinterpret_cast<void*>(GetProcAddress(library_, "VirtualdubFilterModuleDeinit")));
    Guard([&] { deinit(&registry_, &kTable); });
    FreeLibrary(library_);
    library_ = nullptr;
  }

  std::string path_;
  HMODULE library_ = nullptr;
  Registry registry_;
  int32_t inForce_ = 0;
};

}  // namespace

Outcome Run(const std::string& modulePath, const Job& job) {
  Module module(modulePath);
  Outcome outcome;
  outcome.versionInForce = module.versionInForce();
  // Declared after module and therefore destroyed first, even when an exception leaves Run: the
  // instances' destroy functions are code in the loaded library.
  std::vector<std::unique_ptr<Instance>> chain;
  try {
    Stream stream{job.width, job.height, job.rateNumerator, job.rateDenominator, job.frameCount};
    for (const Link& link : job.chain) {
      chain.push_back(
          std::make_unique<Instance>(Find(module.registry(), link.filter), outcome.versionInForce));
      chain.back()->Construct();
      chain.back()->Script(link.script);
      // Each filter is prepared on the stream the previous one put out, so the links must be
      // handled in order.
      stream = chain.back()->Prepare(stream);
    }
    for (auto& instance : chain) instance->Start();

    // Output frame `frame` of filter `index` (-1: the source).
    std::function<Picture(int, int64_t)> output = [&](int index, int64_t frame) -> Picture {
      if (index < 0) return job.sourceFrame(frame);
      Instance& filter = *chain[static_cast<size_t>(index)];
      // Calls output again one filter further up, so a lagging filter pulls as many frames from
      // above as it needs.
      auto upstream = [&](int64_t n) { return output(index - 1, n); };
      if (filter.selects()) {
        const int64_t wanted = filter.SourceFrameOf(frame);
        // A selecting filter gets the frame it named under that frame's own number, with neither
        // cache nor lag involved.
        return filter.Run(upstream(wanted), wanted);
      }
      return filter.Output(frame, upstream);
    };
    for (const int64_t request : job.requests)
      outcome.frames.push_back(output(static_cast<int>(chain.size()) - 1, request));
    for (auto& instance : chain) instance->End();
  } catch (const Reported& report) {
    // Frames finished before the report stay in the outcome. End is not called on this path; the
    // filters are only destroyed.
    outcome.reported = report.text;
  }
  chain.clear();
  return outcome;
}

}  // namespace independent
