// Dialog 501: the shift mode, or the frame-range file of file mode.
#include <algorithm>
#include <cstring>

#include "dialogs/filter_dialog.h"
#include "filters/deinterlace/field_shift.h"

namespace {

enum Control : int {
  TopTopButton = 5000,
  BottomBottomButton = 5001,
  BottomTopButton = 5002,
  TopBottomButton = 5003,
  FileModeBox = 5004,
  FileNameEdit = 5005,
  BrowseButton = 5006,
  PreviewButton = 5007,
};

constexpr std::initializer_list<RadioChoice> kModes = {
    {TopTopButton, TOVRA_Field_Shift::TopTop},
    {BottomBottomButton, TOVRA_Field_Shift::BottomBottom},
    {BottomTopButton, TOVRA_Field_Shift::BottomTop},
    {TopBottomButton, TOVRA_Field_Shift::TopBottom}};

}  // namespace

class TOVRA_Field_ShiftDialog final : public FilterDialog<TOVRA_Field_Shift::Settings> {
 public:
  TOVRA_Field_ShiftDialog(TOVRA_Field_Shift::Settings& edited, const FilterActivation* activation)
      : FilterDialog(kTemplate, edited, activation, PreviewButton) {}

  static constexpr int kTemplate = 501;

 private:
  void ShowSettings() override {
    ShowRadios(kModes, settings->shiftMode);
    Check(FileModeBox, settings->fileMode);
    if (settings->fileMode) SetText(FileNameEdit, settings->fileName);
    UpdateEnabling();
  }

  void ReadControls() override {
    settings->fileMode = Checked(FileModeBox);
    ReadRadiosInto(kModes, settings->shiftMode);
    if (settings->fileMode) {
      TakeFileName();
    } else {
      settings->fileName[0] = '\0';
    }
  }

  bool OnCommand(int controlId) override {
    switch (controlId) {
      case TopTopButton:
      case BottomBottomButton:
      case BottomTopButton:
      case TopBottomButton:
        ReadAndRefreshFrame();
        return true;
      case FileModeBox:
        settings->fileMode = Checked(FileModeBox);
        if (settings->fileMode) TakeFileName();
        UpdateEnabling();
        return true;
      case BrowseButton:
        ChooseTextFile(settings->fileName, FileNameEdit);
        return true;
      default:
        return false;
    }
  }

  void TakeFileName() {
    const std::string text = Text(FileNameEdit);
    const size_t length = std::min(text.size(), kPathFieldSize - 1);
    std::memcpy(settings->fileName, text.data(), length);
    settings->fileName[length] = '\0';
  }

  void UpdateEnabling() {
    const bool fileMode = Checked(FileModeBox);
    Enable({FileNameEdit, BrowseButton}, fileMode);
    Enable({TopTopButton, BottomBottomButton, BottomTopButton, TopBottomButton}, !fileMode);
  }
};

bool TOVRA_Field_Shift::Configure(WindowHandle parent) {
  return TOVRA_Field_ShiftDialog(settings, activation).Run(parent);
}
