// IVTC's output: the group's pictures built from plan words, mapped onto five outputs by the
// output mode, and the two deinterlacers for pictures that still comb.
#include <algorithm>
#include <cstring>

#include "filters/deinterlace/comb_map.h"
#include "filters/telecine/ivtc.h"

namespace {

constexpr int kGroup = 5;

}  // namespace

// Output position o shows picture P_min(o, 3); in Stable telecine positions 2 and 3 weave the
// previous picture's top field with the current picture's bottom field. Picture k is built into
// work picture k % 2, so the previous one is still there.
void TOVRA_IVTC::WriteOutput(const FramePlanes& destination, uint32_t frame) {
  const uint8_t o = outputPosition;
  const bool manual = settings.manualMode && FindRange(sequence, firstFrame + frame) >= 0;
  const bool progressive = settings.outputMode == Progressive;
  const int k = std::min<int>(o, 3);
  const uint16_t word = manual ? manualWords[k] : decision.words[k];
  const bool intoWork = !progressive && o >= 1 && o <= 3;
  uint8_t* current = work[k % 2].data;
  const bool processed =
      !(word & kShowAsIs) &&
      ((word & kDeinterlaceFrame) || settings.outputFiltering || (word & kDeinterlaceWeave));
  if (progressive && !processed) {
    // Progressive output never reads a picture back: a plain one goes straight from its frames.
    const uint8_t* bottom = history[SlotOf(word & 15, manual)].frame.data;
    const uint8_t* top = history[SlotOf(word >> 4 & 15, manual)].frame.data;
    CopyFields(word & kShowAsIs ? bottom : top, bottom, destination);
  } else {
    RenderWord(word, manual, intoWork, current);
    if (progressive || o == 0 || o == 1 || o == 4)
      CopyPicture(current, destination);
    else
      CopyFields(work[(k + 1) % 2].data, current, destination);
  }
  previousOutputManual = manual;
  if (++outputPosition == kGroup) outputPosition = 0;
}

// Manual words name group positions, automatic ones history slots.
int TOVRA_IVTC::SlotOf(int value, bool manual) const {
  return manual ? static_cast<int>((groupFirst + static_cast<uint32_t>(value)) % kSlots) : value;
}

void TOVRA_IVTC::RenderWord(uint16_t word, bool manual, bool intoWork, uint8_t* target) const {
  const int low = SlotOf(word & 15, manual), high = SlotOf(word >> 4 & 15, manual);
  const uint8_t* bottom = history[low].frame.data;
  const uint8_t* top = history[high].frame.data;
  if (word & kShowAsIs) {
    std::memcpy(target, bottom, frameBytes);
  } else if (word & kDeinterlaceFrame) {
    Deinterlace(low, low, settings.deinterlaceThreshold, false, intoWork, target);
  } else if (settings.outputFiltering || (word & kDeinterlaceWeave)) {
    const bool filtering = settings.outputFiltering;
    Deinterlace(low, high,
                filtering ? settings.outputFilterThreshold : settings.deinterlaceThreshold,
                filtering && settings.yOnly, intoWork, target);
  } else {
    WeaveStored(top, bottom, target);
  }
}

// Rows at even distance from the bottom row form the bottom field, the others the top field.
void TOVRA_IVTC::WeaveStored(const uint8_t* top, const uint8_t* bottom, uint8_t* target) const {
  size_t start = 0;
  for (int plane = 0; plane < planeCount; ++plane) {
    const auto rowBytes = static_cast<size_t>(storedShape[plane].rowBytes);
    for (int32_t row = 0; row < storedShape[plane].rows; ++row) {
      const size_t at = start + rowBytes * static_cast<size_t>(row);
      std::memcpy(target + at, (row % 2 == 0 ? bottom : top) + at, rowBytes);
    }
    start += rowBytes * static_cast<size_t>(storedShape[plane].rows);
  }
}

void TOVRA_IVTC::CopyPicture(const uint8_t* stored, const FramePlanes& destination) const {
  CopyFields(stored, stored, destination);
}

void TOVRA_IVTC::CopyFields(const uint8_t* top, const uint8_t* bottom,
                            const FramePlanes& destination) const {
  size_t start = 0;
  for (int plane = 0; plane < planeCount; ++plane) {
    const auto storedRow = static_cast<size_t>(storedShape[plane].rowBytes);
    const auto rowBytes = static_cast<size_t>(std::max(shape[plane].rowBytes, 0));
    for (int32_t row = 0; row < shape[plane].rows; ++row) {
      const size_t at = start + storedRow * static_cast<size_t>(row);
      std::memcpy(destination.data[plane] + destination.pitch[plane] * row,
                  (row % 2 == 0 ? bottom : top) + at, rowBytes);
    }
    start += storedRow * static_cast<size_t>(storedShape[plane].rows);
  }
}

// The woven pair (bottom field of record `low`, top field of record `high`) deinterlaced into
// `target`: Standard blends every row; Smart takes the blend only where a combing map says so.
void TOVRA_IVTC::Deinterlace(int low, int high, uint8_t threshold, bool yOnly, bool intoWork,
                             uint8_t* target) const {
  const bool rgbInput = videoMode == ModeXRGB8888 || videoMode == ModeLegacyRgb32;
  if (rgbInput) yOnly = false;
  const bool smart = settings.deinterlaceMode == Smart;
  const bool packedInput = videoMode == ModeYUYV || videoMode == ModeUYVY;
  uint8_t* blended = smart ? blend.data : target;
  const uint8_t* bottom = history[low].frame.data;
  const uint8_t* top = history[high].frame.data;

  size_t start = 0;
  for (int plane = 0; plane < planeCount; ++plane) {
    const auto rowBytes = static_cast<size_t>(storedShape[plane].rowBytes);
    const int32_t rows = storedShape[plane].rows;
    auto woven = [&](int32_t row) {
      return (row % 2 == 0 ? bottom : top) + start + rowBytes * static_cast<size_t>(row);
    };
    const bool weaveOnly = yOnly && plane > 0;  // 4:2:0 chroma with Y only: woven as it is
    // The integer-SSE average rounds up, and so do the SSE2 blocks the standard blend uses
    // into a work picture when its rows are whole blocks.
    const bool roundUp = cpu.integerSse || (!smart && intoWork && cpu.sse2 && rowBytes % 16 == 0);
    const AverageRowsFn average = roundUp ? kernels.averageUp : kernels.averageDown;
    for (int32_t row = 0; row < rows; ++row) {
      uint8_t* out = blended + start + rowBytes * static_cast<size_t>(row);
      const bool edge = row == rows - 1 || (settings.trilinear && row == 0);
      if (weaveOnly || edge)
        std::memcpy(out, woven(row), rowBytes);
      else if (settings.trilinear)
        kernels.trilinear(out, woven(row - 1), woven(row), woven(row + 1), rowBytes);
      else
        average(out, woven(row), woven(row + 1), rowBytes);
      // Packed 4:2:2 with Y only: the chroma bytes of the row itself.
      if (yOnly && packedInput && !edge) {
        const uint8_t* own = woven(row);
        for (size_t i = videoMode == ModeYUYV ? 1 : 0; i < rowBytes; i += 2) out[i] = own[i];
      }
    }
    start += rowBytes * static_cast<size_t>(rows);
  }
  if (!smart) return;

  // The combing map, on RGB (or on the luma bytes with Y only), then the choice per unit.
  const int32_t stride = CombMapStride(width);
  uint8_t* map = deinterlaceMaps[0].data;
  std::memset(map, 0, static_cast<size_t>(stride) * static_cast<size_t>(height));
  const uint8_t* bottomRgb = RgbPicture(low);
  const uint8_t* topRgb = RgbPicture(high);
  const auto rgbBytes = static_cast<size_t>(4) * static_cast<size_t>(width);
  const auto lumaBytes = static_cast<size_t>(storedShape[0].rowBytes);
  for (int32_t row = 1; row + 1 < height; ++row) {
    uint8_t* marks = map + static_cast<size_t>(stride) * static_cast<size_t>(row);
    if (yOnly) {
      const int32_t step = packedInput ? 2 : 1;
      const size_t offset = videoMode == ModeUYVY ? 1 : 0;
      auto luma = [&](int32_t r) {
        return (r % 2 == 0 ? bottom : top) + lumaBytes * static_cast<size_t>(r) + offset;
      };
      MarkCombedBytes(marks, luma(row - 1), luma(row), luma(row + 1), width, step, threshold);
    } else {
      auto rgb = [&](int32_t r) {
        return (r % 2 == 0 ? bottomRgb : topRgb) + rgbBytes * static_cast<size_t>(r);
      };
      MarkCombedRgb32(marks, rgb(row - 1), rgb(row), rgb(row + 1), width, threshold);
    }
  }
  if (!settings.disableMotionMapFiltering)
    FilterCombMap(map, deinterlaceMaps[1].data, width, height, stride);

  auto marked = [&](int32_t row, int32_t x) {
    return x < width && map[static_cast<size_t>(stride) * static_cast<size_t>(row) + x] != 0;
  };
  start = 0;
  for (int plane = 0; plane < planeCount; ++plane) {
    const auto rowBytes = static_cast<size_t>(storedShape[plane].rowBytes);
    const int32_t rows = storedShape[plane].rows;
    for (int32_t row = 0; row < rows; ++row) {
      const size_t at = start + rowBytes * static_cast<size_t>(row);
      const uint8_t* own = (row % 2 == 0 ? bottom : top) + at;
      const uint8_t* mixed = blended + at;
      uint8_t* out = target + at;
      if (plane == 0 && (rgbInput || !packedInput)) {
        const int32_t unit = rgbInput ? 4 : 1;
        for (int32_t x = 0; x < width; ++x)
          std::memcpy(out + unit * x, (marked(row, x) ? mixed : own) + unit * x, unit);
      } else if (plane == 0) {
        for (int32_t pair = 0; 2 * pair < width; ++pair) {
          const bool take = marked(row, 2 * pair) || marked(row, 2 * pair + 1);
          std::memcpy(out + 4 * pair, (take ? mixed : own) + 4 * pair, 4);
        }
      } else {
        // 4:2:0 chroma row 2i follows luma rows 4i and 4i + 2, row 2i + 1 rows 4i + 1, 4i + 3.
        const int32_t first = 4 * (row / 2) + row % 2;
        for (int32_t c = 0; c < storedShape[plane].width; ++c) {
          bool take = false;
          if (!yOnly)
            for (int32_t r : {first, first + 2})
              take = take || (r < height && (marked(r, 2 * c) || marked(r, 2 * c + 1)));
          out[c] = take ? mixed[c] : own[c];
        }
      }
    }
    start += rowBytes * static_cast<size_t>(rows);
  }
}
