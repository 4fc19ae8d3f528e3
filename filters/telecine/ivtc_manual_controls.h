// Controls of dialog 401 (IVTC Manual): polarity, the sequence file with its Browse button, and
// the output pattern.
#pragma once

enum IvtcManualControl : int {
  IvtcManualTemplate = 401,
  IvtcManualInvertPolarityBox = 4000,
  IvtcManualFileNameEdit = 4001,
  IvtcManualBrowseButton = 4002,
  IvtcManualProgressiveButton = 4003,
  IvtcManualStableTelecineButton = 4004,
};
