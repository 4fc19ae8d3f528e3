// Controls of dialog 701 (Deinterlace II): the sharpen box, offset and period.
#pragma once

enum DeinterlaceIIControl : int {
  DeinterlaceIITemplate = 701,
  DeinterlaceIISharpenBox = 7000,
  DeinterlaceIIOffsetEdit = 7001,
  DeinterlaceIIPeriodEdit = 7002,
};
