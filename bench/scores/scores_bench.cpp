// Computes every score of a project (5 scenarios of 4 subscenarios, 200
// operations per scenario, 4 iterations, 3 retries) and compares the time
// with one hand-written query that computes the same overall score in the
// sqlcipher shell (timed by the shell's own timer, so process start-up does
// not count).
//
// usage: bench_scores [repetitions]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/database/database.h"
#include "core/scores/score_computation.h"
#include "tools/installation_builder.h"
#include "platform/secrets.h"

namespace {

constexpr const char* kFill = R"(
BEGIN;
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 5)
INSERT INTO scenario (scenario_id, subscenario_id, abbr, calibration, energy_cal, opcount, use_overall)
SELECT i, 0, 'S' || i, 0, 1.0, 0, 1 FROM n;
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 20)
INSERT INTO scenario (scenario_id, subscenario_id, abbr, calibration, opcount, use_overall)
SELECT (i - 1) / 4 + 1, (i - 1) % 4 + 1, 'S' || i || 'sub', 400000 + i * 1000, 50, 0 FROM n;
WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 999)
INSERT INTO scenario_opid (scenario_id, subscenario_id, opid) SELECT i / 200 + 1, (i % 200) / 50 + 1, 1000 + i FROM n;
WITH RECURSIVE it(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM it WHERE n < 4), r(n) AS (VALUES (0), (1), (2))
INSERT INTO measure_performance (project_id, scenario_id, iteration, retry_count, opid, measurement)
SELECT 1, o.scenario_id, it.n, r.n, o.opid, 1000 + ((o.opid * 31 + it.n * 7 + r.n * 3) % 500) * 10
FROM scenario_opid o, it, r WHERE r.n < 2 OR (o.opid + it.n) % 4 = 0;
INSERT INTO project (id, name, iterations, scenario_list, start_time) VALUES (1, 'bench', 4, 'S1,S2,S3,S4,S5', '2025-01-01 00:00:00');
COMMIT;
)";

// The overall score in SQL: each operation at its highest retry, runtimes
// per subscenario and iteration, the subscenarios' mean scores (rounded as
// stored), and their geometric mean by Newton's method on x^20 = product
// (this SQLite has no logarithm).
constexpr const char* kQuery = R"(
CREATE TEMP TABLE sub AS
WITH best AS (SELECT opid, iteration, MAX(retry_count) AS retry FROM measure_performance WHERE project_id = 1
              GROUP BY opid, iteration),
     runtime AS (SELECT o.scenario_id, o.subscenario_id, m.iteration, SUM(m.measurement) AS total
                 FROM best b JOIN measure_performance m ON m.project_id = 1 AND m.opid = b.opid
                      AND m.iteration = b.iteration AND m.retry_count = b.retry
                 JOIN scenario_opid o ON o.opid = b.opid
                 GROUP BY o.scenario_id, o.subscenario_id, m.iteration)
SELECT AVG(round(s.calibration * 1000.0 / r.total, 6)) AS m FROM runtime r
JOIN scenario s ON s.scenario_id = r.scenario_id AND s.subscenario_id = r.subscenario_id
GROUP BY r.scenario_id, r.subscenario_id ORDER BY r.scenario_id, r.subscenario_id;
WITH RECURSIVE product(k, p) AS (SELECT 0, 1.0 UNION ALL
       SELECT k + 1, p * (SELECT m FROM sub WHERE rowid = k + 1) FROM product WHERE k < (SELECT count(*) FROM sub)),
     total(p) AS (SELECT p FROM product ORDER BY k DESC LIMIT 1),
     newton(i, x) AS (SELECT 0, (SELECT avg(m) FROM sub) UNION ALL
       SELECT i + 1, x * (19.0 / 20.0 + (SELECT p FROM total) /
              (20.0 * ((x*x*x*x*x) * (x*x*x*x*x)) * ((x*x*x*x*x) * (x*x*x*x*x)))) FROM newton WHERE i < 60)
SELECT 'overall=' || printf('%.9f', x) FROM newton ORDER BY i DESC LIMIT 1;
)";

double Seconds(std::chrono::steady_clock::duration d) { return std::chrono::duration<double>(d).count(); }

std::string Run(const std::string& command, const std::string& input) {
  std::string script_path = std::string(std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp") + "/bench_scores.sql";
  FILE* script = std::fopen(script_path.c_str(), "w");
  std::fputs(input.c_str(), script);
  std::fclose(script);
  FILE* pipe = popen((command + " < " + script_path).c_str(), "r");
  std::string output;
  char buffer[512];
  while (pipe != nullptr && std::fgets(buffer, sizeof buffer, pipe) != nullptr) output += buffer;
  if (pipe != nullptr) pclose(pipe);
  std::remove(script_path.c_str());
  return output;
}

}  // namespace

int main(int argc, char** argv) {
  int repetitions = argc > 1 ? std::atoi(argv[1]) : 5;
  char folder_template[] = "/tmp/bench_scores_XXXXXX";
  const char* folder = mkdtemp(folder_template);
  if (folder == nullptr) return 1;
  std::string dir = std::string(folder) + "/Benchmark";
  install::InstallationPaths paths = install::PathsFor(dir);
  if (!install::BuildInstallation(std::string(VANTREL_SOURCE_DIR) + "/install", dir).ok()) return 1;
  setenv("BENCHMARK_DIR", dir.c_str(), 1);
  setenv(platform::kSecretsVariable, paths.secrets.c_str(), 1);
  platform::Secrets secrets;
  std::string key;
  if (!platform::Secrets::Load(&secrets).ok() || !secrets.Require(platform::secret::kDatabaseKey, &key).ok()) return 1;
  if (core::OpenDatabase(paths.database, key) != 0 || core::ExecuteSql(kFill) != 0) return 1;

  double ours = 1e9;
  double overall = 0.0;
  for (int i = 0; i < repetitions; ++i) {
    auto start = std::chrono::steady_clock::now();
    overall = core::ComputeOverallPerformance(1);
    ours = std::min(ours, Seconds(std::chrono::steady_clock::now() - start));
  }
  core::CloseDatabase();

  std::string shell_script = "PRAGMA key=\"x'" + key + "'\";\nSELECT count(*) FROM sqlite_master;\n.timer on\n" +
                             std::string(kQuery);
  double query = 1e9;
  std::string shell_overall;
  for (int i = 0; i < repetitions; ++i) {
    std::string output = Run("sqlcipher -batch " + paths.database, shell_script);
    // "Run Time: real 0.012 user ..." after each statement; the two add up.
    double total = 0.0;
    size_t at = 0;
    while ((at = output.find("Run Time: real ", at)) != std::string::npos) {
      at += 15;
      total += std::atof(output.c_str() + at);
    }
    size_t value = output.find("overall=");
    if (value != std::string::npos) shell_overall = output.substr(value + 8, output.find('\n', value) - value - 8);
    query = std::min(query, total);
  }
  std::printf("overall score: ours %.9f, query %s\n", overall, shell_overall.c_str());
  std::printf("ours %.4f s, single query %.4f s, ratio %.2f (goal: at most 3)\n", ours, query, ours / query);
  Run("rm -rf " + std::string(folder), "");
  return 0;
}
