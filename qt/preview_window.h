// The host's preview as a window beside the configuration dialog: the current frame before and
// after the chain, side by side, a slider to pick the frame, and a redraw whenever the dialog
// asks for one (refreshFrame, refreshChain) while the window is shown.
#pragma once

#include <QWidget>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/plugin_records.h"

class QLabel;
class QSlider;
class QtDialogServices;

// An 8-bit RGB picture, rows without padding.
struct RgbPicture {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> pixels;  // width * height * 3
};

struct PreviewPictures {
  RgbPicture before;
  RgbPicture after;
  std::string problem;  // why the frame could not be shown; empty when it could
};

class PreviewWindow final : public QWidget, public FilterPreview {
 public:
  // Runs the chain for frame `frame`; `chainChanged` asks for the chain to be set up again
  // first. Never throws: a failure comes back as PreviewPictures::problem.
  using Renderer = std::function<PreviewPictures(int64_t frame, bool chainChanged)>;

  // `frameCount` below 1 when the clip's length is not known.
  PreviewWindow(const QtDialogServices& dialogs, Renderer renderer, int64_t frameCount,
                int64_t firstFrame);

  // `frameCount` below 1 when the clip's length is not known.
  void SetFrameCount(int64_t frameCount);
  int64_t frame() const;
  void setFrame(int64_t frame);
  // Why the last frame could not be drawn; empty when it was.
  QString Problem() const;
  // How many times the pictures were drawn.
  int renders() const { return renders_; }
  QSlider* slider() const { return slider_; }

  // FilterPreview
  int32_t Reserved0() override { return 0; }
  int32_t Reserved1() override { return 0; }
  void* Reserved2(uint32_t) override { return nullptr; }
  void togglePreview(WindowHandle dialog) override;
  bool Reserved4() override { return false; }
  void refreshFrame() override;
  void refreshChain() override;
  void Reserved7() override {}
  void bindPreviewButton(WindowHandle button) override;

 private:
  void Render(bool chainChanged);
  void PlaceBeside(WindowHandle dialog);

  const QtDialogServices& dialogs_;
  Renderer renderer_;
  QLabel* before_;
  QLabel* after_;
  QLabel* problem_;
  QLabel* frameLabel_;
  QSlider* slider_;
  WindowHandle button_ = nullptr;
  bool chainStale_ = true;
  int renders_ = 0;
};
