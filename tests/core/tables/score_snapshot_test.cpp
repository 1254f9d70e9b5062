// Every score of the three fixture projects (1 and 2 of scores.sql, 5 of
// score_failures.sql), returned and stored, against a record of what the
// computation gave before its queries were rewritten
// (fixtures/scores_expected.txt): a faster computation must give the same
// scores, the same failure codes and the same rows, to the last bit.
// Project 2 gets rows that test how a measurement is read: a second row of
// an operation's highest retry (the later row counts), a lower-retry row
// written late (it does not), a real and a text with a unit.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/database/database.h"
#include "core/scores/score_computation.h"
#include "core/tables/project.h"
#include "records_test_support.h"

namespace {

using records_test::RecordsTest;


constexpr const char* kProject2Edges = R"(
INSERT INTO measure_performance (project_id, scenario_id, iteration, retry_count, opid, measurement)
SELECT project_id, scenario_id, iteration, retry_count, opid, 7777 FROM measure_performance
WHERE project_id = 2 AND opid = 101 AND iteration = 1 ORDER BY retry_count DESC LIMIT 1;
INSERT INTO measure_performance (project_id, scenario_id, iteration, retry_count, opid, measurement)
VALUES (2, 1, 1, 0, 103, 99999);
UPDATE measure_performance SET measurement = 1234.75 WHERE id =
  (SELECT id FROM measure_performance WHERE project_id = 2 AND opid = 102 AND iteration = 2
   ORDER BY retry_count DESC LIMIT 1);
UPDATE measure_performance SET measurement = '2500 ms' WHERE id =
  (SELECT id FROM measure_performance WHERE project_id = 2 AND opid = 201 AND iteration = 3
   ORDER BY retry_count DESC LIMIT 1);
)";

std::string Line(const std::string& what, double value) {
  char text[160];
  std::snprintf(text, sizeof text, "%s %.17g\n", what.c_str(), value);
  return text;
}

std::string Name(const char* function, int project, int scenario, int subscenario, int iteration) {
  char text[96];
  std::snprintf(text, sizeof text, "%s(%d,%d,%d,%d)", function, project, scenario, subscenario, iteration);
  return text;
}

class ScoreSnapshotTest : public RecordsTest {
 protected:
  // Every score of the fixture's projects, returned and stored, as text.
  // The run tables are emptied first, so each fixture is scored on its own.
  std::string ScoresOf(const std::string& fixture, const std::string& more_sql, const std::vector<int>& projects);
};

std::string ScoreSnapshotTest::ScoresOf(const std::string& fixture, const std::string& more_sql,
                                        const std::vector<int>& projects) {
  Sql("DELETE FROM scores; DELETE FROM measure_performance; DELETE FROM measure_energy; DELETE FROM project;"
      "DELETE FROM scenario_opid; DELETE FROM scenario;");
  LoadFixture(fixture);
  if (!more_sql.empty()) Sql(more_sql);
  std::vector<int> scenarios;
  core::ExecuteSql(
      "SELECT DISTINCT scenario_id FROM scenario ORDER BY 1",
      [](void* context, int, char** values, char**) {
        static_cast<std::vector<int>*>(context)->push_back(std::atoi(values[0]));
        return 0;
      },
      &scenarios);
  std::string actual = "fixture " + fixture + "\n";
  for (int p : projects) {
    const int iterations = core::Project::GetIterations(p);
    // As a run's end computes them, then every part on its own.
    actual += Line(Name("overall", p, 0, 0, 0), core::ComputeOverallPerformance(p));
    actual += Line(Name("overall_energy", p, 0, 0, 0), core::ComputeOverallEnergy(p));
    for (int s : scenarios) {
      for (int it = 0; it <= iterations + 1; ++it) {
        actual += Line(Name("scenario", p, s, 0, it), core::ComputeScenarioPerformance(p, s, it));
        actual += Line(Name("energy", p, s, 0, it), core::ComputeIterationEnergy(p, s, it));
        for (int sub = 0; sub <= 3; ++sub) {
          actual += Line(Name("runtime", p, s, sub, it), static_cast<double>(core::ComputeRuntime(p, s, sub, it)));
        }
      }
      actual += Line(Name("mean", p, s, 0, 0), core::ComputeScenarioMeanPerformance(p, s));
      actual += Line(Name("energy_mean", p, s, 0, 0), core::ComputeScenarioMeanEnergy(p, s));
    }
    actual += Line(Name("overall_again", p, 0, 0, 0), core::ComputeOverallPerformance(p));
    actual += Line(Name("overall_energy_again", p, 0, 0, 0), core::ComputeOverallEnergy(p));
  }
  return actual;
}

TEST_F(ScoreSnapshotTest, EveryScoreOfTheFixtureProjectsIsAsRecorded) {
  const std::string kStoredRows =
      "SELECT project_id, scenario_id, subscenario_id, iteration, performance, energy, battery, scenario_score, "
      "overall_score, printf('%.17g', score) FROM scores ORDER BY 1, 2, 3, 4, 5, 6, 7, 8, 9;";
  // The stored rows are read by the sqlcipher shell.
  std::string actual = ScoresOf("scores.sql", kProject2Edges, {1, 2});
  actual += Shell(kStoredRows);
  actual += ScoresOf("score_failures.sql", "", {5});
  actual += Shell(kStoredRows);

  const std::string expected = testing_support::ReadTextFile(FixturePath("scores_expected.txt"));
  ASSERT_FALSE(expected.empty());
  EXPECT_EQ(expected, actual);
}

}  // namespace
