// The fast forms of Sat/Hue/Bright/Contr's tables against their definitions: the hue table
// against the per-entry trigonometry, and the YCbCr steps that the vector code evaluates.
#include "filters/colour/saturation_tables.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "filters/colour/exact_sincos.h"

namespace {

// The hue table entry as defined, before and after rounding; `nearTie` when a value lies so
// close to a rounding boundary that the last bits of a maths library decide it.
struct Defined {
  int cb, cr;
  bool nearTie;
};
Defined HueByDefinition(double t, int hue, int low, int high, int cb, int cr) {
  const double u = (cb - 128) / 224.0 * 0.436 * 2;
  const double v = (cr - 128) / 224.0 * 0.615 * 2;
  const double m = t * std::sqrt(u * u + v * v);
  const double a = std::atan2(v, u) + hue * 3.1415926535 / 180;
  const double x = std::clamp<double>(128 + std::cos(a) * m * 0.5 / 0.436 * 224, low, high);
  const double y = std::clamp<double>(128 + std::sin(a) * m * 0.5 / 0.615 * 224, low, high);
  auto near = [](double z) { return std::abs(z + 0.5 - std::round(z + 0.5)) < 1e-9; };
  return {static_cast<int>(std::floor(x + 0.5)), static_cast<int>(std::floor(y + 0.5)),
          near(x) || near(y)};
}

TEST(SaturationTables, HueTableEqualsTheTrigonometryAwayFromRoundingTies) {
  struct Case {
    int saturation, hue;
    bool fullRange;
  };
  const Case cases[] = {{0, 0, true},   {0, 180, false},   {50, 37, false}, {-30, -90, true},
                        {0, 360, true}, {120, 271, false}, {0, -359, true}};
  std::vector<uint16_t> table(65536);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "saturation " << c.saturation << " hue " << c.hue);
    const double t = 1 + c.saturation / 100.0;
    const int low = c.fullRange ? 0 : 16, high = c.fullRange ? 255 : 240;
    BuildHueTable(t, static_cast<int16_t>(c.hue), low, high, table.data());
    int ties = 0;
    for (int cb = 0; cb < 256; ++cb) {
      for (int cr = 0; cr < 256; ++cr) {
        const Defined want = HueByDefinition(t, c.hue, low, high, cb, cr);
        const int gotCb = table[cb * 256 + cr] >> 8, gotCr = table[cb * 256 + cr] & 0xFF;
        if (want.nearTie) {
          ++ties;
          EXPECT_LE(std::abs(gotCb - want.cb), 1);
          EXPECT_LE(std::abs(gotCr - want.cr), 1);
        } else {
          ASSERT_EQ(gotCb, want.cb) << cb << "," << cr;
          ASSERT_EQ(gotCr, want.cr) << cb << "," << cr;
        }
      }
    }
    EXPECT_LT(ties, 700);  // ties come from whole and half steps of chroma, never most entries
  }
}

TEST(SaturationTables, SineAndCosineAgreeWithTheLibraryToTheLastFewBits) {
  for (int degrees = -720; degrees <= 720; degrees += 7) {
    const double radians = degrees * 3.1415926535 / 180;
    const SineCosine exact = ExactSineCosine(radians);
    EXPECT_NEAR(exact.sine, std::sin(radians), 2e-15) << degrees;
    EXPECT_NEAR(exact.cosine, std::cos(radians), 2e-15) << degrees;
  }
}

TEST(SaturationTables, YCbCrStepsAreExactForEveryDialogSettingTheyCover) {
  // The vector code evaluates the step; it must equal the table, and cover the settings people
  // use: saturation and contrast from -100 to +157, any brightness, both ranges.
  auto tables = std::make_unique<SaturationTables>();
  for (bool fullRange : {false, true}) {
    for (int percent = -100; percent <= 157; percent += 3) {
      for (int brightness = -255; brightness <= 255; brightness += 17) {
        const SaturationSettings settings{
            static_cast<int16_t>(percent), 0,     static_cast<int16_t>(brightness),
            static_cast<int16_t>(percent), false, fullRange};
        BuildSaturationTables(settings, *tables, false);
        ASSERT_TRUE(tables->lumaMap.exact) << percent << " " << brightness;
        ASSERT_TRUE(tables->chromaMap.exact) << percent;
      }
    }
  }
  BuildSaturationTables({20, 0, 5, 10, true, false}, *tables, false);
  EXPECT_TRUE(tables->chromaMap.exact);
  EXPECT_EQ(tables->chroma[0], 128);
  // Beyond 16-bit products the step is not used.
  BuildSaturationTables({300, 0, 0, 300, false, false}, *tables, false);
  EXPECT_FALSE(tables->lumaMap.exact);
}

TEST(SaturationTables, RgbStepsAreExactForEveryDialogSetting) {
  // The vector code evaluates the tables' products: exact for every saturation and contrast
  // from -100 to +100 at the brightness extremes, in colour and in black and white; not used
  // past 16-bit sums.
  auto tables = std::make_unique<SaturationTables>();
  for (int contrast = -100; contrast <= 100; ++contrast) {
    for (int saturation = -100; saturation <= 100; saturation += 3) {
      for (int brightness : {-255, 7, 255}) {
        const SaturationSettings settings{static_cast<int16_t>(saturation), 0,
                                          static_cast<int16_t>(brightness),
                                          static_cast<int16_t>(contrast)};
        BuildSaturationTables(settings, *tables, false);
        ASSERT_TRUE(tables->rgbSteps.colour && tables->rgbSteps.grey)
            << saturation << " " << contrast << " " << brightness;
      }
    }
  }
  BuildSaturationTables({400, 0, 0, 250, false, false}, *tables, false);
  EXPECT_FALSE(tables->rgbSteps.colour);
  EXPECT_FALSE(tables->rgbSteps.grey);
  for (int contrast = -100; contrast <= 100; ++contrast) {
    for (int brightness : {-255, 7, 255}) {
      BuildSaturationTables(
          {0, 0, static_cast<int16_t>(brightness), static_cast<int16_t>(contrast), true, false},
          *tables, false);
      ASSERT_TRUE(tables->rgbSteps.grey) << "grey " << contrast << " " << brightness;
      // Grey weights in k[0..2] and nothing in the others: no colour matrix.
      ASSERT_EQ(tables->rgbSteps.colour, contrast == -100) << contrast;
    }
  }
}

}  // namespace
