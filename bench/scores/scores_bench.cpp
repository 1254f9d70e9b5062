// Computes every score of a project (5 scenarios of 4 subscenarios, 200
// operations per scenario, 4 iterations, 3 retries; then 10x and 100x the
// operations) and compares the time with the floor: one hand-written query
// that gives the subscenarios' mean scores, run on the same warm connection,
// and their geometric mean. Every run checks that both give the same overall
// score. Goals: within 1.5x of the query at every size and 1.2x at the
// smallest (where a computation's fixed costs, its one durable commit above
// all, weigh most), and time growing no faster than the data (at most 1.5x
// linear from one size to the next).
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "command_line.h"
#include "core/database/database.h"
#include "core/scores/score_computation.h"
#include "interleaved_runs.h"
#include "platform/secrets.h"
#include "temporary_folder.h"
#include "tools/installation_builder.h"

namespace {

using bench::Check;

constexpr const char* kUsage =
    "usage: bench_scores\n"
    "  Times the score computation of a whole project at 1x, 10x and 100x the\n"
    "  operations against one hand-written query on the same connection.\n"
    "  scripts/bench runs it from the release build.\n";

constexpr double kGoal = 1.5;
constexpr double kSmallestGoal = 1.2;
constexpr double kGrowthGoal = 1.5;

// The fixture with ?1 times the operations of each subscenario (50 at 1x).
constexpr const char* kFill = R"(
DELETE FROM scores; DELETE FROM measure_performance; DELETE FROM scenario_opid; DELETE FROM scenario;
DELETE FROM project;
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 5)
INSERT INTO scenario (scenario_id, subscenario_id, abbr, calibration, energy_cal, opcount, use_overall)
SELECT i, 0, 'S' || i, 0, 1.0, 0, 1 FROM n;
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 20)
INSERT INTO scenario (scenario_id, subscenario_id, abbr, calibration, opcount, use_overall)
SELECT (i - 1) / 4 + 1, (i - 1) % 4 + 1, 'S' || i || 'sub', (400000 + i * 1000) * ?1, 50 * ?1, 0 FROM n;
WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 1000 * ?1 - 1)
INSERT INTO scenario_opid (scenario_id, subscenario_id, opid)
SELECT i / (200 * ?1) + 1, (i % (200 * ?1)) / (50 * ?1) + 1, 1000 + i FROM n;
WITH RECURSIVE it(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM it WHERE n < 4), r(n) AS (VALUES (0), (1), (2))
INSERT INTO measure_performance (project_id, scenario_id, iteration, retry_count, opid, measurement)
SELECT 1, o.scenario_id, it.n, r.n, o.opid, 1000 + ((o.opid * 31 + it.n * 7 + r.n * 3) % 500) * 10
FROM scenario_opid o, it, r WHERE r.n < 2 OR (o.opid + it.n) % 4 = 0;
INSERT INTO project (id, name, iterations, scenario_list, start_time)
VALUES (1, 'bench', 4, 'S1,S2,S3,S4,S5', '2025-01-01 00:00:00');
)";

// The subscenarios' mean scores: each operation at its highest retry,
// runtimes per subscenario and iteration, and the mean of the iteration
// scores as they are stored (six decimals).
constexpr const char* kQuery = R"(
WITH best AS (SELECT opid, iteration, MAX(retry_count) AS retry FROM measure_performance WHERE project_id = 1
              GROUP BY opid, iteration),
     runtime AS (SELECT o.scenario_id, o.subscenario_id, m.iteration, SUM(m.measurement) AS total
                 FROM best b JOIN measure_performance m ON m.project_id = 1 AND m.opid = b.opid
                      AND m.iteration = b.iteration AND m.retry_count = b.retry
                 JOIN scenario_opid o ON o.opid = b.opid
                 GROUP BY o.scenario_id, o.subscenario_id, m.iteration)
SELECT AVG(round(s.calibration * 1000.0 / r.total, 6)) FROM runtime r
JOIN scenario s ON s.scenario_id = r.scenario_id AND s.subscenario_id = r.subscenario_id
GROUP BY r.scenario_id, r.subscenario_id
)";

int CollectMean(void* context, int count, char** values, char**) {
  if (count == 1 && values[0] != nullptr) static_cast<std::vector<double>*>(context)->push_back(std::atof(values[0]));
  return 0;
}

// The floor: the query, then the geometric mean of its rows.
double QueryOverall() {
  std::vector<double> means;
  Check(core::ExecuteSql(kQuery, CollectMean, &means) == 0, "the query failed: " + core::LastDatabaseError());
  Check(means.size() == 20, "the query gave " + std::to_string(means.size()) + " subscenario means, not 20");
  double log_sum = 0.0;
  for (double mean : means) log_sum += std::log(mean);
  return std::exp(log_sum / static_cast<double>(means.size()));
}

bool Close(double a, double b) { return std::fabs(a - b) <= 1e-9 * std::fabs(b); }

// Opens the database of a fresh installation in `folder`.
void OpenInstallation(const std::string& folder) {
  const std::string dir = folder + "/Benchmark";
  const install::InstallationPaths paths = install::PathsFor(dir);
  Check(install::BuildInstallation(std::string(VANTREL_SOURCE_DIR) + "/install", dir).ok(),
        "cannot make the installation");
  setenv("BENCHMARK_DIR", dir.c_str(), 1);
  setenv(platform::kSecretsVariable, paths.secrets.c_str(), 1);
  platform::Secrets secrets;
  std::string key;
  Check(platform::Secrets::Load(&secrets).ok() && secrets.Require(platform::secret::kDatabaseKey, &key).ok(),
        "cannot read the installation's secrets");
  Check(core::OpenDatabase(paths.database, key) == 0, "cannot open the database");
}

}  // namespace

int main(int argc, char** argv) {
  bench::ReadCommandLine(argc, argv, kUsage);
  const bench::TemporaryFolder folder("bench-scores");
  OpenInstallation(folder.path());

  std::printf("%d pairs (ours, query) after one warm-up pair at each size\n", bench::kPairs);
  double previous_seconds = 0.0;
  int previous_scale = 0;
  for (int scale : {1, 10, 100}) {
    Check(core::ExecuteSql(std::string("BEGIN;") + kFill + "COMMIT;", {core::SqlArg::Int(scale)}) == 0,
          "cannot fill the fixture: " + core::LastDatabaseError());
    const double expected = QueryOverall();
    bench::Pairs pairs = bench::Interleave(
        [&] {
          double overall = 0.0;
          const double seconds = bench::WallSeconds([&] { overall = core::ComputeOverallPerformance(1); });
          Check(Close(overall, expected), "overall score " + std::to_string(overall) + ", the query's " +
                                              std::to_string(expected) + " at " + std::to_string(scale) + "x");
          return seconds;
        },
        [&] {
          double overall = 0.0;
          const double seconds = bench::WallSeconds([&] { overall = QueryOverall(); });
          Check(Close(overall, expected), "the query's overall score changed");
          return seconds;
        });
    bench::ReportRatio("overall score, " + std::to_string(scale) + "x fixture", pairs,
                       scale == 1 ? kSmallestGoal : kGoal);
    if (previous_scale != 0) {
      const double growth = pairs.MedianOurs() / previous_seconds;
      const double data_growth = static_cast<double>(scale) / previous_scale;
      char line[160];
      std::snprintf(line, sizeof line, "growth %dx -> %dx: time x%.2f for data x%.0f (goal: at most x%.0f)",
                    previous_scale, scale, growth, data_growth, data_growth * kGrowthGoal);
      bench::ReportGoal(line, growth <= data_growth * kGrowthGoal);
    }
    previous_seconds = pairs.MedianOurs();
    previous_scale = scale;
  }
  core::CloseDatabase();
  return 0;
}
