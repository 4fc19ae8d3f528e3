// Controls of dialog 251 (Wide Screen): the heights of the two bands.
#pragma once

enum WideScreenControl : int {
  WideScreenTemplate = 251,
  WideScreenTopSizeEdit = 2050,
  WideScreenBottomSizeEdit = 2052,
};
