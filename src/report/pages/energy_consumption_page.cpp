// The energy consumption page: the energy the machine used per scenario,
// overall and per iteration, beside the calibration system's energies,
// under the name of the power meter that measured them.
#include <vector>

#include "core/tables/project.h"
#include "core/tables/scenario.h"
#include "core/tables/scores.h"
#include "core/tables/settings.h"
#include "platform/numbers.h"
#include "report/pages/page_builders.h"
#include "report/pages/page_markup.h"
#include "report/pages/score_table.h"

namespace report {
namespace Results {

std::string BuildEnergyConsumptionPage(int project_id, double width_factor, bool /*fixed_image_size*/) {
  if (!core::Project::IsEnergyTest(project_id) || !HasEnergyResults(project_id)) return std::string();

  const std::vector<std::string> abbrs = core::Project::GetScenarioList(project_id);
  const int all_scenarios = static_cast<int>(abbrs.size());
  // Scenarios without a calibration energy are not part of the energy test.
  std::vector<ScoreColumn> shown;
  std::vector<double> calibrations;
  for (const std::string& abbr : abbrs) {
    const int id = core::Scenario::GetIdByAbbr(abbr);
    const double calibration = core::Scenario::GetEnergyCalibration(id, 0);
    if (calibration == 0.0) continue;
    shown.push_back({id, abbr, core::Scenario::GetName(id, 0)});
    calibrations.push_back(calibration);
  }
  const int span = static_cast<int>(shown.size()) + 2;
  const double overall = core::Scores::GetOverallEnergy(project_id);
  const std::string overall_text = overall < 0.0 ? "N/A" : EnergyText(overall);
  const int iterations = core::Project::GetIterations(project_id);

  MarkupPage page;
  const double w = PageWidth(width_factor);
  page.body().AddChild("h2", Label("Energy Consumption"));
  AddData(page.body(), "h3", Label("Power Meter") + ": " + core::Settings::GetValue("power_meter_name", project_id));
  page.body().AddChild("br");
  core::Xml2Node table = page.body().AddChild("table");
  table.AddAttribute("border", "0").AddAttribute("cellspacing", "1").AddAttribute("cellpadding", "5")
      .AddAttribute("align", "left").AddAttribute("bgcolor", "#ecf0f1").AddAttribute("width", WidthText(w));
  // Shown columns keep the width of one in all the project's scenarios.
  AddScoreColumns(table, w, static_cast<int>(shown.size()), all_scenarios);
  core::Xml2Node tbody = table.AddChild("tbody");
  RowColour colour;
  AddScoreHeadingRows(tbody, colour, shown, "Overall Energy Consumption");
  colour.Flip();

  // Scenario energy row; the overall cell spans it and up to three iterations.
  core::Xml2Node row = tbody.AddChild("tr");
  core::Xml2Node label = row.AddChild("td");
  label.AddChild("b", Label("Scenario Energy Consumption"));
  label.AddAttribute("align", "left").AddAttribute("bgcolor", colour.Html());
  for (const ScoreColumn& column : shown) {
    AddBoldCell(row, EnergyText(core::Scores::GetScenarioEnergy(project_id, column.id)), "#0070c0")
        .AddAttribute("align", "center").AddAttribute("valign", "center").AddAttribute("bgcolor", colour.Html());
  }
  AddBoldCell(row, overall_text, "#0070c0", "18").AddAttribute("align", "center").AddAttribute("valign", "center")
      .AddAttribute("bgcolor", colour.Html()).AddAttribute("rowspan", platform::FormatInt(OverallRowSpan(iterations)));
  colour.Flip();

  // Iteration rows.
  for (int i = 1; i <= iterations; ++i) {
    row = tbody.AddChild("tr");
    row.AddChild("td", IterationLabel(i)).AddAttribute("align", "left").AddAttribute("bgcolor", colour.Html());
    for (const ScoreColumn& column : shown) {
      row.AddChild("td", EnergyText(core::Scores::GetIterationEnergy(project_id, column.id, i)))
          .AddAttribute("align", "center").AddAttribute("valign", "center").AddAttribute("bgcolor", colour.Html());
    }
    if (i >= 4) row.AddChild("td").AddAttribute("bgcolor", colour.Html());
    colour.Flip();
  }

  // Spacer row.
  tbody.AddChild("tr").AddChild("td", "&nbsp;").AddAttribute("colspan", platform::FormatInt(span))
      .AddAttribute("bgcolor", colour.Html());
  colour.Flip();

  // Calibration row, ending in the sum of the shown calibration energies.
  row = tbody.AddChild("tr");
  AddBoldCell(row, Label("Calibration"), "#c00000").AddAttribute("align", "left").AddAttribute("bgcolor", colour.Html());
  double calibration_sum = 0;
  for (double calibration : calibrations) {
    calibration_sum += calibration;
    AddBoldCell(row, EnergyText(calibration), "#c00000").AddAttribute("align", "center")
        .AddAttribute("valign", "center").AddAttribute("bgcolor", colour.Html());
  }
  AddBoldCell(row, EnergyText(calibration_sum), "#c00000").AddAttribute("align", "center")
      .AddAttribute("valign", "center").AddAttribute("bgcolor", colour.Html());
  return page.Text();
}

}  // namespace Results
}  // namespace report
