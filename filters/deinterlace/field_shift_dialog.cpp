// Dialog 501: the shift mode, or the frame-range file of file mode.
#include <algorithm>
#include <cstring>

#include "dialogs/filter_dialog.h"
#include "filters/deinterlace/field_shift.h"
#include "filters/deinterlace/field_shift_controls.h"

namespace {

// Both ShowRadios and ReadRadiosInto take this table, so showing and reading a mode agree on the
// pairing. NoShift has no button: it is the lookup's answer in file mode, not a choice.
constexpr std::initializer_list<RadioChoice> kModes = {
    {FieldShiftTopTopButton, TOVRA_Field_Shift::TopTop},
    {FieldShiftBottomBottomButton, TOVRA_Field_Shift::BottomBottom},
    {FieldShiftBottomTopButton, TOVRA_Field_Shift::BottomTop},
    {FieldShiftTopBottomButton, TOVRA_Field_Shift::TopBottom}};

}  // namespace

class TOVRA_Field_ShiftDialog final : public FilterDialog<TOVRA_Field_Shift::Settings> {
 public:
  TOVRA_Field_ShiftDialog(TOVRA_Field_Shift::Settings& edited, const FilterActivation* activation)
      : FilterDialog(FieldShiftTemplate, edited, activation, FieldShiftPreviewButton) {}

 private:
  // UpdateEnabling comes last because it reads the box that Check has just set.
  void ShowSettings() override {
    ShowRadios(kModes, settings->shiftMode);
    Check(FieldShiftFileModeBox, settings->fileMode);
    if (settings->fileMode) SetText(FieldShiftFileNameEdit, settings->fileName);
    UpdateEnabling();
  }

  void ReadControls() override {
    settings->fileMode = Checked(FieldShiftFileModeBox);
    ReadRadiosInto(kModes, settings->shiftMode);
    if (settings->fileMode) {
      TakeFileName();
    } else {
      // With file mode off the stored path is emptied, so a name left in the edit field does not
      // reach the settings.
      settings->fileName[0] = '\0';
    }
  }

  bool OnCommand(int controlId) override {
    switch (controlId) {
      case FieldShiftTopTopButton:
      case FieldShiftBottomBottomButton:
      case FieldShiftBottomTopButton:
      case FieldShiftTopBottomButton:
        ReadAndRefreshFrame();
        return true;
      case FieldShiftFileModeBox:
        settings->fileMode = Checked(FieldShiftFileModeBox);
        // Ticking the box takes over whatever path the edit field already shows, without waiting
        // for ReadControls.
        if (settings->fileMode) TakeFileName();
        UpdateEnabling();
        return true;
      case FieldShiftBrowseButton:
        ChooseTextFile(settings->fileName, FieldShiftFileNameEdit);
        return true;
      default:
        return false;
    }
  }

  void TakeFileName() {
    const std::string text = Text(FieldShiftFileNameEdit);
    // Cuts an overlong path to kPathFieldSize - 1 bytes, which leaves room for the terminator
    // written below.
    const size_t length = std::min(text.size(), kPathFieldSize - 1);
    std::memcpy(settings->fileName, text.data(), length);
    settings->fileName[length] = '\0';
  }

  // Goes by the box on screen rather than settings->fileMode. The path controls and the mode
  // buttons are enabled in opposition, so just one group is usable at a time.
  void UpdateEnabling() {
    const bool fileMode = Checked(FieldShiftFileModeBox);
    Enable({FieldShiftFileNameEdit, FieldShiftBrowseButton}, fileMode);
    Enable({FieldShiftTopTopButton, FieldShiftBottomBottomButton, FieldShiftBottomTopButton,
            FieldShiftTopBottomButton},
           !fileMode);
  }
};

bool TOVRA_Field_Shift::Configure(WindowHandle parent) {
  return TOVRA_Field_ShiftDialog(settings, activation).Run(parent);
}
