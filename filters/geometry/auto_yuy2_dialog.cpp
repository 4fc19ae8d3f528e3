// Dialog 351: output format, convert mode and the threshold of the automatic and test modes.
#include "dialogs/filter_dialog.h"
#include "filters/geometry/auto_yuy2.h"
#include "filters/geometry/auto_yuy2_controls.h"

namespace {

// The same table serves ShowSettings and ReadControls, so a button and its value cannot disagree
// between showing and reading. A new choice needs a row here and a case in OnCommand.
constexpr std::initializer_list<RadioChoice> kOutputFormats = {
    {AutoYuy2Yuy2Button, TOVRA_AutoYUY2::OutputYuyv},
    {AutoYuy2UyvyButton, TOVRA_AutoYUY2::OutputUyvy},
    {AutoYuy2Planar422Button, TOVRA_AutoYUY2::OutputPlanar422}};

constexpr std::initializer_list<RadioChoice> kConvertModes = {
    {AutoYuy2ProgressiveButton, TOVRA_AutoYUY2::Progressive},
    {AutoYuy2InterlacedButton, TOVRA_AutoYUY2::Interlaced},
    {AutoYuy2AutomaticButton, TOVRA_AutoYUY2::Automatic},
    {AutoYuy2TestButton, TOVRA_AutoYUY2::Test}};

}  // namespace

class TOVRA_AutoYUY2Dialog final : public FilterDialog<TOVRA_AutoYUY2::Settings> {
 public:
  TOVRA_AutoYUY2Dialog(TOVRA_AutoYUY2::Settings& edited, const FilterActivation* activation)
      : FilterDialog(AutoYuy2Template, edited, activation, AutoYuy2PreviewButton) {}

 private:
  void ShowSettings() override {
    ShowRadios(kOutputFormats, settings->outputFormat);
    ShowRadios(kConvertModes, settings->convertMode);
    ShowUnsigned(AutoYuy2ThresholdEdit, settings->threshold);
    // Has to follow the convert mode radios above: the enabling is taken from the checked button,
    // not from the settings.
    UpdateEnabling();
  }

  void ReadControls() override {
    ReadRadiosInto(kOutputFormats, settings->outputFormat);
    ReadRadiosInto(kConvertModes, settings->convertMode);
    ReadUnsignedInto(AutoYuy2ThresholdEdit, settings->threshold);
  }

  // True means the id was dealt with here; any other id, the preview button's included, yields
  // false.
  bool OnCommand(int controlId) override {
    switch (controlId) {
      case AutoYuy2Yuy2Button:
      case AutoYuy2UyvyButton:
      case AutoYuy2Planar422Button:
        // The output format is the chain's next format: the chain is set up again.
        ReadAndRefreshChain();
        return true;
      case AutoYuy2ProgressiveButton:
      case AutoYuy2InterlacedButton:
      case AutoYuy2AutomaticButton:
      case AutoYuy2TestButton:
        // Only a change of convert mode can alter whether the threshold applies, so the other
        // cases leave the enabling alone.
        UpdateEnabling();
        ReadAndRefreshFrame();
        return true;
      case AutoYuy2ThresholdEdit:
        ReadAndRefreshFrame();
        return true;
      default:
        return false;
    }
  }

  // Looks at the buttons, so it is already right in OnCommand, where the click has not yet been
  // read into the settings.
  void UpdateEnabling() {
    Enable({AutoYuy2ThresholdEdit, AutoYuy2ThresholdLabel},
           Checked(AutoYuy2AutomaticButton) || Checked(AutoYuy2TestButton));
  }
};

// The dialog object lives for this one call and is given the filter's settings by reference; Run's
// result goes back unchanged.
bool TOVRA_AutoYUY2::Configure(WindowHandle parent) {
  return TOVRA_AutoYUY2Dialog(settings, activation).Run(parent);
}
