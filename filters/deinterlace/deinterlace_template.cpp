// Dialog 201 (Deinterlace): its controls, as the headless dialogs build them and the resource
// script declares them.
#include "dialogs/template_controls.h"
#include "filters/deinterlace/deinterlace_controls.h"

namespace {

using namespace template_controls;

// FirstRadio opens each of the three choices (method, discarded field, field order), and the Radio
// entries after it belong to the same choice, so a new button has to stay within its run.
// Positions are written by hand: the right-hand frames end at 133 + 60 = 193, in line with the
// file name edit at 7 + 186.
constexpr ControlTemplate kControls[] = {
    Group(DeinterlaceMethodGroup, "Method", 7, 7, 120, 66),
    FirstRadio(DeinterlaceBilinearButton, "Blend fields (Bilinear)", 14, 19, 106),
    Radio(DeinterlaceTrilinearButton, "Blend fields (Trilinear)", 14, 32, 106),
    Radio(DeinterlaceInterpolateButton, "Interpolate", 14, 45, 106),
    Radio(DeinterlaceYadifButton, "Yadif", 14, 58, 106),
    Group(DeinterlaceDiscardGroup, "Discard", 133, 7, 60, 40),
    FirstRadio(DeinterlaceDiscardTopButton, "Top field", 140, 19, 48),
    Radio(DeinterlaceDiscardBottomButton, "Bottom field", 140, 32, 48),
    Group(DeinterlaceFieldOrderGroup, "Field order", 133, 51, 60, 40),
    FirstRadio(DeinterlaceTopFirstButton, "TFF", 140, 63, 48),
    Radio(DeinterlaceBottomFirstButton, "BFF", 140, 76, 48),
    Check(DeinterlaceFileModeBox, "File mode", 7, 98, 60),
    Edit(DeinterlaceFileNameEdit, 7, 112, 186),
    Button(DeinterlaceBrowseButton, "Browse", 197, 112, 46),
    Ok(197, 7),
    Cancel(197, 25),
    PreviewButton(DeinterlacePreviewButton, 197, 130),
};

}  // namespace

// A const at namespace scope is local to its file by default; extern lets other files link to it.
// The width of 250 leaves 7 units beside the Browse button, which ends at 197 + 46 = 243.
extern const DialogTemplate deinterlaceDialogTemplate{DeinterlaceTemplate, "TOVRA - Deinterlace",
                                                      250, 150, kControls};
