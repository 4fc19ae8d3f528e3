/*
 * Fills the lookup tables once, so that converting a pixel takes only additions and a shift by 5.
 */
#include "filters/geometry/chroma_shift_tables.h"

#include <cmath>

namespace {

// Halves go up for negative values too: -2.5 gives -2.
int16_t Rounded(double x) { return static_cast<int16_t>(std::floor(x + 0.5)); }

}  // namespace

void BuildChromaShiftTables(ChromaShiftTables& t) {
  for (int n = 0; n < 256; ++n) {
    const double i = n;
    // 512 is the luma offset 16 in fixed point; the other 16 is half a unit, making the later
    // shift round. Only one table per sum carries them. White sums to 2623 + 4114 + 799 = 7536,
    // giving 235.
    t.yFromR[n] = Rounded(i * 0.299 * 32 * 219 / 255 + 512 + 16);
    t.yFromG[n] = Rounded(i * 0.587 * 32 * 219 / 255);
    t.yFromB[n] = Rounded(i * 0.114 * 32 * 219 / 255);
    t.cbFromR[n] = Rounded(i * -0.168636 * 32 * 224 / 255 + 4096 + 16);
    t.cbFromG[n] = Rounded(i * -0.331068 * 32 * 224 / 255);
    t.cbFromB[n] = Rounded(i * 0.499704 * 32 * 224 / 255);
    t.crFromR[n] = Rounded(i * 0.499813 * 32 * 224 / 255 + 4096 + 16);
    t.crFromG[n] = Rounded(i * -0.418531 * 32 * 224 / 255);
    t.crFromB[n] = Rounded(i * -0.081282 * 32 * 224 / 255);
    t.rgbFromY[n] = Rounded((i - 16) * 1.164 * 32 + 16);
    t.rFromCr[n] = Rounded((i - 128) * 1.596 * 32);
    t.gFromCr[n] = Rounded(-(i - 128) * 0.813 * 32);
    t.gFromCb[n] = Rounded(-(i - 128) * 0.391 * 32);
    t.bFromCb[n] = Rounded((i - 128) * 2.018 * 32);
  }
}
