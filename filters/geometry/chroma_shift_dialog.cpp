/*
 * Connects the filter's settings to the controls of its dialog. ShowSettings writes the settings
 * into the controls and ReadControls takes them back, while OnCommand reacts to each control that
 * can change a setting by asking the base class to read and redraw. The check boxes also decide
 * which of their plane's controls can be used. Configure opens the dialog on the filter's own
 * settings and returns what Run reports.
 */
#include "dialogs/filter_dialog.h"
#include "filters/geometry/chroma_shift.h"
#include "filters/geometry/chroma_shift_controls.h"

// Dialog 551: per chroma plane a check box that enables its shift, direction and label; every
// change redraws the preview frame.
class TOVRA_ChromaShiftDialog final : public FilterDialog<TOVRA_ChromaShift::Settings> {
 public:
  TOVRA_ChromaShiftDialog(TOVRA_ChromaShift::Settings& edited, const FilterActivation* activation)
      : FilterDialog(ChromaShiftTemplate, edited, activation, ChromaShiftPreviewButton) {}

 private:
  void ShowSettings() override {
    Check(CbEnableBox, settings->cbEnabled);
    ShowUnsigned(CbShiftEdit, settings->cbShift);
    Check(CbLeftButton, settings->cbLeft);
    Check(CbRightButton, !settings->cbLeft);
    Check(CrEnableBox, settings->crEnabled);
    ShowUnsigned(CrShiftEdit, settings->crShift);
    Check(CrLeftButton, settings->crLeft);
    Check(CrRightButton, !settings->crLeft);
    // Comes last because it looks at the two check boxes, not at the settings, so both must
    // already be set.
    UpdateEnabling();
  }

  // Shift and direction are read even while their plane's box is clear, so switching a plane off
  // does not discard them.
  void ReadControls() override {
    TOVRA_ChromaShift::Settings& s = *settings;
    s.cbEnabled = Checked(CbEnableBox);
    ReadUnsignedInto(CbShiftEdit, s.cbShift);
    // With neither button checked the old direction stays; reading the left button alone would
    // turn that state into a move to the right.
    if (Checked(CbLeftButton) || Checked(CbRightButton)) s.cbLeft = Checked(CbLeftButton);
    s.crEnabled = Checked(CrEnableBox);
    ReadUnsignedInto(CrShiftEdit, s.crShift);
    if (Checked(CrLeftButton) || Checked(CrRightButton)) s.crLeft = Checked(CrLeftButton);
  }

  bool OnCommand(int controlId) override {
    switch (controlId) {
      case CbEnableBox:
      case CrEnableBox:
        UpdateEnabling();
        ReadAndRefreshFrame();
        return true;
      case CbShiftEdit:
      case CbLeftButton:
      case CbRightButton:
      case CrShiftEdit:
      case CrLeftButton:
      case CrRightButton:
        ReadAndRefreshFrame();
        return true;
      default:
        return false;
    }
  }

  void UpdateEnabling() {
    Enable({CbShiftEdit, CbLeftButton, CbRightButton, CbPixelsLabel}, Checked(CbEnableBox));
    Enable({CrShiftEdit, CrLeftButton, CrRightButton, CrPixelsLabel}, Checked(CrEnableBox));
  }
};

bool TOVRA_ChromaShift::Configure(WindowHandle parent) {
  return TOVRA_ChromaShiftDialog(settings, activation).Run(parent);
}
