#include "filters/colour/saturation_tables.h"

#include <algorithm>
#include <cmath>

namespace {

// Degrees to radians with the filter's own constant, not the exact pi.
constexpr double kPi = 3.1415926535;

int32_t RoundDown(double x) { return static_cast<int32_t>(std::floor(x + 0.5)); }

uint8_t Clamp(int32_t value, int32_t low, int32_t high) {
  return static_cast<uint8_t>(std::clamp(value, low, high));
}

void BuildRgbTables(double g, double t, bool blackAndWhite, SaturationTables& tables) {
  const double d = g - t;
  const double colour[9] = {0.299 * g + 0.701 * t, 0.587 * d, 0.114 * d, 0.299 * d,
                            g - 0.413 * d,         0.114 * d, 0.299 * d, 0.587 * d,
                            0.114 * g + 0.886 * t};
  const double grey[3] = {0.299 * g, 0.587 * g, 0.114 * g};
  for (int table = 0; table < 9; ++table) {
    const double k = blackAndWhite ? (table < 3 ? grey[table] : 0.0) : colour[table];
    for (int i = 0; i < 256; ++i) tables.k[table][i] = RoundDown(i * k * 64);
  }
}

void BuildYCbCrTables(double g, double t, bool blackAndWhite, int32_t low, int32_t highLuma,
                      int32_t highChroma, SaturationTables& tables) {
  for (int i = 0; i < 256; ++i) {
    tables.luma[i] = Clamp((RoundDown(i * g * 64) + tables.lumaOffset) >> 6, low, highLuma);
    const uint8_t chroma =
        blackAndWhite ? 128
                      : Clamp((RoundDown(t * i * 64) + tables.chromaOffset) >> 6, low, highChroma);
    tables.cb[i] = chroma;
    tables.cr[i] = chroma;
  }
}

void BuildHueTable(double t, int16_t hue, int32_t low, int32_t highChroma,
                   SaturationTables& tables) {
  const double turn = hue * kPi / 180;
  for (int cb = 0; cb < 256; ++cb) {
    for (int cr = 0; cr < 256; ++cr) {
      const double u = (cb - 128) / 224.0 * 0.436 * 2;
      const double v = (cr - 128) / 224.0 * 0.615 * 2;
      const double m = t * std::sqrt(u * u + v * v);
      const double a = std::atan2(v, u) + turn;
      const double newCb = 128 + std::cos(a) * m * 0.5 / 0.436 * 224;
      const double newCr = 128 + std::sin(a) * m * 0.5 / 0.615 * 224;
      const int32_t roundedCb = RoundDown(std::clamp<double>(newCb, low, highChroma));
      const int32_t roundedCr = RoundDown(std::clamp<double>(newCr, low, highChroma));
      tables.hue[cb * 256 + cr] = static_cast<uint16_t>(roundedCb * 256 + roundedCr);
    }
  }
}

}  // namespace

void BuildSaturationTables(const SaturationSettings& settings, SaturationTables& tables) {
  const double g = 1 + settings.contrast / 100.0;
  const double t = 1 + settings.saturation / 100.0;
  const double h = g * settings.brightness;
  const int32_t low = settings.fullRange ? 0 : 16;
  const int32_t highLuma = settings.fullRange ? 255 : 235;
  const int32_t highChroma = settings.fullRange ? 255 : 240;

  const int32_t brightnessOffset = RoundDown(h * 64 + 32);
  tables.redOffset = tables.greenOffset = tables.blueOffset = brightnessOffset;
  tables.lumaOffset = brightnessOffset;
  tables.chromaOffset = settings.blackAndWhite ? 8224 : RoundDown((1 - t) * 128 * 64 + 32);

  BuildRgbTables(g, t, settings.blackAndWhite, tables);
  BuildYCbCrTables(g, t, settings.blackAndWhite, low, highLuma, highChroma, tables);
  BuildHueTable(t, settings.hue, low, highChroma, tables);
}
