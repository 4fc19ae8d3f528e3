/*
 * Draws a plot scene either as SVG text or as a PNG file through cairo. SvgOf and WritePlotPng
 * walk the scene in the same order: background, rectangles, lines, then texts. Later shapes cover
 * earlier ones in both formats, so a change of order in one has to be made in the other as well.
 * The small helpers at the top format numbers, colours and text for the SVG, and set colours for
 * cairo.
 */
#include "tovra/plot_render.h"

#include <cairo.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <stdexcept>

namespace tovra {

namespace {

// Rounds to two decimals and drops what is not needed: 12.50 becomes "12.5" and 100.00 becomes
// "100". The point stops the removal of zeros, so those of the whole part stay.
std::string Number(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f", value);
  std::string out = text;
  while (out.back() == '0') out.pop_back();
  if (out.back() == '.') out.pop_back();
  return out;
}

std::string ColorText(PlotColor c) {
  // Room for '#', six hex digits and the terminator, which holds as long as the components stay
  // within 0 to 255.
  char text[8];
  std::snprintf(text, sizeof text, "#%02x%02x%02x", c.r, c.g, c.b);
  return text;
}

// Handles one character at a time, so the ampersands it writes are not escaped again.
std::string Escaped(const std::string& text) {
  std::string out;
  for (const char c : text) {
    if (c == '<')
      out += "&lt;";
    else if (c == '>')
      out += "&gt;";
    else if (c == '&')
      out += "&amp;";
    else if (c == '"')
      out += "&quot;";
    else
      out += c;
  }
  return out;
}

// Cairo wants components from 0 to 1; dividing by 255.0 rather than 255 avoids integer division.
void SetColor(cairo_t* cr, PlotColor c, double opacity = 1) {
  cairo_set_source_rgba(cr, c.r / 255.0, c.g / 255.0, c.b / 255.0, opacity);
}

}  // namespace

std::string SvgOf(const PlotScene& scene) {
  std::string svg =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" +
      Number(scene.width) + "\" height=\"" + Number(scene.height) + "\" viewBox=\"0 0 " +
      Number(scene.width) + " " + Number(scene.height) + "\">\n";
  // SVG has no background of its own, so a rectangle over the whole area stands in for it.
  svg += "<rect x=\"0\" y=\"0\" width=\"" + Number(scene.width) + "\" height=\"" +
         Number(scene.height) + "\" fill=\"" + ColorText(scene.background) + "\"/>\n";
  for (const PlotRect& r : scene.rects) {
    svg += "<rect x=\"" + Number(r.x) + "\" y=\"" + Number(r.y) + "\" width=\"" + Number(r.width) +
           "\" height=\"" + Number(r.height) + "\" fill=\"" + ColorText(r.color) + "\"";
    // Left out for opaque rectangles, as 1 is the SVG default.
    if (r.opacity < 1) svg += " fill-opacity=\"" + Number(r.opacity) + "\"";
    svg += "/>\n";
  }
  for (const PlotLine& line : scene.lines) {
    svg += "<polyline fill=\"none\" stroke=\"" + ColorText(line.color) + "\" stroke-width=\"" +
           Number(line.width) + "\" points=\"";
    for (size_t i = 0; i < line.points.size(); ++i)
      svg += (i ? " " : "") + Number(line.points[i].first) + "," + Number(line.points[i].second);
    svg += "\"/>\n";
  }
  for (const PlotText& t : scene.texts)
    svg += "<text x=\"" + Number(t.x) + "\" y=\"" + Number(t.y) +
           "\" font-family=\"sans-serif\" font-size=\"" + Number(t.size) + "\" fill=\"" +
           ColorText(t.color) + "\">" + Escaped(t.text) + "</text>\n";
  return svg + "</svg>\n";
}

void WritePlotPng(const PlotScene& scene, const std::string& path) {
  // Rounds up so that a fractional size loses no edge: 640.2 gives 641 pixels.
  const int width = static_cast<int>(std::ceil(scene.width));
  const int height = static_cast<int>(std::ceil(scene.height));
  // Cairo's pictures are at most 32767 pixels on a side.
  if (width <= 0 || height <= 0 || width > 32767 || height > 32767)
    throw std::runtime_error("a plot of " + std::to_string(width) + "x" + std::to_string(height) +
                             " pixels is too large for a PNG; write .svg");
  // The unique_ptr releases the surface on the throwing paths too. RGB24 keeps no transparency, so
  // translucent rectangles are blended into what lies under them.
  const std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)> surface(
      cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height), &cairo_surface_destroy);
  // Cairo reports a failed creation through the status of the surface it returns, not through a
  // null pointer.
  if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS)
    throw std::runtime_error("cannot make a " + std::to_string(width) + "x" +
                             std::to_string(height) + " picture for the plot");
  // Declared after the surface, so it is destroyed before it.
  const std::unique_ptr<cairo_t, decltype(&cairo_destroy)> context(cairo_create(surface.get()),
                                                                   &cairo_destroy);
  cairo_t* cr = context.get();
  SetColor(cr, scene.background);
  cairo_paint(cr);
  for (const PlotRect& r : scene.rects) {
    // The source colour stays set between calls, so each shape sets its own; lines and texts go
    // back to full opacity through the default argument.
    SetColor(cr, r.color, r.opacity);
    cairo_rectangle(cr, r.x, r.y, r.width, r.height);
    cairo_fill(cr);
  }
  for (const PlotLine& line : scene.lines) {
    // The first point is read without a further check below, so a line without points has to be
    // skipped here.
    if (line.points.empty()) continue;
    SetColor(cr, line.color);
    cairo_set_line_width(cr, line.width);
    cairo_move_to(cr, line.points[0].first, line.points[0].second);
    for (size_t i = 1; i < line.points.size(); ++i)
      cairo_line_to(cr, line.points[i].first, line.points[i].second);
    // Stroking also clears the path, so the next line does not join on to this one.
    cairo_stroke(cr);
  }
  cairo_select_font_face(cr, "sans-serif", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
  for (const PlotText& t : scene.texts) {
    SetColor(cr, t.color);
    cairo_set_font_size(cr, t.size);
    // The point is the left end of the baseline, as with x and y of an SVG text element, so both
    // outputs place text alike.
    cairo_move_to(cr, t.x, t.y);
    cairo_show_text(cr, t.text.c_str());
  }
  // Completes pending drawing before the pixels are read for the file.
  cairo_surface_flush(surface.get());
  const cairo_status_t status = cairo_surface_write_to_png(surface.get(), path.c_str());
  if (status != CAIRO_STATUS_SUCCESS) {
    std::remove(path.c_str());  // no half-written picture left behind
    throw std::runtime_error("cannot write " + path + ": " + cairo_status_to_string(status));
  }
}

}  // namespace tovra
