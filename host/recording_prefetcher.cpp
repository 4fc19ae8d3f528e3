#include "host/recording_prefetcher.h"

namespace tovra {

int32_t RecordingPrefetcher::Reserved0() { return ++reservedCalls, 0; }
int32_t RecordingPrefetcher::Reserved1() { return ++reservedCalls, 0; }
void* RecordingPrefetcher::Reserved2(uint32_t) { return ++reservedCalls, nullptr; }

void RecordingPrefetcher::prefetchFrame(int32_t sourceIndex, int64_t frame, uint64_t cookie) {
  calls.push_back(PrefetchCall{sourceIndex, frame, cookie});
}

}  // namespace tovra
