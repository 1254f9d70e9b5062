// CPU time the process spends over 10 s with a connected Harness and no
// request running, as a share of one core. Goal: below 0.5%.
#include <sys/resource.h>

#include <chrono>
#include <cstdio>

#include "bench_app.h"
#include "harness/harness.h"
#include "harness/local_message.h"

namespace {

double CpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

}  // namespace

int main(int argc, char** argv) {
  ToolkitSession session(argc, argv);
  if (!session.ok()) return 1;
  wxEvtHandler controller;
  harness::LocalMessage controller_end(&controller, harness::kControllerChannelId);
  auto* harness = new harness::Harness(nullptr);
  auto* harness_end = new harness::LocalMessage(harness, harness::kHarnessChannelId, &controller_end);
  harness->SetMessage(harness_end);
  harness_end->Connect();
  controller_end.Connect();

  const auto wall_start = std::chrono::steady_clock::now();
  const double cpu_start = CpuSeconds();
  // The loop waits for events as the application's would.
  while (std::chrono::steady_clock::now() - wall_start < std::chrono::seconds(10)) {
    wxTheApp->ProcessPendingEvents();
    wxEventLoopBase::GetActive()->DispatchTimeout(1000);
  }
  const double cpu = CpuSeconds() - cpu_start;
  const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wall_start).count();
  std::printf("idle harness: %.4f s CPU over %.1f s = %.3f%% of one core (goal: below 0.5%%)\n", cpu, wall,
              100.0 * cpu / wall);
  delete harness;
  return 0;
}
