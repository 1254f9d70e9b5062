#pragma once
// What a chart is made of, by the names callers know from chart kits: data
// sets with series, renderers with per-series drawing, axes, plots, legend
// and the chart itself. Plain values: a caller fills them in and hands them
// to the renderer (chart_renderer.h), which draws them into a PNG file.

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace kits::chart {

struct Colour {
  int red = 0, green = 0, blue = 0;
};

// An area's outline and fill.
struct FillAreaDraw {
  Colour outline{255, 255, 255};
  Colour fill{255, 255, 255};
};

struct Pen {
  Colour colour;
  double width = 1;
};

// Chooses the colour of the grid line at each label step of an axis.
class LabelColourer {
 public:
  virtual ~LabelColourer() = default;
  virtual Colour GetColour(int step) const {
    (void)step;
    return Colour{192, 192, 192};
  }
};

struct NumberAxis {
  double margin_low = 0, margin_high = 0;  // pixels kept free at each end
  bool integer_values = false;
  double min = 0, max = 100;  // fixed bounds
  int label_count = 5;
  std::string title;
  Colour label_text_colour{0, 0, 0};
  Colour title_colour{0, 0, 0};
  double title_font_size = 12;
  bool title_bold = true;
  double label_font_size = 10;
  Pen label_pen{{0, 0, 0}, 1};  // the axis line and its ticks
  std::shared_ptr<LabelColourer> label_colourer = std::make_shared<LabelColourer>();
};

struct CategoryAxis {
  double margin_low = 0, margin_high = 0;
};

struct Legend {
  bool shown = false;
  FillAreaDraw background;
  double symbol_text_gap = 2;
  double margin = 2;
};

struct Chart {
  std::string title;
  FillAreaDraw background;
};

// Bar charts: categories along the bottom, one bar per series in each.
struct CategorySerie {
  std::string name;
  std::vector<double> values;  // one per category
};

struct CategorySimpleDataset {
  std::vector<std::string> labels;
  std::vector<CategorySerie> series;
};

struct BarRenderer {
  double bar_width = 25;  // pixels; the bars of one category stand side by side
  double serie_gap = 0;
  double base = 0;
  std::vector<FillAreaDraw> serie_draws;  // per series
};

struct BarPlot {
  CategorySimpleDataset dataset;
  BarRenderer renderer;
  NumberAxis value_axis;  // on the left
  CategoryAxis category_axis;  // at the bottom
  FillAreaDraw background;
  bool vertical_axis_grid = true;  // horizontal lines at the value axis's labels
  Legend legend;
};

// Line charts: points (x, y) joined in order.
struct XYSerie {
  std::string name;
  std::vector<std::pair<double, double>> points;
};

struct XYLineRenderer {
  std::vector<Pen> serie_pens;  // per series
};

struct XYPlot {
  std::vector<XYSerie> series;
  XYLineRenderer renderer;
  NumberAxis left_axis;
  NumberAxis bottom_axis;
  FillAreaDraw background;  // the data area
  bool vertical_axis_grid = true;
};

}  // namespace kits::chart
