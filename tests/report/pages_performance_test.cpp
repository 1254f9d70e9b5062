// The performance scores page: table layout, rounding, rows and colours,
// and the two comparison charts it places.

#include <sys/stat.h>

#include "pages_fixture.h"
#include "platform/files.h"
#include "report/pages/page_builders.h"

namespace {

using pages_test::kCreativity;
using pages_test::kOther;
using pages_test::kProductivity;
using pages_test::kResponsiveness;
using pages_test::Markup;
using pages_test::PagesTest;
using report::Results::BuildPerformanceScoresPage;
using Texts = std::vector<std::string>;

// "WIDTH HEIGHT" of a PNG, read by the independent decoder of the kit tests.
std::string PngSize(const std::string& path) {
  auto result = testing_support::RunProcess(
      {"python3", testing_support::SourceDir() + "/tests/kits/png_probe.py", path, "0", "112", "192"});
  EXPECT_EQ(result.exit_code, 0) << result.errors;
  // Keeps the first line of the output. If there is no line break, find returns npos and substr
  // gives the whole output.
  return result.output.substr(0, result.output.find('\n'));
}

// Gives a new project known scores, from which the tests build the page and compare both its
// markup and the PNG files it points to. Responsiveness has iteration scores but no scenario
// score, so a missing rating shows up beside filled iteration rows. Scores are stored for kOther
// too, although the default list leaves it out.
class PerformancePageTest : public PagesTest {
 protected:
  // PR 999.49, CR 1100, RE without a score; overall 1212.5; per-iteration
  // scores i * 100 + scenario id.
  int ScoredProject(int iterations, const std::string& scenarios = "PR,CR,RE") {
    const int id = MakeProject("Scores", iterations, scenarios, false);
    core::Scores::SetOverallPerformance(id, 1212.5);
    core::Scores::SetScenarioPerformance(id, kProductivity, 999.49);
    core::Scores::SetScenarioPerformance(id, kCreativity, 1100);
    for (int i = 1; i <= iterations; ++i) {
      // The added 0.5 makes each stored score a tie. Productivity in iteration 1 is 110.5 and has
      // to show as 111; rounding to even would give 110.
      for (int scenario : {kProductivity, kCreativity, kResponsiveness, kOther})
        core::Scores::SetSubscenarioPerformance(id, scenario, 0, i, i * 100 + scenario + 0.5);
    }
    return id;
  }
};

TEST_F(PerformancePageTest, ThreeScenariosThreeIterations) {
  const int id = ScoredProject(3);
  Markup page(BuildPerformanceScoresPage(id, 1.0, true));
  ASSERT_TRUE(page.ok()) << page.text();
  EXPECT_EQ(page.One("/html/body/h2"), "Performance Scores");
  EXPECT_EQ(page.Count("/html/body/br"), 1u);
  EXPECT_EQ(page.One("/html/body/table/@width"), "555");
  EXPECT_EQ(page.One("/html/body/table/@cellspacing"), "1");
  // Each of the three scenarios gets 0.2 * 555.31 = 111.06, cut to 111.
  EXPECT_EQ(page.All("//colgroup/col/@width"), (Texts{"99", "111", "111", "111", "122"}));

  const std::string rows = "/html/body/table/tbody/tr";
  EXPECT_EQ(page.Count(rows), 11u);  // heading, strip, rating, 3 iterations, spacer, calibration, 2 spacers, charts
  EXPECT_EQ(page.All(rows + "[1]/td/font/b"), (Texts{"Productivity", "Creativity", "Responsiveness", " Overall Rating"}));
  EXPECT_EQ(page.All(rows + "[1]/td/font/@color"), (Texts{"#f5a623", "#737cb3", "#4ad09a", "#0070c0"}));
  EXPECT_EQ(page.All(rows + "[1]/td/@bgcolor"), (Texts{"#EFEFEF", "#EFEFEF", "#EFEFEF", "#EFEFEF", "#EFEFEF"}));
  EXPECT_EQ(page.All(rows + "[2]/td/@bgcolor"), (Texts{"#EFEFEF", "#f5a623", "#737cb3", "#4ad09a", "#0070c0"}));

  // Rating row: 999.49 -> 999, no score (-1) -> 0, overall 1212.5 -> 1213.
  EXPECT_EQ(page.One(rows + "[3]/td[1]"), "Scenario Rating");
  EXPECT_EQ(page.All(rows + "[3]/td/font/b"), (Texts{"999", "1100", "0", "1213"}));
  // Covers the rating row and the three iteration rows, 1 + 3, so an iteration row here has four
  // cells in a table of five columns.
  EXPECT_EQ(page.One(rows + "[3]/td[5]/@rowspan"), "4");
  EXPECT_EQ(page.One(rows + "[3]/td[5]/font/@size"), "24");
  EXPECT_EQ(page.One(rows + "[3]/td[1]/@bgcolor"), "#F5F7F8");

  // Checked in the raw text, because Markup turns "&nbsp;" into a blank before parsing and could
  // not show the difference.
  EXPECT_NE(page.text().find("<td align=\"left\" bgcolor=\"#EFEFEF\">&nbsp;&nbsp;Iteration&nbsp;1</td>"),
            std::string::npos)
      << page.text();
  EXPECT_EQ(page.All(rows + "[4]/td"), (Texts{"  Iteration 1", "111", "112", "113"}));
  EXPECT_EQ(page.All(rows + "[6]/td"), (Texts{"  Iteration 3", "311", "312", "313"}));
  EXPECT_EQ(page.All(rows + "[position() >= 4 and position() <= 6]/td[1]/@bgcolor"),
            (Texts{"#EFEFEF", "#F5F7F8", "#EFEFEF"}));

  EXPECT_EQ(page.One(rows + "[7]/@bgcolor"), "#F5F7F8");
  EXPECT_EQ(page.One(rows + "[7]/td/@colspan"), "5");
  // The calibration rating is 1000 in each column, also for Responsiveness, which has no score of
  // its own.
  EXPECT_EQ(page.All(rows + "[8]/td/font/b"), (Texts{"Calibration", "1000", "1000", "1000", "1000"}));
  EXPECT_EQ(page.One(rows + "[8]/td[1]/@bgcolor"), "#EFEFEF");
  // The colours alternate from the rating row on: #F5F7F8, then #EFEFEF, #F5F7F8, #EFEFEF for the
  // iterations, #F5F7F8 for the spacer and #EFEFEF for the calibration. These two spacers and the
  // chart row then share one colour.
  EXPECT_EQ(page.All(rows + "[position() = 9 or position() = 10]/@bgcolor"), (Texts{"#F5F7F8", "#F5F7F8"}));

  // Chart row: this system's and the calibration bars, then the overall chart.
  EXPECT_EQ(page.Count(rows + "[11]/@*"), 0u);
  // The two cells span 3 + 2 columns, the full five of the table.
  EXPECT_EQ(page.All(rows + "[11]/td/@colspan"), (Texts{"3", "2"}));
  EXPECT_EQ(page.All(rows + "[11]/td/@bgcolor"), (Texts{"#F5F7F8", "#F5F7F8"}));
  EXPECT_EQ(page.All(rows + "[11]/td/img/@width"), (Texts{"278", "135"}));
  EXPECT_EQ(page.All(rows + "[11]/td/img/@height"), (Texts{"133", "133"}));
  const Texts pictures = page.All(rows + "[11]/td/img/@src");
  ASSERT_EQ(pictures.size(), 2u);
  // This is the pixel size of the file, not the size on the page: the 525 x 300 picture is placed
  // at 278 x 133.
  EXPECT_EQ(PngSize(pictures[0]), "525 300");
  EXPECT_EQ(PngSize(pictures[1]), "265 300");
  for (const std::string& picture : pictures) {
    EXPECT_EQ(picture.rfind(charts_.path() + "/", 0), 0u) << picture;
    struct stat info {};
    ASSERT_EQ(stat(picture.c_str(), &info), 0);
    // The mask 0777 drops the file type bits; what is left must be read and write for the owner
    // alone.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
  }
}

TEST_F(PerformancePageTest, RowSpansColoursAndExtraCellsFollowTheIterations) {
  // The span is 1 plus the iterations, at most 3 of them: 2 gives 3, while 5 still gives 4. Each
  // iteration row flips the colour once, so an odd number ends the chart row on #F5F7F8 and an
  // even number, or none, on #EFEFEF.
  const struct {
    int iterations;
    const char* rowspan;
    const char* chart_row_colour;
  } cases[] = {{1, "2", "#F5F7F8"}, {2, "3", "#EFEFEF"}, {3, "4", "#F5F7F8"}, {5, "4", "#F5F7F8"}, {-1, "1", "#EFEFEF"}};
  for (const auto& c : cases) {
    const int id = ScoredProject(c.iterations < 0 ? 1 : c.iterations);
    // The project is made with one iteration and changed in the table afterwards. Its iteration
    // scores stay stored, yet no iteration row may appear, so the project's count decides and not
    // the scores.
    if (c.iterations < 0) Sql("UPDATE project SET iterations = -1 WHERE id = " + std::to_string(id));
    Markup page(BuildPerformanceScoresPage(id, 1.0, true));
    ASSERT_TRUE(page.ok());
    EXPECT_EQ(page.One("//tbody/tr[3]/td[5]/@rowspan"), c.rowspan) << c.iterations;
    EXPECT_EQ(page.One("//tbody/tr[last()]/td[1]/@bgcolor"), c.chart_row_colour) << c.iterations;
    const std::string iteration_rows = "//tbody/tr[starts-with(td[1], '  Iteration')]";
    // Without max, the -1 case would turn into a huge size_t; it has to expect zero rows.
    EXPECT_EQ(page.Count(iteration_rows), static_cast<size_t>(std::max(0, c.iterations)));
    if (c.iterations == 5) {
      // Iterations 4 and 5 end in an empty cell below the spanning overall cell.
      EXPECT_EQ(page.All(iteration_rows + "/td[5]"), (Texts{"", ""}));
      // Five cells are the label, three scores and the empty filler; the first three iterations
      // lack the filler because the spanning cell still covers that column.
      EXPECT_EQ(page.Count(iteration_rows + "[count(td) = 5]"), 2u);
      EXPECT_EQ(page.Count(iteration_rows + "[count(td) = 4]"), 3u);
    }
  }
}

TEST_F(PerformancePageTest, OneScenarioGetsAnEmptySecondChartCategory) {
  const int id = ScoredProject(1, "PR");
  Markup page(BuildPerformanceScoresPage(id, 1.0, true));
  ASSERT_TRUE(page.ok());
  // A single scenario takes the whole 0.6 of the page width that several would share, 333.19 cut
  // to 333.
  EXPECT_EQ(page.All("//colgroup/col/@width"), (Texts{"99", "333", "122"}));
  const Texts widths = page.All("//tbody/tr[last()]/td/img/@width");
  EXPECT_EQ(widths, (Texts{"182", "135"}));
  // Three scenarios gave a picture 525 pixels wide, 175 for each. The 350 here is twice 175, so
  // one scenario is drawn with room for two.
  EXPECT_EQ(PngSize(page.All("//tbody/tr[last()]/td/img/@src")[0]), "350 300");
}

TEST_F(PerformancePageTest, EmptyWithoutAUsableScore) {
  // Overall 0.4 and scenario scores below 1: no page and no picture.
  int id = MakeProject("none", 1, "PR,CR", false);
  core::Scores::SetOverallPerformance(id, 0.4);
  core::Scores::SetScenarioPerformance(id, kProductivity, 0.99);
  EXPECT_EQ(BuildPerformanceScoresPage(id, 1.0, true), "");
  // Failed scores (negative codes) and no scores at all read the same.
  id = MakeProject("failed", 1, "PR,CR", false);
  core::Scores::SetOverallPerformance(id, -2);
  EXPECT_EQ(BuildPerformanceScoresPage(id, 1.0, true), "");
  // An overall score without any scenario has no columns to show.
  id = MakeProject("no scenarios", 1, "", false);
  core::Scores::SetOverallPerformance(id, 1100);
  EXPECT_EQ(BuildPerformanceScoresPage(id, 1.0, true), "");
  EXPECT_EQ(PicturesMade(), 0u);
}

TEST_F(PerformancePageTest, AScenarioScoreWithoutOverallShowsNotAvailable) {
  const int id = MakeProject("partial", 1, "PR,CR", false);
  core::Scores::SetOverallPerformance(id, 0.4);
  // Exactly 1.0 is enough to get a page, where the 0.99 of the previous test was not. The overall
  // 0.4 stays unusable and shows as "N/A" instead of a rounded 0.
  core::Scores::SetScenarioPerformance(id, kCreativity, 1.0);
  Markup page(BuildPerformanceScoresPage(id, 1.0, true));
  ASSERT_TRUE(page.ok()) << page.text();
  EXPECT_EQ(page.All("//tbody/tr[3]/td/font/b"), (Texts{"0", "1", "N/A"}));
  // With one iteration the calibration is row 6: heading, strip, rating, iteration, spacer,
  // calibration. Its overall cell follows the overall score and does not show 1000.
  EXPECT_EQ(page.One("//tbody/tr[6]/td[4]/font/b"), "N/A");  // calibration row's overall cell
  EXPECT_EQ(page.Count("//img"), 1u);
  // Without an overall chart the remaining one spans all four columns: label, two scenarios,
  // overall.
  EXPECT_EQ(page.One("//tbody/tr[last()]/td/@colspan"), "4");
  EXPECT_EQ(PicturesMade(), 1u);
}

TEST_F(PerformancePageTest, UnnamedScenariosAndTheImageSizeFlag) {
  const int id = ScoredProject(1, "OT,PR");
  Markup page(BuildPerformanceScoresPage(id, 1.0, false));
  ASSERT_TRUE(page.ok());
  // The columns follow the project's list, not the ids: OT (13) stands before PR (10). A scenario
  // without a colour still gets the attribute, with an empty value.
  EXPECT_EQ(page.All("//tbody/tr[1]/td/font/@color"), (Texts{"", "#f5a623", "#0070c0"}));
  EXPECT_EQ(page.All("//tbody/tr[1]/td/font/b"), (Texts{"Other work", "Productivity", " Overall Rating"}));
  EXPECT_EQ(page.Count("//img"), 2u);
  // The false flag drops both size attributes, while the alignment checked next stays.
  EXPECT_EQ(page.Count("//img/@width | //img/@height"), 0u);
  EXPECT_EQ(page.All("//img/@align"), (Texts{"center", "center"}));
}

TEST_F(PerformancePageTest, InnerChartFoldersTakeTheirPicturesAlong) {
  const int id = ScoredProject(1, "PR");
  std::string text;
  {
    // Inner folders serve while they live and take their pictures along.
    report::ChartFolder inner;
    // The markup only names the picture files, so the text outlives the block while the files go
    // with the inner folder.
    text = BuildPerformanceScoresPage(id, 1.0, true);
    EXPECT_EQ(Markup(text).All("//img/@src")[0].rfind(inner.path() + "/", 0), 0u);
  }
  EXPECT_FALSE(platform::IsRegularFile(Markup(text).All("//img/@src")[0]));
  // Nothing was drawn into the fixture's own folder while the inner one was alive.
  EXPECT_EQ(PicturesMade(), 0u);
}

}  // namespace
