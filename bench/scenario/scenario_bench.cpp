// The scenario action must not disturb what it measures. A scenario of short
// scripts runs through the action (ours) and, by turns, the same scripts run
// one after the other by a bare spawn-and-wait loop (the floor). Each run
// checks that every script ran and the scenario's status is 0. Reported:
// the wall-time ratio, the wall-time overhead per script (goal: below 20 ms)
// and this process's CPU time per script (goal: below 5 ms, so that a
// 1-second script is disturbed by less than 0.5% of one core).
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "bench_app.h"
#include "bench_installation.h"
#include "command_line.h"
#include "core/database/database.h"
#include "core/run_state/run_state.h"
#include "harness/actions/action_run_scenario.h"
#include "interleaved_runs.h"
#include "platform/files.h"

extern char** environ;

namespace {

using bench::Check;

constexpr const char* kUsage =
    "usage: scenario_bench\n"
    "  Times short scripts run through the scenario action against a bare\n"
    "  spawn-and-wait loop; checks that every script ran.\n"
    "  Needs a display (xvfb-run); scripts/bench runs it from the release build.\n";

constexpr int kScenarioId = 1;
constexpr int kScripts = 20;

class Completion : public wxEvtHandler {
 public:
  Completion() {
    Bind(
        wxEVT_MENU, [this](wxCommandEvent&) { done = true; }, 0);
  }
  bool done = false;
};

// Adds a scenario of `count` foreground scripts that each run the script file.
void AddScenario(int scenario_id, int count, const std::string& script_path) {
  Check(core::ExecuteSql("INSERT INTO scenario (scenario_id, subscenario_id, abbr, name, timeout, calibration) "
                         "VALUES (?1, 0, 'B', 'Bench', 3600, -1)",
                         {core::SqlArg::Int(scenario_id)}) == 0,
        "cannot add the scenario");
  for (int i = 0; i < count; ++i) {
    Check(core::ExecuteSql("INSERT INTO scenario_script (scenario_id, script_type, name, executable) "
                           "VALUES (?1, 'script', 'counter', ?2)",
                           {core::SqlArg::Int(scenario_id), core::SqlArg::Text(script_path)}) == 0,
          "cannot add a script");
  }
}

// Each script run appends one line here, so a run proves it ran them all.
struct Tally {
  std::string path;
  void Reset() const { platform::WriteFileAtomically(path, ""); }
  void Expect(int runs, const char* who) const {
    std::string text;
    platform::ReadFile(path, &text);
    const long lines = static_cast<long>(std::count(text.begin(), text.end(), '\n'));
    Check(lines == runs, std::string(who) + " ran " + std::to_string(lines) + " scripts of " + std::to_string(runs));
  }
};

// Runs the scenario through the action; checks its status is 0.
void RunAction(int scenario_id) {
  Completion completion;
  harness::ActionRunScenario action(&completion, 0);
  protocol::MessageData request(harness::ActionRunScenario::kActionId);
  request.SetInt("scenario_id", scenario_id);
  request.SetString("section", "script");
  action.ReadRequest(request);
  action.Run();
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(2);
  while (!completion.done) {
    Check(std::chrono::steady_clock::now() < deadline, "the scenario did not end within two minutes");
    wxTheApp->ProcessPendingEvents();
    if (!completion.done) wxEventLoopBase::GetActive()->DispatchTimeout(1000);
  }
  Check(action.GetStatus() == 0, "the scenario ended with status " + std::to_string(action.GetStatus()));
}

// The same script run `count` times one after the other, without the action.
void RunDirectly(const std::string& script, int count) {
  for (int i = 0; i < count; ++i) {
    pid_t pid = 0;
    char* argv[] = {const_cast<char*>("/bin/sh"), const_cast<char*>(script.c_str()), nullptr};
    Check(posix_spawn(&pid, "/bin/sh", nullptr, nullptr, argv, environ) == 0, "cannot start the script");
    int status = 0;
    Check(waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0, "the script failed");
  }
}

}  // namespace

int main(int argc, char** argv) {
  bench::ReadCommandLine(argc, argv, kUsage);
  ToolkitSession session(argc, argv);
  Check(session.ok(), "the toolkit did not start");
  const BenchInstallation installation("scenario-bench");
  const std::string& dir = installation.dir();
  const std::string benchmark_dir = installation.benchmark_dir();
  core::RunState run;
  run.project_id = 1;
  run.scenario_id = kScenarioId;
  run.current_iteration = 1;
  run.retry_count = 0;
  using Key = core::RunState::Key;
  run.Save({Key::kProjectId, Key::kScenarioId, Key::kCurrentIteration, Key::kRetryCount});
  const Tally tally{dir + "/tally"};
  const std::string script = benchmark_dir + "/workloads/short.bat";
  platform::MakeDirectories(benchmark_dir + "/workloads");
  Check(platform::WriteFileAtomically(script, "echo ran >> '" + tally.path + "'\nexec sleep 0.01\n").ok(),
        "cannot write the script");
  AddScenario(kScenarioId, kScripts, "%BENCHMARK_DIR%/workloads/short.bat");

  std::vector<double> ours_cpu, floor_cpu;
  // Wall seconds of one run; its CPU seconds go to `cpu`.
  auto timed = [&](std::vector<double>* cpu, const char* who, const std::function<void()>& work) {
    tally.Reset();
    const double cpu_start = bench::ProcessCpuSeconds();
    const double wall = bench::WallSeconds(work);
    cpu->push_back(bench::ProcessCpuSeconds() - cpu_start);
    tally.Expect(kScripts, who);
    return wall;
  };
  bench::Pairs pairs =
      bench::Interleave([&] { return timed(&ours_cpu, "the scenario action", [] { RunAction(kScenarioId); }); },
                        [&] { return timed(&floor_cpu, "the bare loop", [&] { RunDirectly(script, kScripts); }); });
  // The warm-up pair's CPU times are not counted.
  ours_cpu.erase(ours_cpu.begin());
  floor_cpu.erase(floor_cpu.begin());

  std::printf("%d scripts of 'sleep 0.01' per run, %d pairs (action, bare spawn-and-wait loop)\n", kScripts,
              bench::kPairs);
  bench::ReportRatio("scenario wall time, per script", pairs, 2.0, "ms", 1e3 / kScripts);
  const double overhead_ms = 1e3 * (pairs.MedianOurs() - pairs.MedianFloor()) / kScripts;
  const double cpu_ms = 1e3 * bench::Median(ours_cpu) / kScripts;
  char line[200];
  std::snprintf(line, sizeof line, "wall-time overhead of the action: %.2f ms per script (goal: below 20 ms)",
                overhead_ms);
  bench::ReportGoal(line, overhead_ms < 20.0);
  std::snprintf(line, sizeof line,
                "CPU of this process per script: action %.3f ms, bare loop %.3f ms (goal: action below 5 ms)", cpu_ms,
                1e3 * bench::Median(floor_cpu) / kScripts);
  bench::ReportGoal(line, cpu_ms < 5.0);
  return 0;
}
