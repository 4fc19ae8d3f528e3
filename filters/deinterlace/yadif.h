// Yadif rebuilding of one field (Deinterlace modes 5 and 6): a spatial prediction along the best
// of five directions, clipped to a band around the temporal average of the neighbouring frames,
// with one frame of lag. The call that receives frame n+1 writes frame n in place.
#pragma once

#include <cstdint>

#include "filters/deinterlace/yadif_kernels.h"
#include "frame/aligned_buffer.h"
#include "frame/frame_layout.h"

// Buffers of one plane. Every buffer row has `stride` bytes: 16 bytes of border, the row
// (rounded up to 16 bytes), 16 bytes of border; every buffer has 16 spare bytes before row 0.
struct YadifPlaneHistory {
  AlignedBuffer slot[3];       // padded copies of the plane of three frames (rows x stride)
  AlignedBuffer fieldDiff[3];  // per slot: |slot frame - following frame| on the kept rows
  AlignedBuffer average;       // d on the rebuilt rows
  AlignedBuffer temporalDiff;  // t0
  AlignedBuffer previousDiff;  // t1
  AlignedBuffer nextDiff;      // t2
  AlignedBuffer pairs;         // direction pairs of one rebuilt row: 5 means, 5 differences
  int32_t rowBytes;
  int32_t rows;
  int32_t stride;
};

struct YadifHistory {
  YadifPlaneHistory plane[3];
  int32_t planeCount;
  uint8_t wr, cur, prv, nxt;  // ring indices, counted modulo 3
};

// Allocates the history for the frame geometry; on failure frees what it had and answers false
// (the caller then reports out of memory).
bool AllocateYadifHistory(YadifHistory& history, const FrameLayout& layout);
void FreeYadifHistory(YadifHistory& history);   // safe on an empty/cleared history
void ClearYadifHistory(YadifHistory& history);  // Init: null pointers, no freeing
void ResetYadifRing(YadifHistory& history);     // Start: wr=0, cur=1, prv=0, nxt=2

struct YadifOptions {
  // Pass (mode == 6): mode 6 keeps the odd buffer rows and mode 5 the even ones. RunYadif swaps
  // the parities itself when `mode` is ModeLegacyRgb32 (that bitmap runs bottom-up), so both
  // modes name the same field of the picture under every host interface.
  bool keepOddRows;  // mode 6 discards the top field; under the legacy bitmap parities swap
  bool topFieldFirst;
  VideoMode mode;               // ModeLegacyRgb32 for the legacy bitmap
  const YadifKernels* kernels;  // filled once in Start by InitYadifKernels
};

// One Run call in mode 5 or 6. A call that starts the history (the first after Start, and the
// first after a seek) primes it with `frame` and writes nothing; later calls write the
// deinterlaced previous frame into `frame` (in place). Nothing is allocated here.
void RunYadif(YadifHistory& history, const YadifOptions& options, const FramePlanes& frame,
              const FrameLayout& layout, bool startsHistory);
