/*
 * Formats and draws the progress of a run. ProgressMeter holds the start time and the expected
 * count; Update passes them with the current counts to ProgressText and redraws one terminal line
 * in place, and Clear wipes it before other text is printed. ExpectedFrames supplies the total
 * that decides whether a share and a remaining time can be shown.
 */
#include "tovra/cli_progress.h"

#include <cmath>

namespace tovra {

namespace {

constexpr auto kRedrawInterval = std::chrono::milliseconds(250);

}  // namespace

std::string ClockText(double seconds) {
  // Rounds to whole seconds first, so 59.6 gives "1:00"; a negative time counts as 0.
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

std::string ProgressText(int64_t framesIn, int64_t framesOut, int64_t expected, double seconds) {
  const double fps = seconds > 0 ? framesOut / seconds : 0;
  std::string line = "frame " + std::to_string(framesOut);
  // An estimated length can fall short of the real one: past it, the count stands alone.
  const bool known = expected > 0 && framesOut <= expected;
  if (known) {
    line +=
        "/" + std::to_string(expected) + " (" + std::to_string(framesOut * 100 / expected) + "%)";
  }
  char speed[64];
  std::snprintf(speed, sizeof speed, ", %lld in, %.1f fps", static_cast<long long>(framesIn), fps);
  line += speed;
  if (known && fps > 0) line += ", " + ClockText((expected - framesOut) / fps) + " left";
  return line;
}

int64_t ExpectedFrames(int64_t chainCount, int64_t inputEstimate, double rateRatio) {
  if (chainCount >= 0) return chainCount;
  // Written as a negated test so that a NaN ratio is refused too. An estimate of 1000 at a ratio
  // of 0.5 gives 500.
  if (inputEstimate < 0 || !(rateRatio > 0)) return -1;
  return std::llround(static_cast<double>(inputEstimate) * rateRatio);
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
  // lastDraw_ begins at the start time, so a run shorter than the interval draws nothing.
  if (now - lastDraw_ < kRedrawInterval) return;
  lastDraw_ = now;
  const std::string line = ProgressText(framesIn, framesOut, expected_, seconds());
  // Returns to the first column and erases the old line, so a shorter text leaves no remains.
  // There is no newline, hence the flush.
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
