// Controls of dialog 551 (Chroma Shift): a check box, a shift edit with its label and a pair of
// direction buttons per chroma plane, and the preview button.
#pragma once

enum ChromaShiftControl : int {
  ChromaShiftTemplate = 551,
  CbShiftEdit = 5051,
  CbLeftButton = 5052,
  CbRightButton = 5053,
  CbShiftGroup = 5054,
  CbEnableBox = 5055,
  CbPixelsLabel = 5056,
  CrShiftEdit = 5057,
  CrLeftButton = 5058,
  CrRightButton = 5059,
  CrShiftGroup = 5060,
  CrEnableBox = 5061,
  CrPixelsLabel = 5062,
  ChromaShiftPreviewButton = 5063,
};
