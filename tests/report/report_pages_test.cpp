// The saved report of a three-scenario energy run, page by page, read with
// tools that share no code with ours: pdftoppm renders every page and no
// ink may stand right of the text area the layout gives; pdftotext finds
// on every page something the database holds and no translation key; qpdf
// and pdfinfo find a sound document.
#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/tables/project.h"
#include "core/tables/scores.h"
#include "core/tables/settings.h"
#include "core/tables/sysinfo.h"
#include "core/translation/language.h"
#include "core/translation/ui_language.h"
#include "core/xml/xml2_document.h"
#include "kits/pdf/pdf_document.h"
#include "report/save_results.h"
#include "report_fixture.h"
#include "support/test_environment.h"

namespace report_test {
namespace {

constexpr int kProductivity = 21, kCreativity = 22, kResponsiveness = 23;
constexpr int kDpi = 60;

// A rendered page in 8-bit grey.
struct Grey {
  int width = 0, height = 0;
  std::vector<unsigned char> pixels;
  bool Load(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::string magic;
    int maximum = 0;
    in >> magic >> width >> height >> maximum;
    in.get();
    if (magic != "P5" || width <= 0 || height <= 0 || maximum != 255) return false;
    pixels.resize(static_cast<size_t>(width) * height);
    in.read(reinterpret_cast<char*>(pixels.data()), static_cast<std::streamsize>(pixels.size()));
    return static_cast<bool>(in);
  }
  // The rightmost column holding a pixel darker than paper, or -1.
  int RightmostInk() const {
    for (int x = width - 1; x >= 0; --x) {
      for (int y = 0; y < height; ++y) {
        if (pixels[static_cast<size_t>(y) * width + x] < 250) return x;
      }
    }
    return -1;
  }
};

// The first word shaped like a translation key (upper-case letters and
// digits joined by "_", such as "ABOUT_CAL1"), or an empty text.
std::string KeyIn(const std::string& text) {
  std::string word;
  auto is_key = [](const std::string& w) {
    return w.size() >= 3 && std::isupper(static_cast<unsigned char>(w[0])) && w.find('_') != std::string::npos &&
           w.back() != '_';
  };
  for (char c : text + " ") {
    if (std::isupper(static_cast<unsigned char>(c)) || std::isdigit(static_cast<unsigned char>(c)) || c == '_') {
      word += c;
    } else if (std::isalpha(static_cast<unsigned char>(c))) {
      word = "-";  // part of an ordinary word
    } else {
      if (is_key(word)) return word;
      word.clear();
    }
  }
  return std::string();
}

// The page count pdfinfo gives.
int PageCount(const std::string& info) {
  const size_t at = info.find("Pages:");
  return at == std::string::npos ? 0 : std::atoi(info.c_str() + at + 6);
}

std::string Sql1(const testing_support::TestInstallation& installation, const std::string& sql) {
  ProcessResult result = installation.Sqlcipher(sql);
  EXPECT_EQ(0, result.exit_code) << result.errors;
  std::istringstream in(result.output);
  for (std::string line; std::getline(in, line);) {
    if (line != "ok" && !line.empty()) return line;
  }
  return std::string();
}

class ReportPagesTest : public ReportTest {
 protected:
  void SetUp() override {
    ReportTest::SetUp();
    ASSERT_EQ(0, core::ExecuteSql("INSERT INTO scenario (scenario_id, subscenario_id, abbr, name, energy_cal, "
                                  "use_overall) VALUES (21, 0, 'PR', 'Productivity', 40.25, 1), "
                                  "(22, 0, 'CR', 'Creativity', 35.5, 1), (23, 0, 'RE', 'Responsiveness', 12.75, 1)"));
    // The translation table the installation ships: the about page's texts
    // are keyed rows of it.
    std::ifstream texts(testing_support::SourceDir() + "/install/texts/10-translate.sql");
    std::stringstream sql;
    sql << texts.rdbuf();
    ASSERT_FALSE(sql.str().empty());
    ASSERT_EQ(0, core::ExecuteSql(sql.str()));
    core::Language::Initialize();
  }

  // Three iterations of PR, CR and RE with performance and energy scores,
  // a power meter, power samples of the first iteration and a description.
  int ThreeScenarioProject() {
    const int id = MakeProject("Layout machine", 3, "PR,CR,RE", true);
    EXPECT_EQ(0, core::Settings::SetValue("power_meter_name", "Wattline 3", id));
    EXPECT_EQ(0, core::Project::SetEndTime(id, wxDateTime(14, wxDateTime::Dec, 2026, 9, 30, 5)));
    EXPECT_EQ(0, core::Project::SetValid(id, true));
    EXPECT_EQ(0, core::Scores::SetOverallPerformance(id, 1187.4));
    EXPECT_EQ(0, core::Scores::SetOverallEnergy(id, 83.17));
    const int scenarios[] = {kProductivity, kCreativity, kResponsiveness};
    const double ratings[] = {1212.5, 964.2, 1403.7};
    const double energies[] = {36.41, 29.88, 16.88};
    for (int s = 0; s < 3; ++s) {
      EXPECT_EQ(0, core::Scores::SetScenarioPerformance(id, scenarios[s], ratings[s]));
      EXPECT_EQ(0, core::Scores::SetScenarioEnergy(id, scenarios[s], energies[s]));
      for (int i = 1; i <= 3; ++i) {
        EXPECT_EQ(0, core::Scores::SetSubscenarioPerformance(id, scenarios[s], 0, i, ratings[s] - 7.0 * i));
        EXPECT_EQ(0, core::Scores::SetIterationEnergy(id, scenarios[s], i, energies[s] / 3 + 0.01 * i));
      }
    }
    // Seven and a half minutes of samples between 9 and 27 W.
    for (int scenario : {kProductivity, kCreativity}) {
      std::string samples;
      for (int t = 0; t < 450; ++t) {
        char sample[32];
        std::snprintf(sample, sizeof sample, "%s%.1f", t > 0 ? ";" : "",
                      18 + 9 * std::sin(t / (scenario == kProductivity ? 40.0 : 25.0)));
        samples += sample;
      }
      EXPECT_EQ(0, core::ExecuteSql("INSERT INTO measure_energy (project_id, scenario_id, iteration, retry_count, "
                                    "measurement, power_list) VALUES (?1, ?2, 1, 0, 1.0, ?3)",
                                    {core::SqlArg::Int(id), core::SqlArg::Int(scenario), core::SqlArg::Text(samples)}));
    }
    core::Xml2Document document;
    EXPECT_TRUE(
        document.Load(testing_support::SourceDir() + "/tests/system/description/fixtures/description.xml", false));
    EXPECT_EQ(0, core::Sysinfo::Insert(id, document, "english"));
    return id;
  }

  std::string PageText(const std::string& pdf, int page) {
    ProcessResult text = RunProcess({"pdftotext", "-layout", "-f", std::to_string(page), "-l", std::to_string(page),
                                     pdf, "-"});
    EXPECT_EQ(0, text.exit_code) << text.errors;
    return text.output;
  }

  testing_support::ScopedEnv english_{core::kUiLanguageIdVariable, "1033"};
};

TEST_F(ReportPagesTest, EveryPageHoldsDataInsideTheRightMarginAndNoKey) {
  const int id = ThreeScenarioProject();
  std::string pdf;
  ASSERT_TRUE(report::SaveResults(id, "english", &pdf));
  ASSERT_FALSE(pdf.empty());

  ProcessResult check = RunProcess({"qpdf", "--check", pdf});
  EXPECT_EQ(0, check.exit_code) << check.output << check.errors;
  ProcessResult info = RunProcess({"pdfinfo", pdf});
  ASSERT_EQ(0, info.exit_code) << info.errors;
  const int pages = PageCount(info.output);
  // Title with summary and scores, energy, energy charts, system, about.
  EXPECT_EQ(5, pages);

  // What each page must show, read outside the program's connection.
  const std::string project = Sql1(*installation_, "SELECT name FROM project WHERE id = " + std::to_string(id) + ";");
  const std::string meter = Sql1(*installation_, "SELECT value FROM settings WHERE project_id = " +
                                                     std::to_string(id) + " AND name = 'power_meter_name';");
  const std::string mission = Sql1(*installation_, "SELECT english FROM translate WHERE original = 'ZELKO_MISSION';");
  const std::string calibration_title =
      Sql1(*installation_, "SELECT english FROM translate WHERE original = 'ABOUT_CAL_TITLE';");
  const std::string creativity = Sql1(*installation_, "SELECT name FROM scenario WHERE abbr = 'CR';");
  ASSERT_EQ("Layout machine", project);
  ASSERT_EQ("Wattline 3", meter);
  ASSERT_FALSE(mission.empty());
  const std::vector<std::vector<std::string>> expected = {
      {project, "1213", "964", "1404", "1187"},
      {meter, "36.41 Wh", "29.88 Wh", "16.88 Wh", "83.17 Wh"},
      {creativity + " (Iteration 1)", "Power (watts)"},
      {"Intel(R) Core(TM)"},
      {mission.substr(0, 40), calibration_title},
  };

  // The text area's right edge, from the layout of a page like the report's.
  kits::pdf::PdfDocument layout(kits::pdf::Orientation::kPortrait, "pt", kits::pdf::PaperSize::kLetter);
  const double right_edge_pt = layout.GetPageWidth() - layout.GetRightMargin();
  const int last_column = static_cast<int>(std::ceil(right_edge_pt * kDpi / 72.0));

  const std::string prefix = installation_->dir() + "/page";
  ProcessResult render = RunProcess({"pdftoppm", "-gray", "-r", std::to_string(kDpi), pdf, prefix});
  ASSERT_EQ(0, render.exit_code) << render.errors;
  for (int page = 1; page <= pages; ++page) {
    SCOPED_TRACE("page " + std::to_string(page));
    Grey grey;
    ASSERT_TRUE(grey.Load(prefix + "-" + std::to_string(page) + ".pgm"));
    const int ink = grey.RightmostInk();
    EXPECT_GT(ink, 0) << "blank page";
    EXPECT_LE(ink, last_column) << "ink right of the text area";

    const std::string text = PageText(pdf, page);
    EXPECT_EQ("", KeyIn(text)) << "a text key shows";
    if (page > static_cast<int>(expected.size())) continue;
    for (const std::string& shown : expected[page - 1]) EXPECT_NE(std::string::npos, text.find(shown)) << shown;
  }
}

}  // namespace
}  // namespace report_test
