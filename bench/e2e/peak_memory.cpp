// The program's peak resident memory over a whole demo run, against a bare
// toolkit frame's once it is shown. Ours: the demo's unattended run, as
// scripts/demo starts it (the program runs the plan up to its reboot row,
// the machine tool boots the machine and the program finishes the run),
// each run in a fresh copy of the demo installation; its peak is the highest
// resident high-water mark (VmHWM) any of the program's processes reached,
// sampled every few milliseconds while they run. The floor: the bare frame
// program showing one window, read once shown.
//
// Each run checks itself: the project ends with its end time, an overall
// score and its report on the desktop; the bare frame's window is shown.
// Goal (release build): within 1.5x of the floor. Waits run ten times
// faster (VANTREL_TIME_SCALE); they do not change what is held in memory.
#include <dirent.h>
#include <limits.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "child_session.h"
#include "command_line.h"
#include "core/database/database.h"
#include "core/tables/benchmark.h"
#include "core/tables/project.h"
#include "core/tables/scores.h"
#include "interleaved_runs.h"
#include "platform/files.h"
#include "shown_window.h"
#include "temporary_folder.h"
#include "tools/open_installation.h"

namespace {

using bench::Check;

constexpr const char* kUsage =
    "usage: peak_memory\n"
    "  Measures the program's peak resident memory over whole demo runs (about a\n"
    "  minute each) against a bare toolkit frame's.\n"
    "  Needs a display (xvfb-run); scripts/bench runs it from the release build.\n";

const std::string kBin = VANTREL_BIN_DIR;
constexpr int kPairs = 5;  // a whole run takes most of a minute
constexpr double kRunLimitSeconds = 900;
constexpr double kShowLimitSeconds = 60;

std::string Resolved(const std::string& path) {
  char resolved[PATH_MAX];
  return realpath(path.c_str(), resolved) != nullptr ? resolved : path;
}

// The "VmHWM" of a live process in kilobytes, 0 when it has none (gone,
// or only its exit status is left).
long HighWaterKilobytes(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmHWM:", 0) == 0) return std::atol(line.c_str() + 6);
  }
  return 0;
}

// The processes now running the program file `exe`.
std::vector<pid_t> ProcessesOf(const std::string& exe) {
  std::vector<pid_t> found;
  DIR* proc = opendir("/proc");
  if (proc == nullptr) return found;
  while (const dirent* entry = readdir(proc)) {
    char* end = nullptr;
    const long pid = std::strtol(entry->d_name, &end, 10);
    if (end == entry->d_name || *end != '\0') continue;
    char target[PATH_MAX];
    const ssize_t length = readlink(("/proc/" + std::to_string(pid) + "/exe").c_str(), target, sizeof target - 1);
    if (length <= 0) continue;
    target[length] = '\0';
    if (exe == target) found.push_back(static_cast<pid_t>(pid));
  }
  closedir(proc);
  return found;
}

// Runs `argv` to its end, sampling the peak of the program's processes into
// `peak_kilobytes`; its exit status.
int RunSampling(const std::vector<std::string>& argv, const std::string& program, long* peak_kilobytes) {
  bench::ChildSession child(argv, {}, true);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(kRunLimitSeconds);
  while (!child.Ended()) {
    for (pid_t pid : ProcessesOf(program)) *peak_kilobytes = std::max(*peak_kilobytes, HighWaterKilobytes(pid));
    if (std::chrono::steady_clock::now() >= deadline) {
      child.EndAll();
      Check(false, argv[0] + " did not end within its time; it was killed with everything it started");
    }
    usleep(3000);
  }
  return child.WaitForExit(1, argv[0]);
}

class DemoRuns {
 public:
  explicit DemoRuns(const std::string& folder) : folder_(folder), program_(Resolved(kBin + "/Vantrel25")) {
    const std::string source = std::string(VANTREL_SOURCE_DIR) + "/install";
    bench::ChildSession make({kBin + "/vantrel-make-installation", source, Template()}, {}, true);
    Check(make.WaitForExit(300, "the installation builder") == 0, "cannot make the demo installation");
    setenv("VANTREL_TIME_SCALE", "10", 1);
  }

  // Peak kilobytes of one whole run in a fresh copy of the installation.
  double Run() {
    const std::string benchmark = folder_ + "/demo";
    bench::ChildSession remove({"/bin/rm", "-rf", benchmark});
    Check(remove.WaitForExit(60, "rm") == 0, "cannot remove the last run's installation");
    bench::ChildSession copy({"/bin/cp", "-a", Template(), benchmark});
    Check(copy.WaitForExit(60, "cp") == 0, "cannot copy the demo installation");
    // The demo's environment (scripts/demo).
    const std::string machine = benchmark + "/Machine";
    const std::string home = machine + "/Users/Demo";
    setenv("BENCHMARK_DIR", benchmark.c_str(), 1);
    setenv("VANTREL_MACHINE", machine.c_str(), 1);
    setenv("XDG_DESKTOP_DIR", (home + "/Desktop").c_str(), 1);
    setenv("HOME", home.c_str(), 1);
    setenv("APPDATA", (home + "/AppData/Roaming").c_str(), 1);
    setenv("TMPDIR", folder_.c_str(), 1);
    for (const std::string& dir : {home + "/Desktop", home + "/AppData/Roaming"}) {
      Check(platform::MakeDirectories(dir).ok(), "cannot make " + dir);
    }
    long peak = 0;
    RunSampling({program_, "-p", "Demo", "-i", "1"}, program_, &peak);
    Check(RunSampling({kBin + "/vantrel-machine", "boot", "--max-boots", "3"}, program_, &peak) == 0,
          "the machine tool's boot failed");
    CheckFinished(home + "/Desktop");
    return static_cast<double>(peak);
  }

  // Peak kilobytes of the bare frame, once its window is shown.
  double BareFrame(const std::string& title) {
    Check(bench::NoShownWindow(title), "a window titled \"" + title + "\" is already shown");
    bench::ChildSession child({kBin + "/bench_bare_frame", title});
    const bool shown = bench::WaitForShownWindow(title, kShowLimitSeconds);
    const long peak = HighWaterKilobytes(child.pid());
    child.EndAll();
    Check(shown, "the bare frame showed no window");
    Check(peak > 0, "the bare frame's memory could not be read");
    for (int i = 0; i < 5000 && !bench::NoShownWindow(title); ++i) usleep(1000);
    return static_cast<double>(peak);
  }

  // The program's window title, from the installation's database.
  std::string Title() {
    setenv("BENCHMARK_DIR", Template().c_str(), 1);
    Check(install::OpenNamedInstallation().ok(), "cannot open the installation's database");
    const std::string title = core::Benchmark::GetValue("company") + " " + core::Benchmark::GetValue("benchmark_name") +
                              " " + core::Benchmark::GetValue("version");
    core::CloseDatabase();
    return title;
  }

 private:
  std::string Template() const { return folder_ + "/template"; }

  // The run's project ended, was scored and has its report. Its error is
  // shown, not fatal: the demo's definition decides it (an energy test
  // without energy calibrations ends with 2020), not the memory it takes.
  void CheckFinished(const std::string& desktop) {
    Check(install::OpenNamedInstallation().ok(), "cannot open the run's database");
    const int project = core::Project::GetMaxId();
    const int error = core::Project::GetErrorNumber(project);
    const bool ended = core::Project::GetEndTime(project).IsValid();
    const double overall = core::Scores::GetOverallPerformance(project);
    core::CloseDatabase();
    Check(project == 1 && ended && overall > 0.0, "the demo run did not end scored (project " +
                                                      std::to_string(project) + ", overall score " +
                                                      std::to_string(overall) + ")");
    Check(platform::IsRegularFile(desktop + "/Results/Demo.pdf"), "the demo run wrote no report");
    if (error != 0 && !error_shown_) {
      std::printf("(the demo's run ends with error %d)\n", error);
      error_shown_ = true;
    }
  }

  std::string folder_;
  std::string program_;
  bool error_shown_ = false;
};

}  // namespace

int main(int argc, char** argv) {
  bench::ReadCommandLine(argc, argv, kUsage);
  const bench::TemporaryFolder folder("vantrel-memory-bench");
  DemoRuns runs(folder.path());
  const std::string title = runs.Title();
  std::printf("peak resident memory of a whole demo run vs a bare frame, %d pairs after a warm-up\n", kPairs);
  const bench::Pairs pairs =
      bench::Interleave([&] { return runs.Run(); }, [&] { return runs.BareFrame(title); }, kPairs);
  bench::ReportRatio("Vantrel25 whole-run peak vs bare frame", pairs, 1.5, "MB", 1.0 / 1024.0);
  return 0;
}
