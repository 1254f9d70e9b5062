// The system information comparison page, over a stored description and
// without one.

#include "core/tables/sysinfo.h"
#include "core/xml/xml2_document.h"
#include "pages_fixture.h"
#include "report/pages/page_builders.h"

namespace {

using pages_test::Markup;
using pages_test::PagesTest;
using report::Results::BuildSystemInfoComparisonPage;
using Texts = std::vector<std::string>;

// Builds the system information comparison page, parses its markup and checks table cells picked
// out by XPath. The fixture supplies a project with a stored description and flattens the table
// into one entry per row, so that a test can compare whole rows at once. The tests cover a
// described system at full width, a project whose description is absent or cannot be parsed, and a
// French page at half width. Many lookups append an XPath position, counted from 1, to the row
// path below.
const std::string kRows = "/html/body/table/tbody/tr";

class SystemInfoPageTest : public PagesTest {
 protected:
  // The description fixture of the system tests: two adapters, a fixed
  // drive, a removable one (left out) and one whose media type differs in
  // case (kept), two processor texts, "&" in several values.
  int DescribedProject() {
    const int id = MakeProject("described", 1, "PR", false);
    core::Xml2Document document;
    // The checks are EXPECT and not ASSERT because a fatal gtest assertion needs a function
    // returning void. After a failure the id is still returned and the calling test goes on.
    EXPECT_TRUE(document.Load(testing_support::SourceDir() + "/tests/system/description/fixtures/description.xml", false));
    EXPECT_EQ(core::Sysinfo::Insert(id, document, "english"), 0);
    return id;
  }
  // Label, this system's value and the calibration value of every data row.
  static std::vector<Texts> DataRows(const Markup& page) {
    std::vector<Texts> rows;
    // The path names each step from the root, so the rows of the tables nested in section rows are
    // not counted.
    const size_t count = page.Count(kRows);
    // Rows 1 and 2 are the headings and the colour bar under them, so data starts at 3. The last
    // position equals the count, hence the inclusive bound.
    for (size_t i = 3; i <= count; ++i) {
      const std::string row = kRows + "[" + std::to_string(i) + "]";
      // Three cells give a data row. Any other row becomes a single word: "section" if it holds a
      // nested table, otherwise "spacer". The size of an entry therefore tells data from layout.
      rows.push_back(page.Count(row + "/td") == 3 ? page.All(row + "/td")
                                                  : Texts{page.Count(row + "//table") ? "section" : "spacer"});
    }
    return rows;
  }
};

TEST_F(SystemInfoPageTest, DescribedMachineBesideTheCalibrationSystem) {
  const int id = DescribedProject();
  // The raw markup is kept beside the parsed page because the failure message and the xmllint
  // count at the end both need it.
  const std::string text = BuildSystemInfoComparisonPage(id, 1.0, true);
  Markup page(text);
  ASSERT_TRUE(page.ok()) << text;
  EXPECT_EQ(page.One("/html/body/h2"), "System Information Comparison Table");
  EXPECT_EQ(page.One("/html/body/table/@width"), "555");
  EXPECT_EQ(page.One("/html/body/table/@bgcolor"), "#ecf0f1");
  EXPECT_EQ(page.All("/html/body/table/colgroup/col/@width"), (Texts{"155", "199", "199"}));
  EXPECT_EQ(page.All(kRows + "[1]/td/font/b"), (Texts{"System Info", "This System", "Calibration System"}));
  EXPECT_EQ(page.All(kRows + "[1]/td/font/@color"), (Texts{"#737cb3", "#0070c0", "#c00000"}));
  EXPECT_EQ(page.All(kRows + "[1]/td/@bgcolor"), (Texts{"#EFEFEF", "#EFEFEF", "#EFEFEF"}));
  EXPECT_EQ(page.All(kRows + "[2]/td/@bgcolor"), (Texts{"#737cb3", "#0070c0", "#c00000"}));

  // Entry i stands for table row i + 3. Reading a whole cell joins its lines without a separator,
  // which is why the CPU text runs straight into "Second package". A single blank is expected
  // where the calibration system has no matching adapter or drive.
  const std::vector<Texts> expected = {
      {"BIOS", "Vendor 1.2.3, 01/02/2020", "Lenovo M1UKT47A - ThinkCentre M720q"},
      {"spacer"},
      {"section"},
      {"Motherboard type", "Board X", "312D"},
      {"CPU", "Intel(R) Core(TM) i7 & Co, 2904 Mhz, 4 Core(s), 8 Logical Processor(s)Second package",
       "Intel(R) Core(TM) i5-8500T CPU @ 2.10GHz, 2112 Mhz, 6 Core(s), 6 Logical Processor(s)"},
      {"Memory Size", "8.00 GB, 1 Channel, 2667 MHz", "8.00 GB, 1 Channel, 2667 MHz"},
      {"Power Source", "AC", "AC"},
      {"Virtual Memory", "9.75 GB Total, 8.45 GB Free", "9.75 GB Total, 8.45 GB Free"},
      {"Virtualization", "Enabled in firmware", "Enabled in firmware"},
      {"Secure Boot", "On", "On"},
      {"spacer"},
      {"section"},
      {"Resolution", "1920 x 1080 x 60 hertz", "1920 x 1080 @ 60 Hz"},
      {"GPU 0", "Adapter One (version: 1.0)", "Intel(R) HD Graphics 630 (version: 26.20.100.7372)"},
      {"GPU 1", "Adapter Two (version: 2.0)", " "},
      {"spacer"},
      {"section"},
      {"Drive 0", "238.47 GB (256,052,966,400 bytes) MTFDDAK256 & more",
       "238.47 GB (256,052,966,400 bytes) Micron MTFDDAK256DL"},
      {"  Policies", "Write caching: Enabled; Power protected: Disabled",
       "Write caching: Default; Power protected: Default"},
      {"Drive 1", "7.4 GB Case Stick", " "},
      {"  Policies", "Write caching: Disabled; Power protected: Default", " "},
      {"spacer"},
      {"section"},
      {"OS Type", "Microsoft Windows 10 Pro", "Microsoft Windows 10 Pro"},
      {"OS Version", "10.0.18363.418", "10.0.18363.418"},
      {"Bitlocker", "Volume C: Protection Off", "Volume C: Protection Off"},
      {"Tamper Protection", "Enabled", "Disabled"},
      {"Windows Defender Antivirus", "Enabled", "Disabled"},
      {"Windows Security Center", "Enabled", "Disabled"},
      {"Power Policy", "Balanced", "Corvane Vantrel 25"},
      {"Power Slider Overlay", "Better Performance", "Not Applicable"},
  };
  const std::vector<Texts> rows = DataRows(page);
  // Keeps the loop from reading past the end of rows. The exact count is checked only after the
  // loop, so a wrong row is first reported by its content.
  ASSERT_GE(rows.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(rows[i], expected[i]) << "row " << i + 3;
  // Three more rows close the table. Only their labels are compared, so their values may differ
  // without failing the test.
  ASSERT_EQ(rows.size(), expected.size() + 3);
  EXPECT_EQ(rows[expected.size()][0], "Dark Mode (Vantrel/OS)");
  EXPECT_EQ(rows[expected.size() + 1][0], "Virtualization-based Security");
  EXPECT_EQ(rows[expected.size() + 2][0], "  Memory Integrity");

  // The processor texts stand on lines of their own.
  EXPECT_EQ(page.All(kRows + "[7]/td[2]/text()"),
            (Texts{"Intel(R) Core(TM) i7 & Co, 2904 Mhz, 4 Core(s), 8 Logical Processor(s)", "Second package"}));
  EXPECT_EQ(page.Count(kRows + "[7]/td[2]/br"), 1u);
  // Colours run on across spacer and section rows.
  EXPECT_EQ(page.All(kRows + "[position() = 3 or position() = 6 or position() = 7]/td[1]/@bgcolor"),
            (Texts{"#F5F7F8", "#EFEFEF", "#F5F7F8"}));
  // Selects the spacer rows, which have a cell across all three columns and no table inside it,
  // and expects no background on the row element.
  EXPECT_EQ(page.Count(kRows + "[td/@colspan = '3' and not(td/table)]/@bgcolor"), 0u);

  // Section rows: a nested table with the icon and the title.
  const std::string section = kRows + "[5]/td";
  EXPECT_EQ(page.One(section + "/@colspan"), "3");
  EXPECT_EQ(page.One(section + "/@valign"), "center");
  EXPECT_EQ(page.One(section + "/table/@width"), "555");
  EXPECT_EQ(page.All(section + "/table/colgroup/col/@width"), (Texts{"33", "521"}));
  EXPECT_EQ(page.One(section + "//img/@src"), ImagesDir() + "/english/core_mem_icon.png");
  EXPECT_EQ(page.One(section + "//font/b"), "Core + Memory");
  EXPECT_EQ(page.One(section + "//font/@size"), "12");
  EXPECT_EQ(page.All(kRows + "/td/table//img/@src"),
            (Texts{ImagesDir() + "/english/core_mem_icon.png", ImagesDir() + "/english/video_icon.png",
                   ImagesDir() + "/english/storage_icon.png", ImagesDir() + "/english/os_icon.png"}));

  // An independent count of the rows.
  std::string xml = text;
  // XML itself does not define the nbsp entity, so xmllint would reject the text. The replacement
  // is a plain blank, so each pass removes one match and the loop ends.
  for (size_t at; (at = xml.find("&nbsp;")) != std::string::npos;) xml.replace(at, 6, " ");
  auto result = testing_support::RunProcess({"xmllint", "--xpath", "count(" + kRows + ")", "-"}, xml);
  // Two heading rows, 31 listed rows and the three closing ones make 36. xmllint ends its output
  // with a line break.
  EXPECT_EQ(result.output, std::to_string(2 + expected.size() + 3) + "\n");
}

TEST_F(SystemInfoPageTest, WithoutADescriptionEveryFixedRowStays) {
  const int id = MakeProject("undescribed", 1, "PR", false);
  Markup page(BuildSystemInfoComparisonPage(id, 1.0, true));
  ASSERT_TRUE(page.ok()) << page.text();
  const std::vector<Texts> rows = DataRows(page);
  // BIOS, spacer, section, 7 rows, spacer, Video with Resolution only,
  // spacer, Storage without drives, spacer, section, 11 rows.
  ASSERT_EQ(rows.size(), 28u);
  Texts labels;
  for (const Texts& row : rows) {
    if (row.size() != 3) continue;
    labels.push_back(row[0]);
    // This system's cell is empty, yet the calibration value must still be there.
    EXPECT_EQ(row[1], "") << row[0];
    EXPECT_FALSE(row[2].empty()) << row[0];
  }
  // Of the 28 rows, four are spacers and four are sections, which leaves 20 with a label.
  EXPECT_EQ(labels.size(), 20u);
  EXPECT_EQ(page.Count("//tr[starts-with(td[1], 'GPU') or starts-with(td[1], 'Drive')]"), 0u);

  // A stored text that does not parse reads the same.
  ASSERT_EQ(core::ExecuteSql("INSERT INTO sysinfo (project_id, language, xml) VALUES (" + std::to_string(id) +
                             ", 'english', '<MsInfo><unclosed>')"),
            0);
  EXPECT_EQ(DataRows(Markup(BuildSystemInfoComparisonPage(id, 1.0, true))), rows);
}

TEST_F(SystemInfoPageTest, LabelsTranslateAndTheirSuffixesStay) {
  // The page builder takes no language argument, so French has to be set before the page is built.
  // The description is still stored as "english", and its adapters must appear all the same.
  UseFrench();
  const int id = DescribedProject();
  Markup page(BuildSystemInfoComparisonPage(id, 0.5, false));
  ASSERT_TRUE(page.ok());
  // Half of 555 is 277.5, and the fraction is dropped.
  EXPECT_EQ(page.One("/html/body/table/@width"), "277");
  // The comparison is on the full label, so both the translated words and the number after them
  // must match.
  EXPECT_EQ(page.Count("//tr[td[1] = 'Carte graphique 0' or td[1] = 'Carte graphique 1']"), 2u);
  EXPECT_EQ(page.Count("//tr[td[1] = 'Dark Mode (Vantrel/OS)']"), 1u);
}

}  // namespace
