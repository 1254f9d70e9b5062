// The energy charts page: the power drawn during the first iteration of
// the Productivity and the Creativity scenarios, one line chart each.
#include "report/pages/energy_charts_page.h"

#include "core/tables/project.h"
#include "core/tables/scenario.h"
#include "report/charts/report_charts.h"
#include "report/pages/page_builders.h"
#include "report/pages/page_markup.h"
#include "report/pages/score_table.h"

namespace report {
namespace {

void AddChartRows(core::Xml2Node tbody, const std::string& scenario_label, const std::string& picture,
                  bool fixed_image_size) {
  Results::AddSpacerRows(tbody, "1", "#ffffff", 2);
  tbody.AddChild("tr").AddChild("td").AddChild(
      "h3", Label(scenario_label) + " (" + Label("Iteration") + " 1)");
  core::Xml2Node cell = tbody.AddChild("tr").AddChild("td");
  cell.AddAttribute("align", "center").AddAttribute("valign", "center");
  core::Xml2Node image = cell.AddChild("img");
  image.AddAttribute("src", picture);
  if (fixed_image_size) image.AddAttribute("width", "528").AddAttribute("height", "264");
  image.AddAttribute("align", "center");
}

}  // namespace

namespace Results {

void AddEnergyCharts(core::Xml2Node parent, int project_id, double width_factor, bool fixed_image_size) {
  const double w = PageWidth(width_factor);
  const std::string productivity =
      RenderPowerChart(project_id, core::Scenario::GetIdByAbbr("PR"), 960, 480);
  const std::string creativity = RenderPowerChart(project_id, core::Scenario::GetIdByAbbr("CR"), 960, 480);
  if (productivity.empty() || creativity.empty()) return;

  core::Xml2Node table = parent.AddChild("table");
  table.AddAttribute("border", "0").AddAttribute("cellspacing", "5").AddAttribute("cellpadding", "5")
      .AddAttribute("align", "center").AddAttribute("width", WidthText(w));
  core::Xml2Node tbody = table.AddChild("tbody");
  tbody.AddChild("tr").AddChild("td").AddChild("h2", Label("Energy Charts"));
  AddChartRows(tbody, "Productivity", productivity, fixed_image_size);
  AddChartRows(tbody, "Creativity", creativity, fixed_image_size);
}

std::string BuildEnergyChartsPage(int project_id, double /*width_factor*/, bool /*fixed_image_size*/) {
  if (!core::Project::IsEnergyTest(project_id) || !HasEnergyResults(project_id)) return std::string();
  // The page has no "body": the table lies right below the root.
  MarkupPage page(false);
  AddEnergyCharts(page.root(), project_id, 1.0, true);
  // Without its charts the page would be a blank one.
  if (page.root().GetChildCount() == 0) return std::string();
  return page.Text();
}

}  // namespace Results
}  // namespace report
