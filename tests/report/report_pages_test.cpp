// The saved report of a three-scenario energy run, page by page, read with
// tools that share no code with ours: pdftoppm renders every page and no
// ink may stand right of the text area the layout gives; pdftotext finds
// on every page something the database holds and no translation key; qpdf
// and pdfinfo find a sound document.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <fstream>
#include <ostream>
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

// The first value the sqlcipher shell prints for the query.
std::string Sql1(const testing_support::TestInstallation& installation, const std::string& sql) {
  ProcessResult result = installation.Sqlcipher(sql);
  EXPECT_EQ(0, result.exit_code) << result.errors;
  std::istringstream in(result.output);
  for (std::string line; std::getline(in, line);) {
    if (line != "ok" && !line.empty()) return line;
  }
  return std::string();
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty()) lines.push_back(line);
  }
  return lines;
}

// A picture on a page as pdfimages lists it: its page, its width in pixels
// and the size it is shown at, in whole points.
struct ShownImage {
  int page, pixels, width_pt, height_pt;
  bool operator==(const ShownImage& o) const {
    // The listed resolutions are whole numbers: a point either way.
    return page == o.page && pixels == o.pixels && std::abs(width_pt - o.width_pt) <= 1 &&
           std::abs(height_pt - o.height_pt) <= 1;
  }
};
std::ostream& operator<<(std::ostream& out, const ShownImage& i) {
  return out << "page " << i.page << ": " << i.pixels << " px as " << i.width_pt << " x " << i.height_pt << " pt";
}

// The chart pictures (wider than 200 pixels) of the document.
std::vector<ShownImage> ChartsShown(const std::string& pdf) {
  ProcessResult list = RunProcess({"pdfimages", "-list", pdf});
  EXPECT_EQ(0, list.exit_code) << list.errors;
  std::vector<ShownImage> shown;
  for (const std::string& line : Lines(list.output)) {
    // page num type width height color comp bpc enc interp object ID x-ppi y-ppi ...
    std::istringstream in(line);
    int page = 0, num = 0, width = 0, height = 0, comp = 0, bpc = 0, object = 0, generation = 0, x_ppi = 0, y_ppi = 0;
    std::string type, colour, encoding, interpolate;
    if (!(in >> page >> num >> type >> width >> height >> colour >> comp >> bpc >> encoding >> interpolate >> object >>
          generation >> x_ppi >> y_ppi)) {
      continue;
    }
    if (type != "image" || width <= 200 || x_ppi <= 0 || y_ppi <= 0) continue;
    shown.push_back({page, width, static_cast<int>(std::lround(width * 72.0 / x_ppi)),
                     static_cast<int>(std::lround(height * 72.0 / y_ppi))});
  }
  return shown;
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
  // Title and summary; scores; energy; one page per power chart; the
  // system over two pages; about.
  EXPECT_EQ(8, pages);

  // What the pages show, read outside the program's connection.
  std::vector<std::string> data = {
      Sql1(*installation_, "SELECT name FROM project WHERE id = " + std::to_string(id) + ";"),
      Sql1(*installation_, "SELECT value FROM settings WHERE project_id = " + std::to_string(id) +
                               " AND name = 'power_meter_name';"),
      Sql1(*installation_, "SELECT substr(english, 1, 40) FROM translate WHERE original = 'ZELKO_MISSION';"),
      Sql1(*installation_, "SELECT english FROM translate WHERE original = 'ABOUT_CAL_TITLE';"),
  };
  ASSERT_EQ("Layout machine", data[0]);
  ASSERT_EQ("Wattline 3", data[1]);
  ASSERT_FALSE(data[2].empty());
  for (const char* abbr : {"PR", "CR"}) {
    data.push_back(Sql1(*installation_, std::string("SELECT name FROM scenario WHERE abbr = '") + abbr + "';") +
                   " (Iteration 1)");
  }
  for (const char* where : {"performance = 1 AND scenario_score = 1", "performance = 1 AND overall_score = 1"}) {
    for (const std::string& score : Lines(installation_->Sqlcipher(
             "SELECT CAST(score + 0.5 AS INTEGER) FROM scores WHERE project_id = " + std::to_string(id) + " AND " +
             std::string(where) + ";").output)) {
      if (score != "ok") data.push_back(score);
    }
  }
  for (const std::string& energy : Lines(installation_->Sqlcipher(
           "SELECT printf('%.2f Wh', score) FROM scores WHERE energy = 1 AND (scenario_score = 1 OR overall_score = 1) "
           "AND project_id = " + std::to_string(id) + ";").output)) {
    if (energy != "ok") data.push_back(energy);
  }
  ASSERT_EQ(14u, data.size());
  // This system's column: values of the stored description.
  for (const char* described : {"Board X", "Vendor 1.2.3", "Balanced", "Better Performance"}) data.push_back(described);

  // The text area's right edge, from the layout of a page like the report's.
  kits::pdf::PdfDocument layout(kits::pdf::Orientation::kPortrait, "pt", kits::pdf::PaperSize::kLetter);
  const double right_edge_pt = layout.GetPageWidth() - layout.GetRightMargin();
  const int last_column = static_cast<int>(std::ceil(right_edge_pt * kDpi / 72.0));

  const std::string prefix = installation_->dir() + "/page";
  ProcessResult render = RunProcess({"pdftoppm", "-gray", "-r", std::to_string(kDpi), pdf, prefix});
  ASSERT_EQ(0, render.exit_code) << render.errors;
  std::string all_text;
  for (int page = 1; page <= pages; ++page) {
    SCOPED_TRACE("page " + std::to_string(page));
    Grey grey;
    ASSERT_TRUE(grey.Load(prefix + "-" + std::to_string(page) + ".pgm"));
    const int ink = grey.RightmostInk();
    EXPECT_GT(ink, 0) << "blank page";
    EXPECT_LE(ink, last_column) << "ink right of the text area";

    const std::string text = PageText(pdf, page);
    EXPECT_EQ("", KeyIn(text)) << "a text key shows";
    const bool holds_data =
        std::any_of(data.begin(), data.end(), [&](const std::string& d) { return text.find(d) != std::string::npos; });
    EXPECT_TRUE(holds_data) << text;
    all_text += text;
  }
  for (const std::string& shown : data) EXPECT_NE(std::string::npos, all_text.find(shown)) << shown;

  // The charts at the sizes the pages give them (pixels at the shown resolution).
  EXPECT_EQ((std::vector<ShownImage>{{2, 525, 278, 133}, {2, 265, 135, 133}, {4, 960, 528, 264}, {5, 960, 528, 264}}),
            ChartsShown(pdf));
}

TEST_F(ReportPagesTest, OneScenarioChartsAtTheirOwnWidth) {
  const int id = MakeProject("Single", 1, "PR", false);
  ASSERT_EQ(0, core::Scores::SetOverallPerformance(id, 1100));
  ASSERT_EQ(0, core::Scores::SetScenarioPerformance(id, kProductivity, 1100));
  ASSERT_EQ(0, core::Scores::SetSubscenarioPerformance(id, kProductivity, 0, 1, 1100));
  std::string pdf;
  ASSERT_TRUE(report::SaveResults(id, "english", &pdf));
  EXPECT_EQ((std::vector<ShownImage>{{2, 350, 182, 133}, {2, 265, 135, 133}}), ChartsShown(pdf));
}

}  // namespace
}  // namespace report_test
