// The performance scores page: a column per scenario and one for the
// overall rating; rows of scenario ratings, per-iteration ratings and the
// calibration system's scores; at the bottom two bar charts that set this
// system's ratings beside the calibration values.
#include <cmath>
#include <vector>

#include "core/tables/project.h"
#include "core/tables/scenario.h"
#include "core/tables/scores.h"
#include "platform/numbers.h"
#include "report/charts/report_charts.h"
#include "report/pages/page_builders.h"
#include "report/pages/page_markup.h"
#include "report/pages/score_table.h"

namespace report {
namespace {

// Feeds the charts; the calibration row writes the same number as literal text, so a change must
// be made in both places.
constexpr double kCalibrationScore = 1000.0;
const kits::chart::Colour kThisSystemColour{0, 112, 192};
const kits::chart::Colour kCalibrationColour{192, 0, 0};

// The short chart label of a scenario; one the report has no short name
// for is labelled with its abbreviation, so every value has its label.
std::string ChartLabel(const ScoreColumn& scenario) {
  // Compares with the name as read from the scenario table, not a translated one, so the match
  // does not depend on the user's language.
  if (scenario.name == "Productivity") return "PR";
  if (scenario.name == "Creativity") return "CR";
  if (scenario.name == "Responsiveness") return "RE";
  return scenario.abbr;
}

// The span has to cover the whole table: the label column, one column per scenario and the overall
// column.
void AddSpacerRow(core::Xml2Node tbody, const RowColour& colour, int span) {
  tbody.AddChild("tr").AddAttribute("bgcolor", colour.Html()).AddChild("td", "&nbsp;")
      .AddAttribute("colspan", platform::FormatInt(span));
}

void AddChartCell(core::Xml2Node row, const std::string& picture, int colspan, const RowColour& colour,
                  bool fixed_image_size, const std::string& width) {
  core::Xml2Node cell = row.AddChild("td");
  cell.AddAttribute("colspan", platform::FormatInt(colspan)).AddAttribute("align", "center")
      .AddAttribute("valign", "center").AddAttribute("bgcolor", colour.Html());
  core::Xml2Node image = cell.AddChild("img");
  image.AddAttribute("src", picture);
  // Without a fixed size the markup gives no dimensions for the picture; with one, the height is
  // the same for both charts and the width comes from the caller.
  if (fixed_image_size) image.AddAttribute("width", width).AddAttribute("height", "133");
  image.AddAttribute("align", "center");
}

}  // namespace

namespace Results {

// Works in two stages. It first decides from the stored scores whether there is anything to show,
// and returns an empty text if not. It then writes the table from top to bottom, collecting the
// chart labels and values on the way, and draws the charts last, because they need those values
// and the row colour reached by then.
std::string BuildPerformanceScoresPage(int project_id, double width_factor, bool fixed_image_size) {
  // Rounded once here, so the test for a missing rating and the printed number rest on the same
  // value.
  const long long overall = RoundScore(core::Scores::GetOverallPerformance(project_id));
  std::vector<ScoreColumn> scenarios;
  for (const std::string& abbr : core::Project::GetScenarioList(project_id)) {
    // The name stays empty for now; it is looked up further down, once the page is known to be
    // needed.
    scenarios.push_back({core::Scenario::GetIdByAbbr(abbr), abbr, std::string()});
  }
  bool scenario_scored = false;
  for (const ScoreColumn& scenario : scenarios) {
    // A scenario counts as scored from 1 upward before rounding, so 0.9 does not count. One such
    // scenario is enough.
    if (std::trunc(core::Scores::GetScenarioPerformance(project_id, scenario.id)) >= 1) {
      scenario_scored = true;
      break;
    }
  }
  // Either an overall rating or one scored scenario keeps the page.
  if (!scenario_scored && overall < 1) return std::string();
  // Without scenarios there are no columns to size or charts to draw.
  if (scenarios.empty()) return std::string();

  const int n = static_cast<int>(scenarios.size());
  // Decides four things together: the overall text, its calibration cell, whether the second chart
  // is drawn and how many columns the first one spans.
  const bool overall_present = overall >= 1;
  const std::string overall_text = overall_present ? platform::FormatInt(overall) : "N/A";
  const int iterations = core::Project::GetIterations(project_id);
  for (ScoreColumn& scenario : scenarios) scenario.name = core::Scenario::GetName(scenario.id, 0);

  MarkupPage page;
  const double w = PageWidth(width_factor);
  page.body().AddChild("h2", Label("Performance Scores"));
  page.body().AddChild("br");
  core::Xml2Node table = page.body().AddChild("table");
  table.AddAttribute("border", "0").AddAttribute("cellspacing", "1").AddAttribute("cellpadding", "5")
      .AddAttribute("align", "left").AddAttribute("width", WidthText(w));
  // All of the project's scenarios are shown here, so both counts are n.
  AddScoreColumns(table, w, n, n);
  core::Xml2Node tbody = table.AddChild("tbody");
  RowColour colour;

  std::vector<std::string> chart_labels;
  std::vector<double> chart_values;

  // Labels and values are matched by position; both lists are filled in the order of the
  // scenarios, so neither loop may skip one.
  for (const ScoreColumn& scenario : scenarios) chart_labels.push_back(ChartLabel(scenario));
  AddScoreHeadingRows(tbody, colour, scenarios, "Overall Rating");
  colour.Flip();

  // Scenario rating row; the overall cell spans it and up to three iterations.
  core::Xml2Node row = tbody.AddChild("tr");
  row.AddChild("td", Label("Scenario Rating")).AddAttribute("align", "left").AddAttribute("valign", "center")
      .AddAttribute("bgcolor", colour.Html());
  for (const ScoreColumn& scenario : scenarios) {
    const long long rating = RoundScore(core::Scores::GetScenarioPerformance(project_id, scenario.id));
    AddBoldCell(row, platform::FormatInt(rating), "#0070c0").AddAttribute("align", "center")
        .AddAttribute("valign", "center").AddAttribute("bgcolor", colour.Html());
    // The chart gets the rounded rating, so the bar stands for the same number as the cell.
    chart_values.push_back(static_cast<double>(rating));
  }
  AddBoldCell(row, overall_text, "#0070c0", "24").AddAttribute("align", "center").AddAttribute("valign", "center")
      .AddAttribute("bgcolor", colour.Html()).AddAttribute("rowspan", platform::FormatInt(OverallRowSpan(iterations)));
  colour.Flip();

  // Iteration rows (the conditioning pass, iteration 0, is not shown).
  for (int i = 1; i <= iterations; ++i) {
    row = tbody.AddChild("tr");
    row.AddChild("td", IterationLabel(i)).AddAttribute("align", "left").AddAttribute("bgcolor", colour.Html());
    for (const ScoreColumn& scenario : scenarios) {
      const double score = core::Scores::GetSubscenarioPerformance(project_id, scenario.id, 0, i);
      row.AddChild("td", platform::FormatInt(RoundScore(score))).AddAttribute("align", "center")
          .AddAttribute("valign", "center").AddAttribute("bgcolor", colour.Html());
    }
    // The overall cell reaches down to iteration 3 at most, so later rows need their own empty
    // last cell. With 5 iterations, rows 4 and 5 get one.
    if (i >= 4) row.AddChild("td").AddAttribute("bgcolor", colour.Html());
    // Flipping after each row keeps the shades alternating whatever the number of iterations.
    colour.Flip();
  }

  AddSpacerRow(tbody, colour, n + 2);
  colour.Flip();

  // Calibration row.
  row = tbody.AddChild("tr");
  AddBoldCell(row, Label("Calibration"), "#c00000").AddAttribute("align", "left").AddAttribute("bgcolor", colour.Html());
  for (int i = 0; i < n; ++i) {
    AddBoldCell(row, "1000", "#c00000").AddAttribute("align", "center").AddAttribute("valign", "center")
        .AddAttribute("bgcolor", colour.Html());
  }
  AddBoldCell(row, overall_present ? "1000" : "N/A", "#c00000").AddAttribute("align", "center")
      .AddAttribute("valign", "center").AddAttribute("bgcolor", colour.Html());
  colour.Flip();

  // There is no flip from here on: both spacer rows, the chart cells and the chart background
  // share one colour, so the pictures blend into the table.
  AddSpacerRow(tbody, colour, n + 2);
  AddSpacerRow(tbody, colour, n + 2);

  // Chart row. A single scenario gets an empty second category, so that
  // its bars do not fill the whole chart.
  row = tbody.AddChild("tr");
  // The empty label also makes RenderComparisonChart set the calibration to 0 for this category,
  // so neither series shows a bar there. n itself stays 1, and the spans below still fit the
  // table.
  if (n == 1) {
    chart_labels.push_back(std::string());
    chart_values.push_back(0);
  }
  const kits::chart::Colour background{colour.red(), colour.green(), colour.blue()};
  // Each category gets 175 pixels: three scenarios give 525, and a single one gives 350 because of
  // its empty companion.
  const int chart_width = n == 1 ? 350 : 175 * n;
  const std::string scenario_chart =
      RenderComparisonChart(chart_labels, chart_values, chart_width, 300, n == 1 ? 175 : 60, kCalibrationScore,
                            background, kThisSystemColour, kCalibrationColour, 25);
  // The spans add up to n + 2 in both cases: n here and 2 for the overall chart, or the full width
  // when that chart is missing. The placed width is scaled from the pixels: 525 gives 278.85,
  // written as 278, and 350 gives 182.
  AddChartCell(row, scenario_chart, overall_present ? n : n + 2, colour, fixed_image_size,
               WidthText((chart_width - 18) * 0.55));
  if (overall_present) {
    // A single rating again gets an empty second category with value 0, as in the one-scenario
    // chart above.
    const std::string overall_chart =
        RenderComparisonChart({Label("Overall Rating"), std::string()}, {static_cast<double>(overall), 0.0}, 265, 300,
                              60, kCalibrationScore, background, kThisSystemColour, kCalibrationColour, 25);
    AddChartCell(row, overall_chart, 2, colour, fixed_image_size, "135");
  }
  return page.Text();
}

}  // namespace Results
}  // namespace report
