// Dialog 201: method, discarded field, field order, and the frame-range file of file mode.
#include <algorithm>
#include <cstring>

#include "dialogs/filter_dialog.h"
#include "filters/deinterlace/deinterlace.h"
#include "filters/deinterlace/deinterlace_controls.h"

namespace {

// The mode buttons stand for a method; Interpolate and Yadif take their discarded field from
// the "Discard" group.
enum Method : int { Bilinear = 1, Trilinear = 2, Interpolate = 3, Yadif = 5 };

// ShowRadios and ReadRadios share this table, so showing and reading agree on which button stands
// for which method.
constexpr std::initializer_list<RadioChoice> kMethods = {
    {DeinterlaceBilinearButton, Bilinear},
    {DeinterlaceInterpolateButton, Interpolate},
    {DeinterlaceTrilinearButton, Trilinear},
    {DeinterlaceYadifButton, Yadif}};

// Folds the two variants of Interpolate and Yadif into one button each: modes 3 and 4 both give
// Interpolate. The discarded field is shown separately by ShowSettings.
int MethodOf(uint8_t mode) {
  switch (mode) {
    case TOVRA_Deinterlace::BlendBilinear:
      return Bilinear;
    case TOVRA_Deinterlace::BlendTrilinear:
      return Trilinear;
    case TOVRA_Deinterlace::InterpolateDiscardTop:
    case TOVRA_Deinterlace::InterpolateDiscardBottom:
      return Interpolate;
    case TOVRA_Deinterlace::YadifDiscardBottom:
    case TOVRA_Deinterlace::YadifDiscardTop:
      return Yadif;
    default:
      return 0;  // no button: a mode only a script can give
  }
}

}  // namespace

// Moves the settings into the controls and back. While the dialog is open, OnCommand updates the
// settings and asks for as much refreshing as the change needs.
class TOVRA_DeinterlaceDialog final : public FilterDialog<TOVRA_Deinterlace::Settings> {
 public:
  TOVRA_DeinterlaceDialog(TOVRA_Deinterlace::Settings& edited, const FilterActivation* activation)
      : FilterDialog(DeinterlaceTemplate, edited, activation, DeinterlacePreviewButton) {}

 private:
  void ShowSettings() override {
    ShowRadios(kMethods, MethodOf(settings->mode));
    // A mode that names its discarded field shows that field, so that OK keeps the mode.
    bool discardBottom = settings->discardBottom;
    switch (settings->mode) {
      case TOVRA_Deinterlace::InterpolateDiscardTop:
      case TOVRA_Deinterlace::YadifDiscardTop:
        discardBottom = false;
        break;
      case TOVRA_Deinterlace::InterpolateDiscardBottom:
      case TOVRA_Deinterlace::YadifDiscardBottom:
        discardBottom = true;
        break;
      default:
        break;
    }
    Check(DeinterlaceDiscardTopButton, !discardBottom);
    Check(DeinterlaceDiscardBottomButton, discardBottom);
    Check(DeinterlaceTopFirstButton, settings->topFieldFirst);
    Check(DeinterlaceBottomFirstButton, !settings->topFieldFirst);
    Check(DeinterlaceFileModeBox, settings->fileMode);
    if (settings->fileMode) SetText(DeinterlaceFileNameEdit, settings->fileName);
    // Has to follow the checks above, because it reads the state of the buttons and not the
    // settings.
    UpdateEnabling();
  }

  void ReadControls() override {
    TOVRA_Deinterlace::Settings& s = *settings;
    s.fileMode = Checked(DeinterlaceFileModeBox);
    // A group with neither button checked keeps its earlier value; reading it anyway would turn it
    // into false.
    if (Checked(DeinterlaceDiscardTopButton) || Checked(DeinterlaceDiscardBottomButton))
      s.discardBottom = Checked(DeinterlaceDiscardBottomButton);
    if (Checked(DeinterlaceTopFirstButton) || Checked(DeinterlaceBottomFirstButton))
      s.topFieldFirst = Checked(DeinterlaceTopFirstButton);
    ReadMode();
    if (s.fileMode) {
      TakeFileName();
    } else {
      // With file mode off the path is emptied, so WriteScriptLine does not carry an unused one.
      s.fileName[0] = '\0';
    }
  }

  bool OnCommand(int controlId) override {
    switch (controlId) {
      case DeinterlaceBilinearButton:
      case DeinterlaceTrilinearButton:
      case DeinterlaceInterpolateButton:
      case DeinterlaceYadifButton:
        // The method decides the output's buffers and lag: the chain is set up again.
        ReadMode();
        // Enabling follows the method at once, as the discard and field order groups depend on it.
        UpdateEnabling();
        ReadAndRefreshChain();
        return true;
      case DeinterlaceDiscardTopButton:
      case DeinterlaceDiscardBottomButton:
      case DeinterlaceTopFirstButton:
      case DeinterlaceBottomFirstButton:
        // These buttons can switch between variants of one method, such as mode 3 to 4, but leave
        // its lag and buffer needs alone, so the chain need not be set up again.
        ReadAndRefreshFrame();
        return true;
      case DeinterlaceFileModeBox:
        // Clearing the box leaves the path in the settings for the moment; ReadControls empties it
        // later.
        settings->fileMode = Checked(DeinterlaceFileModeBox);
        if (settings->fileMode) TakeFileName();
        UpdateEnabling();
        return true;
      case DeinterlaceBrowseButton:
        ChooseTextFile(settings->fileName, DeinterlaceFileNameEdit);
        return true;
      default:
        return false;
    }
  }

  // The checked method, with Interpolate and Yadif made to agree with the "Discard" buttons.
  void ReadMode() {
    const auto method = ReadRadios(kMethods);
    // No checked button leaves the mode alone, so a script's mode 0 survives OK unless the user
    // picks a method.
    if (!method) return;
    const bool top = Checked(DeinterlaceDiscardTopButton);
    uint8_t& mode = settings->mode;
    switch (*method) {
      case Bilinear:
        mode = TOVRA_Deinterlace::BlendBilinear;
        break;
      case Trilinear:
        mode = TOVRA_Deinterlace::BlendTrilinear;
        break;
      // The discard buttons complete the mode: Interpolate gives 3 with the top field checked and
      // 4 otherwise, and Yadif likewise gives 6 or 5.
      case Interpolate:
        mode = top ? TOVRA_Deinterlace::InterpolateDiscardTop
                   : TOVRA_Deinterlace::InterpolateDiscardBottom;
        break;
      case Yadif:
        mode = top ? TOVRA_Deinterlace::YadifDiscardTop : TOVRA_Deinterlace::YadifDiscardBottom;
        break;
      default:
        break;
    }
  }

  void TakeFileName() {
    const std::string text = Text(DeinterlaceFileNameEdit);
    // A longer path is cut to leave one byte for the terminator, which memcpy does not add.
    const size_t length = std::min(text.size(), kPathFieldSize - 1);
    std::memcpy(settings->fileName, text.data(), length);
    settings->fileName[length] = '\0';
  }

  // In file mode the range file chooses the methods, so the method, discard and field order
  // controls are all disabled and only the path controls stay usable.
  void UpdateEnabling() {
    const bool fileMode = Checked(DeinterlaceFileModeBox);
    const bool interpolate = Checked(DeinterlaceInterpolateButton),
               yadif = Checked(DeinterlaceYadifButton);
    Enable({DeinterlaceFileNameEdit, DeinterlaceBrowseButton}, fileMode);
    Enable({DeinterlaceMethodGroup, DeinterlaceBilinearButton, DeinterlaceTrilinearButton,
            DeinterlaceInterpolateButton, DeinterlaceYadifButton},
           !fileMode);
    Enable({DeinterlaceDiscardGroup, DeinterlaceDiscardTopButton, DeinterlaceDiscardBottomButton},
           !fileMode && (interpolate || yadif));
    // Field order is offered for Yadif alone, the only method to which ApplyMode passes it.
    Enable({DeinterlaceFieldOrderGroup, DeinterlaceTopFirstButton, DeinterlaceBottomFirstButton},
           !fileMode && yadif);
  }
};

bool TOVRA_Deinterlace::Configure(WindowHandle parent) {
  return TOVRA_DeinterlaceDialog(settings, activation).Run(parent);
}
