// What all page builders share: width, row colours, scenario colours,
// spacer rows, image folder, labels, and markup that reads back as XML.

#include "report/pages/page_markup.h"

#include <cmath>

#include "pages_fixture.h"
#include "platform/files.h"
#include "report/pages/page_builders.h"

namespace {

using pages_test::Markup;
using pages_test::PagesTest;

// WidthText cuts toward zero instead of rounding: 521.99 gives 521 and -3.7 gives -3. NaN and
// infinity need a result of their own, "0", because C++ leaves their conversion to an integer
// undefined.
TEST(PageMarkupTest, WidthIsTheUsableLetterWidthTruncated) {
  EXPECT_NEAR(report::PageWidth(1.0), 555.31, 0.005);
  EXPECT_NEAR(report::PageWidth(0.5), 555.31 / 2, 0.005);
  const struct {
    double width;
    const char* text;
  } cases[] = {{555.307, "555"}, {521.99, "521"}, {0.99, "0"}, {-3.7, "-3"}, {NAN, "0"}, {INFINITY, "0"}};
  for (const auto& c : cases) EXPECT_EQ(report::WidthText(c.width), c.text) << c.width;
}

// Reading the colour with Html does not change it; only Flip does. A colour outside the pair joins
// the alternation after one flip, at #EFEFEF.
TEST(PageMarkupTest, RowColoursAlternateAndAForeignColourFlipsToTheFirst) {
  report::RowColour colour;
  EXPECT_EQ(colour.Html(), "#EFEFEF");
  EXPECT_EQ(colour.Html(), "#EFEFEF");  // no flip, same text
  colour.Flip();
  EXPECT_EQ(colour.Html(), "#F5F7F8");
  colour.Flip();
  EXPECT_EQ(colour.Html(), "#EFEFEF");
  report::RowColour foreign(1, 2, 3);
  EXPECT_EQ(foreign.Html(), "#010203");
  foreign.Flip();
  EXPECT_EQ(foreign.Html(), "#EFEFEF");
}

TEST(PageMarkupTest, SpacerRowsAreEmptyCellsWithColourThenSpan) {
  report::MarkupPage page;
  core::Xml2Node table = page.body().AddChild("table");
  report::Results::AddSpacerRows(table, "1", "#ffffff", 2);
  // Counts of 0 and -1 add no row, so the two cells counted below come from the first call alone.
  report::Results::AddSpacerRows(table, "3", "#000000", 0);
  report::Results::AddSpacerRows(table, "3", "#000000", -1);
  const std::string text = page.Text();
  // Compared as text, because XPath sees neither the order of attributes nor the difference
  // between a self-closed cell and an empty pair of tags.
  EXPECT_NE(text.find("<td bgcolor=\"#ffffff\" colspan=\"1\"/>"), std::string::npos) << text;
  Markup markup(text);
  ASSERT_TRUE(markup.ok());
  EXPECT_EQ(markup.Count("/html/body/table/tr/td"), 2u);
  // node() also matches text, so a cell that held just a blank would be counted here.
  EXPECT_EQ(markup.Count("/html/body/table/tr/td[node()]"), 0u);
}

TEST(PageMarkupTest, NonBreakingSpacesStayMarkupWhileDataStaysText) {
  report::MarkupPage page;
  page.body().AddChild("td", "&nbsp;&nbsp;Iteration&nbsp;1");
  // AddChild passes the entity through as markup, but AddData escapes its text, so this "&nbsp;"
  // is written as "&amp;nbsp;". Markup's replacement does not match that form, and the six typed
  // characters read back unchanged.
  report::AddData(page.body(), "td", "R&D <fast> \"x\" &nbsp;");
  const std::string text = page.Text();
  EXPECT_EQ(text.rfind("<?xml version=\"1.0\"?>", 0), 0u) << text;
  EXPECT_NE(text.find("<td>&nbsp;&nbsp;Iteration&nbsp;1</td>"), std::string::npos) << text;
  Markup markup(text);
  ASSERT_TRUE(markup.ok()) << text;
  EXPECT_EQ(markup.All("/html/body/td")[0], "  Iteration 1");
  EXPECT_EQ(markup.All("/html/body/td")[1], "R&D <fast> \"x\" &nbsp;");
}

TEST_F(PagesTest, ScenarioColoursGoByTheExactStoredName) {
  // Differs from the fixture's 'Productivity' only in case and must still get no colour, so the
  // comparison has to be case-sensitive.
  Sql("INSERT INTO scenario (scenario_id, subscenario_id, abbr, name) VALUES (20, 0, 'pr', 'productivity');");
  EXPECT_EQ(report::Results::GetScenarioColour(pages_test::kProductivity), "#f5a623");
  EXPECT_EQ(report::Results::GetScenarioColour(pages_test::kCreativity), "#737cb3");
  EXPECT_EQ(report::Results::GetScenarioColour(pages_test::kResponsiveness), "#4ad09a");
  EXPECT_EQ(report::Results::GetScenarioColour(pages_test::kOther), "");
  EXPECT_EQ(report::Results::GetScenarioColour(20), "");
  // An id without a row gives the same empty text as a scenario without a colour; callers cannot
  // tell the two apart.
  EXPECT_EQ(report::Results::GetScenarioColour(999), "");
}

TEST_F(PagesTest, ImagesComeFromTheLanguageFolderOrElseEnglish) {
  UseFrench();
  std::string src = Markup(report::Results::BuildTitlePage(0, 1.0, true)).One("//img/@src");
  EXPECT_EQ(src, ImagesDir() + "/english/zelko_new.png");
  // Only the folder is made and no picture is put into it. The path expected next shows that the
  // folder's existence decides, not the picture's.
  ASSERT_TRUE(platform::MakeDirectories(ImagesDir() + "/french").ok());
  src = Markup(report::Results::BuildTitlePage(0, 1.0, true)).One("//img/@src");
  EXPECT_EQ(src, ImagesDir() + "/french/zelko_new.png");
}

// Every page a full project gives is well-formed XML for an independent
// parser once "&nbsp;" is a blank, and holds "&nbsp;" only where the
// builders wrote it.
TEST_F(PagesTest, EveryPageReadsAsXmlWithAnIndependentParser) {
  const int id = MakeProject("R&D <\"night\"> run", 2, "PR,CR", true);
  core::Scores::SetOverallPerformance(id, 1100);
  core::Scores::SetScenarioPerformance(id, pages_test::kProductivity, 1200);
  // Score pages without usable values come back empty, which the loop below refuses. An overall
  // energy of 20 is enough for both energy pages, although no scenario energy is stored.
  core::Scores::SetOverallEnergy(id, 20);
  // The last check picks the test summary by its position, pages[1], so it has to stay second.
  const std::string pages[] = {
      report::Results::BuildTitlePage(id, 1.0, true),
      report::Results::BuildTestSummaryPage(id, 1.0, true),
      report::Results::BuildPerformanceScoresPage(id, 1.0, true),
      report::Results::BuildEnergyConsumptionPage(id, 1.0, true),
      report::Results::BuildEnergyChartsPage(id, 1.0, true),
      report::Results::BuildSystemInfoComparisonPage(id, 1.0, true),
      report::Results::BuildAboutPage(id, 1.0, true),
  };
  for (const std::string& page : pages) {
    ASSERT_FALSE(page.empty());
    std::string xml = page;
    // XML itself does not define this entity, so it has to go before parsing. Unlike Markup, this
    // loop leaves "&reg;" alone. Each search starts from the front again and ends because a blank
    // cannot form a new match.
    for (size_t at; (at = xml.find("&nbsp;")) != std::string::npos;) xml.replace(at, 6, " ");
    auto result = testing_support::RunProcess({"xmllint", "--noout", "-"}, xml);
    EXPECT_EQ(result.exit_code, 0) << result.errors << page;
  }
  // In element text the "&", "<" and ">" of the project name are escaped, while the double quotes
  // stay as they are.
  EXPECT_NE(pages[1].find("R&amp;D &lt;\"night\"&gt; run"), std::string::npos) << pages[1];
}

}  // namespace
