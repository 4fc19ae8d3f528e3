/*
 * Appends an entry to calls for each toggle, refresh or button binding, and counts the reserved
 * slots separately. The two refresh methods also pass their kind to onRefresh.
 */
#include "host/recording_preview.h"

#include <algorithm>

namespace tovra {

int32_t RecordingPreview::Reserved0() { return ++reservedCalls, 0; }
int32_t RecordingPreview::Reserved1() { return ++reservedCalls, 0; }
void* RecordingPreview::Reserved2(uint32_t) { return ++reservedCalls, nullptr; }
bool RecordingPreview::Reserved4() { return ++reservedCalls, false; }
void RecordingPreview::Reserved7() { ++reservedCalls; }

void RecordingPreview::togglePreview(WindowHandle window) {
  calls.push_back({PreviewCall::TogglePreview, window});
}

void RecordingPreview::refreshFrame() {
  calls.push_back({PreviewCall::RefreshFrame, nullptr});
  // The entry is stored first, so the callback already finds this refresh in calls. Invoking an
  // empty std::function would throw, hence the test.
  if (onRefresh) onRefresh(PreviewCall::RefreshFrame);
}

void RecordingPreview::refreshChain() {
  calls.push_back({PreviewCall::RefreshChain, nullptr});
  if (onRefresh) onRefresh(PreviewCall::RefreshChain);
}

void RecordingPreview::bindPreviewButton(WindowHandle buttonOrNull) {
  calls.push_back({PreviewCall::BindPreviewButton, buttonOrNull});
}

size_t RecordingPreview::Count(PreviewCall::Kind kind) const {
  return static_cast<size_t>(std::count_if(
      calls.begin(), calls.end(), [kind](const PreviewCall& c) { return c.kind == kind; }));
}

}  // namespace tovra
