/*
 * Draws bar and line charts with cairo and pango into an image in memory and writes it out as a
 * PNG file. Both entry points check the size, paint the frame, measure titles and labels to find
 * the data area, draw axes and data inside it, and save last. Place turns axis values into pixels
 * for ticks, bars and points alike, so they line up. AxisLabelValues supplies the same labels for
 * measuring and for drawing, so the room kept at the left fits the text put there.
 */
#include "kits/chart/chart_renderer.h"

#include <cairo.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

#include "platform/files.h"

namespace kits::chart {
namespace {

// Deleters for unique_ptr; each gives back the one reference its creator returned.
struct SurfaceFree {
  void operator()(cairo_surface_t* s) const { cairo_surface_destroy(s); }
};
struct ContextFree {
  void operator()(cairo_t* cr) const { cairo_destroy(cr); }
};

// A rectangle in pixels, with y growing downwards from the top of the picture.
struct Box {
  double x = 0, y = 0, w = 0, h = 0;
};

// Colours hold 0 to 255, while cairo wants 0 to 1.
void SetColour(cairo_t* cr, const Colour& c) { cairo_set_source_rgb(cr, c.red / 255.0, c.green / 255.0, c.blue / 255.0); }

// The outline lies inside the box, so a box on whole pixels stays crisp.
void FillArea(cairo_t* cr, const FillAreaDraw& draw, const Box& box) {
  cairo_rectangle(cr, box.x, box.y, box.w, box.h);
  SetColour(cr, draw.fill);
  cairo_fill(cr);
  // Below one pixel the outline's width or height would turn negative, so such a box gets its fill
  // alone.
  if (box.w < 1 || box.h < 1) return;
  // A line one pixel wide covers whole pixels when its centre lies on a half. A box at x 10, 25
  // wide, is stroked from 10.5 to 34.5 and so fills the columns 10 and 34.
  cairo_rectangle(cr, box.x + 0.5, box.y + 0.5, box.w - 1, box.h - 1);
  SetColour(cr, draw.outline);
  cairo_set_line_width(cr, 1);
  cairo_stroke(cr);
}

// Text drawn with the host's default sans face; only sizes and places matter.
class Text {
 public:
  // Lays the text out once, so the size measured here is the size Draw paints.
  Text(cairo_t* cr, const std::string& text, double size, bool bold) : layout_(pango_cairo_create_layout(cr)) {
    PangoFontDescription* description = pango_font_description_from_string("Sans");
    // An absolute size is in pixels and does not depend on the font resolution, as a size in
    // points would.
    pango_font_description_set_absolute_size(description, size * PANGO_SCALE);
    pango_font_description_set_weight(description, bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
    pango_layout_set_font_description(layout_, description);
    // The layout has taken its own copy of the description.
    pango_font_description_free(description);
    pango_layout_set_text(layout_, text.c_str(), -1);
    int w = 0, h = 0;
    pango_layout_get_pixel_size(layout_, &w, &h);
    width_ = w;
    height_ = h;
  }
  // The object owns one reference to the layout; copying is deleted so that it is not released
  // twice.
  ~Text() { g_object_unref(layout_); }
  Text(const Text&) = delete;
  Text& operator=(const Text&) = delete;
  double width() const { return width_; }
  double height() const { return height_; }
  // x and y are the top left corner of the text, not its baseline.
  void Draw(cairo_t* cr, double x, double y, const Colour& colour) const {
    SetColour(cr, colour);
    cairo_move_to(cr, x, y);
    pango_cairo_show_layout(cr, layout_);
  }

 private:
  PangoLayout* layout_;
  double width_ = 0, height_ = 0;
};

// Text of a label: 12.5 reads "12.50", or a rounded whole number on an integer axis. snprintf cuts
// a huge value to fit the buffer.
std::string AxisLabel(const NumberAxis& axis, double value) {
  char text[64];
  if (axis.integer_values)
    std::snprintf(text, sizeof text, "%.0f", value);
  else
    std::snprintf(text, sizeof text, "%.2f", value);
  return text;
}

// Where a value of the axis lies along [from, to] (pixels), after its margins.
double Place(const NumberAxis& axis, double value, double from, double to) {
  const double span = axis.max - axis.min;
  // Values beyond the axis are held at its ends, and an axis without a span puts everything at its
  // low end.
  const double fraction = span > 0 ? std::clamp((value - axis.min) / span, 0.0, 1.0) : 0.0;
  const double direction = to >= from ? 1 : -1;
  // The direction lets margins point inwards whichever way the axis runs. With from 300, to 100,
  // both margins 10 and a quarter of the span, start is 290, end is 110 and the result 245.
  const double start = from + direction * axis.margin_low, end = to - direction * axis.margin_high;
  return start + (end - start) * fraction;
}

// Must use the font size and weight that DrawLeftAxis draws with, or the labels would not fit the
// room.
double LabelsWidth(cairo_t* cr, const NumberAxis& axis) {
  double widest = 0;
  for (double value : AxisLabelValues(axis))
    widest = std::max(widest, Text(cr, AxisLabel(axis, value), axis.label_font_size, false).width());
  return widest;
}

// The vertical axis at the left of the data area, its labels, title and grid.
void DrawLeftAxis(cairo_t* cr, const NumberAxis& axis, const Box& data, bool grid) {
  const std::vector<double> values = AxisLabelValues(axis);
  for (size_t step = 0; step < values.size(); ++step) {
    const double value = values[step];
    // Runs from the bottom edge to the top, since pixels grow downwards; the added half keeps the
    // grid line crisp.
    const double y = std::round(Place(axis, value, data.y + data.h, data.y)) + 0.5;
    if (grid) {
      // A caller may have cleared the colourer; the fallback is the grey its default gives.
      SetColour(cr, axis.label_colourer ? axis.label_colourer->GetColour(static_cast<int>(step)) : Colour{192, 192, 192});
      cairo_set_line_width(cr, 1);
      cairo_move_to(cr, data.x, y);
      cairo_line_to(cr, data.x + data.w, y);
      cairo_stroke(cr);
    }
    Text label(cr, AxisLabel(axis, value), axis.label_font_size, false);
    // Right-aligned, ending 6 pixels before the axis, and centred on the grid line's height.
    label.Draw(cr, data.x - 6 - label.width(), y - label.height() / 2, axis.label_text_colour);
  }
  // Drawn after the grid so that the axis line covers where the grid lines start.
  SetColour(cr, axis.label_pen.colour);
  cairo_set_line_width(cr, axis.label_pen.width);
  cairo_move_to(cr, data.x + 0.5, data.y);
  cairo_line_to(cr, data.x + 0.5, data.y + data.h);
  cairo_stroke(cr);
  if (!axis.title.empty()) {
    Text title(cr, axis.title, axis.title_font_size, axis.title_bold);
    cairo_save(cr);
    // Turned by a quarter, the title runs upwards from this origin, so it starts half its width
    // below the middle. With the data area from 20 to 220 and a title 60 wide, it runs from 150 up
    // to 90, around 120.
    cairo_translate(cr, 2, data.y + data.h / 2 + title.width() / 2);
    cairo_rotate(cr, -M_PI / 2);
    title.Draw(cr, 0, 0, axis.title_colour);
    cairo_restore(cr);
  }
}

void DrawBottomLine(cairo_t* cr, const Pen& pen, const Box& data) {
  SetColour(cr, pen.colour);
  cairo_set_line_width(cr, pen.width);
  cairo_move_to(cr, data.x, data.y + data.h - 0.5);
  cairo_line_to(cr, data.x + data.w, data.y + data.h - 0.5);
  cairo_stroke(cr);
}

// Room a title takes across its axis, with a gap of 4; for the turned left title this is a width.
double TitleHeight(cairo_t* cr, const NumberAxis& axis) {
  return axis.title.empty() ? 0 : Text(cr, axis.title, axis.title_font_size, axis.title_bold).height() + 4;
}

// Owns the picture while it is drawn. The surface is declared before the context because the
// context is made from it, and members are destroyed in reverse order.
class Canvas {
 public:
  // When cairo cannot make the surface it returns one in an error state, not null; the encoding in
  // Save then fails and reports it.
  Canvas(int width, int height)
      : surface_(cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height)), cr_(cairo_create(surface_.get())) {}
  cairo_t* cr() const { return cr_.get(); }
  // Encodes in memory first, so a failed encoding never leaves a file.
  bool Save(const std::string& path, std::string* error) {
    cairo_surface_flush(surface_.get());
    std::string png;
    // Cairo hands over the PNG in pieces, so each is appended. The lambda captures nothing, as it
    // must convert to a C callback; the string travels as the closure.
    const auto collect = [](void* closure, const unsigned char* data, unsigned int length) {
      static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
      return CAIRO_STATUS_SUCCESS;
    };
    if (cairo_surface_write_to_png_stream(surface_.get(), collect, &png) != CAIRO_STATUS_SUCCESS) {
      *error = "cannot encode the chart picture " + path;
      return false;
    }
    // Written in place (the file may be one its caller holds), every call's
    // answer read, the close's too, and made again when the disk refuses.
    const platform::Status written = platform::WriteFileInPlaceWithTries(path, png, 0600);
    if (written.ok()) return true;
    // A failed write may have left part of a picture behind.
    std::remove(path.c_str());
    *error = "cannot write the chart picture: " + written.message();
    return false;
  }

 private:
  std::unique_ptr<cairo_surface_t, SurfaceFree> surface_;
  std::unique_ptr<cairo_t, ContextFree> cr_;
};

// Draws the chart's background and title; returns the area left for the plot.
Box DrawChartFrame(cairo_t* cr, const Chart& chart, int width, int height) {
  Box all{0, 0, double(width), double(height)};
  FillArea(cr, chart.background, all);
  if (chart.title.empty()) return all;
  Text title(cr, chart.title, 14, true);
  title.Draw(cr, (width - title.width()) / 2, 4, Colour{0, 0, 0});
  // Keeps 4 pixels above and below the title: one 20 high in a picture of 400 leaves 372, starting
  // at 28.
  return Box{0, title.height() + 8, all.w, all.h - title.height() - 8};
}

// Bounds each side to 10000, which at 4 bytes a pixel limits the picture to 400 MB.
bool CheckSize(int width, int height, std::string* error) {
  if (width > 0 && height > 0 && width <= 10000 && height <= 10000) return true;
  *error = "a chart needs a positive size";
  return false;
}

// Draws the legend at the right, vertically centred; returns its width.
double DrawLegend(cairo_t* cr, const BarPlot& plot, const Box& area) {
  const Legend& legend = plot.legend;
  const auto& series = plot.dataset.series;
  // Zero width leaves the whole area to the data.
  if (!legend.shown || series.empty()) return 0;
  const double symbol = 10, pad = 4;
  double text_w = 0, line_h = symbol;
  for (const auto& serie : series) {
    Text t(cr, serie.name, 10, false);
    text_w = std::max(text_w, t.width());
    line_h = std::max(line_h, t.height());
  }
  // With a text width of 40 and the default gap and margin of 2, the box is 8 + 10 + 2 + 40 = 60
  // wide and the function returns 64.
  const double w = 2 * pad + symbol + legend.symbol_text_gap + text_w;
  const double h = 2 * pad + line_h * series.size();
  Box box{area.x + area.w - w - legend.margin, area.y + (area.h - h) / 2, w, h};
  FillArea(cr, legend.background, box);
  for (size_t i = 0; i < series.size(); ++i) {
    const double y = box.y + pad + i * line_h;
    // A series without a draw of its own gets the default, white on white, here as in the bars.
    const FillAreaDraw draw = i < plot.renderer.serie_draws.size() ? plot.renderer.serie_draws[i] : FillAreaDraw{};
    FillArea(cr, draw, Box{box.x + pad, y + (line_h - symbol) / 2, symbol, symbol});
    Text(cr, series[i].name, 10, false).Draw(cr, box.x + pad + symbol + legend.symbol_text_gap, y, Colour{0, 0, 0});
  }
  return w + 2 * legend.margin;
}

}  // namespace

std::vector<double> AxisLabelValues(const NumberAxis& axis) {
  const int count = std::max(1, axis.label_count);
  const double span = axis.max - axis.min;
  // One label at the low end, also for a reversed, empty or NaN span; this also keeps the division
  // below from dividing by zero.
  if (count == 1 || !(span > 0) || !std::isfinite(span)) return {axis.min};
  const double even = span / (count - 1);
  std::vector<double> values;
  // The tolerance accepts steps that miss a whole number just by rounding error.
  const bool whole_steps = std::fabs(even - std::round(even)) < 1e-9 && std::fabs(axis.min - std::round(axis.min)) < 1e-9;
  if (!axis.integer_values || whole_steps) {
    // The last label is the bound itself, free of rounding error: 0 to 100 with 5 labels gives 0,
    // 25, 50, 75, 100.
    for (int i = 0; i < count; ++i) values.push_back(i == count - 1 ? axis.max : axis.min + even * i);
    return values;
  }
  // Whole numbers cannot stand at fractional steps: the step grows to the
  // next of 1, 2, 5, 10, 20, 50, ... and the labels run from the lowest
  // whole value as far as the axis goes.
  double step = 1;
  // For 0 to 10 with 5 labels the even step is 2.5, so 1 and 2 are passed over, 5 is taken and the
  // labels are 0, 5, 10.
  for (double scale = 1; step < even; scale *= 10) {
    for (double nice : {1.0, 2.0, 5.0}) {
      step = nice * scale;
      if (step >= even) break;
    }
  }
  const double first = std::ceil(axis.min);
  // The tolerance keeps a label that falls on the upper bound, and the cap ends the loop on huge
  // axes. An axis without a whole number, such as 0.2 to 0.8, gets no labels.
  for (double value = first; value <= axis.max + 1e-9 && values.size() < 1000; value += step) values.push_back(value);
  return values;
}

bool RenderBarChart(const Chart& chart, const BarPlot& plot, int width, int height, const std::string& png_path,
                    std::string* error) {
  if (!CheckSize(width, height, error)) return false;
  const auto& labels = plot.dataset.labels;
  // The bar loop indexes the values by category, so the lengths must agree before anything is
  // drawn.
  for (const auto& serie : plot.dataset.series) {
    if (serie.values.size() != labels.size()) {
      *error = "series '" + serie.name + "' does not have one value per category";
      return false;
    }
  }
  Canvas canvas(width, height);
  cairo_t* cr = canvas.cr();
  const Box area = DrawChartFrame(cr, chart, width, height);
  const double legend_w = DrawLegend(cr, plot, area);
  const NumberAxis& axis = plot.value_axis;
  const double label_h = Text(cr, "Ag", axis.label_font_size, false).height();
  const double left = area.x + TitleHeight(cr, axis) + LabelsWidth(cr, axis) + 8;
  // The frame's area starts at x 0, so left serves both as a position and as the width already
  // used.
  Box data{left, area.y + 5, area.w - legend_w - left - 5, area.h - 5 - label_h - 8};
  if (data.w < 1 || data.h < 1) {
    *error = "the chart is too small for its axes";
    return false;
  }
  FillArea(cr, plot.background, data);
  DrawLeftAxis(cr, axis, data, plot.vertical_axis_grid);

  const size_t n = labels.size(), series = plot.dataset.series.size();
  const double start = data.x + plot.category_axis.margin_low;
  // Each category gets an equal share of the width between the margins; without categories there
  // is nothing to divide by.
  const double slot = n > 0 ? std::max(0.0, data.w - plot.category_axis.margin_low - plot.category_axis.margin_high) / n : 0;
  const auto& r = plot.renderer;
  // The test for zero matters because series is unsigned and series - 1 would wrap.
  const double group = series * r.bar_width + (series > 0 ? (series - 1) * r.serie_gap : 0);
  for (size_t c = 0; c < n; ++c) {
    // With start 50 and slot 100 the first centre is 100. Two bars 25 wide with a gap of 5 make a
    // group of 55, so they begin at 72.5 and 102.5, rounded to 73 and 103.
    const double centre = start + (c + 0.5) * slot;
    for (size_t s = 0; s < series; ++s) {
      const double raw = plot.dataset.series[s].values[c];
      const double value = std::isfinite(raw) ? raw : 0;
      // A bar spans from the base to its value, so one below the base hangs down from it.
      const double top = Place(axis, std::max(value, r.base), data.y + data.h, data.y);
      const double bottom = Place(axis, std::min(value, r.base), data.y + data.h, data.y);
      // A bar that rounds to no height is left out, outline included.
      if (std::round(bottom) - std::round(top) < 1) continue;
      const FillAreaDraw draw = s < r.serie_draws.size() ? r.serie_draws[s] : FillAreaDraw{};
      const double left = std::round(centre - group / 2 + s * (r.bar_width + r.serie_gap));
      FillArea(cr, draw, Box{left, std::round(top), std::round(r.bar_width), std::round(bottom) - std::round(top)});
    }
    Text label(cr, labels[c], axis.label_font_size, false);
    label.Draw(cr, centre - label.width() / 2, data.y + data.h + 4, axis.label_text_colour);
  }
  // Comes after the bars, whose lower edges would otherwise cover it.
  DrawBottomLine(cr, axis.label_pen, data);
  return canvas.Save(png_path, error);
}

bool RenderLineChart(const Chart& chart, const XYPlot& plot, int width, int height, const std::string& png_path,
                     std::string* error) {
  if (!CheckSize(width, height, error)) return false;
  Canvas canvas(width, height);
  cairo_t* cr = canvas.cr();
  const Box area = DrawChartFrame(cr, chart, width, height);
  const NumberAxis& y_axis = plot.left_axis;
  const NumberAxis& x_axis = plot.bottom_axis;
  const double label_h = Text(cr, "Ag", x_axis.label_font_size, false).height();
  const double left = area.x + TitleHeight(cr, y_axis) + LabelsWidth(cr, y_axis) + 8;
  // The last label is centred on its tick near the right edge, so half its width may stick out.
  const double right_room = LabelsWidth(cr, x_axis) / 2 + 5;
  Box data{left, area.y + 8, area.w - left - right_room, area.h - 8 - label_h - 8 - TitleHeight(cr, x_axis)};
  if (data.w < 1 || data.h < 1) {
    *error = "the chart is too small for its axes";
    return false;
  }
  FillArea(cr, plot.background, data);
  DrawLeftAxis(cr, y_axis, data, plot.vertical_axis_grid);
  // Time-axis labels under their ticks.
  for (double value : AxisLabelValues(x_axis)) {
    const double x = std::round(Place(x_axis, value, data.x, data.x + data.w)) + 0.5;
    SetColour(cr, x_axis.label_pen.colour);
    cairo_set_line_width(cr, x_axis.label_pen.width);
    // Ticks hang 4 pixels below the data area and the labels start one pixel further down.
    cairo_move_to(cr, x, data.y + data.h);
    cairo_line_to(cr, x, data.y + data.h + 4);
    cairo_stroke(cr);
    Text label(cr, AxisLabel(x_axis, value), x_axis.label_font_size, false);
    label.Draw(cr, x - label.width() / 2, data.y + data.h + 5, x_axis.label_text_colour);
  }
  DrawBottomLine(cr, x_axis.label_pen, data);
  if (!x_axis.title.empty()) {
    Text title(cr, x_axis.title, x_axis.title_font_size, x_axis.title_bold);
    title.Draw(cr, data.x + (data.w - title.width()) / 2, data.y + data.h + label_h + 10, x_axis.title_colour);
  }
  // Place already holds points inside the area; the clip cuts the part of a wide pen that would
  // spill over the edge. The restore below lifts it.
  cairo_save(cr);
  cairo_rectangle(cr, data.x, data.y, data.w, data.h);
  cairo_clip(cr);
  for (size_t s = 0; s < plot.series.size(); ++s) {
    const auto& points = plot.series[s].points;
    if (points.empty()) continue;
    // Without a pen of its own a series is drawn in black, one pixel wide.
    const Pen pen = s < plot.renderer.serie_pens.size() ? plot.renderer.serie_pens[s] : Pen{};
    SetColour(cr, pen.colour);
    cairo_set_line_width(cr, pen.width);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    for (size_t i = 0; i < points.size(); ++i) {
      // A value that is not finite counts as 0, so the line stays joined.
      const double y_value = std::isfinite(points[i].second) ? points[i].second : 0;
      const double x = Place(x_axis, points[i].first, data.x, data.x + data.w);
      const double y = Place(y_axis, y_value, data.y + data.h, data.y);
      if (i == 0)
        cairo_move_to(cr, x, y);
      else
        cairo_line_to(cr, x, y);
    }
    // One stroke for the whole series, so the round joins apply at each inner point; a single
    // point leaves no mark.
    cairo_stroke(cr);
  }
  cairo_restore(cr);
  return canvas.Save(png_path, error);
}

}  // namespace kits::chart
