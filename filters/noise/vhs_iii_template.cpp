// Dialog 451 (VHS III): its controls, as the headless dialogs build them and the resource
// script declares them.
#include "dialogs/template_controls.h"

namespace {

using namespace template_controls;

// Several captions occur twice, such as "Level 1" and "Test mode", so only the identifier tells
// those controls apart, and identifiers do not follow array order. Order still matters, as in any
// Windows dialog: it sets the tab order, and a radio set runs on from its first button, so keep
// each Radio directly behind its FirstRadio. A label sits 2 units below the top of its number
// field, for example 23 against 21.
constexpr ControlTemplate kControls[] = {
    Check(4050, "Enable Luminance Filter", 7, 7, 150),
    Label(4096, "Level 1", 14, 23, 40),
    Digits(4051, 60, 21),
    Label(4053, "Level 2", 14, 41, 40),
    Digits(4052, 60, 39),
    Group(4057, "Filter mode", 7, 57, 155, 28),
    FirstRadio(4054, "Mode 1", 14, 69, 44),
    Radio(4055, "Mode 2", 62, 69, 44),
    Radio(4056, "Mode 3", 110, 69, 44),
    Check(4058, "Enable Chrominance Filter", 7, 92, 150),
    Label(4066, "Level 1", 14, 108, 40),
    Digits(4059, 60, 106),
    Label(4061, "Level 2", 14, 126, 40),
    Digits(4060, 60, 124),
    Group(4065, "Filter mode", 7, 142, 155, 28),
    FirstRadio(4062, "Mode 1", 14, 154, 44),
    Radio(4063, "Mode 2", 62, 154, 44),
    Radio(4064, "Mode 3", 110, 154, 44),
    Check(4077, "Enable Chrominance Shift", 7, 177, 150),
    Label(4079, "Size", 14, 193, 40),
    Digits(4078, 60, 191),
    Group(4084, "Direction", 7, 209, 155, 28),
    FirstRadio(4081, "Left", 14, 221, 44),
    Radio(4082, "Right", 62, 221, 44),
    Check(4067, "Enable DTi on Chrominace (UV)", 170, 7, 150),
    Label(4071, "Size 1", 177, 23, 36),
    Digits(4068, 215, 21, 30),
    Label(4070, "Size 2", 251, 23, 36),
    Digits(4069, 289, 21, 30),
    Label(4075, "Level Max", 177, 41, 36),
    Digits(4072, 215, 39, 30),
    Label(4074, "Level Min", 251, 41, 36),
    Digits(4073, 289, 39, 30),
    Check(4076, "Chroma/Luma filter first", 177, 57, 110),
    Check(4080, "Test mode", 177, 71, 110),
    Check(4083, "Enable DTi on Luminace (Y)", 170, 92, 150),
    Label(4087, "Size 1", 177, 108, 36),
    Digits(4085, 215, 106, 30),
    Label(4088, "Size 2", 251, 108, 36),
    Digits(4086, 289, 106, 30),
    Label(4091, "Level Max", 177, 126, 36),
    Digits(4089, 215, 124, 30),
    Label(4092, "Level Min", 251, 126, 36),
    Digits(4090, 289, 124, 30),
    Check(4093, "Chroma/Luma filter first", 177, 142, 110),
    Check(4094, "Test mode", 177, 156, 110),
    Button(4095, "Default", 170, 191, 50),
    Ok(216, 221),
    Cancel(270, 221),
};

}  // namespace

// A namespace-scope const is private to its source file by default; extern lets other files link
// to this one. The 330 by 242 size must enclose the controls: the right column reaches 170 + 150 =
// 320 and the Direction group ends at 209 + 28 = 237.
extern const DialogTemplate vhsIIIDialogTemplate{451, "TOVRA - VHS III Filter", 330, 242,
                                                 kControls};
