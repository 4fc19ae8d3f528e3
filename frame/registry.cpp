#include "frame/registry.h"

#include "filters/colour/saturation.h"
#include "filters/deinterlace/deinterlace.h"
#include "filters/deinterlace/smart_deinterlace.h"
#include "filters/framerate/remove_frames.h"
#include "filters/geometry/add_border.h"
#include "filters/geometry/chroma_shift.h"
#include "filters/geometry/wide_screen.h"
#include "filters/noise/median.h"
#include "frame/adapters.h"

namespace {

constexpr ScriptMethod kEndOfMethods{nullptr, nullptr, nullptr};
constexpr bool kConfigurable = true, kNoDialog = false;
constexpr bool kSelectsFrames = true, kPassesFrames = false;

const ScriptMethod deinterlaceMethods[] = {
    {&adapters::ScriptConfig<TOVRA_Deinterlace>, "Config", "0iis"}, kEndOfMethods};
ScriptObject deinterlaceScript{nullptr, deinterlaceMethods, nullptr};
FilterDefinition deinterlace = MakeDefinition<TOVRA_Deinterlace>(
    {"Deinterlace v3.1.0", "Deinterlace blending frames. [ASM][MMX][SSE][SSE2] Optimised."},
    &deinterlaceScript, kConfigurable, kPassesFrames);

const ScriptMethod medianMethods[] = {
    {&adapters::ScriptConfig<TOVRA_Median>, "Config", "0iiiiiiiiiiii"}, kEndOfMethods};
ScriptObject medianScript{nullptr, medianMethods, nullptr};
FilterDefinition median =
    MakeDefinition<TOVRA_Median>({"Median v2.2.0", "Median filter with threshold."}, &medianScript,
                                 kConfigurable, kPassesFrames);

const ScriptMethod smartDeinterlaceMethods[] = {
    {&adapters::ScriptConfig<TOVRA_Smart_Deinterlace>, "Config", "0iiiii"}, kEndOfMethods};
ScriptObject smartDeinterlaceScript{nullptr, smartDeinterlaceMethods, nullptr};
FilterDefinition smartDeinterlace = MakeDefinition<TOVRA_Smart_Deinterlace>(
    {"Smart Deinterlace v2.1.0", "Smart Deinterlace (Based Orvane). [MMX][SSE] Optimised."},
    &smartDeinterlaceScript, kConfigurable, kPassesFrames);
const ScriptMethod saturationMethods[] = {
    {&adapters::ScriptConfig<TOVRA_Saturation>, "Config", "0iiiiii"}, kEndOfMethods};
ScriptObject saturationScript{nullptr, saturationMethods, nullptr};
FilterDefinition saturation = MakeDefinition<TOVRA_Saturation>(
    {"Sat/Hue/Bright/Contr v2.3.1",
     "[ASM][MMX][SSE][SSE2] Optimised.\nNote : Hue only work on planar YCbCr modes."},
    &saturationScript, kConfigurable, kPassesFrames);

const ScriptMethod wideScreenMethods[] = {
    {&adapters::ScriptConfig<TOVRA_WideScreen>, "Config", "0ii"}, kEndOfMethods};
ScriptObject wideScreenScript{nullptr, wideScreenMethods, nullptr};
FilterDefinition wideScreen = MakeDefinition<TOVRA_WideScreen>(
    {"Wide Sreen v2.1.0", "Black WideScreen and left subtitles.[ASM] Optimised."},
    &wideScreenScript, kConfigurable, kPassesFrames);

const ScriptMethod chromaShiftMethods[] = {
    {&adapters::ScriptConfig<TOVRA_ChromaShift>, "Config", "0iiiiii"}, kEndOfMethods};
ScriptObject chromaShiftScript{nullptr, chromaShiftMethods, nullptr};
FilterDefinition chromaShift =
    MakeDefinition<TOVRA_ChromaShift>({"Chroma Shift v1.2.1", "Shift chrominace channels"},
                                      &chromaShiftScript, kConfigurable, kPassesFrames);

const ScriptMethod addBorderMethods[] = {
    {&adapters::ScriptConfig<TOVRA_AddBorder>, "Config", "0iiiiiii"}, kEndOfMethods};
ScriptObject addBorderScript{nullptr, addBorderMethods, nullptr};
FilterDefinition addBorder = MakeDefinition<TOVRA_AddBorder>(
    {"Add Border v1.0.0", "Add boder to picture."}, &addBorderScript, kConfigurable, kPassesFrames);

const ScriptMethod removeFramesMethods[] = {
    {&adapters::ScriptConfig<TOVRA_RemoveFrames>, "Config", "0iii"}, kEndOfMethods};
ScriptObject removeFramesScript{nullptr, removeFramesMethods, nullptr};
FilterDefinition removeFrames =
    MakeDefinition<TOVRA_RemoveFrames>({"Remove Frames v1.0.0", "Filter to remove frames."},
                                       &removeFramesScript, kConfigurable, kSelectsFrames);

// The host-visible order (indices of the full table); a filter joins in its place when built.
FilterDefinition* const kRegistry[] = {
    /* 0 */ &deinterlace,
    /* 1 */ &saturation,
    /* 8 */ &median,
    /* 9 */ &smartDeinterlace,
    /* 12 */ &wideScreen,
    /* 15 */ &chromaShift,
    /* 16 */ &addBorder,
    /* 17 */ &removeFrames,
};

}  // namespace

FilterDefinition* RegistryLookup(size_t index) {
  return index < sizeof(kRegistry) / sizeof(kRegistry[0]) ? kRegistry[index] : nullptr;
}
