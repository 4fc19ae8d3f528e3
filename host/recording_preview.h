// A FilterPreview that records the calls the configuration dialogs make (slots 3, 5, 6 and 8)
// and can run a callback on each refresh, e.g. to run the filter on a frame as a real preview
// would.
#pragma once

#include <functional>
#include <vector>

#include "platform/plugin_records.h"

namespace tovra {

struct PreviewCall {
  enum Kind { TogglePreview, RefreshFrame, RefreshChain, BindPreviewButton };
  Kind kind;
  WindowHandle window;  // togglePreview and bindPreviewButton only; null otherwise
  bool operator==(const PreviewCall&) const = default;
};

class RecordingPreview final : public FilterPreview {
 public:
  int32_t Reserved0() override;
  int32_t Reserved1() override;
  void* Reserved2(uint32_t) override;
  void togglePreview(WindowHandle window) override;
  bool Reserved4() override;
  void refreshFrame() override;
  void refreshChain() override;
  void Reserved7() override;
  void bindPreviewButton(WindowHandle buttonOrNull) override;

  size_t Count(PreviewCall::Kind kind) const;

  std::vector<PreviewCall> calls;
  int reservedCalls = 0;                             // calls of slots the module must not use
  std::function<void(PreviewCall::Kind)> onRefresh;  // runs after refreshFrame / refreshChain
};

}  // namespace tovra
