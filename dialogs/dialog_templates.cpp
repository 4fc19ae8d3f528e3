#include "dialogs/dialog_templates.h"

#include <array>

#include "platform/dialog_services.h"

namespace {

// Every control but the second and later buttons of a radio group starts a group, so that a
// radio group never runs into the controls after it.
constexpr ControlTemplate Ok(int16_t x, int16_t y) {
  return {ControlOk, ControlKind::DefaultPushButton, "OK", x, y, 50, 14, StyleGroupStart};
}
constexpr ControlTemplate Cancel(int16_t x, int16_t y) {
  return {ControlCancel, ControlKind::PushButton, "Cancel", x, y, 50, 14, StyleGroupStart};
}
constexpr ControlTemplate Button(int id, const char* text, int16_t x, int16_t y, int16_t width,
                                 uint8_t style = StyleNone) {
  return {id,   ControlKind::PushButton,
          text, x,
          y,    width,
          14,   static_cast<uint8_t>(StyleGroupStart | style)};
}
// Greyed until the dialog finds a preview to bind it to.
constexpr ControlTemplate PreviewButton(int id, int16_t x, int16_t y, int16_t width = 50) {
  return Button(id, "Show Preview", x, y, width, StyleDisabled);
}
constexpr ControlTemplate Check(int id, const char* text, int16_t x, int16_t y, int16_t width) {
  return {id, ControlKind::CheckBox, text, x, y, width, 10, StyleGroupStart};
}
constexpr ControlTemplate FirstRadio(int id, const char* text, int16_t x, int16_t y,
                                     int16_t width) {
  return {id, ControlKind::RadioButton, text, x, y, width, 10, StyleGroupStart};
}
constexpr ControlTemplate Radio(int id, const char* text, int16_t x, int16_t y, int16_t width) {
  return {id, ControlKind::RadioButton, text, x, y, width, 10, StyleNone};
}
constexpr ControlTemplate Edit(int id, int16_t x, int16_t y, int16_t width,
                               uint8_t style = StyleNone) {
  return {
      id, ControlKind::Edit, "", x, y, width, 14, static_cast<uint8_t>(StyleGroupStart | style)};
}
constexpr ControlTemplate Digits(int id, int16_t x, int16_t y, int16_t width = 40) {
  return Edit(id, x, y, width, StyleDigitsOnly);
}
constexpr ControlTemplate Label(int id, const char* text, int16_t x, int16_t y, int16_t width) {
  return {id, ControlKind::Label, text, x, y, width, 8, StyleGroupStart};
}
constexpr ControlTemplate Text(const char* text, int16_t x, int16_t y, int16_t width) {
  return Label(kUnaddressedControl, text, x, y, width);
}
constexpr ControlTemplate Group(int id, const char* text, int16_t x, int16_t y, int16_t width,
                                int16_t height) {
  return {id, ControlKind::GroupBox, text, x, y, width, height, StyleGroupStart};
}
constexpr ControlTemplate Frame(const char* text, int16_t x, int16_t y, int16_t width,
                                int16_t height) {
  return Group(kUnaddressedControl, text, x, y, width, height);
}

constexpr ControlTemplate kSaturation[] = {
    Label(1003, "Saturation (+/-)%", 7, 9, 80),
    Edit(1000, 92, 7, 40),
    Label(1008, "Hue (+/-) °", 7, 27, 80),
    Edit(1007, 92, 25, 40),
    Label(1004, "Brightness (+/-)", 7, 45, 80),
    Edit(1001, 92, 43, 40),
    Label(1009, "Contrast (+/-)%", 7, 63, 80),
    Edit(1002, 92, 61, 40),
    Check(1005, "Black && White Mode", 7, 81, 120),
    Check(1006, "Allow 0 to 255 range on YCbCr", 7, 95, 130),
    Ok(173, 7),
    Cancel(173, 25),
    PreviewButton(1010, 173, 91),
};

constexpr ControlTemplate kVhsII[] = {
    Text("Thresholds :", 7, 7, 60),
    Text("Level 1", 7, 23, 40),
    Digits(1050, 50, 21),
    Text("Level 2", 7, 41, 40),
    Digits(1051, 50, 39),
    Frame("Filter Mode", 7, 58, 100, 28),
    FirstRadio(1054, "1", 14, 70, 24),
    Radio(1052, "2", 44, 70, 24),
    Radio(1053, "3", 74, 70, 24),
    Ok(113, 7),
    Cancel(113, 25),
};

constexpr ControlTemplate kDeinterlace[] = {
    Group(2006, "Method", 7, 7, 120, 66),
    FirstRadio(2000, "Blend fields (Bilinear)", 14, 19, 106),
    Radio(2005, "Blend fields (Trilinear)", 14, 32, 106),
    Radio(2001, "Interpolate", 14, 45, 106),
    Radio(2007, "Yadif", 14, 58, 106),
    Group(2012, "Discard", 133, 7, 60, 40),
    FirstRadio(2008, "Top field", 140, 19, 48),
    Radio(2009, "Bottom field", 140, 32, 48),
    Group(2013, "Field order", 133, 51, 60, 40),
    FirstRadio(2010, "TFF", 140, 63, 48),
    Radio(2011, "BFF", 140, 76, 48),
    Check(2004, "File mode", 7, 98, 60),
    Edit(2002, 7, 112, 186),
    Button(2003, "Browse", 197, 112, 46),
    Ok(197, 7),
    Cancel(197, 25),
    PreviewButton(2014, 197, 130),
};

constexpr ControlTemplate kWideScreen[] = {
    Text("Top size", 7, 9, 50),
    Edit(2050, 60, 7, 40),
    Text("Bottom size", 7, 27, 50),
    Edit(2052, 60, 25, 40),
    Ok(119, 7),
    Cancel(119, 25),
};

constexpr ControlTemplate kIvtc[] = {
    Frame("Output mode", 7, 7, 150, 40),
    FirstRadio(3000, "Progressive", 14, 19, 130),
    Radio(3001, "Stable telecine (Offset 2)", 14, 32, 130),
    Check(3002, "Output filtering", 7, 52, 80),
    Check(3023, "Y Only", 95, 52, 60),
    Text("Telecine", 7, 70, 84),
    Edit(3003, 95, 68, 40),
    Text("Output filter", 7, 88, 84),
    Edit(3005, 95, 86, 40),
    Text("Deinterlace", 7, 106, 84),
    Edit(3014, 95, 104, 40),
    Text("Lines removed (field)", 7, 124, 84),
    Edit(3006, 95, 122, 40),
    Frame("Deinterlace mode", 7, 142, 150, 28),
    FirstRadio(3010, "Smart", 14, 154, 60),
    Radio(3011, "Standard", 80, 154, 60),
    Frame("Interpolation", 7, 174, 150, 28),
    FirstRadio(3018, "Bilinear", 14, 186, 60),
    Radio(3019, "Trilinear", 80, 186, 60),
    Check(3007, "Invert polarity", 165, 7, 120),
    Check(3008, "Stable sequence mode", 165, 21, 120),
    Check(3009, "Disable deinterlace", 165, 35, 120),
    Check(3013, "Blend anime mode", 165, 49, 120),
    Check(3015, "Disable zero mode", 165, 63, 120),
    Check(3016, "Disable motion map filtering", 165, 77, 120),
    Check(3017, "Manual Mode", 165, 95, 90),
    Edit(3021, 165, 109, 100),
    Button(3022, "Browse", 269, 109, 44),
    Ok(209, 188),
    Cancel(263, 188),
};

constexpr ControlTemplate kAutoYuy2[] = {
    Group(3061, "Output format", 7, 7, 110, 54),
    FirstRadio(3051, "YUY2", 14, 19, 90),
    Radio(3052, "UYVY", 14, 32, 90),
    Radio(3053, "Planar 4:2:2", 14, 45, 90),
    Group(3060, "Convert mode", 123, 7, 110, 67),
    FirstRadio(3054, "Progressive", 130, 19, 90),
    Radio(3055, "Interlaced", 130, 32, 90),
    Radio(3056, "Automatic", 130, 45, 90),
    Radio(3057, "Test", 130, 58, 90),
    Label(3059, "Threshold", 7, 70, 40),
    Edit(3058, 50, 68, 40),
    PreviewButton(3062, 7, 90, 60),
    Ok(129, 90),
    Cancel(183, 90),
};

constexpr ControlTemplate kIvtcManual[] = {
    Check(4000, "Invert polarity", 7, 7, 100),
    Text("Sequence file", 7, 24, 60),
    Edit(4001, 7, 34, 170),
    Button(4002, "Browse", 181, 34, 50),
    Frame("Output mode", 7, 54, 170, 40),
    FirstRadio(4003, "Progressive", 14, 66, 150),
    Radio(4004, "Stable telecine (offset=2)", 14, 79, 150),
    Ok(181, 60),
    Cancel(181, 78),
};

constexpr ControlTemplate kVhsIII[] = {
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

constexpr ControlTemplate kFieldShift[] = {
    Frame("Shift Mode", 7, 7, 150, 66),
    FirstRadio(5000, "Top - Top", 14, 19, 130),
    Radio(5001, "Bottom - Bottom", 14, 32, 130),
    Radio(5002, "Bottom - Top", 14, 45, 130),
    Radio(5003, "Top - Bottom", 14, 58, 130),
    Check(5004, "File Mode", 7, 78, 60),
    Edit(5005, 7, 92, 160),
    Button(5006, "Browse", 171, 92, 52),
    Ok(173, 7),
    Cancel(173, 25),
    PreviewButton(5007, 173, 50),
};

constexpr ControlTemplate kChromaShift[] = {
    Check(5055, "Enable Cb Shift", 7, 7, 100),
    Label(5056, "Pixels", 14, 23, 30),
    Edit(5051, 46, 21, 40),
    Group(5054, "Shift", 7, 39, 100, 28),
    FirstRadio(5052, "Left", 14, 51, 40),
    Radio(5053, "Right", 58, 51, 40),
    Check(5061, "Enable Cr Shift", 115, 7, 100),
    Label(5062, "Pixels", 122, 23, 30),
    Edit(5057, 154, 21, 40),
    Group(5060, "Shift", 115, 39, 100, 28),
    FirstRadio(5058, "Left", 122, 51, 40),
    Radio(5059, "Right", 166, 51, 40),
    PreviewButton(5063, 7, 80, 60),
    Ok(111, 80),
    Cancel(165, 80),
};

constexpr ControlTemplate kMedian[] = {
    Text("Filter Size", 60, 7, 40),
    Text("Threshold", 106, 7, 40),
    Label(6014, "Red / Y", 7, 21, 50),
    Digits(6000, 60, 19),
    Digits(6001, 106, 19),
    Check(6011, "Disable", 152, 21, 40),
    Label(6015, "Green / Cb", 7, 39, 50),
    Digits(6002, 60, 37),
    Digits(6003, 106, 37),
    Check(6012, "Disable", 152, 39, 40),
    Label(6016, "Blue / Cr", 7, 57, 50),
    Digits(6004, 60, 55),
    Digits(6005, 106, 55),
    Check(6013, "Disable", 152, 57, 40),
    Frame("Filter mode", 7, 75, 185, 28),
    FirstRadio(6007, "Square", 14, 87, 50),
    Radio(6008, "Horizontal", 70, 87, 55),
    Radio(6009, "Vertical", 130, 87, 50),
    Check(6006, "Setting/Test mode", 7, 108, 90),
    Check(6010, "Interlace mode", 100, 108, 90),
    Ok(203, 7),
    Cancel(203, 25),
    PreviewButton(6017, 203, 106),
};

constexpr ControlTemplate kAddBorder[] = {
    Frame("Border size", 7, 7, 110, 85),
    Text("Top", 14, 21, 36),
    Edit(6051, 54, 19, 40),
    Text("Bottom", 14, 39, 36),
    Edit(6054, 54, 37, 40),
    Text("Left", 14, 57, 36),
    Edit(6053, 54, 55, 40),
    Text("Right", 14, 75, 36),
    Edit(6052, 54, 73, 40),
    Frame("Border colour", 123, 7, 110, 67),
    Text("Red", 130, 21, 36),
    Edit(6055, 170, 19, 40),
    Text("Green", 130, 39, 36),
    Edit(6056, 170, 37, 40),
    Text("Blue", 130, 57, 36),
    Edit(6057, 170, 55, 40),
    Ok(129, 78),
    Cancel(183, 78),
};

constexpr ControlTemplate kDeinterlaceAdvanced[] = {
    Check(7000, "Sharpen", 7, 7, 60),
    Text("Offset", 7, 25, 44),
    Digits(7001, 55, 23),
    Text("1/Nth N :", 7, 43, 44),
    Digits(7002, 55, 41),
    Ok(123, 7),
    Cancel(123, 25),
};

constexpr ControlTemplate kRemoveFrames[] = {
    Text("Offset", 7, 9, 60),
    Edit(7051, 70, 7, 40),
    Text("Frames removed", 7, 27, 60),
    Edit(7053, 70, 25, 40),
    Text("Frames period", 7, 45, 60),
    Edit(7055, 70, 43, 40),
    Ok(129, 7),
    Cancel(129, 25),
};

constexpr ControlTemplate kSmartDeinterlace[] = {
    Text("Threshold", 7, 9, 44),
    Digits(8000, 55, 7),
    Text("Offset", 7, 27, 44),
    Digits(8001, 55, 25),
    Text("1/Nth  N :", 7, 45, 44),
    Digits(8002, 55, 43),
    Frame("Deinterlace mode", 7, 62, 130, 28),
    FirstRadio(8003, "Bilinear", 14, 74, 50),
    Radio(8004, "Trilinear", 70, 74, 50),
    Check(8005, "Disable motion map filtering", 7, 96, 130),
    Ok(143, 7),
    Cancel(143, 25),
};

constexpr ControlTemplate kVhsI[] = {
    Text("Thresholds :", 7, 7, 60),
    Text("Level 1", 7, 23, 40),
    Digits(9000, 50, 21),
    Text("Level 2", 7, 41, 40),
    Digits(9001, 50, 39),
    Frame("Filter Mode", 7, 58, 100, 28),
    FirstRadio(9004, "1", 14, 70, 24),
    Radio(9002, "2", 44, 70, 24),
    Radio(9003, "3", 74, 70, 24),
    Ok(113, 7),
    Cancel(113, 25),
};

constexpr std::array kTemplates = {
    DialogTemplate{101, "Saturation\\Hue\\Brightness\\Contrast", 230, 112, kSaturation},
    DialogTemplate{151, "TOVRA - VHS II Filter", 170, 92, kVhsII},
    DialogTemplate{201, "TOVRA - Deinterlace", 250, 150, kDeinterlace},
    DialogTemplate{251, "TOVRA - Wide Screen Filter", 176, 46, kWideScreen},
    DialogTemplate{301, "TOVRA - IVTC Filter", 320, 210, kIvtc},
    DialogTemplate{351, "TOVRA - AutoYUY2", 240, 111, kAutoYuy2},
    DialogTemplate{401, "TOVRA - IVTC Manual", 240, 100, kIvtcManual},
    DialogTemplate{451, "TOVRA - VHS III Filter", 330, 242, kVhsIII},
    DialogTemplate{501, "TOVRA - Field Shift Filter", 230, 113, kFieldShift},
    DialogTemplate{551, "TOVRA - Chroma Shift", 222, 101, kChromaShift},
    DialogTemplate{601, "TOVRA - Median Filter", 260, 128, kMedian},
    DialogTemplate{651, "TOVRA - Add Border", 240, 99, kAddBorder},
    DialogTemplate{701, "TOVRA - Deinterlace Advanced", 180, 62, kDeinterlaceAdvanced},
    DialogTemplate{751, "TOVRA - Remove Frames", 186, 64, kRemoveFrames},
    DialogTemplate{801, "TOVRA - Smart Deinterlace", 200, 113, kSmartDeinterlace},
    DialogTemplate{901, "TOVRA - VHS I Filter", 170, 92, kVhsI},
};

}  // namespace

const ControlTemplate* DialogTemplate::Find(int controlId) const {
  if (controlId == kUnaddressedControl) return nullptr;
  for (const ControlTemplate& control : controls) {
    if (control.id == controlId) return &control;
  }
  return nullptr;
}

std::span<const DialogTemplate> DialogTemplates() { return kTemplates; }

const DialogTemplate* FindDialogTemplate(int templateId) {
  for (const DialogTemplate& dialog : kTemplates) {
    if (dialog.id == templateId) return &dialog;
  }
  return nullptr;
}
