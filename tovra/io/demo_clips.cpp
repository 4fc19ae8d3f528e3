#include "tovra/io/demo_clips.h"

#include <algorithm>
#include <cstdlib>

#include "platform/frame_records.h"

namespace tovra {

namespace {

// One film frame at 24 fps is 5 ticks of 1/120 s, one field at 60 fields per second 2 ticks.
constexpr int64_t kFilmTicks = 5;
constexpr int64_t kFieldTicks = 2;

struct Yuv {
  uint8_t y, u, v;
};

uint32_t Hash(uint32_t a, uint32_t b, uint32_t c) {
  uint32_t h = a * 0x9E3779B1u ^ (b + 0x7F4A7C15u) * 0x85EBCA77u ^ (c + 0x165667B1u) * 0xC2B2AE3Du;
  h ^= h >> 15;
  h *= 0x2C1B3C6Du;
  h ^= h >> 12;
  return h;
}

// A value moving back and forth between 0 and span, `speed` per tick.
int32_t Bounce(int64_t time, int32_t speed, int32_t span) {
  const int64_t p = (time * speed) % (2 * span);
  return static_cast<int32_t>(p < span ? p : 2 * span - p);
}

// A burnt-in subtitle: rows of blocky glyphs in the middle of the bottom band, changing every
// four seconds.
bool SubtitlePixel(int32_t x, int32_t y, int64_t time) {
  constexpr int32_t kTop = kDemoHeight - kDemoBandRows + 14, kRows = 24;
  constexpr int32_t kLeft = 190, kRight = kDemoWidth - 190, kCell = 12;
  if (y < kTop || y >= kTop + kRows || x < kLeft || x >= kRight) return false;
  const int32_t cell = (x - kLeft) / kCell, cx = (x - kLeft) % kCell, cy = y - kTop;
  const uint32_t line = static_cast<uint32_t>(time / 480);
  if (Hash(static_cast<uint32_t>(cell), line, 7) % 7 == 0) return false;  // a space
  if (cx >= 10 || cy < 2 || cy >= 22) return false;
  const uint32_t glyph = Hash(static_cast<uint32_t>(cell), line, 11);
  const int bit = (cx / 2) + 5 * ((cy - 2) / 5);  // 5 x 4 blocks of 2 x 5 pixels
  return (glyph >> bit) & 1;
}

// Where the moving things are at one moment.
struct Scene {
  int64_t time;
  int32_t ballX, ballY;  // ball: radius 44, bouncing across the picture and up and down
  int32_t barX;          // bar: 24 pixels wide, sweeping right to left
};

Scene SceneAt(int64_t time) {
  return {time, 60 + Bounce(time, 4, kDemoWidth - 120),
          kDemoBandRows + 60 + Bounce(time, 1, kDemoHeight - 2 * kDemoBandRows - 120),
          kDemoWidth - 40 - Bounce(time, 3, kDemoWidth - 80)};
}

Yuv ScenePixel(int32_t x, int32_t y, const Scene& scene) {
  const int64_t time = scene.time;
  const bool band = y < kDemoBandRows || y >= kDemoHeight - kDemoBandRows;
  if (band) {
    if (SubtitlePixel(x, y, time)) return {235, 128, 128};
    const uint32_t noise =
        Hash(static_cast<uint32_t>(x), static_cast<uint32_t>(y), static_cast<uint32_t>(time)) % 14;
    return {static_cast<uint8_t>(16 + noise), 128, 128};
  }
  const int32_t dx = x - scene.ballX, dy = y - scene.ballY;
  if (dx * dx + dy * dy <= 44 * 44) return {static_cast<uint8_t>(200 - (dx + dy) / 4), 60, 160};
  if (std::abs(x - scene.barX) < 12) return {225, 110, 140};
  // Background: slanted stripes drifting to the right over a vertical colour ramp.
  const int64_t stripe = ((x - time * 2 + y / 2) % 64 + 64) % 64;
  const auto ramp =
      static_cast<uint8_t>(90 + (y - kDemoBandRows) * 70 / (kDemoHeight - 2 * kDemoBandRows));
  const uint8_t luma = stripe < 32 ? 70 : 130;
  return {luma, static_cast<uint8_t>(ramp + 10), static_cast<uint8_t>(200 - ramp / 2)};
}

}  // namespace

std::optional<DemoKind> DemoKindFromName(const std::string& name) {
  if (name == "demo:telecine") return DemoKind::Telecine;
  if (name == "demo:interlaced") return DemoKind::Interlaced;
  return std::nullopt;
}

bool IsDemoName(const std::string& name) { return name.rfind("demo:", 0) == 0; }

FieldSources TelecineFieldSources(int64_t frame) {
  static constexpr int kTop[5] = {0, 1, 1, 2, 3};
  static constexpr int kBottom[5] = {0, 1, 2, 3, 3};
  const int64_t group = frame / 5, phase = frame % 5;
  return {4 * group + kTop[phase], 4 * group + kBottom[phase]};
}

void RenderDemoScene(int64_t time, Frame& picture) {
  const Scene scene = SceneAt(time);
  for (int32_t y = 0; y < kDemoHeight; ++y) {
    uint8_t* luma = picture.Row(0, y);
    for (int32_t x = 0; x < kDemoWidth; ++x) luma[x] = ScenePixel(x, y, scene).y;
  }
  for (int32_t cy = 0; cy < kDemoHeight / 2; ++cy) {
    uint8_t* cb = picture.Row(1, cy);
    uint8_t* cr = picture.Row(2, cy);
    for (int32_t cx = 0; cx < kDemoWidth / 2; ++cx) {
      const Yuv pixel = ScenePixel(2 * cx, 2 * cy, scene);
      cb[cx] = pixel.u;
      cr[cx] = pixel.v;
    }
  }
}

DemoSource::DemoSource(DemoKind kind, int64_t frames, FrameSpacing spacing)
    : kind_(kind), spacing_(spacing) {
  info_.width = kDemoWidth;
  info_.height = kDemoHeight;
  info_.format = YUV420Planar;
  info_.rate = {30000, 1001};
  info_.frameCount = frames;
  info_.interlace = 't';
  info_.colorSpace = AVCOL_SPC_SMPTE170M;
  info_.colorRange = AVCOL_RANGE_MPEG;
  info_.origin = kind == DemoKind::Telecine ? "demo:telecine" : "demo:interlaced";
}

const Frame& DemoSource::Picture(int64_t time) {
  for (const Cached& cached : cache_)
    if (cached.time == time) return cached.picture;
  if (cache_.size() >= 3) cache_.erase(cache_.begin());
  Frame picture(YUV420Planar, kDemoWidth, kDemoHeight);
  RenderDemoScene(time, picture);
  cache_.push_back({time, std::move(picture)});
  return cache_.back().picture;
}

std::optional<Frame> DemoSource::Next() {
  if (next_ >= info_.frameCount) return std::nullopt;
  const int64_t v = next_++;
  int64_t topTime, bottomTime;
  if (kind_ == DemoKind::Telecine) {
    const FieldSources fields = TelecineFieldSources(v);
    topTime = fields.top * kFilmTicks;
    bottomTime = fields.bottom * kFilmTicks;
  } else {
    topTime = 2 * v * kFieldTicks;
    bottomTime = (2 * v + 1) * kFieldTicks;
  }
  // Take the reference before the second lookup may evict it: copy the top field's rows first.
  Frame frame(YUV420Planar, kDemoWidth, kDemoHeight, spacing_);
  const Frame* top = &Picture(topTime);
  for (int32_t y = 0; y < kDemoHeight; y += 2)
    std::copy_n(top->Row(0, y), kDemoWidth, frame.Row(0, y));
  // Chroma rows alternate fields as in interlaced 4:2:0: even rows top, odd rows bottom.
  for (int plane = 1; plane <= 2; ++plane)
    for (int32_t y = 0; y < kDemoHeight / 2; y += 2)
      std::copy_n(top->Row(plane, y), kDemoWidth / 2, frame.Row(plane, y));
  const Frame* bottom = &Picture(bottomTime);
  for (int32_t y = 1; y < kDemoHeight; y += 2)
    std::copy_n(bottom->Row(0, y), kDemoWidth, frame.Row(0, y));
  for (int plane = 1; plane <= 2; ++plane)
    for (int32_t y = 1; y < kDemoHeight / 2; y += 2)
      std::copy_n(bottom->Row(plane, y), kDemoWidth / 2, frame.Row(plane, y));
  return frame;
}

}  // namespace tovra
