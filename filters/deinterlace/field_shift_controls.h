// Controls of dialog 501 (Field Shift): the four shift modes, the file mode with its path and
// Browse button, and the preview button.
#pragma once

enum FieldShiftControl : int {
  FieldShiftTemplate = 501,
  FieldShiftTopTopButton = 5000,
  FieldShiftBottomBottomButton = 5001,
  FieldShiftBottomTopButton = 5002,
  FieldShiftTopBottomButton = 5003,
  FieldShiftFileModeBox = 5004,
  FieldShiftFileNameEdit = 5005,
  FieldShiftBrowseButton = 5006,
  FieldShiftPreviewButton = 5007,
};
