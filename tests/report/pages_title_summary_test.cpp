// The title banner and the test summary table.

#include <wx/datetime.h>

#include "core/tables/benchmark.h"
#include "pages_fixture.h"
#include "report/pages/page_builders.h"

namespace {

using pages_test::Markup;
using pages_test::PagesTest;
using report::Results::BuildTestSummaryPage;
using report::Results::BuildTitlePage;

// Checks the title banner and the test summary table by parsing the built pages and reading cells
// and attributes through XPath. The title tests need no project, while each summary test first
// prepares one, since its stored state decides which rows appear. Two-cell summary rows are
// gathered into a list for comparison, and the error row, a single cell across both columns, is
// looked up on its own. Row colours alternate from the top, so adding or dropping a row changes
// the colour of those below it.
TEST_F(PagesTest, TitleIsABannerWithLogoAndBenchmarkName) {
  Markup title(BuildTitlePage(0, 1.0, true));
  ASSERT_TRUE(title.ok()) << title.text();
  EXPECT_EQ(title.One("/html/body/table/@width"), "555");
  EXPECT_EQ(title.One("/html/body/table/@bgcolor"), "#e5f4ff");
  EXPECT_EQ(title.All("/html/body/table/colgroup/col/@width"), (std::vector<std::string>{"277", "277"}));
  EXPECT_EQ(title.One("//tr/td[1]/img/@src"), ImagesDir() + "/english/zelko_new.png");
  EXPECT_EQ(title.One("//tr/td[1]/img/@width"), "119");
  EXPECT_EQ(title.One("//tr/td[1]/img/@height"), "27");
  EXPECT_EQ(title.One("//tr/td[2]/@align"), "right");
  EXPECT_EQ(title.One("//tr/td[2]/h1/font"), "Vantrel 25");
  EXPECT_EQ(title.One("//tr/td[2]/h1/font/@size"), "24");
  // At half scale 555 becomes 277.5, and the fraction is dropped.
  EXPECT_EQ(Markup(BuildTitlePage(0, 0.5, true)).One("/html/body/table/@width"), "277");

  // An empty name leaves the font without text; the logo stays.
  ASSERT_EQ(core::Benchmark::SetValue("benchmark_name", ""), 0);
  // The page has to be built again, because the first one was made before the name changed.
  Markup nameless(BuildTitlePage(0, 1.0, true));
  EXPECT_EQ(nameless.One("//h1/font"), "");
  EXPECT_EQ(nameless.Count("//img"), 1u);
}

// The colour is the background of the label cell only.
struct SummaryRow {
  std::string label, value, colour;
};

std::vector<SummaryRow> Rows(const Markup& summary) {
  std::vector<SummaryRow> rows;
  // The condition on two cells leaves out the error row, which has just one.
  const size_t count = summary.Count("//tbody/tr[count(td) = 2]");
  for (size_t i = 1; i <= count; ++i) {
    // The second predicate numbers only the rows that passed the first, so i runs without gaps
    // even if other rows stand between them.
    const std::string row = "//tbody/tr[count(td) = 2][" + std::to_string(i) + "]";
    rows.push_back({summary.One(row + "/td[1]/font"), summary.One(row + "/td[2]/font"), summary.One(row + "/td[1]/@bgcolor")});
  }
  return rows;
}

TEST_F(PagesTest, SummaryOfAValidRunWithoutEnergyHasSixAlternatingRows) {
  const int id = MakeProject("Night run", 1, "PR", false);
  // A valid project has no "Valid Project" row. The cases of the next test never set this and do
  // expect the row.
  ASSERT_EQ(core::Project::SetValid(id, true), 0);
  // The two settings get opposite values, so both "True" and "False" show up in the table.
  ASSERT_EQ(core::Settings::SetBool("conditioning_run", true, id), 0);
  ASSERT_EQ(core::Settings::SetBool("process_idle_task", false, id), 0);
  // The arguments are day, month, year, hour, minute and second. The one-digit minute and second
  // show the padding with zeros: 5 and 9 are printed as 05 and 09.
  const wxDateTime end(13, wxDateTime::Dec, 2026, 21, 5, 9);
  ASSERT_EQ(core::Project::SetEndTime(id, end), 0);

  Markup summary(BuildTestSummaryPage(id, 1.0, true));
  ASSERT_TRUE(summary.ok()) << summary.text();
  EXPECT_EQ(summary.One("/html/body/h2"), "Test Summary");
  EXPECT_EQ(summary.Count("/html/body/br"), 1u);
  EXPECT_EQ(summary.One("/html/body/table/@width"), "555");
  // A quarter and three quarters of 555 are 138.75 and 416.25, both cut to whole numbers.
  EXPECT_EQ(summary.All("/html/body/table/colgroup/col/@width"), (std::vector<std::string>{"138", "416"}));
  const std::vector<SummaryRow> rows = Rows(summary);
  const std::vector<SummaryRow> expected = {
      {"Project Name", "Night run", "#EFEFEF"},
      {"Benchmark Version", "25.0", "#F5F7F8"},
      {"Completion Date", "2026-12-13 21:05:09", "#EFEFEF"},
      {"Iteration", "1", "#F5F7F8"},
      {"System Conditioning", "True", "#EFEFEF"},
      {"Process Idle Tasks", "False", "#F5F7F8"},
  };
  // Must stop the test on a mismatch, since the loop indexes both lists with the same i.
  ASSERT_EQ(rows.size(), expected.size()) << summary.text();
  for (size_t i = 0; i < rows.size(); ++i) {
    EXPECT_EQ(rows[i].label, expected[i].label);
    EXPECT_EQ(rows[i].value, expected[i].value);
    EXPECT_EQ(rows[i].colour, expected[i].colour) << rows[i].label;
  }
  EXPECT_EQ(summary.One("//tbody/tr[1]/td[1]/font/@color"), "#6d7b8a");
  EXPECT_EQ(summary.One("//tbody/tr[1]/td[1]/font/@size"), "10");
  EXPECT_EQ(summary.One("//tbody/tr[1]/td[2]/font/@color"), "#3d4a59");
  EXPECT_EQ(summary.One("//tbody/tr[1]/td[2]/font/@size"), "12");
  EXPECT_EQ(summary.Count("//td[@colspan]"), 0u);
}

TEST_F(PagesTest, SummaryAddsEnergyInvalidityAndTheErrorRow) {
  // Each case gives the project's state and the exact labels in order. Counts of 2 and 3 take the
  // plural "Iterations", while 1 and -1 take the singular. An error without a message ends after
  // its number, with no colon, and a message containing markup characters must read back
  // unchanged.
  const struct {
    int iterations;
    bool energy;
    int error;
    std::string message;
    std::vector<std::string> labels;
    std::string iteration_value;
    std::string error_text;  // empty: no error row
  } cases[] = {
      {3, true, 0, "", {"Project Name", "Benchmark Version", "Completion Date", "Iterations", "System Conditioning",
                        "Process Idle Tasks", "Energy Test Enabled", "Valid Project"}, "3", ""},
      {-1, false, 2020, "Failed to generate score", {"Project Name", "Benchmark Version", "Completion Date", "Iteration",
                        "System Conditioning", "Process Idle Tasks", "Valid Project"}, "-1",
       "The project finished with an error 2020: Failed to generate score"},
      {2, false, 2020, "", {"Project Name", "Benchmark Version", "Completion Date", "Iterations", "System Conditioning",
                            "Process Idle Tasks", "Valid Project"}, "2", "The project finished with an error 2020"},
      {1, false, 1003, "Script \"a & b\" <failed>", {"Project Name", "Benchmark Version", "Completion Date", "Iteration",
                        "System Conditioning", "Process Idle Tasks", "Valid Project"}, "1",
       "The project finished with an error 1003: Script \"a & b\" <failed>"},
  };
  for (const auto& c : cases) {
    const int id = MakeProject("p", 1, "PR", c.energy);
    // Every project is created with one iteration; any other count, -1 included, overwrites the
    // stored column.
    if (c.iterations != 1) Sql("UPDATE project SET iterations = " + std::to_string(c.iterations) + " WHERE id = " + std::to_string(id));
    if (c.error != 0) {
      ASSERT_EQ(core::Project::SetError(id, c.error, c.message), 0);
    }
    Markup summary(BuildTestSummaryPage(id, 1.0, true));
    ASSERT_TRUE(summary.ok()) << summary.text();
    std::vector<std::string> labels;
    for (const SummaryRow& row : Rows(summary)) labels.push_back(row.label);
    EXPECT_EQ(labels, c.labels);
    // The optional rows come after the first six, so the date is row 3 and the iteration count row
    // 4 in every case.
    EXPECT_EQ(summary.One("//tbody/tr[4]/td[2]/font"), c.iteration_value);
    EXPECT_EQ(summary.One("//tbody/tr[3]/td[2]/font"), "");  // never ended: no date
    if (c.energy) {
      // The energy row is the seventh, and odd rows have the darker background.
      EXPECT_EQ(summary.One("//tbody/tr[7]/td[1]/@bgcolor"), "#EFEFEF");
    }
    if (c.error_text.empty()) {
      EXPECT_EQ(summary.Count("//td[@colspan]"), 0u);
      continue;
    }
    // The error cases all run without energy, so seven rows precede the error row. A case with
    // both would make it the ninth row and change the colour expected below.
    const std::string last = "//tbody/tr[last()]/td";
    EXPECT_EQ(summary.One(last + "/@colspan"), "2");
    EXPECT_EQ(summary.One(last + "/font/@color"), "#c00000");
    EXPECT_EQ(summary.One(last + "/font"), c.error_text);
    // The error row flips like any other: the eighth row is #F5F7F8.
    EXPECT_EQ(summary.One(last + "/@bgcolor"), "#F5F7F8");
  }
}

TEST_F(PagesTest, SummaryLabelsAreTranslatedButNotTheData) {
  UseFrench();
  const int id = MakeProject("Productivity", 1, "PR", true);
  Markup summary(BuildTestSummaryPage(id, 1.0, true));
  EXPECT_EQ(summary.One("/html/body/h2"), "Résumé du test");
  // The project name is data and must come back as stored.
  EXPECT_EQ(summary.One("//tbody/tr[1]/td[2]/font"), "Productivity");
  EXPECT_EQ(summary.One("//tbody/tr[4]/td[1]/font"), "Itération");
  // With energy enabled, row 7 is the energy row and row 8 the validity row.
  EXPECT_EQ(summary.One("//tbody/tr[7]/td[2]/font"), "Vrai");
  EXPECT_EQ(summary.One("//tbody/tr[8]/td[2]/font"), "False");  // no translation
}

}  // namespace
