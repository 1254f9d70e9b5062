// How long a resume takes to get going. Ours: the machine tool boots a
// machine whose run stopped at its reboot row; timed from the boot's start
// to the moment the resumed run names its next row (its request goes out
// next). The floor: the program's plain start-up on a new run, from its
// start to the moment it names its first row. Both are ended there by the
// preloaded shim, which stamps that moment with the monotonic clock.
//
// Each run checks itself: the resumed run names the row after the reboot
// row, the new run the plan's first row; the state is put back from copies
// before every run, so each starts from the same database and registry.
// Goal (release build): within 1.5x of the floor.

#include <stdlib.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "bench_installation.h"
#include "child_session.h"
#include "command_line.h"
#include "core/database/database.h"
#include "core/tables/settings.h"
#include "install_msinfo.h"
#include "install_power_meter.h"
#include "interleaved_runs.h"
#include "platform/files.h"
#include "tools/installation_builder.h"
#include "tools/installation_pictures.h"

namespace {

using bench::Check;

constexpr const char* kUsage =
    "usage: resume_startup\n"
    "  Times a resume after the run plan's reboot (the machine tool's boot to the\n"
    "  run's next request) against a new run's start to its first request.\n"
    "  Needs a display (xvfb-run); scripts/bench runs it from the release build.\n";

const std::string kBin = VANTREL_BIN_DIR;
const std::string kProgram = kBin + "/vantrel-run-scenario";
constexpr int kRebootRow = 28;
// The run to its reboot (a scenario included) and one timed start, at most.
constexpr double kSetUpLimitSeconds = 600;
constexpr double kStartLimitSeconds = 120;

double MonotonicSeconds() {
  struct timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return now.tv_sec + now.tv_nsec * 1e-9;
}

// Runs `argv` with `extra` variables to its end, its output to /dev/null;
// its exit status, or -1 for a signal. What it started is ended with it; a
// run that outlasts `limit_seconds` fails the benchmark.
int RunToExit(const std::vector<std::string>& argv, const std::vector<std::string>& extra, double limit_seconds) {
  bench::ChildSession child(argv, extra, true);
  return child.WaitForExit(limit_seconds, argv[0]);
}

std::string Read(const std::string& path) {
  std::string text;
  platform::ReadFile(path, &text);
  return text;
}

void Write(const std::string& path, const std::string& text) {
  Check(platform::WriteFileAtomically(path, text, 0600).ok(), "cannot write " + path);
}

// The database and the registry, as copies to put back.
class Snapshot {
 public:
  Snapshot() = default;
  explicit Snapshot(const std::vector<std::string>& paths) {
    for (const std::string& path : paths) files_.emplace_back(path, Read(path));
  }
  void PutBack() const {
    for (const auto& file : files_) {
      ::unlink((file.first + "-journal").c_str());
      Write(file.first, file.second);
    }
  }

 private:
  std::vector<std::pair<std::string, std::string>> files_;
};

class ResumeBench {
 public:
  explicit ResumeBench(const BenchInstallation& installation)
      : dir_(installation.dir()), mark_(installation.dir() + "/first-row") {
    const std::string benchmark = installation.benchmark_dir();
    for (const char* folder : {"AppData", "Home", "Home/Desktop"}) platform::MakeDirectories(dir_ + "/" + folder);
    setenv("APPDATA", (dir_ + "/AppData").c_str(), 1);
    setenv("HOME", (dir_ + "/Home").c_str(), 1);
    setenv("XDG_DESKTOP_DIR", (dir_ + "/Home/Desktop").c_str(), 1);
    // The demo installation: its scenarios, pictures, power meter and
    // system information tool, as the installation tool adds them.
    const std::string source = std::string(VANTREL_SOURCE_DIR) + "/install";
    std::string plugin;
    Check(install::AddScenarios(source, benchmark).ok() && install::MakeInstallationPictures(benchmark).ok() &&
              powermeter::InstallPowerMeter(kBin, benchmark, &plugin).ok() &&
              install::OpenInstallationDatabase(install::PathsFor(benchmark)).ok() &&
              core::Settings::SetValue("power_meter_library", plugin) == 0 &&
              msinfo::RegisterSystemInformationTool(kBin, benchmark + "/Machine").ok(),
          "cannot make the demo installation");
    // The programs open the database themselves.
    core::CloseDatabase();
    const std::vector<std::string> state = {benchmark + "/Config/Vantrel25.db",
                                            benchmark + "/Machine/registry/HKEY_LOCAL_MACHINE.reg",
                                            benchmark + "/Machine/registry/HKEY_CURRENT_USER.reg"};
    new_run_ = Snapshot(state);
    // The run as far as its reboot: the process ends there, as a reboot
    // ends it, with the run state ready for the resume.
    Check(RunToExit({kProgram, "PR", "CR", "RE"}, {}, kSetUpLimitSeconds) == 0, "the run did not reach its reboot");
    Check(Read(benchmark + "/Machine/power/journal").find("\treboot\t") != std::string::npos,
          "the run did not ask for its reboot");
    resume_ = Snapshot(state);
  }

  // Seconds from the start of `argv` to the row it names first; checks
  // that it is `row`.
  double TimeToFirstRow(const std::vector<std::string>& argv, int row) {
    ::unlink(mark_.c_str());
    const double start = MonotonicSeconds();
    RunToExit(argv,
              {"LD_PRELOAD=" + std::string(VANTREL_SHIM), "VANTREL_SHIM_PROGRAM=" + kProgram,
               "VANTREL_MARK_FIRST_ROW=" + mark_},
              kStartLimitSeconds);
    std::istringstream mark(Read(mark_));
    long named_row = -1;
    long long nanoseconds = 0;
    mark >> named_row >> nanoseconds;
    Check(named_row == row, "the run named row " + std::to_string(named_row) + ", not " + std::to_string(row));
    return nanoseconds * 1e-9 - start;
  }

  double Resume() {
    resume_.PutBack();
    return TimeToFirstRow({kBin + "/vantrel-machine", "boot", "--max-boots", "1"}, kRebootRow + 1);
  }
  double NewRun() {
    new_run_.PutBack();
    return TimeToFirstRow({kProgram, "PR", "CR", "RE"}, 1);
  }

 private:
  std::string dir_;
  std::string mark_;
  Snapshot new_run_;
  Snapshot resume_;
};

}  // namespace

int main(int argc, char** argv) {
  bench::ReadCommandLine(argc, argv, kUsage);
  const BenchInstallation installation("resume-bench");
  ResumeBench bench(installation);
  std::printf("%d pairs after one warm-up pair\n", bench::kPairs);
  const bench::Pairs pairs = bench::Interleave([&] { return bench.Resume(); }, [&] { return bench.NewRun(); });
  bench::ReportRatio("resume from the boot vs a new run's start, to the first request", pairs, 1.5);
  return 0;
}
