// The control numbers of dialog 451 (VHS III), named once for the dialog and its tests.
#pragma once

namespace vhs_iii_controls {

enum : int {
  LumaEnable = 4050,
  LumaLevel1 = 4051,
  LumaLevel2 = 4052,
  LumaLevel1Label = 4096,
  LumaLevel2Label = 4053,
  LumaModeGroup = 4057,
  LumaMode1 = 4054,
  LumaMode2 = 4055,
  LumaMode3 = 4056,
  ChromaEnable = 4058,
  ChromaLevel1 = 4059,
  ChromaLevel2 = 4060,
  ChromaLevel1Label = 4066,
  ChromaLevel2Label = 4061,
  ChromaModeGroup = 4065,
  ChromaMode1 = 4062,
  ChromaMode2 = 4063,
  ChromaMode3 = 4064,
  UvDtiEnable = 4067,
  UvDtiSize1 = 4068,
  UvDtiSize2 = 4069,
  UvDtiLevelMax = 4072,
  UvDtiLevelMin = 4073,
  UvDtiNotFirst = 4076,  // checked: the transient improvement runs after the noise filters
  UvDtiTest = 4080,
  YDtiEnable = 4083,
  YDtiSize1 = 4085,
  YDtiSize2 = 4086,
  YDtiLevelMax = 4089,
  YDtiLevelMin = 4090,
  YDtiNotFirst = 4093,
  YDtiTest = 4094,
  ShiftEnable = 4077,
  ShiftSize = 4078,
  ShiftSizeLabel = 4079,
  ShiftLeft = 4081,
  ShiftRight = 4082,
  ShiftGroup = 4084,
  Default = 4095,
};

}  // namespace vhs_iii_controls
