// Dialog 601: radius and threshold per channel, the channel switches, the window shape and the
// two modes; with a preview, every change shows at once.
#include <algorithm>

#include "dialogs/filter_dialog.h"
#include "filters/noise/median.h"

namespace {

// The values must match the control ids in the dialog template. Controls that exist once per
// channel sit in the arrays below, indexed like the arrays in Settings.
enum MedianControl : int {
  TestModeBox = 6006,
  SquareButton = 6007,
  HorizontalButton = 6008,
  VerticalButton = 6009,
  InterlaceModeBox = 6010,
  PreviewButton = 6017,
};

// Per channel: the two edits, the switch and the row's label.
constexpr int kSizeEdit[3] = {6000, 6002, 6004};
constexpr int kThresholdEdit[3] = {6001, 6003, 6005};
constexpr int kDisableBox[3] = {6011, 6012, 6013};
constexpr int kRowLabel[3] = {6014, 6015, 6016};

// Bounds only what is typed here; a script may give a larger radius, and Start lowers either one
// to fit the plane.
constexpr int32_t kLargestSize = 50;

// One table serves both showing and reading, so a button and its stored mode cannot drift apart.
constexpr std::initializer_list<RadioChoice> kShapes = {
    {SquareButton, TOVRA_Median::Square},
    {HorizontalButton, TOVRA_Median::Horizontal},
    {VerticalButton, TOVRA_Median::Vertical}};

// The -1 lets OnCommand use one call both to test whether a control belongs to a group and to
// learn its channel.
int ChannelOf(const int (&ids)[3], int controlId) {
  for (int c = 0; c < 3; ++c)
    if (ids[c] == controlId) return c;
  return -1;
}

}  // namespace

class TOVRA_MedianDialog final : public FilterDialog<TOVRA_Median::Settings> {
 public:
  TOVRA_MedianDialog(TOVRA_Median::Settings& edited, const FilterActivation* activation)
      : FilterDialog(kTemplate, edited, activation, PreviewButton) {}

  static constexpr int kTemplate = 601;

 private:
  void ShowSettings() override {
    for (int c = 0; c < 3; ++c) {
      ShowSigned(kSizeEdit[c], settings->size[c]);
      ShowUnsigned(kThresholdEdit[c], settings->threshold[c]);
      Check(kDisableBox[c], settings->disable[c]);
    }
    ShowRadios(kShapes, settings->mode);
    Check(TestModeBox, settings->testMode);
    Check(InterlaceModeBox, settings->interlaceMode);
    // Must follow the Check calls above, since it reads the boxes and not the settings.
    UpdateGreying();
  }

  void ReadControls() override {
    TOVRA_Median::Settings& s = *settings;
    for (int c = 0; c < 3; ++c) {
      // 0 or a negative number becomes 1 and 75 becomes 50; text that gives no number at all keeps
      // the previous radius.
      if (const auto size = ReadSigned(kSizeEdit[c])) {
        s.size[c] = std::clamp<int32_t>(*size, 1, kLargestSize);
      } else if (ReadUnsigned(kSizeEdit[c])) {
        s.size[c] = kLargestSize;  // digits beyond the signed range
      }
      // 300 becomes 255 here; the cast alone would wrap it to 44.
      if (const auto threshold = ReadUnsigned(kThresholdEdit[c]))
        s.threshold[c] = static_cast<uint8_t>(std::min<uint32_t>(*threshold, 255));
      s.disable[c] = Checked(kDisableBox[c]);
    }
    ReadRadiosInto(kShapes, s.mode);
    s.testMode = Checked(TestModeBox);
    s.interlaceMode = Checked(InterlaceModeBox);
  }

  bool OnCommand(int controlId) override {
    if (const int c = ChannelOf(kDisableBox, controlId); c >= 0) {
      // FilterField looks at this switch on every call, so drawing the frame again is enough.
      settings->disable[c] = Checked(controlId);
      UpdateGreying();
      RefreshFrame();
      return true;
    }
    // The radius sets the filter's buffers: the preview starts the chain again.
    if (ChannelOf(kSizeEdit, controlId) >= 0) {
      // The radius is fitted to the planes in Start, so a new frame alone would skip that step.
      ReadAndRefreshChain();
      return true;
    }
    if (ChannelOf(kThresholdEdit, controlId) >= 0 || controlId == SquareButton ||
        controlId == HorizontalButton || controlId == VerticalButton || controlId == TestModeBox ||
        controlId == InterlaceModeBox) {
      // Thresholds, shape and both modes are read from the settings during Run, so nothing has to
      // be restarted.
      ReadAndRefreshFrame();
      return true;
    }
    return false;
  }

  void UpdateGreying() {
    // The switch itself is left enabled, or a disabled channel could not be turned on again.
    for (int c = 0; c < 3; ++c)
      Enable({kSizeEdit[c], kThresholdEdit[c], kRowLabel[c]}, !Checked(kDisableBox[c]));
  }
};

bool TOVRA_Median::Configure(WindowHandle parent) {
  return TOVRA_MedianDialog(settings, activation).Run(parent);
}
