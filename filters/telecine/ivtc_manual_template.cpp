// Dialog 401 (IVTC Manual): its controls, as the headless dialogs build them and the resource
// script declares them.
#include "dialogs/template_controls.h"
#include "filters/telecine/ivtc_manual_controls.h"

namespace {

using namespace template_controls;

constexpr ControlTemplate kControls[] = {
    Check(IvtcManualInvertPolarityBox, "Invert polarity", 7, 7, 100),
    Text("Sequence file", 7, 24, 60),
    Edit(IvtcManualFileNameEdit, 7, 34, 170),
    Button(IvtcManualBrowseButton, "Browse", 181, 34, 50),
    Frame("Output mode", 7, 54, 170, 40),
    FirstRadio(IvtcManualProgressiveButton, "Progressive", 14, 66, 150),
    Radio(IvtcManualStableTelecineButton, "Stable telecine (offset=2)", 14, 79, 150),
    Ok(181, 60),
    Cancel(181, 78),
};

}  // namespace

extern const DialogTemplate ivtcManualDialogTemplate{IvtcManualTemplate, "TOVRA - IVTC Manual", 240,
                                                     100, kControls};
