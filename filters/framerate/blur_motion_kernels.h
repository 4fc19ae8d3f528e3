// Row routines of Correct Frame Rate Blur: the average of a source row and the kept row in each
// rounding, and the sampled comparison of two frames. The kernel table holds one routine per
// result and the path's choices between the results; PickBlurAverage then decides from the row
// geometry alone. Plain routines in blur_motion_kernels.cpp, vector ones in blur_motion_sse2.cpp.
#pragma once

#include <cstddef>
#include <cstdint>

#include "frame/cpu_features.h"

// out[i] = average of a[i] (the source) and b[i] (the kept frame) over `bytes` bytes.
using BlurAverageFn = void (*)(uint8_t* out, const uint8_t* a, const uint8_t* b, size_t bytes);

// out[i] = kept[i], then kept[i] = source[i], over `bytes` bytes: the kept row shown and replaced.
using BlurShowKeepFn = void (*)(uint8_t* out, uint8_t* kept, const uint8_t* source, size_t bytes);

// Makes the rows written with streaming stores visible before the frame goes back to the host.
using BlurEndStreamsFn = void (*)();

struct BlurMotionKernels {
  // Routines, by the bytes they give.
  BlurAverageFn averageDown;           // (a + b) >> 1
  BlurAverageFn averageUp;             // (a + b + 1) >> 1
  BlurAverageFn averageDownKeepX;      // 32-bit RGB: (a + b) >> 1 on B, G, R, the fourth byte of b
  BlurShowKeepFn showAndKeep;          // frames of any size
  BlurShowKeepFn showAndKeepCached;    // frames small enough to stay in the cache
  BlurShowKeepFn showAndKeepStreamed;  // larger frames: the shown row bypasses the cache
  // out = averageUp(source, kept), then kept = source; the shown row bypasses the cache.
  BlurShowKeepFn averageUpAndKeepStreamed;
  BlurEndStreamsFn endStreams;  // after the last streamed row of a frame

  // The path's choices.
  bool averagesRoundUp;  // integer SSE (pavgb); plain and MMX truncate
  bool rgbKeepsKeptX;    // only without MMX and integer SSE
  bool wholeBlockRows;   // SSE2: 16-byte steps on rows and pitches of whole 16-byte blocks
};

// Fills the plain routines, then lets each processor path override them in ascending order.
void InitBlurMotionKernels(BlurMotionKernels& kernels, const CpuFeatures& cpu);
void InitBlurMotionKernelsSse2(BlurMotionKernels& kernels, const CpuFeatures& cpu);
void InitBlurMotionKernelsAvx2(BlurMotionKernels& kernels, const CpuFeatures& cpu);

// The average for rows of `width` pixels of 32-bit RGB or packed 4:2:2 with these pitches.
BlurAverageFn PickBlurAverage(const BlurMotionKernels& kernels, bool rgb, int32_t width,
                              ptrdiff_t sourcePitch, ptrdiff_t destinationPitch);

// The routine that shows and replaces every kept row of a frame of `frameBytes` bytes.
BlurShowKeepFn PickBlurShowAndKeep(const BlurMotionKernels& kernels, size_t frameBytes);

// For a frame of `frameBytes` bytes shown as `average` of the source and the kept rows: the
// routine that averages and replaces the kept row in one pass, or null where the average is to be
// followed by a copy of the source row.
BlurShowKeepFn PickBlurAverageAndKeep(const BlurMotionKernels& kernels, BlurAverageFn average,
                                      size_t frameBytes);

// The same for a weave, which shows and replaces only the even rows and copies the odd ones with
// ordinary stores: it never streams.
BlurShowKeepFn PickWeaveShowAndKeep(const BlurMotionKernels& kernels, size_t frameBytes);

// True when the groups 0, 4, 8, ... of two rows of `groups` 32-bit groups are the same.
bool SampledRowEqual(const uint8_t* a, const uint8_t* b, int32_t groups);

// True when every sampled group (rows 0, 4, 8, ... and in them groups 0, 4, 8, ...) of two
// frames of 32-bit groups is the same; stops at the first difference.
bool SampledGroupsEqual(const uint8_t* a, ptrdiff_t aPitch, const uint8_t* b, ptrdiff_t bPitch,
                        int32_t groups, int32_t rows);
