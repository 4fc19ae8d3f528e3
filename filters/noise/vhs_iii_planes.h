// VHS III's working representation: Y, U and V planes of signed 16-bit samples with four
// fractional bits (16 units per 8-bit step), and the conversions of every accepted frame
// format into them and back. For 32-bit RGB, U and V are the colour differences 16·B − Y and
// 16·R − Y; for YCbCr they are 16·(Cb − 128) and 16·(Cr − 128).
#pragma once

#include <cstdint>

constexpr int32_t kVhsLargestSample = 4080;  // 255 · 16

// The 32-bit RGB tables: the weighted components of Y, and the contributions of the colour
// differences to G when G is solved from Y.
struct VhsIIITables {
  int16_t red[256];
  int16_t green[256];
  int16_t blue[256];
  int16_t greenFromV[2 * kVhsLargestSample + 1];  // index V + 4080
  int16_t greenFromU[2 * kVhsLargestSample + 1];  // index U + 4080
};
void BuildVhsIIITables(VhsIIITables& tables);

// One working plane's size in samples; rows lie back to back.
struct VhsPlaneShape {
  int32_t width;
  int32_t height;
};

// n pixels of B, G, R, X into Y, U, V (the fourth byte ignored).
void VhsRgbInRow(const uint8_t* source, int16_t* y, int16_t* u, int16_t* v, int32_t n,
                 const VhsIIITables& tables);
// n pixels of Y, U, V into B, G, R, 0, each limited to 0 … 255.
void VhsRgbOutRow(const int16_t* y, const int16_t* u, const int16_t* v, uint8_t* destination,
                  int32_t n, const VhsIIITables& tables);

// Byte positions of one packed 4:2:2 pixel pair.
struct VhsPairBytes {
  int y0, u, y1, v;
};
inline constexpr VhsPairBytes kYuyvBytes{0, 1, 2, 3};
inline constexpr VhsPairBytes kUyvyBytes{1, 0, 3, 2};

// `pairs` pixel pairs of a packed row into 2·pairs Y and `pairs` U and V samples, and back.
void VhsPackedInRow(const uint8_t* source, int16_t* y, int16_t* u, int16_t* v, int32_t pairs,
                    VhsPairBytes at);
void VhsPackedOutRow(const int16_t* y, const int16_t* u, const int16_t* v, uint8_t* destination,
                     int32_t pairs, VhsPairBytes at);

// n bytes of a YCbCr plane into samples (16·Y, or 16·(C − 128) when `chroma`), and back into
// bytes limited to the video range (16 … 235 for luminance, 16 … 240 for chrominance).
void VhsPlaneInRow(const uint8_t* source, int16_t* samples, int32_t n, bool chroma);
void VhsPlaneOutRow(const int16_t* samples, uint8_t* destination, int32_t n, bool chroma);
