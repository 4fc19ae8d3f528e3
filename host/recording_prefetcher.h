// A FramePrefetcher that records every prefetchFrame call.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/plugin_records.h"

namespace tovra {

struct PrefetchCall {
  int32_t sourceIndex;
  int64_t frame;
  uint64_t cookie;
  bool operator==(const PrefetchCall&) const = default;
};

class RecordingPrefetcher final : public FramePrefetcher {
 public:
  int32_t Reserved0() override;
  int32_t Reserved1() override;
  void* Reserved2(uint32_t) override;
  void prefetchFrame(int32_t sourceIndex, int64_t frame, uint64_t cookie) override;

  std::vector<PrefetchCall> calls;
  int reservedCalls = 0;  // calls of slots the module must not use
};

}  // namespace tovra
