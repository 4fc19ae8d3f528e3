// A drawing as a list of shapes, in pixels from the top left: what the timeline plots are made
// of before they become SVG text or a PNG picture.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace tovra {

struct PlotColor {
  uint8_t r = 0, g = 0, b = 0;
};

struct PlotRect {
  double x, y, width, height;
  PlotColor color;
  double opacity = 1;
};

struct PlotLine {
  std::vector<std::pair<double, double>> points;
  PlotColor color;
  double width = 1;
};

struct PlotText {
  double x, y;  // the left end of the baseline
  std::string text;
  PlotColor color;
  double size = 12;
};

// Drawn in this order: rectangles, lines, texts.
struct PlotScene {
  double width = 0, height = 0;
  PlotColor background{255, 255, 255};
  std::vector<PlotRect> rects;
  std::vector<PlotLine> lines;
  std::vector<PlotText> texts;
};

}  // namespace tovra
