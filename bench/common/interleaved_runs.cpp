/*
 * Runs two measured pieces of work by turns, keeps their costs and the ratio of each pair, and
 * prints how the median ratio stands to a goal. Interleave fills a Pairs, whose methods reduce it
 * to the figures ReportRatio prints. A failed Check ends the process from wherever it is called,
 * so measuring code needs no error path.
 */
#include "interleaved_runs.h"

#include <errno.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>

namespace bench {

double Median(std::vector<double> values) {
  if (values.empty()) return 0.0;
  std::sort(values.begin(), values.end());
  const size_t middle = values.size() / 2;
  // The values 1, 2, 4, 9 give (2 + 4) / 2 = 3.
  return values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2.0;
}

double Pairs::MinRatio() const { return ratios.empty() ? 0.0 : *std::min_element(ratios.begin(), ratios.end()); }
// The median of the ratios, not the ratio of the medians: ours 2, 9, 3 over floor 1, 3, 2 gives
// ratios 2, 3, 1.5 and so 2, where the medians would give 3 / 2 = 1.5.
double Pairs::MedianRatio() const { return Median(ratios); }
double Pairs::MaxRatio() const { return ratios.empty() ? 0.0 : *std::max_element(ratios.begin(), ratios.end()); }
double Pairs::MedianOurs() const { return Median(ours); }
double Pairs::MedianFloor() const { return Median(floor); }

Pairs Interleave(const Run& ours, const Run& floor, int pairs) {
  // The costs of the warm-up pair are dropped, but a Check that fails in it still ends the
  // benchmark.
  ours();
  floor();
  Pairs result;
  for (int i = 0; i < pairs; ++i) {
    const double a = ours();
    const double b = floor();
    Check(b > 0.0, "the floor measured no cost at all; the measure is too coarse");
    result.ours.push_back(a);
    result.floor.push_back(b);
    result.ratios.push_back(a / b);
  }
  return result;
}

bool ReportRatio(const std::string& what, const Pairs& pairs, double goal, const char* unit, double scale) {
  const bool met = pairs.MedianRatio() <= goal;
  std::printf("%-34s ours %9.3f %s  floor %9.3f %s  ratio min %.3f median %.3f max %.3f  goal <= %.2fx: %s\n",
              what.c_str(), pairs.MedianOurs() * scale, unit, pairs.MedianFloor() * scale, unit, pairs.MinRatio(),
              pairs.MedianRatio(), pairs.MaxRatio(), goal, met ? "met" : "MISSED");
  std::fflush(stdout);
  return met;
}

bool ReportGoal(const std::string& what, bool met) {
  std::printf("%s: %s\n", what.c_str(), met ? "met" : "MISSED");
  std::fflush(stdout);
  return met;
}

void Check(bool condition, const std::string& message) {
  if (condition) return;
  // Flushed first so that the report lines printed so far come out before the failure message.
  std::fflush(stdout);
  std::fprintf(stderr, "%s: BENCHMARK FAILED: %s\n", program_invocation_short_name, message.c_str());
  std::exit(1);
}

double WallSeconds(const std::function<void()>& work) {
  const auto start = std::chrono::steady_clock::now();
  work();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double ProcessCpuSeconds() {
  timespec now{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

}  // namespace bench
