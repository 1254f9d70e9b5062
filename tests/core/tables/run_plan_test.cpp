/*
 * Checks the walk through a run plan, the lookup of measurements and the error rows. A plan is the
 * aggregation table read in id order and cut into sections by marker rows; a caller starts at the
 * first id or just after a marker and follows GetNextId until it returns no positive id. Negative
 * results stand for missing values or failed queries, and their codes differ from function to
 * function.
 */
#include <gtest/gtest.h>

#include <vector>

#include "core/tables/aggregation.h"
#include "core/tables/errors.h"
#include "core/tables/measure.h"
#include "records_test_support.h"

namespace {

using records_test::RecordsTest;

class RunPlanTest : public RecordsTest {
 protected:
  // Three sections: ids 1 to 4 are the normal run, 5 opens the error plan and 7 the fatal plan.
  void LoadPlan() {
    Sql("INSERT INTO aggregation (id, type, scenario_id) VALUES "
        "(1, 'settings', NULL), (2, 'iteration_begin', NULL), (3, 'scenario_script', 7), (4, 'reboot', NULL),"
        "(5, 'error_begin', NULL), (6, 'screen_capture', NULL), (7, 'fatal_begin', NULL), (8, 'power_off', NULL);");
  }
  // The ids one walk visits from `first`.
  static std::vector<int> Walk(int first) {
    std::vector<int> ids;
    // Asks for a positive id because the end of a section and a failed query, which gives -1, both
    // have to end the loop.
    for (int id = first; id > 0; id = core::Aggregation::GetNextId(id)) ids.push_back(id);
    return ids;
  }
};

TEST_F(RunPlanTest, WalksStopAtTheMarkers) {
  LoadPlan();
  EXPECT_EQ(core::Aggregation::GetFirstId(), 1);
  // The iteration_begin row at id 2 is visited like any other step; the walk ends before
  // error_begin at id 5.
  EXPECT_EQ(Walk(core::Aggregation::GetFirstId()), (std::vector<int>{1, 2, 3, 4}));
  // The error plan starts after its marker and ends before the fatal one.
  EXPECT_EQ(Walk(core::Aggregation::GetNextId(core::Aggregation::GetErrorBegin())), (std::vector<int>{6}));
  EXPECT_EQ(Walk(core::Aggregation::GetNextId(core::Aggregation::GetFatalBegin())), (std::vector<int>{8}));
  EXPECT_EQ(core::Aggregation::GetErrorBegin(), 5);
  EXPECT_EQ(core::Aggregation::GetFatalBegin(), 7);
  EXPECT_EQ(core::Aggregation::GetIterationBegin(), 2);
  EXPECT_EQ(core::Aggregation::GetScenarioId(3), 7);
  // A NULL scenario_id reads as 0.
  EXPECT_EQ(core::Aggregation::GetScenarioId(1), 0);
  EXPECT_EQ(core::Aggregation::GetType(3), "scenario_script");
  EXPECT_EQ(core::Aggregation::GetType(99), "");
}

TEST_F(RunPlanTest, EmptyAndBrokenPlans) {
  EXPECT_EQ(core::Aggregation::GetFirstId(), 0);
  EXPECT_EQ(core::Aggregation::GetErrorBegin(), 0);
  Sql("DROP TABLE aggregation;");
  EXPECT_EQ(core::Aggregation::GetFirstId(), -1);
  EXPECT_EQ(core::Aggregation::GetNextId(1), -1);
  EXPECT_EQ(core::Aggregation::GetFatalBegin(), -1);
}

TEST_F(RunPlanTest, MeasurementsPickTheRightRows) {
  // The row of iteration 2, with its 5, must not enter the sum for iteration 1.
  Sql("INSERT INTO measure_performance (project_id, scenario_id, iteration, retry_count, opid, measurement) VALUES "
      "(1, 2, 1, 0, 10, 1200), (1, 2, 1, 2, 10, 1300), (1, 2, 1, 0, 11, 800), (1, 2, 2, 0, 10, 5);"
      "INSERT INTO measure_energy (project_id, scenario_id, iteration, retry_count, measurement) VALUES "
      "(1, 2, 1, 0, 12.5), (1, 2, 1, 1, NULL);");
  EXPECT_EQ(core::Measure::GetMaxRetryCount(1, 2, 1), 2);
  EXPECT_EQ(core::Measure::GetMaxRetryCount(1, 3, 1), 0);  // nothing measured
  EXPECT_EQ(core::Measure::GetEnergy(1, 2, 1, 0), 12.5);
  EXPECT_EQ(core::Measure::GetEnergy(1, 2, 1, 1), -1.0);  // only a NULL measurement
  // Each operation at its own highest retry: 1300 (retry 2) + 800 (retry 0).
  EXPECT_EQ(core::SumOpidMeasurements(1, 2, 1, {"10", "11"}), 2100);
  // Operation 12 has no row, so the whole sum is given up with -3 although operation 10 has a
  // value.
  EXPECT_EQ(core::SumOpidMeasurements(1, 2, 1, {"10", "12"}), -3);
  Sql("DROP TABLE measure_energy; DROP TABLE measure_performance;");
  // A failed query gives -2, which keeps it apart from the -1 for a missing energy value.
  EXPECT_EQ(core::Measure::GetEnergy(1, 2, 1, 0), -2.0);
  EXPECT_EQ(core::Measure::GetMaxRetryCount(1, 2, 1), -2);
}

TEST_F(RunPlanTest, ErrorRowsKeepTheirScreenshotBytes) {
  Sql("INSERT INTO errors (project_id, scenario_id, iteration, retry_count, timestamp, error_number, error_message) "
      "VALUES (3, 4, 1, 0, '2025-01-01 10:00:00', 1012, 'It''s \"broken\"');");
  EXPECT_EQ(core::Errors::GetErrorMessage(3, 4, 1, 0), "It's \"broken\"");
  EXPECT_EQ(core::Errors::GetErrorMessage(3, 4, 1, 1), "");
  // Quotes, an entity and line breaks, one of them at the very end, would reveal trimming or
  // rewriting.
  const std::string document = "<?xml version=\"1.0\"?>\n<bitmap a='1'>\n  \"x\" &amp;\n</bitmap>\n";
  EXPECT_EQ(core::Errors::SetScreenshotText(3, 4, 1, 0, document), 0);
  EXPECT_EQ(core::Errors::SetScreenshotText(3, 4, 9, 0, document), 0);  // no such row: nothing, no failure
  // Both sides print uppercase hex; the large column count keeps xxd's output on one line, like
  // the shell's.
  EXPECT_EQ(Shell("SELECT hex(screenshot) FROM errors;"),
            testing_support::RunProcess({"xxd", "-p", "-u", "-c", "10000"}, document).output);
}

}  // namespace
