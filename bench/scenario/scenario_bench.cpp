// The scenario action must not disturb what it measures.
//  1. CPU time of this process (not its children) while a scenario of ten
//     1-second sleeping scripts runs, as a share of one core. Goal: < 0.5%.
//  2. Wall-time overhead of the action per script beyond the scripts' own
//     time: the same short scripts run one after the other by a plain
//     spawn-and-wait loop, and through the action. Goal: < 20 ms per script.
#include <spawn.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <wx/app.h>
#include <wx/evtloop.h>
#include <wx/init.h>
#include <wx/log.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "core/database/database.h"
#include "core/database/sql_text.h"
#include "core/tables/state.h"
#include "harness/actions/action_run_scenario.h"
#include "tools/installation_builder.h"
#include "platform/files.h"
#include "platform/secrets.h"

extern char** environ;

namespace {

class BenchApp : public wxApp {
 public:
  bool OnInit() override { return true; }
};

using Clock = std::chrono::steady_clock;

double CpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

double Seconds(Clock::time_point since) { return std::chrono::duration<double>(Clock::now() - since).count(); }

class Completion : public wxEvtHandler {
 public:
  Completion() { Bind(wxEVT_MENU, [this](wxCommandEvent&) { done = true; }, 0); }
  bool done = false;
};

// Adds a scenario of `count` foreground scripts that each run `body`.
void AddScenario(int scenario_id, int count, const std::string& script_path) {
  core::ExecuteSql("INSERT INTO scenario (scenario_id, subscenario_id, abbr, name, timeout, calibration) "
                   "VALUES (?1, 0, 'B', 'Bench', 3600, -1)",
                   {core::SqlArg::Int(scenario_id)});
  for (int i = 0; i < count; ++i) {
    core::ExecuteSql("INSERT INTO scenario_script (scenario_id, script_type, name, executable) "
                     "VALUES (?1, 'script', 'sleeper', ?2)",
                     {core::SqlArg::Int(scenario_id), core::SqlArg::Text(script_path)});
  }
}

// Runs the scenario through the action; answers its status.
int RunAction(int scenario_id) {
  Completion completion;
  harness::ActionRunScenario action(&completion, 0);
  harness::MessageData request(4101);
  request.SetInt("scenario_id", scenario_id);
  request.SetString("section", "script");
  action.ReadRequest(request);
  action.Run();
  while (!completion.done) {
    wxTheApp->ProcessPendingEvents();
    if (!completion.done) wxEventLoopBase::GetActive()->DispatchTimeout(1000);
  }
  return action.GetStatus();
}

// The same script run `count` times one after the other, without the action.
void RunDirectly(const std::string& script, int count) {
  for (int i = 0; i < count; ++i) {
    pid_t pid = 0;
    char* argv[] = {const_cast<char*>("/bin/sh"), const_cast<char*>(script.c_str()), nullptr};
    if (posix_spawn(&pid, "/bin/sh", nullptr, nullptr, argv, environ) != 0) return;
    int status = 0;
    waitpid(pid, &status, 0);
  }
}

}  // namespace

int RunBenchmarks();

int main(int argc, char** argv) {
  wxApp::SetInstance(new BenchApp);
  if (!wxEntryStart(argc, argv) || !wxTheApp->CallOnInit()) {
    std::fprintf(stderr, "the toolkit did not start (no display? run under xvfb-run)\n");
    return 1;
  }
  delete wxLog::SetActiveTarget(new wxLogStderr);
  wxLog::SetLogLevel(wxLOG_Warning);
  int result = 0;
  {
    wxGUIEventLoop loop;
    wxEventLoopActivator activator(&loop);
    result = RunBenchmarks();
  }
  wxTheApp->OnExit();
  wxEntryCleanup();
  return result;
}

int RunBenchmarks() {
  char pattern[] = "/tmp/vantrel-scenario-bench-XXXXXX";
  const std::string dir = mkdtemp(pattern);
  const std::string benchmark_dir = dir + "/Benchmark";
  setenv("BENCHMARK_DIR", benchmark_dir.c_str(), 1);
  setenv("VANTREL_MACHINE", (benchmark_dir + "/Machine").c_str(), 1);
  setenv("TMPDIR", dir.c_str(), 1);
  setenv("VANTREL_AMPWELL_SHM", ("/vantrel-scenario-bench-" + std::to_string(getpid())).c_str(), 1);
  unsetenv("VANTREL_TIME_SCALE");
  unsetenv("BENCHMARK_TIMEOUT_MULT");
  platform::Status s = install::BuildInstallation(std::string(VANTREL_SOURCE_DIR) + "/install", benchmark_dir);
  platform::Secrets secrets;
  if (s.ok()) s = platform::Secrets::Load(&secrets);
  if (!s.ok() || core::OpenDatabase(benchmark_dir + "/Config/Vantrel25.db",
                                    secrets.Get(platform::secret::kDatabaseKey)) != 0) {
    std::fprintf(stderr, "cannot make the installation: %s\n", s.ToString().c_str());
    return 1;
  }
  core::State::SetInt("project_id", 1);
  core::State::SetInt("scenario_id", 1);
  core::State::SetInt("current_iteration", 1);
  core::State::SetInt("retry_count", 0);
  platform::MakeDirectories(benchmark_dir + "/workloads");
  platform::WriteFileAtomically(benchmark_dir + "/workloads/sleep1.bat", "exec sleep 1\n");
  platform::WriteFileAtomically(benchmark_dir + "/workloads/short.bat", "exec sleep 0.01\n");
  AddScenario(1, 10, "%BENCHMARK_DIR%/workloads/sleep1.bat");
  constexpr int kShortScripts = 50;
  AddScenario(2, kShortScripts, "%BENCHMARK_DIR%/workloads/short.bat");

  // 1. CPU share while ten 1-second scripts run.
  Clock::time_point wall_start = Clock::now();
  double cpu_start = CpuSeconds();
  int status = RunAction(1);
  double cpu = CpuSeconds() - cpu_start;
  double wall = Seconds(wall_start);
  std::printf("sleeping scenario (status %d): %.4f s CPU over %.2f s = %.3f%% of one core (goal: below 0.5%%)\n",
              status, cpu, wall, 100.0 * cpu / wall);

  // 2. Overhead per script: through the action against directly.
  RunDirectly(benchmark_dir + "/workloads/short.bat", 5);  // warm the caches
  Clock::time_point direct_start = Clock::now();
  RunDirectly(benchmark_dir + "/workloads/short.bat", kShortScripts);
  double direct = Seconds(direct_start);
  Clock::time_point action_start = Clock::now();
  status = RunAction(2);
  double through_action = Seconds(action_start);
  std::printf("%d short scripts: %.3f s directly, %.3f s through the action (status %d): overhead %.2f ms per "
              "script (goal: below 20 ms)\n",
              kShortScripts, direct, through_action, status, 1000.0 * (through_action - direct) / kShortScripts);

  core::CloseDatabase();
  std::string remove = "rm -rf '" + dir + "'";
  if (std::system(remove.c_str()) != 0) std::fprintf(stderr, "could not remove %s\n", dir.c_str());
  return 0;
}
