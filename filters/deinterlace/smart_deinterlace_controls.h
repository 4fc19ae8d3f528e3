// Controls of dialog 801 (Smart Deinterlace): threshold, offset and period, and the mode buttons
// and the map-filtering box, which no setting is bound to.
#pragma once

enum SmartDeinterlaceControl : int {
  SmartDeinterlaceTemplate = 801,
  SmartDeinterlaceThresholdEdit = 8000,
  SmartDeinterlaceOffsetEdit = 8001,
  SmartDeinterlacePeriodEdit = 8002,
  SmartDeinterlaceBilinearButton = 8003,
  SmartDeinterlaceTrilinearButton = 8004,
  SmartDeinterlaceNoMapFilteringBox = 8005,
};
