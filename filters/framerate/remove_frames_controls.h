// Controls of dialog 751 (Remove Frames): offset, frames removed and period.
#pragma once

enum RemoveFramesControl : int {
  RemoveFramesTemplate = 751,
  RemoveFramesOffsetEdit = 7051,
  RemoveFramesRemovedEdit = 7053,
  RemoveFramesPeriodEdit = 7055,
};
