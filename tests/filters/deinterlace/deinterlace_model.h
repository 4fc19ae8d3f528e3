// The byte rules of Deinterlace's blend, three-tap blend and interpolation, written out plainly
// as the model the filter's output is checked against, on rows given in buffer order.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/frame_records.h"

namespace deinterlace_model {

struct Cpu {
  const char* name;
  int32_t flags;  // cpuFlags
  bool mmx;       // mmxEnabled
};

// The flag combinations whose results differ, and the vector paths each of them takes.
inline const Cpu kCpus[] = {
    {"none", 0, false},
    {"MMX", CpuMmx, true},
    {"integer SSE", CpuMmx | CpuIntegerSse, true},
    {"integer SSE without MMX", CpuIntegerSse, false},
    {"SSE2", CpuMmx | CpuIntegerSse | CpuSse | CpuSse2, true},
    {"SSE2 without MMX", CpuSse2, false},
};

using Rows = std::vector<std::vector<uint8_t>>;

struct Rules {
  bool rgb32;   // XRGB8888 or the legacy bitmap
  bool planar;  // a plane of a planar format or Y8
  Cpu cpu;

  static Rules For(int32_t format, const Cpu& cpu) {
    return {format == XRGB8888, format == Y8 || format >= YUV444Planar, cpu};
  }

  bool RoundingUnit() const { return (cpu.flags & (CpuIntegerSse | CpuSse2)) != 0; }
  bool RoundsUp(size_t rowBytes) const { return RoundingUnit() && !(planar && rowBytes % 4 != 0); }
  bool ClearsX() const { return rgb32 && !cpu.mmx && !RoundingUnit(); }
  bool ThreeTapFiltersX(size_t rowBytes, bool fileMode) const {
    return !fileMode && (cpu.mmx || (cpu.flags & CpuSse2) != 0) && !(planar && rowBytes % 4 != 0);
  }

  std::vector<uint8_t> Average(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) const {
    std::vector<uint8_t> out(a.size());
    const int up = RoundsUp(a.size()) ? 1 : 0;
    for (size_t i = 0; i < a.size(); ++i)
      out[i] = rgb32 && i % 4 == 3 && ClearsX() ? 0 : static_cast<uint8_t>((a[i] + b[i] + up) >> 1);
    return out;
  }

  std::vector<uint8_t> ThreeTap(const std::vector<uint8_t>& a, const std::vector<uint8_t>& m,
                                const std::vector<uint8_t>& c, bool fileMode) const {
    std::vector<uint8_t> out(a.size());
    const bool filterX = ThreeTapFiltersX(a.size(), fileMode);
    for (size_t i = 0; i < a.size(); ++i)
      out[i] = rgb32 && i % 4 == 3 && !filterX
                   ? m[i]
                   : static_cast<uint8_t>((a[i] + 2 * m[i] + c[i] + 2) >> 2);
    return out;
  }

  // One plane after `mode` (1 to 4; any other mode leaves it as it is).
  Rows Apply(const Rows& in, int mode, bool fileMode) const {
    Rows out = in;
    const int32_t rows = static_cast<int32_t>(in.size());
    for (int32_t y = 0; y < rows; ++y) {
      const bool inner = y > 0 && y + 1 < rows;
      switch (mode) {
        case 1:
          if (y + 1 < rows) out[y] = Average(in[y], in[y + 1]);
          break;
        case 2:
          if (inner) out[y] = ThreeTap(in[y - 1], in[y], in[y + 1], fileMode);
          break;
        case 3:
          if (inner && y % 2 == 0) out[y] = Average(in[y - 1], in[y + 1]);
          break;
        case 4:
          if (inner && y % 2 == 1) out[y] = Average(in[y - 1], in[y + 1]);
          break;
        default:
          break;
      }
    }
    return out;
  }
};

}  // namespace deinterlace_model
