// Controls of dialog 201 (Deinterlace): the method buttons, the discarded field and the field
// order, the file mode with its path and Browse button, and the preview button.
#pragma once

enum DeinterlaceControl : int {
  DeinterlaceTemplate = 201,
  DeinterlaceBilinearButton = 2000,
  DeinterlaceInterpolateButton = 2001,
  DeinterlaceFileNameEdit = 2002,
  DeinterlaceBrowseButton = 2003,
  DeinterlaceFileModeBox = 2004,
  DeinterlaceTrilinearButton = 2005,
  DeinterlaceMethodGroup = 2006,
  DeinterlaceYadifButton = 2007,
  DeinterlaceDiscardTopButton = 2008,
  DeinterlaceDiscardBottomButton = 2009,
  DeinterlaceTopFirstButton = 2010,
  DeinterlaceBottomFirstButton = 2011,
  DeinterlaceDiscardGroup = 2012,
  DeinterlaceFieldOrderGroup = 2013,
  DeinterlacePreviewButton = 2014,
};
