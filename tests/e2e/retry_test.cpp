// A scenario whose script fails with a status of its own (4000 or more) is
// run again from its checkpoint, as often as the project allows. The
// retried scenario meets its workload files as its first attempt did
// (protected, checked, then decrypted), so a failure that does not come
// back ends in a completed run scored from the retry's measurements, and one
// that does ends through the fatal plan with the script's own error. Either
// way the files end protected, the machine as it was found, and nothing the
// run started runs on. Everything is read afterwards with the sqlcipher
// shell, the files' digests and `ps`.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/machine_dump.h"
#include "whole_run.h"

namespace e2e {
namespace {

// The demo plan runs the conditioning pass (iteration 0) and then one
// measured iteration: the scenario's script runs first in iteration 0, then
// in iteration 1 and once more for each retry of it.
constexpr int kFirstMeasuredCall = 2;
constexpr int kMeasuredIteration = 1;

struct RetryCase {
  const char* name;
  ScriptFailure failure;
  int script_calls;                   // the script's calls in the whole run
  const char* outcome;                // the project's error number, message, whether ended
  std::vector<std::string> errors;    // the errors rows: iteration, retry, number, message
};

const RetryCase kRetryCases[] = {
    // Fails once in the measured iteration; its one retry succeeds.
    {"FailsOnceThenTheRetrySucceeds",
     {4005, kFirstMeasuredCall, 1, 1},
     kFirstMeasuredCall + 1,
     "0||1\n",
     {"1|0|4005|Failed on call 2"}},
    // Fails in its retry too: no retry is left, and the run ends with the
    // script's own error, not with a failed check of the files.
    {"FailsAgainInItsRetry",
     {4005, kFirstMeasuredCall, 2, 1},
     kFirstMeasuredCall + 1,
     "4005|Failed on call 3|1\n",
     {"1|0|4005|Failed on call 2", "1|1|4005|Failed on call 3"}},
};

class RetryTest : public ::testing::TestWithParam<RetryCase> {};

TEST_P(RetryTest, TheScenarioRunsAgainFromItsCheckpoint) {
  const RetryCase& retry = GetParam();
  WholeRun run;
  AddAScriptThatFails(run, retry.failure);
  const std::string workloads = run.installation().benchmark_dir() + "/workloads";
  const std::string files_before = testing_support::DumpFolder(workloads);
  const std::string machine_before = run.MachineDump();

  run.RunToEnd();

  EXPECT_EQ("newrun", run.State("status")) << run.Output();
  EXPECT_EQ(retry.outcome,
            run.Query("SELECT error_number, ifnull(error_message, ''), end_time IS NOT NULL FROM project WHERE id = 1;"))
      << run.Output();
  EXPECT_EQ(retry.script_calls, ScriptCalls(run));
  EXPECT_EQ(retry.errors, run.Lines("SELECT iteration, retry_count, error_number, error_message FROM errors "
                                    "WHERE scenario_id = 1 ORDER BY id;"));
  // No failed check or decrypt of the files along the way.
  EXPECT_EQ(std::vector<std::string>(), run.Lines("SELECT error_number FROM errors WHERE error_number < 4000;"));

  if (std::string(retry.outcome) == "0||1\n") {
    // The failed attempt timed nothing: every measurement of the scenario's
    // measured iteration is the retry's, each of its operations has one,
    // and the iteration is scored from them.
    const std::string iteration = std::to_string(kMeasuredIteration);
    for (const char* table : {"measure_performance", "measure_energy"}) {
      SCOPED_TRACE(table);
      EXPECT_EQ(std::vector<std::string>({"1"}),
                run.Lines(std::string("SELECT DISTINCT retry_count FROM ") + table +
                          " WHERE scenario_id = 1 AND iteration = " + iteration + ";"));
    }
    EXPECT_EQ(std::vector<std::string>(),
              run.Lines("SELECT opid FROM scenario_opid WHERE scenario_id = 1 AND opid NOT IN "
                        "(SELECT opid FROM measure_performance WHERE scenario_id = 1 AND iteration = " +
                        iteration + " AND retry_count = 1);"));
    const std::vector<std::string> scores =
        run.Lines("SELECT ifnull(subscenario_id, 'NULL'), score > 0 FROM scores WHERE scenario_id = 1 AND iteration = " +
                  iteration + " ORDER BY 1;");
    EXPECT_FALSE(scores.empty()) << run.Output();
    for (const std::string& score : scores) EXPECT_EQ('1', score.back()) << score;
  }

  EXPECT_EQ("", DumpDifference(files_before, testing_support::DumpFolder(workloads)));
  EXPECT_EQ("", DumpDifference(machine_before, run.MachineDump()));
  EXPECT_EQ(std::vector<std::string>(), run.LiveProcesses());
}

INSTANTIATE_TEST_SUITE_P(ScriptErrors, RetryTest, ::testing::ValuesIn(kRetryCases),
                         [](const ::testing::TestParamInfo<RetryCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace e2e
