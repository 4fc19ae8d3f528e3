// Controls of dialog 351, Auto YUY2.
#pragma once

enum AutoYuy2Control : int {
  Yuy2Button = 3051,
  UyvyButton = 3052,
  Planar422Button = 3053,
  ProgressiveButton = 3054,
  InterlacedButton = 3055,
  AutomaticButton = 3056,
  TestButton = 3057,
  ThresholdEdit = 3058,
  ThresholdLabel = 3059,
  ConvertModeGroup = 3060,
  OutputFormatGroup = 3061,
  AutoYuy2PreviewButton = 3062,
};
