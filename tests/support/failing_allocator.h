// An allocator that runs out of memory at one chosen allocation and keeps what is held, for the
// tests that every store a Start had is given back when one cannot be had.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <set>

#include "frame/module_memory.h"

namespace tovra::testing {

class FailingAllocator {
 public:
  explicit FailingAllocator(int failAt) {
    failAt_ = failAt;
    made_ = 0;
    held_.clear();
    previous_ = SetAllocatorForTesting(&kAllocator);
  }
  ~FailingAllocator() { SetAllocatorForTesting(previous_); }
  FailingAllocator(const FailingAllocator&) = delete;
  FailingAllocator& operator=(const FailingAllocator&) = delete;
  static const std::set<void*>& held() { return held_; }

 private:
  static void* AllocateOrFail(size_t bytes) {
    if (made_++ == failAt_) return nullptr;
    void* allocation = std::malloc(bytes);
    held_.insert(allocation);
    return allocation;
  }
  static void Release(void* allocation) {
    EXPECT_EQ(held_.erase(allocation), 1u) << "freed a buffer it did not hold";
    std::free(allocation);
  }
  static constexpr AllocatorForTesting kAllocator{&AllocateOrFail, &Release};
  static inline int failAt_ = 0, made_ = 0;
  static inline std::set<void*> held_;
  const AllocatorForTesting* previous_;
};

}  // namespace tovra::testing
