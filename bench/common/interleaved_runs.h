#pragma once
// Ours against its floor, fairly: the two run by turns (A B A B ...) so that
// a change of machine load, clock speed or cache state falls on both, and
// every pair gives one ratio ours / floor. The report shows the least, the
// median and the greatest ratio next to the goal. A missed goal is reported,
// never fatal; a wrong result is fatal (Check), because a fast wrong answer
// measures nothing.

#include <functional>
#include <string>
#include <vector>

namespace bench {

// Pairs every comparison runs, after one warm-up pair that is not counted.
constexpr int kPairs = 7;

// One run of a measured piece of work: answers its cost (seconds of wall or
// CPU time, or any other measure where less is better). It checks its own
// result with Check.
using Run = std::function<double()>;

struct Pairs {
  std::vector<double> ours;
  std::vector<double> floor;
  std::vector<double> ratios;  // ours[i] / floor[i]

  double MinRatio() const;
  double MedianRatio() const;
  double MaxRatio() const;
  double MedianOurs() const;
  double MedianFloor() const;
};

// Runs one uncounted warm-up pair, then `pairs` pairs, ours first in each.
Pairs Interleave(const Run& ours, const Run& floor, int pairs = kPairs);

// Prints one line: what, the median costs (in `unit`, with `scale` applied
// to the seconds), min/median/max of the ratio and the goal. The goal holds
// when the median ratio is at most `goal`. Answers whether it holds.
bool ReportRatio(const std::string& what, const Pairs& pairs, double goal, const char* unit = "ms",
                 double scale = 1e3);

// Prints a goal that is not a ratio (an absolute cost, a growth) and whether
// it is met; answers `met`.
bool ReportGoal(const std::string& what, bool met);

// Ends the benchmark with "<program>: BENCHMARK FAILED: <message>" and exit
// status 1 unless `condition`; its sessions and temporary folders go with
// it (exit_cleanup.h).
void Check(bool condition, const std::string& message);

// The time the work takes on the wall clock, in seconds.
double WallSeconds(const std::function<void()>& work);

// CPU seconds this process (all its threads, not its children) has used.
double ProcessCpuSeconds();

// The median of the values (the mean of the middle two for an even count).
double Median(std::vector<double> values);

}  // namespace bench
