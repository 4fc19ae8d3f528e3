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
  // Memberwise equality lets a whole calls vector be compared with an expected list in one
  // expression; the cookie has to match as well as the source and frame.
  bool operator==(const PrefetchCall&) const = default;
};

class RecordingPrefetcher final : public FramePrefetcher {
 public:
  int32_t TOVRA_INTERFACE_CALL AddRef() override;
  int32_t TOVRA_INTERFACE_CALL Release() override;
  void* TOVRA_INTERFACE_CALL AsInterface(uint32_t id) override;
  void TOVRA_INTERFACE_CALL prefetchFrame(int32_t sourceIndex, int64_t frame,
                                          uint64_t cookie) override;
  void TOVRA_INTERFACE_CALL prefetchFrameDirect(int32_t sourceIndex, int64_t frame) override;
  void TOVRA_INTERFACE_CALL prefetchFrameSymbolic(int32_t sourceIndex, int64_t frame) override;

  // Grows in call order with duplicates kept. No method clears it, so a reused recorder still
  // holds the earlier calls.
  std::vector<PrefetchCall> calls;
  int reservedCalls = 0;  // calls of slots the module must not use
};

}  // namespace tovra
