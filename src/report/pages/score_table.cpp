/*
 * Turns scores and energies into display values and writes the columns, rows and cells that score
 * tables are made of. The builders append to the node they are given, so the order of the caller's
 * calls is the order in the table. Widths and heading cells both run label, scenarios, overall;
 * the widths take a count while the heading takes a list, so the two must agree.
 */
#include "report/pages/score_table.h"

#include <algorithm>
#include <cmath>

#include "core/tables/project.h"
#include "core/tables/scenario.h"
#include "core/tables/scores.h"
#include "platform/numbers.h"

namespace report {

long long RoundScore(double score) {
  const double rounded = std::trunc(score + 0.5);
  // NaN and infinity pass through trunc and stop here, since casting them to an integer is
  // undefined. Below 1e15 a double still holds every whole number exactly.
  if (!std::isfinite(rounded) || std::fabs(rounded) > 1e15) return 0;
  return static_cast<long long>(rounded);
}

std::string EnergyText(double watt_hours) { return platform::FormatReal(watt_hours, 2) + " Wh"; }

// 0 iterations give 1, 2 give 3, and 3 or more give 4.
int OverallRowSpan(int iterations) { return std::max(1, std::min(iterations + 1, 4)); }

bool HasEnergyResults(int project_id) {
  // Cutting the fraction means 0.99 Wh counts as no result, and so does a negative value.
  if (std::trunc(core::Scores::GetOverallEnergy(project_id)) >= 1) return true;
  for (const std::string& abbr : core::Project::GetScenarioList(project_id)) {
    const int scenario_id = core::Scenario::GetIdByAbbr(abbr);
    if (std::trunc(core::Scores::GetScenarioEnergy(project_id, scenario_id)) >= 1) return true;
  }
  return false;
}

void AddScoreColumns(core::Xml2Node table, double page_width, int shown, int all_scenarios) {
  core::Xml2Node columns = table.AddChild("colgroup");
  columns.AddChild("col").AddAttribute("width", WidthText(0.18 * page_width));
  for (int i = 0; i < shown; ++i) {
    // The share depends on all scenarios, not on those shown: 3 shown of 6 get 0.1 W each, and the
    // widths then add up to 0.7 W.
    columns.AddChild("col").AddAttribute("width", WidthText((0.6 / all_scenarios) * page_width));
  }
  columns.AddChild("col").AddAttribute("width", WidthText(0.22 * page_width));
}

void AddScoreHeadingRows(core::Xml2Node tbody, const RowColour& colour, const std::vector<ScoreColumn>& columns,
                         const std::string& overall_heading) {
  core::Xml2Node row = tbody.AddChild("tr");
  row.AddChild("td").AddAttribute("bgcolor", colour.Html());
  for (const ScoreColumn& column : columns) {
    core::Xml2Node cell = row.AddChild("td");
    cell.AddAttribute("align", "center").AddAttribute("bgcolor", colour.Html());
    cell.AddChild("font").AddAttribute("size", "12").AddAttribute("color", Results::GetScenarioColour(column.id))
        .AddChild("b", Label(column.name));
  }
  core::Xml2Node heading = row.AddChild("td");
  heading.AddChild("font").AddAttribute("size", "12").AddAttribute("color", "#0070c0")
      .AddChild("b", " " + Label(overall_heading));
  heading.AddAttribute("align", "center").AddAttribute("valign", "center").AddAttribute("bgcolor", colour.Html());

  row = tbody.AddChild("tr");
  row.AddChild("td").AddAttribute("align", "center").AddAttribute("bgcolor", colour.Html());
  for (const ScoreColumn& column : columns) {
    // Empty cells: the background alone repeats the colour of the name above.
    row.AddChild("td").AddAttribute("align", "center").AddAttribute("bgcolor", Results::GetScenarioColour(column.id));
  }
  row.AddChild("td").AddAttribute("align", "center").AddAttribute("bgcolor", "#0070c0");
}

std::string IterationLabel(int iteration) {
  return "&nbsp;&nbsp;" + Label("Iteration") + "&nbsp;" + platform::FormatInt(iteration);
}

core::Xml2Node AddBoldCell(core::Xml2Node row, const std::string& text, const std::string& colour,
                           const std::string& size) {
  core::Xml2Node cell = row.AddChild("td");
  core::Xml2Node font = cell.AddChild("font");
  font.AddAttribute("color", colour);
  if (!size.empty()) font.AddAttribute("size", size);
  font.AddChild("b", text);
  // The cell, not the font, goes back, so the caller can still set its alignment or span.
  return cell;
}

}  // namespace report
