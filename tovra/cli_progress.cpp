#include "tovra/cli_progress.h"

#include <cmath>

namespace tovra {

namespace {

constexpr auto kRedrawInterval = std::chrono::milliseconds(250);

}  // namespace

std::string ClockText(double seconds) {
  const auto total = static_cast<int64_t>(std::llround(seconds < 0 ? 0 : seconds));
  char text[32];
  if (total >= 3600)
    std::snprintf(text, sizeof text, "%lld:%02lld:%02lld", static_cast<long long>(total / 3600),
                  static_cast<long long>(total / 60 % 60), static_cast<long long>(total % 60));
  else
    std::snprintf(text, sizeof text, "%lld:%02lld", static_cast<long long>(total / 60),
                  static_cast<long long>(total % 60));
  return text;
}

ProgressMeter::ProgressMeter(bool enabled, int64_t expected, FILE* out)
    : enabled_(enabled),
      expected_(expected),
      out_(out),
      start_(std::chrono::steady_clock::now()),
      lastDraw_(start_) {}

double ProgressMeter::seconds() const {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
}

void ProgressMeter::Update(int64_t framesIn, int64_t framesOut) {
  if (!enabled_) return;
  const auto now = std::chrono::steady_clock::now();
  if (now - lastDraw_ < kRedrawInterval) return;
  lastDraw_ = now;
  const double elapsed = seconds();
  const double fps = elapsed > 0 ? framesOut / elapsed : 0;
  std::string line = "frame " + std::to_string(framesOut);
  if (expected_ >= 0) line += "/" + std::to_string(expected_);
  char speed[64];
  std::snprintf(speed, sizeof speed, "  (in %lld)  %.1f fps", static_cast<long long>(framesIn),
                fps);
  line += speed;
  if (expected_ > 0 && fps > 0 && framesOut <= expected_)
    line += "  ETA " + ClockText((expected_ - framesOut) / fps);
  std::fprintf(out_, "\r\033[K%s", line.c_str());
  std::fflush(out_);
  drawn_ = true;
}

void ProgressMeter::Clear() {
  if (!drawn_) return;
  std::fprintf(out_, "\r\033[K");
  std::fflush(out_);
  drawn_ = false;
}

}  // namespace tovra
