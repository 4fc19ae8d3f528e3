// Controls of dialog 351 (Auto YUY2): the output format and convert mode buttons, the threshold
// of the automatic and test modes, and the preview button.
#pragma once

enum AutoYuy2Control : int {
  AutoYuy2Template = 351,
  AutoYuy2Yuy2Button = 3051,
  AutoYuy2UyvyButton = 3052,
  AutoYuy2Planar422Button = 3053,
  AutoYuy2ProgressiveButton = 3054,
  AutoYuy2InterlacedButton = 3055,
  AutoYuy2AutomaticButton = 3056,
  AutoYuy2TestButton = 3057,
  AutoYuy2ThresholdEdit = 3058,
  AutoYuy2ThresholdLabel = 3059,
  AutoYuy2ConvertModeGroup = 3060,
  AutoYuy2OutputFormatGroup = 3061,
  AutoYuy2PreviewButton = 3062,
};
