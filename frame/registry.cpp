#include "frame/registry.h"

#include "filters/colour/saturation.h"
#include "filters/deinterlace/deinterlace.h"
#include "filters/deinterlace/deinterlace_ii.h"
#include "filters/deinterlace/field_shift.h"
#include "filters/deinterlace/smart_deinterlace.h"
#include "filters/framerate/blur_motion.h"
#include "filters/framerate/interlace_motion.h"
#include "filters/framerate/remove_frames.h"
#include "filters/geometry/add_border.h"
#include "filters/geometry/auto_yuy2.h"
#include "filters/geometry/chroma_shift.h"
#include "filters/geometry/wide_screen.h"
#include "filters/noise/median.h"
#include "filters/noise/vhs.h"
#include "filters/noise/vhs_ii.h"
#include "filters/noise/vhs_iii.h"
#include "filters/telecine/ivtc.h"
#include "filters/telecine/ivtc_manual.h"

namespace {

// The host-visible order (indices of the full table); a filter joins in its place when built.
FilterDefinition* const kRegistry[] = {
    /* 0 */ &deinterlaceDefinition,
    /* 1 */ &saturationDefinition,
    /* 2 */ &ivtcDefinition,
    /* 3 */ &ivtcManualDefinition,
    /* 4 */ &fieldShiftDefinition,
    /* 5 */ &blurMotionDefinition,
    /* 6 */ &deinterlaceIIDefinition,
    /* 7 */ &interlaceMotionDefinition,
    /* 8 */ &medianDefinition,
    /* 9 */ &smartDeinterlaceDefinition,
    /* 10 */ &vhsDefinition,
    /* 11 */ &vhsIIDefinition,
    /* 12 */ &wideScreenDefinition,
    /* 13 */ &autoYuy2Definition,
    /* 14 */ &vhsIIIDefinition,
    /* 15 */ &chromaShiftDefinition,
    /* 16 */ &addBorderDefinition,
    /* 17 */ &removeFramesDefinition,
};

}  // namespace

FilterDefinition* RegistryLookup(size_t index) {
  return index < sizeof(kRegistry) / sizeof(kRegistry[0]) ? kRegistry[index] : nullptr;
}
