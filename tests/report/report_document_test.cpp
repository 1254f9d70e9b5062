// The whole saved report read back with independent tools: the scores the
// database holds (read with the sqlcipher shell) as pdftotext finds them,
// every page rendered by pdftoppm and none blank, every font embedded; and
// projects with scores, energy or a description missing still give a
// sound document and leave nothing half-written behind.
#include <gtest/gtest.h>
#include <dirent.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/tables/project.h"
#include "core/tables/scores.h"
#include "core/tables/sysinfo.h"
#include "core/xml/xml2_document.h"
#include "platform/files.h"
#include "report/save_results.h"
#include "report_fixture.h"
#include "support/log_capture.h"

namespace report_test {
namespace {

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The whitespace-separated words of pdftotext's output.
std::vector<std::string> Words(const std::string& text) {
  std::vector<std::string> words;
  std::istringstream in(text);
  for (std::string word; in >> word;) words.push_back(word);
  return words;
}

bool HasWord(const std::vector<std::string>& words, const std::string& word) {
  for (const std::string& w : words) {
    if (w == word) return true;
  }
  return false;
}

// A whole-number rating as the pages print it: halves round up.
std::string Rounded(double score) { return std::to_string(static_cast<long long>(std::floor(score + 0.5))); }

// Share of non-white pixels (a chart's light grid counts) in a binary PGM ("P5", 8 bit), leaving out the
// bottom tenth of the page where the page number stands alone.
double MarkedShareAboveFooter(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::string magic;
  int width = 0, height = 0, maximum = 0;
  in >> magic >> width >> height >> maximum;
  in.get();
  if (magic != "P5" || width <= 0 || height <= 0 || maximum != 255) return -1;
  std::vector<unsigned char> pixels(static_cast<size_t>(width) * height);
  in.read(reinterpret_cast<char*>(pixels.data()), static_cast<std::streamsize>(pixels.size()));
  if (!in) return -1;
  const int body_rows = height * 9 / 10;
  size_t marked = 0;
  for (size_t i = 0; i < static_cast<size_t>(width) * body_rows; ++i) marked += pixels[i] < 245;
  return static_cast<double>(marked) / (static_cast<double>(width) * body_rows);
}

class ReportDocumentTest : public ReportTest {
 protected:
  void SetUp() override {
    ReportTest::SetUp();
    ASSERT_EQ(0, core::ExecuteSql("INSERT INTO scenario (scenario_id, subscenario_id, abbr, name, energy_cal, "
                                  "use_overall) VALUES (3, 0, 'VID', 'Video editing', 0.75, 1)"));
  }

  std::string TempFolder() const { return installation_->dir() + "/Tmp"; }

 public:
  // Stores the system tests' description fixture for the project.
  void Describe(int id) {
    core::Xml2Document document;
    ASSERT_TRUE(
        document.Load(testing_support::SourceDir() + "/tests/system/description/fixtures/description.xml", false));
    ASSERT_EQ(0, core::Sysinfo::Insert(id, document, "english"));
  }

 protected:

  // Three scenarios over three iterations, with performance and energy
  // scores (halves and near-halves to show the rounding) and a description.
  int ScoredProject() {
    const int id = MakeProject("Scored machine", 3, "CMP,BRW,VID", true);
    EXPECT_EQ(0, core::Scores::SetOverallPerformance(id, 1234.5));
    EXPECT_EQ(0, core::Scores::SetOverallEnergy(id, 42.3));
    const double scenario_scores[] = {987.49, 1502.5, 777.51};
    for (int scenario = 1; scenario <= 3; ++scenario) {
      EXPECT_EQ(0, core::Scores::SetScenarioPerformance(id, scenario, scenario_scores[scenario - 1]));
      EXPECT_EQ(0, core::Scores::SetScenarioEnergy(id, scenario, 11.0 * scenario));
      for (int iteration = 1; iteration <= 3; ++iteration) {
        EXPECT_EQ(0, core::Scores::SetSubscenarioPerformance(id, scenario, 0, iteration,
                                                             scenario_scores[scenario - 1] + 10.25 * iteration));
        EXPECT_EQ(0, core::Scores::SetIterationEnergy(id, scenario, iteration, 3.5 * scenario + iteration));
      }
    }
    Describe(id);
    return id;
  }

  // The scores of one kind stored for the project, read outside the
  // program's own connection.
  std::vector<double> StoredScores(int id, const std::string& where) {
    ProcessResult result = installation_->Sqlcipher("SELECT score FROM scores WHERE project_id = " +
                                                    std::to_string(id) + " AND " + where + " ORDER BY scenario_id, "
                                                    "iteration;");
    EXPECT_EQ(0, result.exit_code) << result.errors;
    std::vector<double> scores;
    for (const std::string& line : Lines(result.output)) {
      if (line != "ok" && !line.empty()) scores.push_back(std::stod(line));
    }
    return scores;
  }

  // Saves the project's report and checks the parts every report shares:
  // a sound file, each page rendered and showing something, every font
  // embedded, no temporary file left. Gives the PDF's words.
  std::vector<std::string> SaveAndRead(int id, const std::string& language, std::string* fonts_listing = nullptr) {
    std::string written;
    EXPECT_TRUE(report::SaveResults(id, language, &written));
    EXPECT_FALSE(written.empty());
    if (written.empty()) return {};
    EXPECT_TRUE(FilesIn(TempFolder()).empty());
    for (const std::string& name : FilesIn(DesktopResults())) {
      EXPECT_EQ(".pdf", name.substr(name.size() - 4)) << name;
    }
    ProcessResult check = RunProcess({"qpdf", "--check", written});
    EXPECT_EQ(0, check.exit_code) << check.output << check.errors;

    ProcessResult info = RunProcess({"pdfinfo", written});
    EXPECT_EQ(0, info.exit_code) << info.errors;
    int pages = 0;
    for (const std::string& line : Lines(info.output)) {
      if (line.rfind("Pages:", 0) == 0) pages = std::stoi(line.substr(6));
    }
    EXPECT_GE(pages, 2);
    const std::string prefix = installation_->dir() + "/page-" + std::to_string(id);
    ProcessResult render = RunProcess({"pdftoppm", "-gray", "-r", "30", written, prefix});
    EXPECT_EQ(0, render.exit_code) << render.errors;
    for (int page = 1; page <= pages; ++page) {
      char suffix[16];
      std::snprintf(suffix, sizeof suffix, "-%d.pgm", page);
      // pdftoppm pads the page number to the width of the last one.
      std::string file = prefix + suffix;
      if (pages >= 10 && page < 10) file = prefix + "-0" + std::to_string(page) + ".pgm";
      const double share = MarkedShareAboveFooter(file);
      EXPECT_GT(share, 0.01) << "page " << page << " of " << pages << " looks blank (" << file << ")";
      std::remove(file.c_str());
    }

    ProcessResult fonts = RunProcess({"pdffonts", written});
    EXPECT_EQ(0, fonts.exit_code) << fonts.errors;
    const std::vector<std::string> rows = Lines(fonts.output);
    EXPECT_GT(rows.size(), 2u) << fonts.output;
    // Columns: name type encoding emb sub uni object ID; the type may hold
    // blanks, so "emb" is read from the right.
    for (size_t i = 2; i < rows.size(); ++i) {
      const std::vector<std::string> columns = Words(rows[i]);
      EXPECT_GE(columns.size(), 7u) << rows[i];
      if (columns.size() < 7) continue;
      EXPECT_EQ("yes", columns[columns.size() - 5]) << "not embedded: " << rows[i];
    }
    if (fonts_listing != nullptr) *fonts_listing = fonts.output;

    ProcessResult text = RunProcess({"pdftotext", "-layout", written, "-"});
    EXPECT_EQ(0, text.exit_code) << text.errors;
    return Words(text.output);
  }
};

TEST_F(ReportDocumentTest, TheStoredScoresAppearRoundedOnRenderedPagesWithEmbeddedFonts) {
  const int id = ScoredProject();
  const std::vector<std::string> words = SaveAndRead(id, "english");

  const std::vector<double> overall = StoredScores(id, "performance = 1 AND overall_score = 1");
  ASSERT_EQ(1u, overall.size());
  EXPECT_TRUE(HasWord(words, Rounded(overall[0]))) << Rounded(overall[0]);
  EXPECT_EQ("1235", Rounded(overall[0]));

  const std::vector<double> scenarios = StoredScores(id, "performance = 1 AND scenario_score = 1");
  ASSERT_EQ(3u, scenarios.size());
  for (double score : scenarios) EXPECT_TRUE(HasWord(words, Rounded(score))) << Rounded(score);
  const std::vector<double> iterations =
      StoredScores(id, "performance = 1 AND scenario_score = 0 AND overall_score = 0");
  ASSERT_EQ(9u, iterations.size());
  for (double score : iterations) EXPECT_TRUE(HasWord(words, Rounded(score))) << Rounded(score);
  // Energies in watt-hours with two decimals, of the scenarios that have a
  // calibration energy to compare with.
  const std::vector<double> energies = StoredScores(
      id, "energy = 1 AND (overall_score = 1 OR (scenario_score = 1 AND scenario_id IN "
          "(SELECT scenario_id FROM scenario WHERE energy_cal > 0)))");
  ASSERT_EQ(3u, energies.size());
  for (double energy : energies) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", energy);
    EXPECT_TRUE(HasWord(words, text)) << text;
  }
  // Never the stored fractions.
  for (const char* raw : {"1234.5", "987.49", "1502.5"}) EXPECT_FALSE(HasWord(words, raw)) << raw;
}

TEST_F(ReportDocumentTest, AChineseReportEmbedsACjkFont) {
  const int id = ScoredProject();
  std::string fonts;
  SaveAndRead(id, "chinese", &fonts);
  EXPECT_NE(std::string::npos, fonts.find("NotoSansCJK")) << fonts;
}

TEST_F(ReportDocumentTest, MissingPartsStillGiveASoundReport) {
  struct Case {
    const char* name;
    void (*fill)(ReportDocumentTest* test, int id);
    std::vector<std::string> absent_words;
  } cases[] = {
      {"no scores", [](ReportDocumentTest* test, int id) { test->Describe(id); }, {}},
      {"failed scores",
       [](ReportDocumentTest* test, int id) {
         core::Scores::SetOverallPerformance(id, -3);
         core::Scores::SetOverallEnergy(id, -3);
         for (int scenario = 1; scenario <= 3; ++scenario) {
           core::Scores::SetScenarioPerformance(id, scenario, -1002);
           core::Scores::SetScenarioEnergy(id, scenario, -1002);
           for (int iteration = 1; iteration <= 2; ++iteration)
             core::Scores::SetSubscenarioPerformance(id, scenario, 0, iteration, -1002);
         }
         test->Describe(id);
       },
       {"-3", "-1002", "-1", "-2"}},
      {"no energy rows",
       [](ReportDocumentTest* test, int id) {
         core::Scores::SetOverallPerformance(id, 800);
         for (int scenario = 1; scenario <= 3; ++scenario) {
           core::Scores::SetScenarioPerformance(id, scenario, 700 + scenario);
           for (int iteration = 1; iteration <= 2; ++iteration)
             core::Scores::SetSubscenarioPerformance(id, scenario, 0, iteration, 700 + scenario);
         }
         test->Describe(id);
       },
       {"-1", "-2", "-1.00", "-2.00"}},
      {"no system description",
       [](ReportDocumentTest*, int id) {
         core::Scores::SetOverallPerformance(id, 800);
         core::Scores::SetOverallEnergy(id, 20);
         for (int scenario = 1; scenario <= 3; ++scenario) {
           core::Scores::SetScenarioPerformance(id, scenario, 700 + scenario);
           core::Scores::SetScenarioEnergy(id, scenario, 5);
         }
       },
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const int id = MakeProject(c.name, 2, "CMP,BRW,VID", true);
    c.fill(this, id);
    testing_support::LogCapture log;
    const std::vector<std::string> words = SaveAndRead(id, "english");
    EXPECT_FALSE(words.empty());
    for (const std::string& absent : c.absent_words) EXPECT_FALSE(HasWord(words, absent)) << absent;
  }
  EXPECT_EQ(4u, FilesIn(DesktopResults()).size());
  EXPECT_TRUE(FilesIn(TempFolder()).empty());
}

}  // namespace
}  // namespace report_test
