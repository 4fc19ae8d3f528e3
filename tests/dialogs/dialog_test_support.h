// Test doubles for configuration dialogs: a user who runs a script of actions on the dialog and
// answers file requests from a list, and a preview that records what the dialog asked of it.
#pragma once

#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/headless_dialog.h"
#include "platform/plugin_records.h"

class ScriptedUser final : public HeadlessUser {
 public:
  using Script = std::function<void(HeadlessDialog&)>;
  explicit ScriptedUser(Script script = {}) : script_(std::move(script)) {}

  void Drive(HeadlessDialog& dialog) override {
    drove = true;
    if (script_) script_(dialog);
  }

  std::optional<std::string> ChooseFile(const HeadlessDialog* owner, const FileOpenRequest& request,
                                        size_t capacity) override {
    requests.push_back({owner, request.title, request.filterName, request.filterPattern,
                        request.promptToCreate, capacity});
    if (fileAnswers.empty()) return std::nullopt;
    std::optional<std::string> answer = fileAnswers.front();
    fileAnswers.pop_front();
    return answer;
  }

  struct FileRequest {
    const HeadlessDialog* owner;
    std::string title, filterName, filterPattern;
    bool promptToCreate;
    size_t capacity;
  };
  bool drove = false;
  std::deque<std::optional<std::string>> fileAnswers;  // nullopt = the user cancels
  std::vector<FileRequest> requests;

 private:
  Script script_;
};

class RecordingPreview final : public FilterPreview {
 public:
  int32_t Reserved0() override { return 0; }
  int32_t Reserved1() override { return 0; }
  void* Reserved2(uint32_t) override { return nullptr; }
  void togglePreview(WindowHandle window) override { calls.push_back({Toggle, window}); }
  bool Reserved4() override { return false; }
  void refreshFrame() override {
    calls.push_back({Frame, nullptr});
    if (onRefresh) onRefresh();
  }
  void refreshChain() override {
    calls.push_back({Chain, nullptr});
    if (onRefresh) onRefresh();
  }
  void Reserved7() override {}
  void bindPreviewButton(WindowHandle button) override {
    calls.push_back({Bind, button});
    if (onBind) onBind(button);
  }

  enum Kind { Toggle, Frame, Chain, Bind };
  struct Call {
    Kind kind;
    WindowHandle window;
    bool operator==(const Call&) const = default;
  };
  std::vector<Call> calls;
  std::function<void()> onRefresh;  // what the host's preview would see: the settings at refresh
  std::function<void(WindowHandle)> onBind;
};

// An activation carrying only what dialogs look at.
inline FilterActivation ActivationWith(FilterPreview* preview) {
  FilterActivation activation{};
  activation.preview = preview;
  return activation;
}
