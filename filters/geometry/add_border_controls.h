// Controls of dialog 651 (Add Border): one edit per border side and colour component.
#pragma once

enum AddBorderControl : int {
  AddBorderTemplate = 651,
  AddBorderTopEdit = 6051,
  AddBorderRightEdit = 6052,
  AddBorderLeftEdit = 6053,
  AddBorderBottomEdit = 6054,
  AddBorderRedEdit = 6055,
  AddBorderGreenEdit = 6056,
  AddBorderBlueEdit = 6057,
};
