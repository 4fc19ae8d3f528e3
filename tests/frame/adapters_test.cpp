// The callback adapters on a probe class: construction in the host's storage and the Init
// failure and exception rules, copies, destruction, and what each shared adapter calls and
// answers.
#include "frame/adapters.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

enum class InitAnswer { Ready, Refuse, Throw };

// What the Probe methods leave behind for the tests. It lives outside the object because several
// checks read it after the object has been destroyed. initAnswer goes the other way: a test sets
// it before Construct to choose how Init ends.
struct ProbeLog {
  InitAnswer initAnswer = InitAnswer::Ready;
  // What Init and the destructor saw.
  const void* initObject = nullptr;
  FilterActivation* initActivation = nullptr;
  const HostFunctions* initHost = nullptr;
  const void* destroyedObject = nullptr;
  FilterActivation* activationAtDestruction = nullptr;
  // Arguments of the last operation called.
  std::string lastOperation;
  int lastLength = 0;
  WindowHandle lastParent = nullptr;
  uint32_t lastEvent = 0;
  // -1 means that Config has not run; a call without arguments records 0.
  int lastCount = -1;
};
ProbeLog probeLog;

// A filter whose operations log their own name and arguments and give answers that are easy to
// tell apart, so that a test can see which operation an adapter called and whether the result came
// back unchanged.
class Probe : public VDXVideoFilter {
 public:
  ~Probe() override {
    probeLog.destroyedObject = this;
    probeLog.activationAtDestruction = activation;
  }
  bool Init() override {
    // The log is filled before the answer is chosen, so it is complete even when Init refuses or
    // throws.
    probeLog.initObject = this;
    probeLog.initActivation = activation;
    probeLog.initHost = hostFunctions;
    if (probeLog.initAnswer == InitAnswer::Throw) throw std::runtime_error("init failed");
    return probeLog.initAnswer == InitAnswer::Ready;
  }
  int32_t DescribeOutput() override {
    probeLog.lastOperation = "DescribeOutput";
    // 65541 is 65536 + 5, so an answer cut to 16 bits would come back as 5.
    return 65541;
  }
  void Start() override { probeLog.lastOperation = "Start"; }
  void Run() override { probeLog.lastOperation = "Run"; }
  void End() override { probeLog.lastOperation = "End"; }
  void WriteScriptLine(char* buffer, int maxLength) override {
    probeLog.lastOperation = "WriteScriptLine";
    probeLog.lastLength = maxLength;
    std::strcpy(buffer, "script");
  }
  void DescribeSettings(char* buffer, int maxLength) override {
    probeLog.lastOperation = "DescribeSettings";
    probeLog.lastLength = maxLength;
    std::strcpy(buffer, " settings");
  }
  // The factor makes a converted frame differ from the requested one: -5 becomes -15.
  int64_t SourceFrameFor(int64_t frame) override { return frame * 3; }
  // Reads the first argument only when there is one; a value of -1 afterwards marks a call without
  // arguments.
  void Config(const ScriptValue* arguments, int count) {
    probeLog.lastOperation = "Config";
    probeLog.lastCount = count;
    value = count > 0 ? arguments[0].value.i : -1;
  }

  int32_t value = 41;  // a setting with its class default
  // The copy test changes the last element, index 6, so a copy that stopped short of the end of
  // the array would show.
  uint8_t bytes[7] = {1, 2, 3, 4, 5, 6, 7};
};

struct PrefetchCall {
  int32_t source;
  int64_t frame;
  uint64_t cookie;
};

// Keeps the requests made through prefetchFrame. The other two request methods drop theirs, so an
// adapter using one of them would leave calls empty. Nothing is reference counted: the object
// lives on the test's stack, and AddRef and Release have no effect on its lifetime.
class RecordingPrefetcher final : public FramePrefetcher {
 public:
  int32_t TOVRA_INTERFACE_CALL AddRef() override { return 0; }
  int32_t TOVRA_INTERFACE_CALL Release() override { return 0; }
  void* TOVRA_INTERFACE_CALL AsInterface(uint32_t) override { return nullptr; }
  void TOVRA_INTERFACE_CALL prefetchFrame(int32_t source, int64_t frame, uint64_t cookie) override {
    calls.push_back({source, frame, cookie});
  }
  void TOVRA_INTERFACE_CALL prefetchFrameDirect(int32_t, int64_t) override {}
  void TOVRA_INTERFACE_CALL prefetchFrameSymbolic(int32_t, int64_t) override {}
  std::vector<PrefetchCall> calls;
};

// The host's per-instance storage and activation.
struct Instance {
  // Holds a pointer to the object at the start and the object itself right behind it, hence the
  // alignment of a pointer.
  alignas(void*) unsigned char storage[adapters::InstanceDataSize<Probe>()];
  FilterActivation activation{};
  // The fill pattern makes sure that a member found at its default was really set by construction
  // and was not zero by chance. There is no destructor that ends the Probe, so a test whose
  // Construct succeeded has to call Destroy itself.
  Instance() {
    std::memset(storage, 0xA5, sizeof storage);
    activation.instanceStorage = storage;
  }
  // Meaningful only once Construct or one of the copy adapters has written the pointer; before
  // that it would read the fill pattern.
  Probe* object() const { return *reinterpret_cast<Probe* const*>(storage); }
};

// Told apart by address only; two tables are needed to see which host a copy was given.
const HostFunctions hostA{}, hostB{};

class Adapters : public ::testing::Test {
 protected:
  // The log is global, so without this a test would start with the object and activation recorded
  // by the one before it.
  void SetUp() override { probeLog = ProbeLog{}; }
};

TEST_F(Adapters, ConstructBuildsTheObjectBehindThePointerWithDefaultsBeforeInit) {
  EXPECT_EQ(adapters::InstanceDataSize<Probe>(),
            static_cast<intptr_t>(sizeof(void*) + sizeof(Probe)));
  Instance instance;
  ASSERT_EQ(adapters::Construct<Probe>(&instance.activation, &hostA), 0);
  Probe* object = instance.object();
  EXPECT_EQ(static_cast<void*>(object), instance.storage + sizeof(void*));
  EXPECT_EQ(probeLog.initObject, object);
  EXPECT_EQ(probeLog.initActivation, &instance.activation);  // set before Init runs
  EXPECT_EQ(probeLog.initHost, &hostA);
  EXPECT_EQ(object->activation, &instance.activation);
  EXPECT_EQ(object->hostFunctions, &hostA);
  EXPECT_EQ(object->value, 41);
  // Still null after a successful Construct: no temporary Probe was built and destroyed on the
  // way.
  EXPECT_EQ(probeLog.destroyedObject, nullptr);
  // Destroy is not told the class, unlike Construct; the virtual destructor is what leads it to
  // ~Probe.
  adapters::Destroy(&instance.activation, &hostA);
  EXPECT_EQ(probeLog.destroyedObject, object);
}

// A refusal comes back as 1, while an exception passes through Construct to the caller. In both
// cases the destructor has already run, so Destroy must not be called here: it would run a second
// time on the same object.
TEST_F(Adapters, InitRefusingOrThrowingLeavesTheObjectDestroyedInPlace) {
  for (InitAnswer answer : {InitAnswer::Refuse, InitAnswer::Throw}) {
    // Clears the destroyed address of the first pass, which could otherwise satisfy the check of
    // the second.
    probeLog = ProbeLog{};
    probeLog.initAnswer = answer;
    Instance instance;
    if (answer == InitAnswer::Refuse) {
      EXPECT_EQ(adapters::Construct<Probe>(&instance.activation, &hostA), 1);
    } else {
      EXPECT_THROW(adapters::Construct<Probe>(&instance.activation, &hostA), std::runtime_error);
    }
    EXPECT_EQ(probeLog.destroyedObject, instance.storage + sizeof(void*));
  }
}

TEST_F(Adapters, CopiesAreFieldByFieldWithTheirOwnHostAndActivation) {
  Instance source;
  ASSERT_EQ(adapters::Construct<Probe>(&source.activation, &hostA), 0);
  source.object()->value = -7;
  source.object()->bytes[6] = 99;
  // The copy callback is a host call on the source: it refreshes the source's activation.
  FilterActivation callActivation = source.activation;

  for (bool newActivation : {false, true}) {
    SCOPED_TRACE(newActivation ? "copy with new activation" : "copy");
    Instance copy;
    if (newActivation) {
      // The first two arguments belong to the source's call, the last three to the copy, which
      // ends up with its own activation and hostB.
      adapters::CopyWithActivation<Probe>(&callActivation, &hostA, copy.storage, &copy.activation,
                                          &hostB);
    } else {
      // The one host passed here goes to the copy, while the source keeps hostA. With no
      // activation given for the copy, it starts with that of the call.
      adapters::Copy<Probe>(&callActivation, &hostB, copy.storage);
    }
    Probe* object = copy.object();
    EXPECT_EQ(static_cast<void*>(object), copy.storage + sizeof(void*));
    EXPECT_NE(object, source.object());
    EXPECT_EQ(object->value, -7);
    EXPECT_EQ(object->bytes[6], 99);
    EXPECT_EQ(object->hostFunctions, &hostB);
    EXPECT_EQ(object->activation, newActivation ? &copy.activation : &callActivation);
    EXPECT_EQ(source.object()->activation, &callActivation);
    EXPECT_EQ(source.object()->hostFunctions, &hostA);
    // Settings are held by value.
    object->value = 5;
    EXPECT_EQ(source.object()->value, -7);
    adapters::Destroy(&copy.activation, &hostB);
    EXPECT_EQ(probeLog.destroyedObject, object);
  }
  adapters::Destroy(&source.activation, &hostA);
}

TEST_F(Adapters, DestroyRunsTheDestructorWithoutRefreshingTheActivation) {
  Instance instance;
  ASSERT_EQ(adapters::Construct<Probe>(&instance.activation, &hostA), 0);
  // Shares the instance's storage but has its own address, so the destructor's log shows which of
  // the two the object still held. The other adapters store the activation they are called with;
  // Destroy leaves the earlier one in place.
  FilterActivation other = instance.activation;
  adapters::Destroy(&other, &hostA);
  EXPECT_EQ(probeLog.activationAtDestruction, &instance.activation);
}

TEST_F(Adapters, EachSharedAdapterCallsItsOperationWithTheCurrentActivation) {
  Instance instance;
  ASSERT_EQ(adapters::Construct<Probe>(&instance.activation, &hostA), 0);
  Probe& object = *instance.object();
  FilterActivation call = instance.activation;  // a later call's activation
  char buffer[32] = {};

  EXPECT_EQ(adapters::Parameters(&call, &hostA), 65541);
  EXPECT_EQ(probeLog.lastOperation, "DescribeOutput");
  EXPECT_EQ(object.activation, &call);
  // Cleared between calls so that each adapter has to set it again; a pointer left over from the
  // previous call would hide one that does not.
  object.activation = nullptr;

  EXPECT_EQ(adapters::Start(&call, &hostA), 0);
  EXPECT_EQ(probeLog.lastOperation, "Start");
  EXPECT_EQ(object.activation, &call);
  object.activation = nullptr;
  EXPECT_EQ(adapters::Run(&call, &hostA), 0);
  EXPECT_EQ(probeLog.lastOperation, "Run");
  EXPECT_EQ(object.activation, &call);
  object.activation = nullptr;
  EXPECT_EQ(adapters::End(&call, &hostA), 0);
  EXPECT_EQ(probeLog.lastOperation, "End");
  EXPECT_EQ(object.activation, &call);

  // This callback is given no length, so the adapter supplies 80 itself; the two below pass on the
  // caller's.
  adapters::LegacySettingsString(&call, &hostA, buffer);
  EXPECT_EQ(probeLog.lastOperation, "WriteScriptLine");
  EXPECT_EQ(probeLog.lastLength, 80);
  EXPECT_TRUE(adapters::ScriptString(&call, &hostA, buffer, 17));
  EXPECT_EQ(probeLog.lastOperation, "WriteScriptLine");
  EXPECT_EQ(probeLog.lastLength, 17);
  EXPECT_STREQ(buffer, "script");
  adapters::SettingsString(&call, &hostA, buffer, 23);
  EXPECT_EQ(probeLog.lastOperation, "DescribeSettings");
  EXPECT_EQ(probeLog.lastLength, 23);
  EXPECT_STREQ(buffer, " settings");

  // The kit's defaults: Configure accepts when there is a parent window, state is not saved,
  // no event is handled, and the requested source frame is SourceFrameFor's.
  int window = 0;
  EXPECT_EQ(adapters::Configure(&call, &hostA, &window), 0);
  EXPECT_EQ(adapters::Configure(&call, &hostA, nullptr), 1);
  EXPECT_EQ(adapters::Serialize(&call, &hostA, buffer, sizeof buffer), 0);
  EXPECT_EQ(adapters::Deserialize(&call, &hostA, buffer, sizeof buffer), 0);
  for (uint32_t event : {0u, 1u, 7u}) EXPECT_FALSE(adapters::Event(&call, &hostA, event, nullptr));
  RecordingPrefetcher prefetcher;
  object.activation = nullptr;
  EXPECT_TRUE(adapters::PrefetchWithPrefetcher(&call, &hostA, -5, &prefetcher));
  EXPECT_EQ(object.activation, &call);
  ASSERT_EQ(prefetcher.calls.size(), 1u);
  EXPECT_EQ(prefetcher.calls[0].source, 0);
  EXPECT_EQ(prefetcher.calls[0].frame, -15);
  EXPECT_EQ(prefetcher.calls[0].cookie, 0u);
  adapters::Destroy(&call, &hostA);
}

TEST_F(Adapters, ScriptConfigReachesTheObjectThroughTheActivation) {
  Instance instance;
  ASSERT_EQ(adapters::Construct<Probe>(&instance.activation, &hostA), 0);
  FilterActivation call = instance.activation;
  ScriptValue arguments[1]{};
  arguments[0].type = ScriptValue::Int;
  arguments[0].value.i = 12;
  // With a null first argument, the object can be found only through the activation's storage.
  adapters::ScriptConfig<Probe>(nullptr, &call, arguments, 1);
  EXPECT_EQ(probeLog.lastCount, 1);
  EXPECT_EQ(instance.object()->value, 12);
  EXPECT_EQ(instance.object()->activation, &call);
  // A negative count reaches Config as 0; handed on unchanged, it would be logged as -3.
  adapters::ScriptConfig<Probe>(nullptr, &call, arguments, -3);  // no arguments at all
  EXPECT_EQ(probeLog.lastCount, 0);
  EXPECT_EQ(instance.object()->value, -1);
  adapters::Destroy(&call, &hostA);
}

}  // namespace
