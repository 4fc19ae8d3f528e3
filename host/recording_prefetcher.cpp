/*
 * Keeps each prefetchFrame call as a record in calls, while the other slots only raise
 * reservedCalls and answer zero or null where they return something.
 */
#include "host/recording_prefetcher.h"

namespace tovra {

int32_t RecordingPrefetcher::AddRef() { return ++reservedCalls, 0; }
int32_t RecordingPrefetcher::Release() { return ++reservedCalls, 0; }
void* RecordingPrefetcher::AsInterface(uint32_t) { return ++reservedCalls, nullptr; }

void RecordingPrefetcher::prefetchFrame(int32_t sourceIndex, int64_t frame, uint64_t cookie) {
  calls.push_back(PrefetchCall{sourceIndex, frame, cookie});
}

void RecordingPrefetcher::prefetchFrameDirect(int32_t, int64_t) { ++reservedCalls; }
void RecordingPrefetcher::prefetchFrameSymbolic(int32_t, int64_t) { ++reservedCalls; }

}  // namespace tovra
