/*
 * Draws an IVTC analysis as lines, rectangles and texts in a PlotScene: two stacked panels of
 * per-frame curves over a common frame axis, with bands for dropped frames and marks for
 * deinterlaced pictures. The height is fixed and the width follows the length of the clip; xOf
 * maps a frame number to its column for curves, bands, marks and labels alike. The panel lambda
 * scales its series together by ScaleTop, and StepFor spaces both the grid lines and the frame
 * labels.
 */
#include "tovra/ivtc_plot.h"

#include <algorithm>
#include <cmath>

namespace tovra {

namespace {

constexpr double kLeft = 70, kRight = 20, kTop = 50, kPanelHeight = 180, kGap = 50;
constexpr double kMarkRow = 14;  // the row of deinterlace marks under the second panel
constexpr PlotColor kInk{40, 40, 40}, kGrid{225, 225, 225}, kFrameBox{160, 160, 160};
constexpr PlotColor kBottomField{31, 119, 180}, kTopField{44, 160, 44}, kOwnComb{214, 39, 40},
    kPrevComb{148, 103, 189}, kDropped{255, 127, 14}, kDeinterlaced{140, 86, 75};

struct Series {
  uint64_t FrameMeasures::*field;
  PlotColor color;
  const char* label;
};

// The top of a panel's scale: a little above nearly all values, so that one scene cut does not
// flatten the rest (values above it are drawn at the top).
double ScaleTop(const IvtcAnalysis& analysis, const Series* series, int count) {
  // Takes the value 98 percent up the sorted order, over all the panel's series together. 100
  // frames and two series give 200 values and index 196, so at most three values lie above it
  // before the extra tenth is added. An empty or all-zero set returns 1, because the panel divides
  // by the result.
  std::vector<double> values;
  for (const AnalyzedFrame& frame : analysis.frames)
    for (int s = 0; s < count; ++s)
      values.push_back(static_cast<double>(frame.measures.*series[s].field));
  if (values.empty()) return 1;
  const size_t at = values.size() * 98 / 100;
  std::nth_element(values.begin(), values.begin() + at, values.end());
  const double top = values[at] * 1.1;
  return top > 0 ? top : 1;
}

// 1, 2, 5, 10, 20, 50 ... giving at most about ten steps over `span`.
double StepFor(double span) {
  // A span of 250 tries 1, 2, 5, 10 and 20, which give more than ten steps, and settles on 50. The
  // result is at least 1.
  double step = 1;
  for (;;) {
    for (const double m : {1.0, 2.0, 5.0})
      if (span / (step * m) <= 10) return step * m;
    step *= 10;
  }
}

std::string Short(double value) {
  char text[32];
  if (value >= 1e9)
    std::snprintf(text, sizeof text, "%.3gG", value / 1e9);
  else if (value >= 1e6)
    std::snprintf(text, sizeof text, "%.3gM", value / 1e6);
  else if (value >= 1e3)
    std::snprintf(text, sizeof text, "%.3gk", value / 1e3);
  else
    std::snprintf(text, sizeof text, "%.3g", value);
  return text;
}

}  // namespace

PlotScene IvtcTimeline(const IvtcAnalysis& analysis) {
  const auto frames = static_cast<double>(std::max<size_t>(analysis.frames.size(), 1));
  // Three pixels a frame within limits: 100 frames are stretched to 600 pixels, 6 each, and 20000
  // are squeezed into 30000, 1.5 each.
  const double plotWidth = std::clamp(frames * 3, 600.0, 30000.0);
  const double step = plotWidth / frames;  // pixels per frame
  PlotScene scene;
  scene.width = kLeft + plotWidth + kRight;
  scene.height = kTop + 2 * kPanelHeight + kGap + kMarkRow + 45;
  const int64_t firstFrame = analysis.frames.empty() ? 0 : analysis.frames.front().frame;
  // The half puts x in the middle of the frame's column, so bands and marks take off step / 2 to
  // start at its left edge.
  auto xOf = [&](int64_t frame) { return kLeft + (frame - firstFrame + 0.5) * step; };

  scene.texts.push_back({kLeft, 20, "IVTC: " + analysis.settingsLine, kInk, 13});
  scene.texts.push_back({kLeft, 36, analysis.input + " as " + analysis.format, kInk, 11});

  const Series fields[] = {{&FrameMeasures::bottom, kBottomField, "bottom field difference"},
                           {&FrameMeasures::top, kTopField, "top field difference"}};
  const Series combs[] = {{&FrameMeasures::ownComb, kOwnComb, "comb total (own fields)"},
                          {&FrameMeasures::prevComb, kPrevComb, "comb total (with previous)"}};
  const double panelTops[2] = {kTop, kTop + kPanelHeight + kGap};

  // Dropped frames: a band over both panels.
  for (const AnalyzedGroup& group : analysis.groups) {
    if (group.dropped >= 5) continue;
    const double x = xOf(group.firstFrame + group.dropped) - step / 2;
    for (const double top : panelTops)
      scene.rects.push_back({x, top, step, kPanelHeight, kDropped, 0.35});
  }
  // Deinterlaced pictures: a mark under the second panel at the frame the picture shows.
  const double markTop = panelTops[1] + kPanelHeight + 3;
  // A picture whose frame is -1 has no place on the axis. Beyond 30000 frames step falls below one
  // pixel, and max keeps the mark from getting thinner than that.
  for (const AnalyzedGroup& group : analysis.groups)
    for (int k = 0; k < 4; ++k)
      if (IsDeinterlaced(group.words[k]) && group.pictureFrames[k] >= 0)
        scene.rects.push_back({xOf(group.pictureFrames[k]) - step / 2, markTop, std::max(step, 1.0),
                               kMarkRow - 4, kDeinterlaced, 1});

  auto panel = [&](double top, const Series* series, int count) {
    const double scaleTop = ScaleTop(analysis, series, count);
    const double valueStep = StepFor(scaleTop);
    for (double v = 0; v <= scaleTop; v += valueStep) {
      // y grows downwards, so zero lies on the panel's lower edge and scaleTop on its upper one.
      const double y = top + kPanelHeight - v / scaleTop * kPanelHeight;
      scene.lines.push_back({{{kLeft, y}, {kLeft + plotWidth, y}}, kGrid, 1});
      scene.texts.push_back({4, y + 4, Short(v), kInk, 10});
    }
    scene.lines.push_back({{{kLeft, top},
                            {kLeft + plotWidth, top},
                            {kLeft + plotWidth, top + kPanelHeight},
                            {kLeft, top + kPanelHeight},
                            {kLeft, top}},
                           kFrameBox,
                           1});
    double legendX = kLeft + plotWidth;
    // Legend entries are placed from the right edge leftwards, 190 pixels each, so going through
    // the series backwards leaves them in reading order.
    for (int s = count; s-- > 0;) {
      PlotLine line{{}, series[s].color, 1.2};
      for (const AnalyzedFrame& frame : analysis.frames) {
        const double value =
            std::min(static_cast<double>(frame.measures.*series[s].field), scaleTop);
        line.points.emplace_back(xOf(frame.frame),
                                 top + kPanelHeight - value / scaleTop * kPanelHeight);
      }
      scene.lines.push_back(std::move(line));
      legendX -= 190;
      scene.rects.push_back({legendX, top - 12, 10, 10, series[s].color, 1});
      scene.texts.push_back({legendX + 14, top - 3, series[s].label, kInk, 11});
    }
  };
  panel(panelTops[0], fields, 2);
  panel(panelTops[1], combs, 2);

  // Frame numbers under the marks, and the legend of the marks.
  const double axisY = markTop + kMarkRow + 12;
  const double frameStep = StepFor(frames);
  // f counts from the start of the analysis, not from frame 0 of the clip; 100 frames get a label
  // at every tenth.
  for (double f = 0; f < frames; f += frameStep) {
    const auto frame = firstFrame + static_cast<int64_t>(f);
    scene.lines.push_back(
        {{{xOf(frame), markTop + kMarkRow - 2}, {xOf(frame), markTop + kMarkRow + 2}}, kInk, 1});
    scene.texts.push_back({xOf(frame) - 6, axisY, std::to_string(frame), kInk, 10});
  }
  scene.rects.push_back({kLeft, axisY + 8, 10, 10, kDropped, 0.6});
  scene.texts.push_back({kLeft + 14, axisY + 17, "dropped frame", kInk, 11});
  scene.rects.push_back({kLeft + 130, axisY + 8, 10, 10, kDeinterlaced, 1});
  scene.texts.push_back({kLeft + 144, axisY + 17, "deinterlaced picture", kInk, 11});
  scene.texts.push_back({kLeft + plotWidth - 40, axisY + 17, "frame", kInk, 11});
  return scene;
}

}  // namespace tovra
