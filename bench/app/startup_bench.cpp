// The program's start-up, from its process being started to its main window
// shown on the display, against the floor: a bare toolkit program showing one
// frame of the same title on the same display, timed the same way. Both are
// started with the same environment, one at a time, and ended once shown.
//
// Each run checks itself: the window that appears carries the program's
// title (company, benchmark name and version from the installation's
// database), and the program is still running when it is shown (a start-up
// that failed and showed an error box instead would never get there).
// Goal (release build): within 1.5x of the floor.
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

#include "bench_installation.h"
#include "child_session.h"
#include "command_line.h"
#include "core/tables/benchmark.h"
#include "interleaved_runs.h"
#include "platform/program_folder.h"
#include "shown_window.h"
#include "tools/installation_pictures.h"

namespace {

using bench::Check;

constexpr const char* kUsage =
    "usage: startup_bench\n"
    "  Times the program's start-up to its shown main window against a bare toolkit\n"
    "  frame's (bench_bare_frame).\n"
    "  Needs a display (xvfb-run); scripts/bench runs it from the release build.\n";

constexpr double kShowLimitSeconds = 60;

// Starts the program, waits for its window, ends it; the seconds to the
// shown window.
double TimeToShownWindow(const std::vector<std::string>& command, const std::string& title) {
  Check(bench::NoShownWindow(title), "a window titled \"" + title + "\" is already shown");
  const auto started = std::chrono::steady_clock::now();
  bench::ChildSession child(command);
  const bool shown = bench::WaitForShownWindow(title, kShowLimitSeconds);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  const bool running = !child.Ended();
  child.EndAll();
  Check(shown, command[0] + " showed no window titled \"" + title + "\"");
  Check(running, command[0] + " ended instead of running on with its window");
  // The window is gone before the next start is timed.
  for (int i = 0; i < 5000 && !bench::NoShownWindow(title); ++i) usleep(1000);
  return seconds;
}

}  // namespace

int main(int argc, char** argv) {
  bench::ReadCommandLine(argc, argv, kUsage);
  BenchInstallation installation("startup");
  const std::string dir = installation.dir();
  // The windows are drawn from the installation's pictures.
  const platform::Status pictures = install::MakeInstallationPictures(installation.benchmark_dir());
  Check(pictures.ok(), "cannot make the installation's pictures: " + pictures.ToString());
  for (const char* folder : {"/AppData", "/Home", "/Home/Desktop"}) {
    Check(mkdir((dir + folder).c_str(), 0700) == 0, std::string("cannot make ") + folder);
  }
  setenv("APPDATA", (dir + "/AppData").c_str(), 1);
  setenv("HOME", (dir + "/Home").c_str(), 1);
  setenv("XDG_DESKTOP_DIR", (dir + "/Home/Desktop").c_str(), 1);
  const std::string title = core::Benchmark::GetValue("company") + " " + core::Benchmark::GetValue("benchmark_name") +
                            " " + core::Benchmark::GetValue("version");
  const std::string bin = platform::ProgramFolder();
  const std::vector<std::string> program = {bin + "/Vantrel25"};
  const std::vector<std::string> bare = {bin + "/bench_bare_frame", title};
  std::printf("start-up to the shown main window (\"%s\"), %d pairs after a warm-up\n", title.c_str(), bench::kPairs);
  bench::Pairs pairs = bench::Interleave([&] { return TimeToShownWindow(program, title); },
                                         [&] { return TimeToShownWindow(bare, title); });
  bench::ReportRatio("Vantrel25 start-up vs a bare frame's", pairs, 1.5);
  return 0;
}
