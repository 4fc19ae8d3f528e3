// Dialog 351: output format, convert mode and the threshold of the automatic and test modes.
#include "dialogs/filter_dialog.h"
#include "filters/geometry/auto_yuy2.h"
#include "filters/geometry/auto_yuy2_controls.h"

namespace {

constexpr std::initializer_list<RadioChoice> kOutputFormats = {
    {Yuy2Button, TOVRA_AutoYUY2::OutputYuyv},
    {UyvyButton, TOVRA_AutoYUY2::OutputUyvy},
    {Planar422Button, TOVRA_AutoYUY2::OutputPlanar422}};

constexpr std::initializer_list<RadioChoice> kConvertModes = {
    {ProgressiveButton, TOVRA_AutoYUY2::Progressive},
    {InterlacedButton, TOVRA_AutoYUY2::Interlaced},
    {AutomaticButton, TOVRA_AutoYUY2::Automatic},
    {TestButton, TOVRA_AutoYUY2::Test}};

}  // namespace

class TOVRA_AutoYUY2Dialog final : public FilterDialog<TOVRA_AutoYUY2::Settings> {
 public:
  TOVRA_AutoYUY2Dialog(TOVRA_AutoYUY2::Settings& edited, const FilterActivation* activation)
      : FilterDialog(351, edited, activation, AutoYuy2PreviewButton) {}

 private:
  void ShowSettings() override {
    ShowRadios(kOutputFormats, settings->outputFormat);
    ShowRadios(kConvertModes, settings->convertMode);
    ShowUnsigned(ThresholdEdit, settings->threshold);
    UpdateEnabling();
  }

  void ReadControls() override {
    ReadRadiosInto(kOutputFormats, settings->outputFormat);
    ReadRadiosInto(kConvertModes, settings->convertMode);
    ReadUnsignedInto(ThresholdEdit, settings->threshold);
  }

  bool OnCommand(int controlId) override {
    switch (controlId) {
      case Yuy2Button:
      case UyvyButton:
      case Planar422Button:
        // The output format is the chain's next format: the chain is set up again.
        ReadAndRefreshChain();
        return true;
      case ProgressiveButton:
      case InterlacedButton:
      case AutomaticButton:
      case TestButton:
        UpdateEnabling();
        ReadAndRefreshFrame();
        return true;
      case ThresholdEdit:
        ReadAndRefreshFrame();
        return true;
      default:
        return false;
    }
  }

  void UpdateEnabling() {
    Enable({ThresholdEdit, ThresholdLabel}, Checked(AutomaticButton) || Checked(TestButton));
  }
};

bool TOVRA_AutoYUY2::Configure(WindowHandle parent) {
  return TOVRA_AutoYUY2Dialog(settings, activation).Run(parent);
}
