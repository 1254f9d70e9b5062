// CPU time of an idle process with a connected Harness and no request
// running, against the bare toolkit loop without one, each waiting for
// events for the same wall time, as the application's loop would. Goals:
// the Harness adds below 0.1% of one core, and the whole stays below 0.5%.
#include <chrono>
#include <cstdio>

#include "bench_app.h"
#include "command_line.h"
#include "interleaved_runs.h"

namespace {

constexpr const char* kUsage =
    "usage: harness_idle_cost\n"
    "  Measures the CPU time an idle process with a connected Harness uses against\n"
    "  the bare toolkit loop.\n"
    "  Needs a display (xvfb-run); scripts/bench runs it from the release build.\n";

constexpr std::chrono::seconds kIdleTime(2);

// CPU seconds spent waiting for events for kIdleTime.
double IdleCpuSeconds() {
  const auto wall_start = std::chrono::steady_clock::now();
  const double cpu_start = bench::ProcessCpuSeconds();
  while (std::chrono::steady_clock::now() - wall_start < kIdleTime) {
    wxTheApp->ProcessPendingEvents();
    wxEventLoopBase::GetActive()->DispatchTimeout(1000);
  }
  return bench::ProcessCpuSeconds() - cpu_start;
}

}  // namespace

int main(int argc, char** argv) {
  bench::ReadCommandLine(argc, argv, kUsage);
  ToolkitSession session(argc, argv);
  bench::Check(session.ok(), "the toolkit did not start");
  wxEvtHandler controller;
  bench::Pairs pairs = bench::Interleave(
      [&] {
        harness::HarnessConnection connected = harness::ConnectNewHarness(&controller);
        bench::Check(connected.controller_end->IsConnected(), "the Harness is not connected");
        return IdleCpuSeconds();
      },
      [] { return IdleCpuSeconds(); });
  const double wall = std::chrono::duration<double>(kIdleTime).count();
  std::printf("idle for %.0f s per run, %d pairs (with the Harness, bare loop)\n", wall, bench::kPairs);
  bench::ReportRatio("idle CPU, Harness vs bare loop", pairs, 1.5, "ms");
  const double added = 100.0 * (pairs.MedianOurs() - pairs.MedianFloor()) / wall;
  const double whole = 100.0 * pairs.MedianOurs() / wall;
  char line[160];
  std::snprintf(line, sizeof line, "Harness adds %.4f%% of one core (goal: below 0.1%%)", added);
  bench::ReportGoal(line, added < 0.1);
  std::snprintf(line, sizeof line, "idle process with the Harness uses %.4f%% of one core (goal: below 0.5%%)", whole);
  bench::ReportGoal(line, whole < 0.5);
  return 0;
}
