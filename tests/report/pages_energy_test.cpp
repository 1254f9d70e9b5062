// The energy consumption page and the energy charts page.

#include "pages_fixture.h"
#include "report/pages/energy_charts_page.h"
#include "report/pages/page_builders.h"
#include "report/pages/page_markup.h"

namespace {

using pages_test::kCreativity;
using pages_test::kOther;
using pages_test::kProductivity;
using pages_test::kResponsiveness;
using pages_test::Markup;
using pages_test::PagesTest;
using report::Results::BuildEnergyChartsPage;
using report::Results::BuildEnergyConsumptionPage;
using Texts = std::vector<std::string>;

// Stores energies for a new project through core::Scores, lets the builders turn the project id
// into markup text, and reads that text back with Markup and XPath. The builders get only the id,
// a scale and a flag, so settings and energies have to be stored before a page is built. The test
// installation and the chart folder belong to the fixture object, which GoogleTest makes anew for
// each test, so rows and pictures do not pass from one test to the next.
class EnergyPagesTest : public PagesTest {
 protected:
  // Energies of PR 35.5, CR 20.126, RE 9 (RE has no calibration energy and
  // is not shown); overall 64.626; per iteration i + scenario / 100.
  int EnergyProject(int iterations, const std::string& scenarios = "PR,CR,RE", bool energy_test = true) {
    const int id = MakeProject("Energy", iterations, scenarios, energy_test);
    // The overall energy is stored by itself and happens to equal 35.5 + 20.126 + 9. A page that
    // added up its two visible columns would show 55.63 instead of the stored 64.63.
    core::Scores::SetOverallEnergy(id, 64.626);
    core::Scores::SetScenarioEnergy(id, kProductivity, 35.5);
    core::Scores::SetScenarioEnergy(id, kCreativity, 20.126);
    core::Scores::SetScenarioEnergy(id, kResponsiveness, 9);
    for (int i = 1; i <= iterations; ++i) {
      // All four scenarios get iteration energies, also those that are not in the project's list.
      // A project with "PR" alone therefore shows that the list, not the stored values, decides
      // the columns. Creativity in iteration 2 gets 2 + 11 / 100 = 2.11.
      for (int scenario : {kProductivity, kCreativity, kResponsiveness, kOther})
        core::Scores::SetIterationEnergy(id, scenario, i, i + scenario / 100.0);
    }
    return id;
  }
  // Adds one row for iteration 1 with retry count 0. The list goes between single quotes as it
  // stands, so it must not contain one; the values in it are separated by semicolons.
  void SetPowerList(int project_id, int scenario_id, const std::string& power_list) {
    Sql("INSERT INTO measure_energy (project_id, scenario_id, iteration, retry_count, measurement, power_list) "
        "VALUES (" + std::to_string(project_id) + ", " + std::to_string(scenario_id) + ", 1, 0, 1.0, '" + power_list +
        "');");
  }
};

TEST_F(EnergyPagesTest, ConsumptionTableShowsScenariosWithACalibrationEnergy) {
  // Has to come before EnergyProject, because MakeProject copies the global settings into the
  // project and a name set later would miss that copy. The "&" and "<" in the name also check the
  // escaping.
  ASSERT_EQ(core::Settings::SetValue("power_meter_name", "Meter & Co <USB>"), 0);
  const int id = EnergyProject(3);
  Markup page(BuildEnergyConsumptionPage(id, 1.0, true));
  ASSERT_TRUE(page.ok()) << page.text();
  EXPECT_EQ(page.One("/html/body/h2"), "Energy Consumption");
  EXPECT_EQ(page.One("/html/body/h3"), "Power Meter: Meter & Co <USB>");
  EXPECT_EQ(page.One("/html/body/table/@bgcolor"), "#ecf0f1");
  // Three scenarios, two shown: each 0.2 W wide, the columns add up to 0.8 W.
  EXPECT_EQ(page.All("//colgroup/col/@width"), (Texts{"99", "111", "111", "122"}));

  const std::string rows = "/html/body/table/tbody/tr";
  // Heading, colour strip, scenario energies, three iterations, spacer and calibration make 8
  // rows.
  EXPECT_EQ(page.Count(rows), 8u);
  EXPECT_EQ(page.All(rows + "[1]/td/font/b"), (Texts{"Productivity", "Creativity", " Overall Energy Consumption"}));
  EXPECT_EQ(page.All(rows + "[2]/td/@bgcolor"), (Texts{"#EFEFEF", "#f5a623", "#737cb3", "#0070c0"}));
  EXPECT_EQ(page.All(rows + "[3]/td[1]/b"), (Texts{"Scenario Energy Consumption"}));
  EXPECT_EQ(page.All(rows + "[3]/td/font/b"), (Texts{"35.50 Wh", "20.13 Wh", "64.63 Wh"}));
  // The overall cell covers its own row and the three iteration rows, 1 + 3, which is why the
  // iteration rows below have only three cells.
  EXPECT_EQ(page.One(rows + "[3]/td[4]/@rowspan"), "4");
  EXPECT_EQ(page.One(rows + "[3]/td[4]/font/@size"), "18");
  EXPECT_EQ(page.One(rows + "[3]/td[1]/@bgcolor"), "#F5F7F8");
  EXPECT_EQ(page.All(rows + "[4]/td"), (Texts{"  Iteration 1", "1.10 Wh", "1.11 Wh"}));
  EXPECT_EQ(page.All(rows + "[6]/td"), (Texts{"  Iteration 3", "3.10 Wh", "3.11 Wh"}));
  EXPECT_EQ(page.One(rows + "[7]/td/@colspan"), "4");
  EXPECT_EQ(page.One(rows + "[7]/td/@bgcolor"), "#F5F7F8");
  // The last figure is the sum of the two shown calibration energies, 40.25 + 35.50 = 75.75. They
  // come from the energy_cal column the fixture fills, not from the project's scores.
  EXPECT_EQ(page.All(rows + "[8]/td/font/b"), (Texts{"Calibration", "40.25 Wh", "35.50 Wh", "75.75 Wh"}));
  EXPECT_EQ(page.All(rows + "[8]/td/font/@color"), (Texts{"#c00000", "#c00000", "#c00000", "#c00000"}));
  EXPECT_EQ(page.One(rows + "[8]/td[1]/@bgcolor"), "#EFEFEF");
}

TEST_F(EnergyPagesTest, ConsumptionEdgeCases) {
  // Five iterations: the overall cell spans 4 rows, iterations 4 and 5 end
  // in an extra empty cell.
  int id = EnergyProject(5, "PR");
  Markup five(BuildEnergyConsumptionPage(id, 1.0, true));
  ASSERT_TRUE(five.ok());
  EXPECT_EQ(five.One("//tbody/tr[3]/td[3]/@rowspan"), "4");
  // With one scenario a row holds a label and one value, so a third cell exists only where the
  // spanning cell has ended. Row 3 and iterations 1 to 3 use up its 4 rows.
  EXPECT_EQ(five.All("//tbody/tr[starts-with(td[1], '  Iteration')]/td[3]"), (Texts{"", ""}));
  // The scenarios of a project share 0.6 of the page width: a single one gets 0.6 * 555.31 =
  // 333.19, cut to 333.
  EXPECT_EQ(five.All("//colgroup/col/@width"), (Texts{"99", "333", "122"}));

  // A negative overall energy shows "N/A"; missing scenario energies -1.00 Wh.
  id = MakeProject("partial", 1, "PR,CR", true);
  core::Scores::SetOverallEnergy(id, -2);
  core::Scores::SetScenarioEnergy(id, kProductivity, 35.5);
  Markup partial(BuildEnergyConsumptionPage(id, 1.0, true));
  ASSERT_TRUE(partial.ok());
  EXPECT_EQ(partial.All("//tbody/tr[3]/td/font/b"), (Texts{"35.50 Wh", "-1.00 Wh", "N/A"}));
  EXPECT_EQ(partial.All("//tbody/tr[4]/td"), (Texts{"  Iteration 1", "-1.00 Wh", "-1.00 Wh"}));
  // An unset meter name leaves the heading with the label only.
  EXPECT_EQ(partial.One("/html/body/h3"), "Power Meter: ");
}

TEST_F(EnergyPagesTest, BothEnergyPagesAreEmptyWithoutEnergy) {
  const struct {
    const char* what;
    bool energy_test;
    double overall;
    double scenario;  // PR's energy; < 0: none stored
  } cases[] = {
      {"not an energy test", false, 64, 30},
      {"overall 0.7, scenarios below 1", true, 0.7, 0.99},
      {"no energy rows at all", true, -1, -1},
      {"failed energy scores", true, -2, -2},
  };
  for (const auto& c : cases) {
    const int id = MakeProject(c.what, 1, "PR,CR", c.energy_test);
    // Here -1 means that the call is left out and nothing is stored, while -2 is stored like a
    // real energy and has to count as unusable too.
    if (c.overall != -1) core::Scores::SetOverallEnergy(id, c.overall);
    if (c.scenario != -1) core::Scores::SetScenarioEnergy(id, kProductivity, c.scenario);
    EXPECT_EQ(BuildEnergyConsumptionPage(id, 1.0, true), "") << c.what;
    EXPECT_EQ(BuildEnergyChartsPage(id, 1.0, true), "") << c.what;
  }
  // Refused pages must not leave charts behind. The check stands before the accepted project
  // below, whose charts page does draw pictures.
  EXPECT_EQ(PicturesMade(), 0u);

  // One scenario with exactly 1.0 Wh is enough.
  const int id = MakeProject("just enough", 1, "PR,CR", true);
  // The overall energy is the same 0.7 that was refused above, so the Creativity value alone
  // decides: 0.99 was too little, 1.0 is enough.
  core::Scores::SetOverallEnergy(id, 0.7);
  core::Scores::SetScenarioEnergy(id, kCreativity, 1.0);
  EXPECT_NE(BuildEnergyConsumptionPage(id, 1.0, true), "");
  EXPECT_NE(BuildEnergyChartsPage(id, 1.0, true), "");
}

TEST_F(EnergyPagesTest, ChartsPageHoldsTheProductivityAndCreativityPowerCharts) {
  UseFrench();
  // Only Creativity ran: the Productivity chart is drawn empty.
  const int id = EnergyProject(1, "CR");
  SetPowerList(id, kCreativity, "10.5;11;12.25");
  Markup page(BuildEnergyChartsPage(id, 0.5, false));  // laid out at 1.0 with fixed sizes, whatever is asked
  ASSERT_TRUE(page.ok()) << page.text();
  // The complete page has its table directly under html, whereas AddEnergyCharts puts it under
  // whatever node the caller passes in, such as the body in the next test.
  EXPECT_EQ(page.Count("/html/body"), 0u);
  EXPECT_EQ(page.One("/html/table/@width"), "555");
  EXPECT_EQ(page.One("/html/table/@align"), "center");
  const std::string rows = "/html/table/tbody/tr";
  EXPECT_EQ(page.Count(rows), 9u);
  EXPECT_EQ(page.One(rows + "[1]/td/h2"), "Energy Charts");
  EXPECT_EQ(page.All(rows + "[position() = 2 or position() = 3 or position() = 6 or position() = 7]/td/@bgcolor"),
            (Texts{"#ffffff", "#ffffff", "#ffffff", "#ffffff"}));
  // A label without a French text stays English: UseFrench translates 'Productivity' and
  // 'Iteration' but not 'Creativity'.
  EXPECT_EQ(page.All(rows + "/td/h3"), (Texts{"Productivité (Itération 1)", "Creativity (Itération 1)"}));
  EXPECT_EQ(page.All("//img/@width"), (Texts{"528", "528"}));
  EXPECT_EQ(page.All("//img/@height"), (Texts{"264", "264"}));
  EXPECT_EQ(page.All(rows + "[5]/td/@align | " + rows + "[5]/td/@valign"), (Texts{"center", "center"}));
  EXPECT_EQ(PicturesMade(), 2u);
}

TEST_F(EnergyPagesTest, AddEnergyChartsAddsNothingWithoutPictureFiles) {
  const int id = EnergyProject(1);
  report::MarkupPage page;
  {
    // A folder that cannot be made: no picture file, so no table.
    testing_support::ScopedEnv nowhere("TMPDIR", installation_.dir() + "/missing/folder");
    // The innermost living folder receives the charts, so this one hides the fixture's working
    // charts_. It must be created after TMPDIR is changed, and it is destroyed before the variable
    // is restored.
    report::ChartFolder unusable;
    EXPECT_FALSE(unusable.IsOk());
    report::Results::AddEnergyCharts(page.body(), id, 1.0, true);
    EXPECT_EQ(page.body().GetChildCount(), 0);
    EXPECT_EQ(BuildEnergyChartsPage(id, 1.0, true), "");  // never a blank page
  }
  // With the inner folder gone, charts_ serves again, and the same page object now gets its table.
  // The false flag leaves the size attributes off the images.
  report::Results::AddEnergyCharts(page.body(), id, 1.0, false);
  Markup markup(page.Text());
  EXPECT_EQ(markup.Count("/html/body/table//img"), 2u);
  EXPECT_EQ(markup.Count("//img/@width"), 0u);
}

}  // namespace
