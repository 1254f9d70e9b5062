/*
 * Checks how scores are computed from measurements, which code comes back when that is impossible,
 * and how stored scores are read. The first test passes the returned values of project 1 to a
 * Python script that works them out again from the database. The second breaks project 5 in one
 * way per case and compares the code. The third reads scores before and after a computation,
 * because computing also stores the rows that the getters look up.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>

#include "core/scores/score_computation.h"
#include "core/tables/measure.h"
#include "core/tables/scores.h"
#include "records_test_support.h"

namespace {

using records_test::RecordsTest;

class ScoresTest : public RecordsTest {};

// The script is run from the source tree, so the test needs the sources at hand as well as
// python3.
std::string SourceScript() { return testing_support::SourceDir() + "/tests/core/tables/score_oracle.py"; }

// One line of the file that the Python script reads: kind, scenario, iteration, value. Scenario
// and iteration are 0 where they do not apply, and 17 significant digits are enough to restore a
// double exactly.
std::string Line(const char* kind, int scenario, int iteration, double value) {
  char text[128];
  std::snprintf(text, sizeof text, "%s %d %d %.17g\n", kind, scenario, iteration, value);
  return text;
}

// Every score of a project of several scenarios, iterations and retries
// against an independent computation that reads the same database through
// the sqlcipher shell.
TEST_F(ScoresTest, AgreeWithIndependentComputation) {
  LoadFixture("scores.sql");
  // These two calls also store the overall rows that the getters below read.
  double overall = core::ComputeOverallPerformance(1);
  double overall_energy = core::ComputeOverallEnergy(1);
  // Failures are returned as negative numbers, so a result that is not positive ends the test
  // before such codes are compared as if they were scores.
  ASSERT_GT(overall, 0.0);
  ASSERT_GT(overall_energy, 0.0);
  EXPECT_NEAR(core::Scores::GetOverallPerformance(1), overall, 1e-6);
  EXPECT_NEAR(core::Scores::GetOverallEnergy(1), overall_energy, 1e-6);

  // Computing again returns the same values and replaces, not adds, rows.
  std::string returned = Line("overall", 0, 0, overall) + Line("overall_energy", 0, 0, overall_energy);
  // Performance gives 4 scenarios x 3 iterations = 12 values and 4 means. Together with the 2
  // overall values that makes 18.
  for (int scenario : {1, 2, 3, 4}) {
    for (int iteration = 1; iteration <= 3; ++iteration) {
      returned += Line("iteration", scenario, iteration, core::ComputeScenarioPerformance(1, scenario, iteration));
    }
    returned += Line("mean", scenario, 0, core::ComputeScenarioMeanPerformance(1, scenario));
  }
  // Energy adds 2 x 3 = 6 iteration values and 2 means, which brings the total to 26.
  for (int scenario : {1, 2}) {  // the scenarios that count for energy
    for (int iteration = 1; iteration <= 3; ++iteration) {
      returned += Line("energy_iteration", scenario, iteration, core::ComputeIterationEnergy(1, scenario, iteration));
    }
    returned += Line("energy_mean", scenario, 0, core::ComputeScenarioMeanEnergy(1, scenario));
  }
  std::string returned_path = installation_.dir() + "/returned.txt";
  testing_support::WriteTextFile(returned_path, returned);

  // The script gets the database path, project 1 and the file of returned values as arguments; the
  // database key goes in through standard input.
  auto oracle = testing_support::RunProcess(
      {"python3", SourceScript(), installation_.database_path(), "1", returned_path}, installation_.key() + "\n");
  EXPECT_EQ(oracle.exit_code, 0) << oracle.output << oracle.errors;
  // The exit code alone would also accept a script that compared nothing, so its own count is
  // checked too. Rows added by the repeated computations, rather than replaced, would change the
  // 50. Both numbers must be adapted when the fixture or the loops above change.
  EXPECT_NE(oracle.output.find("checked 26 values and 50 rows"), std::string::npos) << oracle.output;
}

// Each failure for its cause. Every case runs in a transaction that is
// rolled back, so the cases share one fixture.
TEST_F(ScoresTest, FailureCodes) {
  LoadFixture("score_failures.sql");
  using core::SumOpidMeasurements;
  // Puts a view without the measurement column in the table's place. The query for the highest
  // retry still works and only the one for the measurement fails, which separates code -2 from the
  // -1 of a dropped table.
  const std::string kMeasurementHidden =
      "ALTER TABLE measure_performance RENAME TO measured;"
      "CREATE VIEW measure_performance AS SELECT project_id, scenario_id, iteration, retry_count, opid FROM measured;";
  // The same number means different things for different functions: -1 is an iteration below 1 for
  // a scenario score, but a failed scenario for the overall score. A new case must therefore take
  // its code from the function it calls.
  struct Case {
    const char* what;
    // Runs inside the case's transaction; an empty string leaves the fixture as loaded.
    std::string setup;
    // Integer results are cast to double so that one signature serves all the functions. The
    // runtime of 3000000000 is above the 32-bit limit of 2147483647 but still exact in a double.
    std::function<double()> compute;
    // Below zero it is a failure code, otherwise a result; the sum of nothing is a valid 0. In the
    // infinite mean, 1.5e308 + 1.5e308 passes the largest double, about 1.8e308, and so gives -3.
    double expected;
  } cases[] = {
      {"good scenario", "", [] { return core::ComputeScenarioPerformance(5, 20, 1); }, 1000.0},
      {"iteration below 1", "", [] { return core::ComputeScenarioPerformance(5, 20, 0); }, -1},
      {"one subscenario, calibration 0", "", [] { return core::ComputeScenarioPerformance(5, 10, 1); }, -2},
      {"one subscenario, no measurement", "", [] { return core::ComputeScenarioPerformance(5, 11, 1); }, -3},
      {"mapped to scenario and subscenario", "", [] { return core::ComputeScenarioPerformance(5, 12, 1); }, -4},
      {"subscenario calibration 0", "", [] { return core::ComputeScenarioPerformance(5, 13, 1); }, -5},
      {"subscenario not measured", "", [] { return core::ComputeScenarioPerformance(5, 14, 1); }, -6},
      {"scenario calibration 0", "", [] { return core::ComputeScenarioPerformance(5, 15, 1); }, -7},
      {"scenario not measured", "", [] { return core::ComputeScenarioPerformance(5, 16, 1); }, -8},
      {"no operations", "", [] { return core::ComputeScenarioPerformance(5, 17, 1); }, -9},
      {"no subscenario rows to root over", "", [] { return core::ComputeScenarioPerformance(5, 18, 1); }, -9},
      {"operation count 0", "", [] { return core::ComputeScenarioPerformance(5, 19, 1); }, -9},
      {"count query fails", "DROP TABLE scenario_opid;", [] { return core::ComputeScenarioPerformance(5, 14, 1); },
       -9},
      {"runtime, iteration 0", "", [] { return double(core::ComputeRuntime(5, 20, 1, 0)); }, -1},
      {"runtime, not measured", "", [] { return double(core::ComputeRuntime(5, 11, 1, 1)); }, -7},
      {"runtime beyond 32 bits", "UPDATE measure_performance SET measurement = 3000000000 WHERE opid = 2001;",
       [] { return double(core::ComputeRuntime(5, 20, 1, 1)); }, 3e9},
      {"sum, negative retry",
       "INSERT INTO measure_performance (project_id, scenario_id, iteration, retry_count, opid, measurement) "
       "VALUES (5, 20, 1, -1, 2099, 100);",
       [] { return double(SumOpidMeasurements(5, 20, 1, {"2001", "2099"})); }, -1},
      {"sum, retry query fails", "DROP TABLE measure_performance;",
       [] { return double(SumOpidMeasurements(5, 20, 1, {"2001"})); }, -1},
      {"sum, measurement query fails", kMeasurementHidden,
       [] { return double(SumOpidMeasurements(5, 20, 1, {"2001"})); }, -2},
      {"sum, measurement 0",
       "INSERT INTO measure_performance (project_id, scenario_id, iteration, retry_count, opid, measurement) "
       "VALUES (5, 20, 1, 0, 2098, 0);",
       [] { return double(SumOpidMeasurements(5, 20, 1, {"2001", "2098"})); }, -3},
      {"sum of nothing", "", [] { return double(SumOpidMeasurements(5, 20, 1, {})); }, 0},
      {"energy, iteration 0", "", [] { return core::ComputeIterationEnergy(5, 20, 0); }, -1},
      {"energy, retry unreadable", "DROP TABLE measure_performance;",
       [] { return core::ComputeIterationEnergy(5, 20, 1); }, -2},
      {"energy, none measured", "DELETE FROM measure_energy WHERE scenario_id = 21;",
       [] { return core::ComputeIterationEnergy(5, 21, 1); }, -3},
      {"energy, NULL only", "UPDATE measure_energy SET measurement = NULL WHERE scenario_id = 21;",
       [] { return core::ComputeIterationEnergy(5, 21, 1); }, -3},
      {"mean, no iterations", "UPDATE project SET iterations = 0;",
       [] { return core::ComputeScenarioMeanPerformance(5, 20); }, -1},
      {"mean, an iteration failed", "", [] { return core::ComputeScenarioMeanPerformance(5, 11); }, -2},
      {"mean, infinite", "UPDATE project SET iterations = 2; DELETE FROM measure_energy;"
                         "INSERT INTO measure_energy (project_id, scenario_id, iteration, retry_count, measurement) "
                         "VALUES (5, 20, 1, 0, 1.5e308), (5, 20, 2, 0, 1.5e308);",
       [] { return core::ComputeScenarioMeanEnergy(5, 20); }, -3},
      {"overall", "", [] { return core::ComputeOverallPerformance(5); }, 1000.0},
      {"overall, a scenario failed", "UPDATE project SET scenario_list = 'GOOD,REQ,S11';",
       [] { return core::ComputeOverallPerformance(5); }, -1},
      {"overall, counted subscenario without iteration rows",
       "UPDATE scenario SET use_overall = 1 WHERE abbr = 'WHOLE';"
       "UPDATE project SET scenario_list = 'GOOD,REQ,WHOLE';",
       [] { return core::ComputeOverallPerformance(5); }, -1},
      {"overall, required scenario missing", "UPDATE project SET scenario_list = 'GOOD';",
       [] { return core::ComputeOverallPerformance(5); }, -2},
      {"overall, nothing counts", "UPDATE scenario SET use_overall = 0;",
       [] { return core::ComputeOverallPerformance(5); }, -3},
      {"overall energy", "", [] { return core::ComputeOverallEnergy(5); }, 15.0},
      {"overall energy, one missing", "DELETE FROM measure_energy WHERE scenario_id = 21;",
       [] { return core::ComputeOverallEnergy(5); }, -1},
      {"overall energy, required scenario missing", "UPDATE project SET scenario_list = 'GOOD';",
       [] { return core::ComputeOverallEnergy(5); }, -2},
      {"overall energy, no energy calibration", "UPDATE scenario SET energy_cal = 0;",
       [] { return core::ComputeOverallEnergy(5); }, -3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // SQLite also undoes DROP, ALTER and CREATE on rollback, so a case may remove whole tables.
    // The computation has to see these uncommitted changes.
    Sql("BEGIN;" + c.setup);
    // Scores stored by this call vanish with the rollback too. Otherwise the 1000.0 of the
    // "overall" case would remain and break the check for a missing overall row in the failing
    // cases after it.
    double result = c.compute();
    // An EXPECT and not an ASSERT: leaving the function here would skip the ROLLBACK and keep the
    // transaction open.
    EXPECT_DOUBLE_EQ(result, c.expected);
    if (c.expected < 0) {
      // A failure stores no overall row.
      EXPECT_EQ(core::Scores::GetOverallPerformance(5), -1.0);
      // Both overall scores are checked whichever function failed, since no case that fails may
      // leave either of them behind.
      EXPECT_EQ(core::Scores::GetOverallEnergy(5), -1.0);
    }
    Sql("ROLLBACK;");
  }
}

// A getter returns -1.0 when there is no row and -2.0 when the query itself fails.
TEST_F(ScoresTest, GettersTellMissingFromFailed) {
  LoadFixture("score_failures.sql");
  EXPECT_EQ(core::Scores::GetScenarioPerformance(5, 20), -1.0);
  // Asking for the overall score alone also stores the scenario and subscenario rows read below.
  // If this fails, those reads would tell nothing, hence the ASSERT.
  ASSERT_EQ(core::ComputeOverallPerformance(5), 1000.0);
  EXPECT_EQ(core::Scores::GetScenarioPerformance(5, 20), 1000.0);
  EXPECT_EQ(core::Scores::GetSubscenarioPerformance(5, 20, 1, 1), 1000.0);
  // Subscenario 0 stands for the scenario as a whole and has a row of its own beside that of
  // subscenario 1.
  EXPECT_EQ(core::Scores::GetSubscenarioPerformance(5, 20, 0, 1), 1000.0);
  EXPECT_EQ(core::Scores::GetSubscenarioPerformance(5, 20, 1, 2), -1.0);
  // Only performance was computed, so there is no battery row to find.
  EXPECT_EQ(core::Scores::GetOverallBattery(5), -1.0);
  // The power list is read from measure_energy as plain text, not from the scores table, so it
  // needs no computation first.
  Sql("INSERT INTO measure_energy (project_id, scenario_id, iteration, retry_count, power_list) "
      "VALUES (5, 20, 1, 1, '3.5,4.5');");
  EXPECT_EQ(core::Scores::GetPowerList(5, 20, 1), "3.5,4.5");
  // Turns "no row" into "query failed" for the same getters, so -1.0 becomes -2.0. It comes last
  // because the reads above need the table.
  Sql("DROP TABLE scores;");
  EXPECT_EQ(core::Scores::GetOverallPerformance(5), -2.0);
  EXPECT_EQ(core::Scores::GetIterationEnergy(5, 20, 1), -2.0);
}

}  // namespace
