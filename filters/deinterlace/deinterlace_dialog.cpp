// Dialog 201: method, discarded field, field order, and the frame-range file of file mode.
#include <algorithm>
#include <cstring>

#include "dialogs/filter_dialog.h"
#include "filters/deinterlace/deinterlace.h"

namespace {

enum Control : int {
  BilinearButton = 2000,
  InterpolateButton = 2001,
  FileNameEdit = 2002,
  BrowseButton = 2003,
  FileModeBox = 2004,
  TrilinearButton = 2005,
  MethodGroup = 2006,
  YadifButton = 2007,
  DiscardTopButton = 2008,
  DiscardBottomButton = 2009,
  TopFirstButton = 2010,
  BottomFirstButton = 2011,
  DiscardGroup = 2012,
  FieldOrderGroup = 2013,
  PreviewButton = 2014,
};

// The mode buttons stand for a method; Interpolate and Yadif take their discarded field from
// the "Discard" group.
enum Method : int { Bilinear = 1, Trilinear = 2, Interpolate = 3, Yadif = 5 };

constexpr std::initializer_list<RadioChoice> kMethods = {{BilinearButton, Bilinear},
                                                         {InterpolateButton, Interpolate},
                                                         {TrilinearButton, Trilinear},
                                                         {YadifButton, Yadif}};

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

class TOVRA_DeinterlaceDialog final : public FilterDialog<TOVRA_Deinterlace::Settings> {
 public:
  TOVRA_DeinterlaceDialog(TOVRA_Deinterlace::Settings& edited, const FilterActivation* activation)
      : FilterDialog(201, edited, activation, PreviewButton) {}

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
    Check(DiscardTopButton, !discardBottom);
    Check(DiscardBottomButton, discardBottom);
    Check(TopFirstButton, settings->topFieldFirst);
    Check(BottomFirstButton, !settings->topFieldFirst);
    Check(FileModeBox, settings->fileMode);
    if (settings->fileMode) SetText(FileNameEdit, settings->fileName);
    UpdateEnabling();
  }

  void ReadControls() override {
    TOVRA_Deinterlace::Settings& s = *settings;
    s.fileMode = Checked(FileModeBox);
    if (Checked(DiscardTopButton) || Checked(DiscardBottomButton))
      s.discardBottom = Checked(DiscardBottomButton);
    if (Checked(TopFirstButton) || Checked(BottomFirstButton))
      s.topFieldFirst = Checked(TopFirstButton);
    ReadMode();
    if (s.fileMode) {
      TakeFileName();
    } else {
      s.fileName[0] = '\0';
    }
  }

  bool OnCommand(int controlId) override {
    switch (controlId) {
      case BilinearButton:
      case TrilinearButton:
      case InterpolateButton:
      case YadifButton:
        // The method decides the output's buffers and lag: the chain is set up again.
        ReadMode();
        UpdateEnabling();
        ReadAndRefreshChain();
        return true;
      case DiscardTopButton:
      case DiscardBottomButton:
      case TopFirstButton:
      case BottomFirstButton:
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

  // The checked method, with Interpolate and Yadif made to agree with the "Discard" buttons.
  void ReadMode() {
    const auto method = ReadRadios(kMethods);
    if (!method) return;
    const bool top = Checked(DiscardTopButton);
    uint8_t& mode = settings->mode;
    switch (*method) {
      case Bilinear:
        mode = TOVRA_Deinterlace::BlendBilinear;
        break;
      case Trilinear:
        mode = TOVRA_Deinterlace::BlendTrilinear;
        break;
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
    const std::string text = Text(FileNameEdit);
    const size_t length = std::min(text.size(), kPathFieldSize - 1);
    std::memcpy(settings->fileName, text.data(), length);
    settings->fileName[length] = '\0';
  }

  void UpdateEnabling() {
    const bool fileMode = Checked(FileModeBox);
    const bool interpolate = Checked(InterpolateButton), yadif = Checked(YadifButton);
    Enable({FileNameEdit, BrowseButton}, fileMode);
    Enable({MethodGroup, BilinearButton, TrilinearButton, InterpolateButton, YadifButton},
           !fileMode);
    Enable({DiscardGroup, DiscardTopButton, DiscardBottomButton},
           !fileMode && (interpolate || yadif));
    Enable({FieldOrderGroup, TopFirstButton, BottomFirstButton}, !fileMode && yadif);
  }
};

bool TOVRA_Deinterlace::Configure(WindowHandle parent) {
  return TOVRA_DeinterlaceDialog(settings, activation).Run(parent);
}
