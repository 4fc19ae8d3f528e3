/*
 * Shows one frame before and after the chain and redraws it through a renderer callback. The
 * slider holds the current frame: moving it, by hand or through setFrame, updates the label and,
 * while the window is visible, calls Render. A chain change reported while the window is hidden
 * stays in chainStale_ until the next Render passes it on.
 */
#include "qt/preview_window.h"

#include <QGridLayout>
#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QSlider>
#include <algorithm>
#include <limits>

#include "qt/qt_dialog_services.h"
#include "qt/template_dialog.h"

namespace {

constexpr int kGapToDialog = 12;

QPixmap PixmapOf(const RgbPicture& picture) {
  // The sign is tested before the cast and the product is taken in size_t, so large sizes do not
  // overflow int. A picture that fails gives a null pixmap, which empties its label.
  if (picture.width <= 0 || picture.height <= 0 ||
      picture.pixels.size() < static_cast<size_t>(picture.width) * picture.height * 3)
    return {};
  // The stride is given because QImage otherwise takes rows as aligned to four bytes: a width of 5
  // means 15 bytes here, not 16.
  const QImage image(picture.pixels.data(), picture.width, picture.height, picture.width * 3,
                     QImage::Format_RGB888);
  // The image only borrows the picture's pixels, so it is copied before they can go away.
  return QPixmap::fromImage(image.copy());
}

int SliderValue(int64_t frame) {
  return static_cast<int>(std::clamp<int64_t>(frame, 0, std::numeric_limits<int>::max()));
}

}  // namespace

PreviewWindow::PreviewWindow(const QtDialogServices& dialogs, Renderer renderer, int64_t frameCount,
                             int64_t firstFrame)
    : QWidget(nullptr, Qt::Window),
      dialogs_(dialogs),
      renderer_(std::move(renderer)),
      before_(new QLabel(this)),
      after_(new QLabel(this)),
      problem_(new QLabel(this)),
      frameLabel_(new QLabel(this)),
      slider_(new QSlider(Qt::Horizontal, this)) {
  setWindowTitle(QStringLiteral("Preview"));
  auto* layout = new QGridLayout(this);
  layout->addWidget(new QLabel(QStringLiteral("Before the chain"), this), 0, 0);
  layout->addWidget(new QLabel(QStringLiteral("After the chain"), this), 0, 1);
  layout->addWidget(before_, 1, 0, Qt::AlignLeft | Qt::AlignTop);
  layout->addWidget(after_, 1, 1, Qt::AlignLeft | Qt::AlignTop);
  layout->addWidget(problem_, 2, 0, 1, 2);
  layout->addWidget(frameLabel_, 3, 0);
  layout->addWidget(slider_, 4, 0, 1, 2);
  problem_->setWordWrap(true);
  problem_->hide();
  // A clip of unknown length can still be walked through up to the slider's end.
  slider_->setRange(
      0, frameCount > 0 ? SliderValue(frameCount - 1) : std::numeric_limits<int>::max() / 2);
  // Set before the signal is connected, so the label is filled by hand below. It reads the slider
  // back because the range may have cut the value: frame 250 of 100 becomes 99.
  slider_->setValue(SliderValue(firstFrame));
  frameLabel_->setText(QStringLiteral("Frame %1").arg(slider_->value()));
  connect(slider_, &QSlider::valueChanged, this, [this](int value) {
    frameLabel_->setText(QStringLiteral("Frame %1").arg(value));
    if (isVisible()) Render(false);
  });
}

QString PreviewWindow::Problem() const { return problem_->text(); }

// Shortening the range can move the slider, which redraws a visible window: at frame 80, a count
// of 50 leaves it at 49.
void PreviewWindow::SetFrameCount(int64_t frameCount) {
  // A clip of unknown length can still be walked through up to the slider's end.
  slider_->setRange(
      0, frameCount > 0 ? SliderValue(frameCount - 1) : std::numeric_limits<int>::max() / 2);
}

int64_t PreviewWindow::frame() const { return slider_->value(); }

void PreviewWindow::setFrame(int64_t frame) { slider_->setValue(SliderValue(frame)); }

void PreviewWindow::togglePreview(WindowHandle dialog) {
  if (isVisible()) {
    hide();
  } else {
    PlaceBeside(dialog);
    show();
    Render(chainStale_);
  }
  // The bound button says what a click will do next, as the host's own button does.
  if (TemplateDialog* window = dialogs_.DialogOf(dialog))
    window->SetTextOf(button_, isVisible() ? "Hide Preview" : "Show Preview");
}

void PreviewWindow::refreshFrame() {
  if (isVisible()) Render(false);
}

void PreviewWindow::refreshChain() {
  chainStale_ = true;
  if (isVisible()) Render(true);
}

void PreviewWindow::bindPreviewButton(WindowHandle button) { button_ = button; }

void PreviewWindow::Render(bool chainChanged) {
  // A pending chain change turns even a plain frame redraw into a full one.
  const PreviewPictures pictures = renderer_(frame(), chainChanged || chainStale_);
  chainStale_ = false;
  ++renders_;
  before_->setPixmap(PixmapOf(pictures.before));
  after_->setPixmap(PixmapOf(pictures.after));
  problem_->setText(QString::fromStdString(pictures.problem));
  problem_->setVisible(!pictures.problem.empty());
  adjustSize();
}

void PreviewWindow::PlaceBeside(WindowHandle dialog) {
  const TemplateDialog* window = dialogs_.DialogOf(dialog);
  if (window == nullptr) return;
  const QRect frame = window->frameGeometry();
  // Both frameGeometry and move count the title bar and borders. A dialog at x 100, 400 wide, has
  // right() 499, so the preview goes to 511.
  move(frame.right() + kGapToDialog, frame.top());
}
