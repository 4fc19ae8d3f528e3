// Frames of 32-bit RGB kept as R, G and B planes: the history slots of the VHS filters and
// their running planes, and the split of a pixel row into a slot.
#pragma once

#include <cstdint>

#include "filters/noise/vhs_kernels.h"
#include "frame/aligned_buffer.h"

constexpr int kMaxRgbSlots = 5;

struct RgbHistory {
  AlignedBuffer slot[kMaxRgbSlots];  // each: the R, G and B planes of one frame
  AlignedBuffer running;             // the running value of every pixel component
  int32_t width = 0;
  int32_t height = 0;

  // Component c (0 = R, 1 = G, 2 = B) of row y.
  uint8_t* Row(int s, int c, int32_t y) const { return RowIn(slot[s], c, y); }
  uint8_t* RunningRow(int c, int32_t y) const { return RowIn(running, c, y); }

 private:
  uint8_t* RowIn(const AlignedBuffer& buffer, int c, int32_t y) const {
    const size_t plane = static_cast<size_t>(width) * static_cast<size_t>(height);
    return buffer.data + plane * c + static_cast<size_t>(width) * y;
  }
};

// Allocates `slots` slots and the running planes for w x h frames; on failure frees what it
// had and answers false. The pointers held before are replaced, never freed.
bool AllocateRgbHistory(RgbHistory& history, int slots, int32_t w, int32_t h);
void FreeRgbHistory(RgbHistory& history);

// Splits a row of B, G, R, X pixels into row y of slot s.
void SplitIntoSlot(const VhsKernels& kernels, const uint8_t* pixels, const RgbHistory& history,
                   int s, int32_t y);
// Row y of the frames in `slots` (count of them, in the order the rule reads them) and of the
// running planes, into `row`.
void TakeWindowRows(const RgbHistory& history, const int* slots, int count, int32_t y, VhsRow& row);
// Every running value of row y: ⌊(slot a + slot b) / 2⌋.
void AverageIntoRunning(const RgbHistory& history, int a, int b, int32_t y);
