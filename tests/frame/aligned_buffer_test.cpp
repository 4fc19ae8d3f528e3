// Aligned working buffers and the processor features read from the host.
#include "frame/aligned_buffer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "frame/cpu_features.h"

namespace {

// The sizes sit on both sides of a 16-byte step, and 0 has to succeed too. Rounding up skips at
// most 15 bytes, so with 16 spare bytes the requested size still fits behind the rounded address.
TEST(AlignedBuffer, StartsOn16BytesInsideAnAllocation16BytesLarger) {
  for (size_t bytes : {size_t{0}, size_t{1}, size_t{15}, size_t{16}, size_t{17}, size_t{1000}}) {
    AlignedBuffer buffer;
    ASSERT_TRUE(Allocate(buffer, bytes)) << bytes;
    const auto data = reinterpret_cast<uintptr_t>(buffer.data);
    const auto allocation = reinterpret_cast<uintptr_t>(buffer.allocation);
    EXPECT_EQ(data % 16, 0u) << bytes;
    EXPECT_GE(data, allocation);
    EXPECT_LT(data, allocation + 16);
    EXPECT_EQ(buffer.size, bytes);
    std::memset(buffer.data, 0x5A, bytes);  // every byte is usable (checked by the sanitizers)
    Free(buffer);
    EXPECT_EQ(buffer.data, nullptr);
    EXPECT_EQ(buffer.allocation, nullptr);
    EXPECT_EQ(buffer.size, 0u);
    Free(buffer);  // freeing an empty buffer does nothing
  }
}

TEST(AlignedBuffer, ASizeThatCannotGrowBy16IsOutOfMemory) {
  AlignedBuffer buffer;
  // SIZE_MAX - 15 + 16 wraps around to 0, so without a check the allocation would be tiny and seem
  // to succeed.
  EXPECT_FALSE(Allocate(buffer, SIZE_MAX - 15));
  EXPECT_EQ(buffer.data, nullptr);
  EXPECT_EQ(buffer.allocation, nullptr);
}

// The allocator hooks are plain function pointers and cannot carry state, so they report through
// these variables.
void* lastAllocation = nullptr;
void* lastReleased = nullptr;
void* Refuse(size_t) { return nullptr; }
void* Misaligned(size_t bytes) {
  // One byte past a malloc'ed block: never on 16 bytes.
  auto* block = static_cast<unsigned char*>(std::malloc(bytes + 1));
  lastAllocation = block + 1;
  return lastAllocation;
}
// Undoes the one-byte step of Misaligned, because free accepts only the address malloc returned.
void ReleaseMisaligned(void* allocation) {
  lastReleased = allocation;
  std::free(static_cast<unsigned char*>(allocation) - 1);
}

TEST(AlignedBuffer, RoundsUpAMisalignedAllocationAndFreesTheUnroundedAddress) {
  const AllocatorForTesting misaligned{&Misaligned, &ReleaseMisaligned};
  // The earlier allocator is kept and put back in the last line; otherwise later tests would
  // allocate through a table that died with this function.
  const AllocatorForTesting* previous = SetAllocatorForTesting(&misaligned);
  AlignedBuffer buffer;
  ASSERT_TRUE(Allocate(buffer, 40));
  EXPECT_EQ(buffer.allocation, lastAllocation);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(buffer.data) % 16, 0u);
  EXPECT_GT(buffer.data, static_cast<uint8_t*>(lastAllocation));
  std::memset(buffer.data, 0, 40);
  Free(buffer);
  // The release hook has to get the address the allocator gave out, not the rounded one in data.
  EXPECT_EQ(lastReleased, lastAllocation);

  const AllocatorForTesting refusing{&Refuse, &ReleaseMisaligned};
  SetAllocatorForTesting(&refusing);
  EXPECT_FALSE(Allocate(buffer, 40));
  EXPECT_EQ(buffer.data, nullptr);
  EXPECT_EQ(SetAllocatorForTesting(previous), &refusing);
}

// A host table answering fixed processor flags.
int32_t hostCpuFlags = 0;
bool hostMmx = false;
int32_t CpuFlags() { return hostCpuFlags; }
bool MmxEnabled() { return hostMmx; }

TEST(CpuFeatures, KeepsTheIntegerSseAndSse2BitsAndTheMmxAnswer) {
  struct Case {
    int32_t flags;
    bool mmx;
    CpuFeatures want;
  };
  // The wanted values are in the order mmx, integerSse, sse2. CpuSse alone sets none of them, and
  // the last case turns on every bit except the two that count, so a test of a wrong bit would
  // show.
  const Case cases[] = {
      {0, false, {false, false, false}},
      {CpuMmx, false, {false, false, false}},  // MMX only through mmxEnabled
      {0, true, {true, false, false}},
      {CpuIntegerSse, false, {false, true, false}},
      {CpuSse, false, {false, false, false}},
      {CpuSse2, true, {true, false, true}},
      {CpuMmx | CpuIntegerSse | CpuSse | CpuSse2, true, {true, true, true}},
      {~(CpuIntegerSse | CpuSse2), false, {false, false, false}},
  };
  // Only the two entries that ReadCpuFeatures needs are filled in; both answer from the variables
  // set for each case.
  HostFunctions host{};
  host.cpuFlags = &CpuFlags;
  host.mmxEnabled = &MmxEnabled;
  for (const Case& c : cases) {
    hostCpuFlags = c.flags;
    hostMmx = c.mmx;
    const CpuFeatures got = ReadCpuFeatures(&host);
    EXPECT_EQ(got.mmx, c.want.mmx) << c.flags;
    EXPECT_EQ(got.integerSse, c.want.integerSse) << c.flags;
    EXPECT_EQ(got.sse2, c.want.sse2) << c.flags;
  }
}

}  // namespace
