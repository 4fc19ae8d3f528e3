#include "filters/colour/saturation_tables.h"

#include <algorithm>
#include <cmath>

#include "filters/colour/exact_sincos.h"

namespace {

// Degrees to radians with the filter's own constant, not the exact pi.
constexpr double kPi = 3.1415926535;

int32_t RoundDown(double x) { return static_cast<int32_t>(std::floor(x + 0.5)); }

int32_t FloorDivide(int64_t a, int64_t b) {
  const int64_t q = a / b;
  return static_cast<int32_t>((a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q);
}

uint8_t Clamp(int32_t value, int32_t low, int32_t high) {
  return static_cast<uint8_t>(std::clamp(value, low, high));
}

// i * c rounded, for c = whole + fraction, is i * whole + round(i * fraction); the fraction in
// 1/2^23 units is close enough for every i below 256 (each coefficient is a multiple of
// 1/100000, so the products keep at least 1/6250 from a rounding tie). Checked all the same.
RgbSteps RgbStepsOf(const double* coefficient, const SaturationTables& tables) {
  RgbSteps steps{false, false, {}, {}, {}};
  bool exact[9];
  for (int table = 0; table < 9; ++table) {
    const double c = coefficient[table] * 64;
    exact[table] = std::fabs(c) <= 128;
    if (!exact[table]) continue;
    int32_t whole = static_cast<int32_t>(std::floor(c));
    int64_t fraction = std::llround((c - whole) * 8388608.0);
    if (fraction == 8388608) whole += 1, fraction = 0;
    steps.whole[table] = static_cast<int16_t>(whole);
    steps.high[table] = static_cast<uint16_t>(fraction >> 16);
    steps.low[table] = static_cast<uint16_t>(fraction & 0xFFFF);
    for (int32_t i = 0; i < 256 && exact[table]; ++i) {
      const int32_t entry =
          i * whole + ((i * steps.high[table] + ((i * steps.low[table]) >> 16) + 64) >> 7);
      exact[table] = entry == tables.k[table][i];
    }
  }
  // A channel's three entries and its offset, in 16 bits.
  const auto fits = [&](int channel, int32_t offset) {
    int32_t lowest = 0, highest = 0;
    for (int term = 3 * channel; term < 3 * channel + 3; ++term) {
      lowest += *std::min_element(tables.k[term], tables.k[term] + 256);
      highest += *std::max_element(tables.k[term], tables.k[term] + 256);
    }
    return exact[3 * channel] && exact[3 * channel + 1] && exact[3 * channel + 2] &&
           lowest >= -32768 && highest <= 32767 && offset >= -32768 && offset <= 32767;
  };
  const auto same = [&](int a, int b) {
    return std::equal(tables.k[a], tables.k[a] + 256, tables.k[b]);
  };
  steps.grey = fits(0, tables.lumaOffset);
  steps.colour = fits(0, tables.redOffset) && fits(1, tables.greenOffset) &&
                 fits(2, tables.blueOffset) && same(1, 7) && same(2, 5) && same(3, 6);
  return steps;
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
  double used[9];
  for (int table = 0; table < 9; ++table)
    used[table] = blackAndWhite ? (table < 3 ? grey[table] : 0.0) : colour[table];
  tables.rgbSteps = RgbStepsOf(used, tables);
}

// (round(i * percent / 100 * 64) + offset) >> 6 is the step (i * percent + b) / 100 with
// b = (25 + 50 * offset) / 32, both rounded down: the products have no rounding ties, since
// their fractions are multiples of 1/25.
LinearByteMap StepOf(int32_t percent, int32_t offset, int32_t low, int32_t high,
                     const uint8_t* table) {
  LinearByteMap map{false, percent, FloorDivide(25 + 50 * int64_t{offset}, 32), low, high};
  // The vector lanes hold factor * i in 16 bits and need both bounds within reach of it; a
  // step that stays beyond a bound for every input is that bound everywhere.
  const int64_t lowest = 100 * int64_t{low} - map.offset;
  const int64_t highest = 100 * int64_t{high} + 99 - map.offset;
  if (percent >= 0 && highest < 0) map = {false, 0, 100 * high, low, high};
  if (percent >= 0 && lowest > 65535) map = {false, 0, 100 * low, low, high};
  map.exact = map.factor >= 0 && map.factor <= 257;
  for (int i = 0; i < 256 && map.exact; ++i) {
    const int32_t step =
        std::clamp(FloorDivide(int64_t{map.factor} * i + map.offset, 100), low, high);
    map.exact = step == table[i];
  }
  return map;
}

void BuildYCbCrTables(const SaturationSettings& settings, double g, double t, int32_t low,
                      int32_t highLuma, int32_t highChroma, SaturationTables& tables) {
  for (int i = 0; i < 256; ++i) {
    tables.luma[i] = Clamp((RoundDown(i * g * 64) + tables.lumaOffset) >> 6, low, highLuma);
    tables.chroma[i] =
        settings.blackAndWhite
            ? 128
            : Clamp((RoundDown(t * i * 64) + tables.chromaOffset) >> 6, low, highChroma);
  }
  tables.lumaMap = StepOf(100 + settings.contrast, tables.lumaOffset, low, highLuma, tables.luma);
  tables.chromaMap = settings.blackAndWhite ? StepOf(0, 8192, low, highChroma, tables.chroma)
                                            : StepOf(100 + settings.saturation, tables.chromaOffset,
                                                     low, highChroma, tables.chroma);
}

}  // namespace

// cos(atan2(V, U) + turn) * t * |(U, V)| is t * (U cos(turn) - V sin(turn)), and the sine the
// same way: one sine and cosine per table instead of four functions per entry, computed by the
// module itself so that every platform builds the same table.
void BuildHueTable(double t, int16_t hue, int32_t low, int32_t high, uint16_t* table) {
  const SineCosine turn = ExactSineCosine(hue * kPi / 180);
  for (int cb = 0; cb < 256; ++cb) {
    const double u = (cb - 128) / 224.0 * 0.436 * 2;
    for (int cr = 0; cr < 256; ++cr) {
      const double v = (cr - 128) / 224.0 * 0.615 * 2;
      const double newCb = 128 + t * (u * turn.cosine - v * turn.sine) * 0.5 / 0.436 * 224;
      const double newCr = 128 + t * (v * turn.cosine + u * turn.sine) * 0.5 / 0.615 * 224;
      const int32_t roundedCb = RoundDown(std::clamp<double>(newCb, low, high));
      const int32_t roundedCr = RoundDown(std::clamp<double>(newCr, low, high));
      table[cb * 256 + cr] = static_cast<uint16_t>(roundedCb * 256 + roundedCr);
    }
  }
}

int32_t TurnedValue(int32_t p, int32_t q, const int16_t* high, const int16_t* low, int32_t lowest,
                    int32_t highest) {
  const int32_t upper = p * high[0] + q * high[1];
  const int32_t lower = p * low[0] + q * low[1];
  return std::clamp(128 + ((upper + (lower >> 15) + 4096) >> 13), lowest, highest);
}

namespace {

// Whether the coefficients give `table`'s byte (Cb' at shift 8, Cr' at 0) at every index.
bool TurnMatches(const int16_t* high, const int16_t* low, int shift, int32_t lowest,
                 int32_t highest, const uint16_t* table) {
  for (int32_t index = 0; index < 65536; ++index) {
    const int32_t value =
        TurnedValue((index >> 8) - 128, (index & 0xFF) - 128, high, low, lowest, highest);
    if (value != ((table[index] >> shift) & 0xFF)) return false;
  }
  return true;
}

// The 1/2^28 coefficients of one output nearest to `p` and `q`, or one unit off each (rounding
// in the table's floating point can tip an entry the other way); false when none matches.
bool FindTurn(double p, double q, int shift, int32_t lowest, int32_t highest, const uint16_t* table,
              int16_t* high, int16_t* low) {
  constexpr double kUnit = 268435456.0;  // 2^28
  if (std::fabs(p) * 8192 > 32000 || std::fabs(q) * 8192 > 32000) return false;
  const int64_t nearest[2] = {std::llround(p * kUnit), std::llround(q * kUnit)};
  for (const int64_t dp : {0, -1, 1})
    for (const int64_t dq : {0, -1, 1}) {
      const int64_t coefficient[2] = {nearest[0] + dp, nearest[1] + dq};
      for (int k = 0; k < 2; ++k) {
        high[k] = static_cast<int16_t>(coefficient[k] >> 15);
        low[k] = static_cast<int16_t>(coefficient[k] & 32767);
      }
      if (TurnMatches(high, low, shift, lowest, highest, table)) return true;
    }
  return false;
}

}  // namespace

// Cb' = 128 + t (cos p - sin q 0.615 / 0.436) and Cr' = 128 + t (sin p 0.436 / 0.615 + cos q),
// the table's expressions with the scale factors cancelled.
HueTurn HueTurnOf(double t, int16_t hue, int32_t low, int32_t high, const uint16_t* table) {
  const SineCosine turn = ExactSineCosine(hue * kPi / 180);
  HueTurn result{false, {}, {}, {}, {}, low, high};
  result.exact = FindTurn(t * turn.cosine, -t * turn.sine * 0.615 / 0.436, 8, low, high, table,
                          result.cbHigh, result.cbLow) &&
                 FindTurn(t * turn.sine * 0.436 / 0.615, t * turn.cosine, 0, low, high, table,
                          result.crHigh, result.crLow);
  return result;
}

void BuildSaturationTables(const SaturationSettings& settings, SaturationTables& tables,
                           bool withHue) {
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
  BuildYCbCrTables(settings, g, t, low, highLuma, highChroma, tables);
  tables.hueTurn = HueTurn{false, {}, {}, {}, {}, low, highChroma};
  if (withHue) {
    BuildHueTable(t, settings.hue, low, highChroma, tables.hue);
    tables.hue[65536] = 0;
    tables.hueTurn = HueTurnOf(t, settings.hue, low, highChroma, tables.hue);
  }
}
