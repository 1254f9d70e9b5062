#pragma once
// The demo installation's scenarios as install/scenarios ships them: what
// tests that run them for real expect to find, written down once.

#include <string>
#include <vector>

namespace testing_support {

struct ShippedScenario {
  int id;
  std::string abbreviation;
  std::vector<std::string> files;   // its protected files, below <BENCHMARK_DIR>/workloads
  std::vector<int> opids;           // its timed operations, ascending
};

// Productivity, Creativity and Responsiveness, in id order.
const std::vector<ShippedScenario>& ShippedScenarios();

// Their abbreviations, as a new run of all three names them.
std::vector<std::string> ShippedAbbreviations();

// "<scenario>|<iteration>|0|<opid>" for every operation of every shipped
// scenario in the passes 0 (conditioning) to `last_iteration`, ordered by
// iteration and opid: what an uninterrupted run without retries records.
std::vector<std::string> ShippedMeasurementRows(int last_iteration);

}  // namespace testing_support
