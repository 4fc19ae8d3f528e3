// Dialog 301: output mode and filtering, thresholds, deinterlacer options and manual mode.
#include <algorithm>
#include <cstring>
#include <string>

#include "dialogs/filter_dialog.h"
#include "filters/telecine/ivtc.h"
#include "filters/telecine/ivtc_controls.h"

namespace {

using Settings = TOVRA_IVTC::Settings;

// The table serves both directions, from value to button in ShowSettings and from button to value
// in ReadControls.
constexpr std::initializer_list<RadioChoice> kOutputModes = {
    {IvtcProgressiveButton, TOVRA_IVTC::Progressive},
    {IvtcStableTelecineButton, TOVRA_IVTC::StableTelecine}};
constexpr std::initializer_list<RadioChoice> kDeinterlaceModes = {
    {IvtcSmartButton, TOVRA_IVTC::Smart}, {IvtcStandardButton, TOVRA_IVTC::Standard}};
constexpr std::initializer_list<RadioChoice> kInterpolations = {{IvtcBilinearButton, 0},
                                                                {IvtcTrilinearButton, 1}};

// One row ties a control to a member of Settings through a member pointer. ShowSettings and
// ReadControls loop over the same table, so a box added there is both shown and read back.
struct CheckBox {
  int id;
  bool Settings::*setting;
};
constexpr CheckBox kCheckBoxes[] = {
    {IvtcOutputFilteringBox, &Settings::outputFiltering},
    {IvtcYOnlyBox, &Settings::yOnly},
    {IvtcInvertPolarityBox, &Settings::invertPolarity},
    {IvtcStableSequenceBox, &Settings::stableSequence},
    {IvtcDisableDeinterlaceBox, &Settings::disableDeinterlace},
    {IvtcBlendAnimeBox, &Settings::blendAnime},
    {IvtcDisableZeroModeBox, &Settings::disableZeroMode},
    {IvtcDisableMotionMapBox, &Settings::disableMotionMapFiltering},
    {IvtcManualModeBox, &Settings::manualMode},
};

// The member pointer type admits only uint8_t settings; a wider number would need a table of its
// own.
struct NumberBox {
  int id;
  uint8_t Settings::*setting;
};
constexpr NumberBox kNumberBoxes[] = {
    {IvtcTelecineEdit, &Settings::telecineThreshold},
    {IvtcOutputFilterEdit, &Settings::outputFilterThreshold},
    {IvtcDeinterlaceEdit, &Settings::deinterlaceThreshold},
    {IvtcLinesRemovedEdit, &Settings::linesRemoved},
};

}  // namespace

class TOVRA_IVTCDialog final : public FilterDialog<Settings> {
 public:
  TOVRA_IVTCDialog(Settings& edited, const FilterActivation* activation)
      : FilterDialog(IvtcTemplate, edited, activation) {}

 private:
  void ShowSettings() override {
    for (const CheckBox& box : kCheckBoxes) Check(box.id, settings->*box.setting);
    for (const NumberBox& box : kNumberBoxes) ShowUnsigned(box.id, settings->*box.setting);
    SetText(IvtcFileNameEdit, settings->fileName);
    // Modes only a script can give work as the second choice, and show as it.
    ShowRadios(kOutputModes, settings->outputMode == TOVRA_IVTC::Progressive
                                 ? TOVRA_IVTC::Progressive
                                 : TOVRA_IVTC::StableTelecine);
    ShowRadios(kDeinterlaceModes, settings->deinterlaceMode == TOVRA_IVTC::Smart
                                      ? TOVRA_IVTC::Smart
                                      : TOVRA_IVTC::Standard);
    // The setting is a flag while the radio table holds 0 and 1, so it becomes one of those values
    // here and a flag again in ReadControls.
    ShowRadios(kInterpolations, settings->trilinear ? 1 : 0);
    // Runs last because it reads the check boxes, which must show the settings by then.
    EnableDependents();
  }

  // Takes the state from the controls and not from the settings, so a click counts before
  // ReadControls has stored it.
  void EnableDependents() const {
    Enable(IvtcYOnlyBox, Checked(IvtcOutputFilteringBox));
    Enable({IvtcFileNameEdit, IvtcBrowseButton}, Checked(IvtcManualModeBox));
  }

  void ReadControls() override {
    for (const CheckBox& box : kCheckBoxes) settings->*box.setting = Checked(box.id);
    for (const NumberBox& box : kNumberBoxes) ReadUnsignedInto(box.id, settings->*box.setting);
    const std::string text = Text(IvtcFileNameEdit);
    // Leaves a byte for the terminator: a text of kPathFieldSize bytes or more keeps its first
    // kPathFieldSize - 1.
    const size_t length = std::min(text.size(), kPathFieldSize - 1);
    std::memcpy(settings->fileName, text.data(), length);
    settings->fileName[length] = '\0';
    ReadRadiosInto(kOutputModes, settings->outputMode);
    ReadRadiosInto(kDeinterlaceModes, settings->deinterlaceMode);
    // An empty result leaves the setting as it was.
    if (const auto trilinear = ReadRadios(kInterpolations)) settings->trilinear = *trilinear != 0;
  }

  // Returns true for the ids it deals with and false for the rest. Of the check boxes, only the
  // two that other controls depend on need action on a click; the others wait for ReadControls.
  bool OnCommand(int controlId) override {
    if (controlId == IvtcOutputFilteringBox || controlId == IvtcManualModeBox) {
      EnableDependents();
      return true;
    }
    if (controlId != IvtcBrowseButton) return false;
    settings->fileName[0] = '\0';
    ChooseTextFile(settings->fileName, IvtcFileNameEdit);
    return true;
  }
};

bool TOVRA_IVTC::Configure(WindowHandle parent) {
  return TOVRA_IVTCDialog(settings, activation).Run(parent);
}
