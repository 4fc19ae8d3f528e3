// A PlotScene as an SVG document or a PNG file (drawn with cairo).
#pragma once

#include <string>

#include "tovra/plot_scene.h"

namespace tovra {

std::string SvgOf(const PlotScene& scene);
// Throws std::runtime_error when the picture cannot be made or written.
void WritePlotPng(const PlotScene& scene, const std::string& path);

}  // namespace tovra
