// Chroma Shift's colour tables: 32-bit RGB to YCbCr and back in fixed point with 5 fractional
// bits, one table of 256 entries per term.
#pragma once

#include <cstdint>

struct ChromaShiftTables {
  int16_t yFromR[256], yFromG[256], yFromB[256];
  int16_t cbFromR[256], cbFromG[256], cbFromB[256];
  int16_t crFromR[256], crFromG[256], crFromB[256];
  int16_t rgbFromY[256], rFromCr[256], gFromCr[256], gFromCb[256], bFromCb[256];
};

void BuildChromaShiftTables(ChromaShiftTables& tables);

// One pixel's bytes B, G, R to Y, Cb, Cr and back (the X byte comes back 0).
struct Ycc {
  uint8_t y, cb, cr;
};
inline Ycc ToYcc(const ChromaShiftTables& t, uint8_t b, uint8_t g, uint8_t r) {
  return {static_cast<uint8_t>((t.yFromB[b] + t.yFromG[g] + t.yFromR[r]) >> 5),
          static_cast<uint8_t>((t.cbFromB[b] + t.cbFromG[g] + t.cbFromR[r]) >> 5),
          static_cast<uint8_t>((t.crFromB[b] + t.crFromG[g] + t.crFromR[r]) >> 5)};
}

inline uint8_t ClampByte(int32_t value) {
  return static_cast<uint8_t>(value < 0 ? 0 : value > 255 ? 255 : value);
}

inline void ToBgrx(const ChromaShiftTables& t, Ycc c, uint8_t* bgrx) {
  const int32_t a = t.rgbFromY[c.y];
  bgrx[0] = ClampByte((a + t.bFromCb[c.cb]) >> 5);
  bgrx[1] = ClampByte((a + t.gFromCb[c.cb] + t.gFromCr[c.cr]) >> 5);
  bgrx[2] = ClampByte((a + t.rFromCr[c.cr]) >> 5);
  bgrx[3] = 0;
}
