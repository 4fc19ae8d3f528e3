// Dialog 401: polarity, the telecine sequence file, and the output pattern.
#include <algorithm>
#include <cstring>
#include <string>

#include "dialogs/filter_dialog.h"
#include "filters/telecine/ivtc_manual.h"
#include "filters/telecine/ivtc_manual_controls.h"

namespace {

constexpr std::initializer_list<RadioChoice> kOutputModes = {
    {IvtcManualProgressiveButton, TOVRA_IVTC_Manual::Progressive},
    {IvtcManualStableTelecineButton, TOVRA_IVTC_Manual::StableTelecine}};

}  // namespace

// ShowSettings and ReadControls carry the same three values in opposite directions, so a setting
// added to one needs its counterpart in the other.
class TOVRA_IVTC_ManualDialog final : public FilterDialog<TOVRA_IVTC_Manual::Settings> {
 public:
  TOVRA_IVTC_ManualDialog(TOVRA_IVTC_Manual::Settings& edited, const FilterActivation* activation)
      : FilterDialog(IvtcManualTemplate, edited, activation) {}

 private:
  void ShowSettings() override {
    Check(IvtcManualInvertPolarityBox, settings->invertPolarity);
    SetText(IvtcManualFileNameEdit, settings->fileName);
    // A mode only a script can give works as Stable telecine, and shows as it.
    ShowRadios(kOutputModes, settings->outputMode == TOVRA_IVTC_Manual::Progressive
                                 ? TOVRA_IVTC_Manual::Progressive
                                 : TOVRA_IVTC_Manual::StableTelecine);
  }

  void ReadControls() override {
    settings->invertPolarity = Checked(IvtcManualInvertPolarityBox);
    const std::string text = Text(IvtcManualFileNameEdit);
    // The copy stops one byte short of the field's size, which keeps room for the terminator
    // written after it; a longer text is cut.
    const size_t length = std::min(text.size(), kPathFieldSize - 1);
    std::memcpy(settings->fileName, text.data(), length);
    settings->fileName[length] = '\0';
    // A mode outside the table was shown as Stable telecine, so a script's 7 is read back as 2,
    // which weaves the same pictures.
    ReadRadiosInto(kOutputModes, settings->outputMode);
  }

  // Browse is the one control handled at once; the others wait for ReadControls, and false reports
  // that the id was not dealt with.
  bool OnCommand(int controlId) override {
    if (controlId != IvtcManualBrowseButton) return false;
    ChooseTextFile(settings->fileName, IvtcManualFileNameEdit);
    return true;
  }
};

bool TOVRA_IVTC_Manual::Configure(WindowHandle parent) {
  return TOVRA_IVTC_ManualDialog(settings, activation).Run(parent);
}
