// vantrel-inspect: opens the installation named by BENCHMARK_DIR with the key
// from its secrets and prints the benchmark's facts, the run state and the
// latest project: its outcome, its overall scores, the scores of the three
// categories the main window shows, and its report.
// Exit status 0, 1 when the installation cannot be read, 2 for a wrong call.
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "core/database/database.h"
#include "core/run_state/run_state.h"
#include "core/tables/benchmark.h"
#include "core/tables/project.h"
#include "core/tables/scenario.h"
#include "core/tables/scores.h"
#include "core/tables/state.h"
#include "platform/files.h"
#include "report/report_path.h"
#include "tools/open_installation.h"

namespace {

void PrintRow(const char* key, const std::string& value) {
  std::printf("  %-24s %s\n", key, value.empty() ? "(none)" : value.c_str());
}

// As the main window shows them: performance rounded to a whole number,
// energy in watt-hours with two decimals, "--" for a score that is not there.
std::string PerformanceText(double score) {
  return score > 0 ? std::to_string(static_cast<long long>(score + 0.5)) : "--";
}

std::string EnergyText(double score) {
  if (score <= 0) return "--";
  char text[64];
  std::snprintf(text, sizeof(text), "%.2f Wh", score);
  return text;
}

// The categories in the main window's order, each with its performance and,
// for an energy test, the energy of a scenario that counts for energy; "--"
// for a category the project did not run or could not score.
void PrintCategories(int project_id) {
  const std::vector<std::string> ran = core::Project::GetScenarioList(project_id);
  const bool energy_test = core::Project::IsEnergyTest(project_id);
  for (const char* abbreviation : {"PR", "CR", "RE"}) {
    const int id = core::Scenario::GetIdByAbbr(abbreviation);
    const bool scored = id > 0 && std::find(ran.begin(), ran.end(), abbreviation) != ran.end();
    std::string scores =
        "performance " + PerformanceText(scored ? core::Scores::GetScenarioPerformance(project_id, id) : -1.0);
    if (energy_test && id > 0 && core::Scenario::GetEnergyCalibration(id, 0) > 0.0) {
      scores += ", energy " + EnergyText(scored ? core::Scores::GetScenarioEnergy(project_id, id) : -1.0);
    }
    const std::string name = id > 0 ? core::Scenario::GetName(id, 0) : std::string();
    PrintRow((name.empty() ? std::string(abbreviation) : name + " (" + abbreviation + ")").c_str(), scores);
  }
}

void PrintLatestProject() {
  const int id = core::Project::GetMaxId();
  if (id <= 0) return;
  std::printf("Latest project\n");
  PrintRow("name", core::Project::GetName(id));
  const std::string message = core::Project::GetErrorMessage(id);
  PrintRow("error", std::to_string(core::Project::GetErrorNumber(id)) + (message.empty() ? "" : " " + message));
  PrintRow("overall performance", PerformanceText(core::Scores::GetOverallPerformance(id)));
  PrintRow("overall energy", EnergyText(core::Scores::GetOverallEnergy(id)));
  PrintCategories(id);
  // The name the report was saved under: another than the project's own
  // when that was taken.
  const std::string pdf = report::StoredReportPath(id);
  PrintRow("report", !pdf.empty() && platform::IsRegularFile(pdf) ? pdf : std::string());
}

int Usage(FILE* stream, int status) {
  std::fprintf(stream,
               "usage: vantrel-inspect          prints the installation's benchmark, its run state and\n"
               "                                its latest project (outcome, scores, report)\n"
               "       vantrel-inspect --help   shows this text\n"
               "The installation is the folder named by BENCHMARK_DIR. Exit status: 0 printed,\n"
               "1 the installation cannot be read, 2 for a wrong call.\n");
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && std::string(argv[1]) == "--help") return Usage(stdout, 0);
  if (argc != 1) return Usage(stderr, 2);
  platform::Status s = install::OpenNamedInstallation();
  if (!s.ok()) {
    std::fprintf(stderr, "vantrel-inspect: %s\n", s.message().c_str());
    return 1;
  }
  std::printf("Benchmark\n");
  for (const char* fact : {"benchmark_name", "company", "version", "bitness", "language"}) {
    PrintRow(fact, core::Benchmark::GetValue(fact));
  }
  std::printf("Run state\n");
  using Key = core::RunState::Key;
  PrintRow("status", core::RunState::StatusName(core::RunState::Load().status));
  for (Key key : {Key::kProjectId, Key::kAggregationId, Key::kCurrentIteration, Key::kRetryCount, Key::kLastCheckpoint}) {
    // As stored: a key the run has not written yet shows "(none)".
    PrintRow(core::RunState::KeyName(key), core::State::GetValue(core::RunState::KeyName(key)));
  }
  PrintLatestProject();
  core::CloseDatabase();
  return 0;
}
