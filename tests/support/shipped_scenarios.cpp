/*
 * Keeps one fixed table of scenarios, each with its number, abbreviation, script files and opids,
 * and derives the other lists from it, so abbreviations and rows follow the table's order.
 */
#include "support/shipped_scenarios.h"

namespace testing_support {

const std::vector<ShippedScenario>& ShippedScenarios() {
  // Built on the first call and kept until the program ends, so callers may hold on to the
  // reference.
  static const std::vector<ShippedScenario> scenarios = {
      {1, "PR",
       {"common.sh", "productivity/prepare.bat", "productivity/documents.bat", "productivity/ledger.bat",
        "productivity/compress.bat", "productivity/checksum.bat", "productivity/test_archive.bat",
        "productivity/verify.bat"},
       {111, 112, 113, 121, 122, 131, 132, 133}},
      {2, "CR",
       {"common.sh", "creativity/prepare.bat", "creativity/pictures.bat", "creativity/sound.bat",
        "creativity/verify.bat"},
       {211, 212, 221, 222, 223}},
      {3, "RE",
       {"common.sh", "responsiveness/prepare.bat", "responsiveness/startup.bat", "responsiveness/open.bat",
        "responsiveness/verify.bat"},
       {311, 312, 313, 321, 322, 323}},
  };
  return scenarios;
}

std::vector<std::string> ShippedAbbreviations() {
  std::vector<std::string> abbreviations;
  for (const ShippedScenario& scenario : ShippedScenarios()) abbreviations.push_back(scenario.abbreviation);
  return abbreviations;
}

// The last iteration is included: with 1, the 8 + 5 + 6 opids give 19 rows for each of iterations
// 0 and 1, 38 in all, from "1|0|0|111" to "3|1|0|323". A negative value gives no rows.
std::vector<std::string> ShippedMeasurementRows(int last_iteration) {
  std::vector<std::string> rows;
  for (int iteration = 0; iteration <= last_iteration; ++iteration) {
    for (const ShippedScenario& scenario : ShippedScenarios()) {
      for (int opid : scenario.opids) {
        rows.push_back(std::to_string(scenario.id) + "|" + std::to_string(iteration) + "|0|" + std::to_string(opid));
      }
    }
  }
  return rows;
}

}  // namespace testing_support
