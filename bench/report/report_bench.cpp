// Making the results report. Ours: SaveResults on a project of five
// scenarios over three iterations with performance and energy scores and a
// stored system description: every page built, its charts drawn, the pages
// laid out with their fonts, the results XML written, signed and attached,
// the PDF protected and saved. The floor: the same PDF drawn again by
// `pdftocairo -pdf` (the same pages and fonts through cairo) and then
// protected by `qpdf --encrypt` (128-bit AES, an empty user password and a
// random owner password handed over in an argument file): the least it
// costs to draw and protect as many pages with these libraries.
//
// Each run checks itself: ours writes a PDF of six to eight pages that
// pdfinfo finds protected with AES; the floor's output has the same page
// count and is protected too.
// Goal (release build): within 2x of the floor.
#include <fcntl.h>
#include <unistd.h>
#include <wx/app.h>
#include <wx/init.h>
#include <wx/log.h>

#include <cstdio>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "bench_installation.h"
#include "command_line.h"
#include "core/database/database.h"
#include "core/tables/project.h"
#include "core/tables/scores.h"
#include "core/tables/settings.h"
#include "core/tables/sysinfo.h"
#include "core/xml/xml2_document.h"
#include "interleaved_runs.h"
#include "platform/process.h"
#include "report/save_results.h"
#include "tools/installation_pictures.h"

namespace {

using bench::Check;

constexpr const char* kUsage =
    "usage: report_bench\n"
    "  Times SaveResults on a scored project against pdftocairo -pdf and\n"
    "  qpdf --encrypt on the same report; checks pages and protection.\n"
    "  Needs a display (xvfb-run); scripts/bench runs it from the release build.\n";

constexpr int kScenarios = 5;
constexpr int kIterations = 3;

class BenchApp : public wxApp {
 public:
  bool OnInit() override { return true; }
};

// Runs a tool (no shell); its exit status, and its standard output into
// `output` when asked.
int RunTool(const std::vector<std::string>& args, std::string* output = nullptr) {
  platform::RunResult result;
  if (!platform::RunCommand(args, platform::RunOptions(), &result).ok()) return -1;
  if (output != nullptr) *output = result.output;
  return result.exit_status;
}

// The value after "Key:" in pdfinfo's listing, "" when absent.
std::string InfoField(const std::string& pdf, const std::string& key) {
  std::string listing;
  if (RunTool({"pdfinfo", pdf}, &listing) != 0) return "";
  std::istringstream lines(listing);
  for (std::string line; std::getline(lines, line);) {
    if (line.compare(0, key.size() + 1, key + ":") != 0) continue;
    const size_t start = line.find_first_not_of(' ', key.size() + 1);
    return start == std::string::npos ? std::string() : line.substr(start);
  }
  return "";
}

int PageCount(const std::string& pdf) {
  const std::string pages = InfoField(pdf, "Pages");
  return pages.empty() ? 0 : std::stoi(pages);
}

bool ProtectedWithAes(const std::string& pdf) {
  const std::string encrypted = InfoField(pdf, "Encrypted");
  return encrypted.rfind("yes", 0) == 0 && encrypted.find("algorithm:AES") != std::string::npos;
}

// The benchmark's project, scored as a finished run leaves it.
int MakeScoredProject() {
  std::string abbrs;
  for (int s = 1; s <= kScenarios; ++s) {
    const std::string abbr = "BS" + std::to_string(s);
    Check(core::ExecuteSql("INSERT INTO scenario (scenario_id, subscenario_id, abbr, name, energy_cal, use_overall) "
                           "VALUES (?1, 0, ?2, ?3, ?4, 1)",
                           {core::SqlArg::Int(900 + s), core::SqlArg::Text(abbr),
                            core::SqlArg::Text("Bench scenario " + std::to_string(s)),
                            core::SqlArg::Real(10.0 + s)}) == 0,
          "cannot add the scenarios");
    abbrs += (s > 1 ? "," : "") + abbr;
  }
  const int id = core::CreateProject("Report bench", kIterations, abbrs, true, false);
  Check(id > 0 && core::Settings::CopyDefaults(id) == 0, "cannot make the project");
  bool ok = core::Scores::SetOverallPerformance(id, 1123.4) == 0 && core::Scores::SetOverallEnergy(id, 61.5) == 0;
  for (int s = 1; s <= kScenarios; ++s) {
    ok = ok && core::Scores::SetScenarioPerformance(id, 900 + s, 900.0 + 50 * s) == 0 &&
         core::Scores::SetScenarioEnergy(id, 900 + s, 9.0 + s) == 0;
    for (int i = 1; i <= kIterations; ++i) {
      ok = ok && core::Scores::SetSubscenarioPerformance(id, 900 + s, 0, i, 890.0 + 50 * s + 7 * i) == 0 &&
           core::Scores::SetIterationEnergy(id, 900 + s, i, 8.5 + s + 0.25 * i) == 0;
    }
  }
  Check(ok, "cannot store the scores");
  core::Xml2Document description;
  Check(description.Load(std::string(VANTREL_SOURCE_DIR) + "/tests/system/description/fixtures/description.xml", false),
        "cannot read the system description");
  Check(core::Sysinfo::Insert(id, description, "english") == 0, "cannot store the system description");
  return id;
}

std::string RandomHex(int bytes) {
  std::random_device device;
  std::string text;
  char digits[3];
  for (int i = 0; i < bytes; ++i) {
    std::snprintf(digits, sizeof digits, "%02x", static_cast<unsigned>(device() & 0xff));
    text += digits;
  }
  return text;
}

}  // namespace

int main(int argc, char** argv) {
  bench::ReadCommandLine(argc, argv, kUsage);
  wxApp::SetInstance(new BenchApp);
  Check(wxEntryStart(argc, argv) && wxTheApp->CallOnInit(), "the toolkit did not start (no display? xvfb-run)");
  delete wxLog::SetActiveTarget(new wxLogStderr);
  wxLog::SetLogLevel(wxLOG_Warning);  // the report logs every file it saves
  int pages = 0;
  {
    const BenchInstallation installation("report-bench");
    const std::string home = installation.dir() + "/Home";
    setenv("HOME", home.c_str(), 1);
    setenv("XDG_DESKTOP_DIR", (home + "/Desktop").c_str(), 1);
    Check(install::MakeInstallationPictures(installation.benchmark_dir()).ok(), "cannot make the pictures and fonts");
    const int id = MakeScoredProject();

    // The owner password goes to qpdf in an argument file of the owner's only.
    const std::string reference = installation.dir() + "/reference.pdf";
    const std::string redrawn = installation.dir() + "/redrawn.pdf";
    const std::string protected_copy = installation.dir() + "/protected.pdf";
    const std::string qpdf_args = installation.dir() + "/qpdf-args";
    {
      const int fd = ::open(qpdf_args.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
      Check(fd >= 0, "cannot make the qpdf argument file");
      const std::string args = "--encrypt\n\n" + RandomHex(16) + "\n128\n--use-aes=y\n--\n" + redrawn + "\n" +
                               protected_copy + "\n";
      Check(::write(fd, args.data(), args.size()) == static_cast<ssize_t>(args.size()), "cannot write qpdf's arguments");
      ::close(fd);
    }

    auto ours = [&] {
      std::string written;
      bool saved = false;
      const double seconds = bench::WallSeconds([&] { saved = report::SaveResults(id, "english", &written); });
      Check(saved && !written.empty(), "SaveResults wrote no report");
      const int count = PageCount(written);
      Check(count >= 6 && count <= 8, "the report has " + std::to_string(count) + " pages");
      Check(ProtectedWithAes(written), "the report is not protected with AES");
      pages = count;
      Check(std::rename(written.c_str(), reference.c_str()) == 0, "cannot keep the report");
      return seconds;
    };
    auto floor = [&] {
      std::remove(redrawn.c_str());
      std::remove(protected_copy.c_str());
      int drawn = -1, protected_status = -1;
      const double seconds = bench::WallSeconds([&] {
        drawn = RunTool({"pdftocairo", "-pdf", reference, redrawn});
        protected_status = RunTool({"qpdf", "@" + qpdf_args});
      });
      Check(drawn == 0, "pdftocairo failed");
      // qpdf answers 3 for warnings, the file is written all the same.
      Check(protected_status == 0 || protected_status == 3, "qpdf --encrypt failed");
      Check(PageCount(protected_copy) == pages, "the redrawn copy has another page count");
      Check(ProtectedWithAes(protected_copy), "the redrawn copy is not protected with AES");
      return seconds;
    };

    std::printf("report of %d scenarios x %d iterations, %d pairs after one warm-up pair\n", kScenarios, kIterations,
                bench::kPairs);
    bench::Pairs pairs = bench::Interleave(ours, floor);
    std::printf("pages per report: %d\n", pages);
    bench::ReportRatio("SaveResults vs pdftocairo -pdf + qpdf --encrypt", pairs, 2.0);
  }
  wxTheApp->OnExit();
  wxEntryCleanup();
  return 0;
}
