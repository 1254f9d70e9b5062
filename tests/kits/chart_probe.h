#pragma once
// Where one colour lies in a chart picture, read by the independent PNG
// decoder png_probe.py (standard-library python), and the bars it forms.

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "kits/chart/chart_model.h"
#include "support/process.h"
#include "support/test_environment.h"

namespace chart_probe {

struct Column {
  int x, count, top, bottom;
};

struct Probe {
  int width = 0, height = 0;
  std::vector<Column> columns;  // the columns that hold the colour
};

inline Probe ProbeColour(const std::string& png, const kits::chart::Colour& colour) {
  auto result = testing_support::RunProcess({"python3", testing_support::SourceDir() + "/tests/kits/png_probe.py", png,
                                             std::to_string(colour.red), std::to_string(colour.green),
                                             std::to_string(colour.blue)});
  EXPECT_EQ(result.exit_code, 0) << result.errors;
  Probe probe;
  std::istringstream in(result.output);
  in >> probe.width >> probe.height;
  Column c{};
  while (in >> c.x >> c.count >> c.top >> c.bottom) probe.columns.push_back(c);
  return probe;
}

// Runs of adjacent columns at least `min_width` wide: the bars.
struct Bar {
  int left, right, top, bottom;
  int height() const { return bottom - top + 1; }
};

inline std::vector<Bar> Bars(const Probe& probe, int min_width) {
  std::vector<Bar> bars;
  for (const Column& c : probe.columns) {
    if (!bars.empty() && bars.back().right == c.x - 1) {
      bars.back().right = c.x;
      bars.back().top = std::min(bars.back().top, c.top);
      bars.back().bottom = std::max(bars.back().bottom, c.bottom);
    } else {
      bars.push_back({c.x, c.x, c.top, c.bottom});
    }
  }
  std::vector<Bar> wide;
  for (const Bar& b : bars)
    if (b.right - b.left + 1 >= min_width) wide.push_back(b);
  return wide;
}

}  // namespace chart_probe
