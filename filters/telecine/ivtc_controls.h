// Controls of dialog 301 (IVTC): output mode and filtering, the three thresholds, lines left out
// of the analysis, the deinterlacer's options, and the telecine sequence file of manual mode.
#pragma once

enum IvtcControl : int {
  IvtcTemplate = 301,
  IvtcProgressiveButton = 3000,
  IvtcStableTelecineButton = 3001,
  IvtcOutputFilteringBox = 3002,
  IvtcTelecineEdit = 3003,
  IvtcOutputFilterEdit = 3005,
  IvtcLinesRemovedEdit = 3006,
  IvtcInvertPolarityBox = 3007,
  IvtcStableSequenceBox = 3008,
  IvtcDisableDeinterlaceBox = 3009,
  IvtcSmartButton = 3010,
  IvtcStandardButton = 3011,
  IvtcBlendAnimeBox = 3013,
  IvtcDeinterlaceEdit = 3014,
  IvtcDisableZeroModeBox = 3015,
  IvtcDisableMotionMapBox = 3016,
  IvtcManualModeBox = 3017,
  IvtcBilinearButton = 3018,
  IvtcTrilinearButton = 3019,
  IvtcFileNameEdit = 3021,
  IvtcBrowseButton = 3022,
  IvtcYOnlyBox = 3023,
};
