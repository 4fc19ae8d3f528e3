/*
 * Manages the plane buffers of the temporal RGB filters: it allocates them, fills rows from
 * pixels, gathers row pointers for a kernel and seeds the running planes. The width and height are
 * set last and cleared on release, so a width above 0 means that the buffers are there.
 */
#include "filters/noise/rgb_history.h"

bool AllocateRgbHistory(RgbHistory& history, int slots, int32_t w, int32_t h) {
  history = RgbHistory{};
  // An empty size counts as success and leaves the width at 0, which the filters' Run takes as
  // nothing to do.
  if (w <= 0 || h <= 0) return true;
  // Even the largest int32_t sizes keep this product below 2^64, so it can't wrap before the limit
  // check.
  const uint64_t bytes = uint64_t{3} * static_cast<uint32_t>(w) * static_cast<uint32_t>(h);
  if (bytes > SIZE_MAX / 8) return false;
  for (int s = 0; s < slots; ++s)
    if (!Allocate(history.slot[s], static_cast<size_t>(bytes))) {
      FreeRgbHistory(history);
      return false;
    }
  if (!Allocate(history.running, static_cast<size_t>(bytes))) {
    FreeRgbHistory(history);
    return false;
  }
  history.width = w;
  history.height = h;
  return true;
}

void FreeRgbHistory(RgbHistory& history) {
  for (AlignedBuffer& slot : history.slot) Free(slot);
  Free(history.running);
  history.width = history.height = 0;
}

void SplitIntoSlot(const VhsKernels& kernels, const uint8_t* pixels, const RgbHistory& history,
                   int s, int32_t y) {
  kernels.split(pixels, history.Row(s, 0, y), history.Row(s, 1, y), history.Row(s, 2, y),
                history.width);
}

void TakeWindowRows(const RgbHistory& history, const int* slots, int count, int32_t y,
                    VhsRow& row) {
  for (int i = 0; i < count; ++i)
    for (int c = 0; c < 3; ++c) row.frame[i][c] = history.Row(slots[i], c, y);
  for (int c = 0; c < 3; ++c) row.running[c] = history.RunningRow(c, y);
  row.width = history.width;
}

// The bytes are summed as int, so 255 + 254 = 509 gives 254 instead of wrapping.
void AverageIntoRunning(const RgbHistory& history, int a, int b, int32_t y) {
  for (int c = 0; c < 3; ++c) {
    const uint8_t* first = history.Row(a, c, y);
    const uint8_t* second = history.Row(b, c, y);
    uint8_t* running = history.RunningRow(c, y);
    for (int32_t x = 0; x < history.width; ++x)
      running[x] = static_cast<uint8_t>((first[x] + second[x]) >> 1);
  }
}
