/*
 * Converts packed 4:2:2 rows to 32-bit RGB with integer tables, blends rows for the deinterlacers
 * and fills the table of row routines. BuildYuvToRgbTables has to run before a conversion, since
 * the converters only add table entries, shift and clamp. Both converters share one template and
 * differ just in where the four bytes of a pixel pair lie.
 */
#include "filters/telecine/ivtc_kernels.h"

#include <cmath>

#include "filters/deinterlace/comb_map.h"

namespace {

inline uint8_t Clamp(int32_t value) {
  return static_cast<uint8_t>(value < 0 ? 0 : (value > 255 ? 255 : value));
}

inline int16_t Entry(double value) { return static_cast<int16_t>(std::floor(value)); }

template <int kY0, int kU, int kY1, int kV>
void PackedToRgb(uint8_t* rgb, const uint8_t* packed, int32_t width, const YuvToRgbTables& tables) {
  // Each four-byte group carries two pixels that share one U and one V. With an odd width the last
  // group yields one pixel, yet both its chroma bytes are read.
  for (int32_t x = 0; x < width; x += 2) {
    const uint8_t* pair = packed + 2 * x;
    const int32_t u = pair[kU], v = pair[kV];
    const int32_t b = tables.ub[u], g = tables.vg[v] + tables.ug[u], r = tables.vr[v];
    for (int k = 0; k < 2 && x + k < width; ++k) {
      const int32_t y = tables.y[pair[k == 0 ? kY0 : kY1]];
      uint8_t* out = rgb + 4 * (x + k);
      out[0] = Clamp((y + b) >> 6);
      out[1] = Clamp((y + g) >> 6);
      out[2] = Clamp((y + r) >> 6);
      out[3] = 0;
    }
  }
}

void TrilinearRows(uint8_t* out, const uint8_t* a, const uint8_t* b, const uint8_t* c,
                   size_t bytes) {
  for (size_t i = 0; i < bytes; ++i)
    out[i] = static_cast<uint8_t>((a[i] + 2 * b[i] + c[i] + 2) >> 2);
}

}  // namespace

void BuildYuvToRgbTables(YuvToRgbTables& tables) {
  for (int i = 0; i < 256; ++i) {
    // Entries carry six fraction bits. The 32 is half of 64 and rounds the later shift by 6 for
    // all three colours; the 0.5 rounds the entry itself. Luma 16 gives 32, which shifts to 0;
    // luma 235 gives 16347, which shifts to 255.
    tables.y[i] = Entry((i - 16) * 1.164 * 64 + 32 + 0.5);
    tables.vr[i] = Entry((i - 128) * 1.596 * 64 + 0.5);
    // Both green terms are stored negated, so the converter can add them like the others.
    tables.vg[i] = Entry(0.5 - (i - 128) * 0.813 * 64);
    tables.ug[i] = Entry(0.5 - (i - 128) * 0.391 * 64);
    tables.ub[i] = Entry((i - 128) * 2.018 * 64 + 0.5);
    const int16_t y = tables.y[i];
    const int16_t yTerms[4] = {y, y, y, 0};
    const int16_t uTerms[4] = {tables.ub[i], tables.ug[i], 0, 0};
    const int16_t vTerms[4] = {0, tables.vg[i], tables.vr[i], 0};
    for (int k = 0; k < 4; ++k) {
      tables.yTerms[i][k] = yTerms[k];
      tables.uTerms[i][k] = uTerms[k];
      tables.vTerms[i][k] = vTerms[k];
    }
  }
}

void YuyvToRgbRow(uint8_t* rgb, const uint8_t* packed, int32_t width,
                  const YuvToRgbTables& tables) {
  PackedToRgb<0, 1, 2, 3>(rgb, packed, width, tables);
}

void UyvyToRgbRow(uint8_t* rgb, const uint8_t* packed, int32_t width,
                  const YuvToRgbTables& tables) {
  PackedToRgb<1, 0, 3, 2>(rgb, packed, width, tables);
}

static void AverageRowsDown(uint8_t* out, const uint8_t* a, const uint8_t* b, size_t bytes) {
  for (size_t i = 0; i < bytes; ++i) out[i] = static_cast<uint8_t>((a[i] + b[i]) >> 1);
}

// Rounds halves up where AverageRowsDown drops them: 1 and 2 give 2 here and 1 there.
void AverageRowsUp(uint8_t* out, const uint8_t* a, const uint8_t* b, size_t bytes) {
  for (size_t i = 0; i < bytes; ++i) out[i] = static_cast<uint8_t>((a[i] + b[i] + 1) >> 1);
}

// The plain routines go in first, so a slot that no vector path replaces still has one. AVX2
// follows SSE2 so that its routine wins where both fill a slot.
void InitIvtcKernels(IvtcKernels& kernels, const CpuFeatures& cpu) {
  kernels.yuyvToRgb = &YuyvToRgbRow;
  kernels.uyvyToRgb = &UyvyToRgbRow;
  kernels.differenceRow = &DifferenceRow;
  kernels.combRow = &MarkCombedRgb32;
  kernels.sumRow = &SumRow;
  kernels.fieldDifferenceRow = &FieldDifferenceRow;
  kernels.averageDown = &AverageRowsDown;
  kernels.averageUp = &AverageRowsUp;
  kernels.trilinear = &TrilinearRows;
  if (cpu.sse2) InitIvtcKernelsSse2(kernels);
  if (cpu.avx2) InitIvtcKernelsAvx2(kernels);
}
