// The controller against the real Harness and its actions, on the demo's
// run plan: the states it announces are the states the run log holds, and
// a plan with a reboot (no real reboot: the harness reopens its end) ends
// with the same rows as a plan without one.

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <sstream>

#include "controller/run_owner.h"
#include "controller_fixture.h"
#include "core/database/database.h"
#include "core/run_log/db_log.h"
#include "platform/files.h"
#include "platform/key_value_file.h"
#include "support/machine_load.h"
#include "support/test_environment.h"

namespace controller_test {
namespace {

using namespace controller;

// The rows a run left in measure_performance, as the sqlcipher shell reads
// them: "scenario|iteration|retry|opid", sorted.
std::multiset<std::string> MeasuredRows(const testing_support::TestInstallation& installation) {
  testing_support::ProcessResult result = installation.Sqlcipher(
      "SELECT scenario_id, iteration, retry_count, opid FROM measure_performance WHERE project_id = 1;");
  std::multiset<std::string> rows;
  std::istringstream lines(result.output);
  for (std::string line; std::getline(lines, line);) {
    if (line != "ok") rows.insert(line);
  }
  return rows;
}

const std::map<std::string, int> kStateIdsByTag = {
    {"ReadyState::Enter", kReadyStateId},       {"ConnectedState::Enter", kConnectedStateId},
    {"VerifyConfigState::Enter", kVerifyConfigStateId}, {"ReconnectState::Enter", kReconnectStateId},
    {"RunningState::Enter", kRunningStateId},   {"BatteryState::Enter", kBatteryStateId},
    {"ErrorState::Enter", kErrorStateId},       {"DoneState::Enter", kDoneStateId},
    {"CancelState::Enter", kCancelStateId}};

class RealHarnessTest : public ControllerTest {
 protected:
  // Runs project 1 through a RunOwner (the toolkit's timers and windows)
  // with the run log in the database; the states it announced.
  std::vector<int> RunWithRealHarness() {
    // The real work must fit in the scaled time-outs, even on a loaded machine.
    testing_support::ScopedEnv fast("VANTREL_TIME_SCALE", "10");
    testing_support::ScopedEnv slack("BENCHMARK_TIMEOUT_MULT", "10");
    testing_support::ScopedEnv libraries("VANTREL_PROGRAM_DIR", testing_support::BinDir());
    auto* run_log = new core::DBLog;
    run_log->SetContext(core::DBLog::kDefaultComponent, 1, 0, 0, 0);
    wxLog* previous = wxLog::SetActiveTarget(run_log);
    RunOwner owner;
    EXPECT_TRUE(owner.Start());
    // Three real scenarios twice, in a sanitizer build: a bound for an idle
    // machine, stretched by the machine's load.
    EXPECT_EQ(kRunCompleted, owner.RunToEnd(testing_support::LoadScaledSeconds(240) * 1000));
    std::vector<int> states = owner.states();
    wxLog::SetActiveTarget(previous);
    delete run_log;
    return states;
  }

  // The states the run log says were entered, in order.
  std::vector<int> LoggedStates() {
    testing_support::ProcessResult result = installation_->Sqlcipher(
        "SELECT message FROM log WHERE project_id = 1 AND message LIKE '%: Entering state' ORDER BY rowid;");
    std::vector<int> states;
    if (result.exit_code != 0) ADD_FAILURE() << result.errors;
    std::istringstream lines(result.output);
    for (std::string line; std::getline(lines, line);) {
      const std::string tag = line.substr(0, line.find(": "));
      auto found = kStateIdsByTag.find(tag);
      if (found != kStateIdsByTag.end()) states.push_back(found->second);
    }
    return states;
  }
};

TEST_F(RealHarnessTest, TheDemoPlanRunsAndTheRunLogHoldsItsStates) {
  // The demo's plan as the installation ships it; no real reboot.
  core::Settings::SetValue("no_reboot", "1");
  core::Project::ForgetIdBase();
  ASSERT_EQ(1, PrepareNewRun("Real harness", testing_support::ShippedAbbreviations()));
  const std::vector<int> announced = RunWithRealHarness();
  EXPECT_EQ(0, ErrorNumber()) << ErrorMessage();
  EXPECT_EQ(core::kStatusCompleted, core::RunState::Load().status);
  // Two passes (conditioning and iteration 1), through a reconnect.
  EXPECT_EQ(std::vector<int>({kReadyStateId, kConnectedStateId, kRunningStateId, kReconnectStateId,
                              kConnectedStateId, kRunningStateId, kDoneStateId}),
            announced);
  EXPECT_EQ(announced, LoggedStates());
  const std::multiset<std::string> rows = MeasuredRows(*installation_);
  const std::vector<std::string> expected = testing_support::ShippedMeasurementRows(1);
  for (const std::string& row : expected) EXPECT_EQ(1u, rows.count(row)) << row;
  EXPECT_EQ(expected.size(), rows.size());
}

TEST_F(RealHarnessTest, AFailingActionEndsInTheFatalPlan) {
  // "systeminfo" fails: this machine has no system information tool.
  const std::string programs = installation_->machine_root() + "/windows/programs";
  platform::KeyValues registered;
  ASSERT_TRUE(platform::ReadKeyValueFile(programs, &registered).ok());
  ASSERT_EQ(1u, registered.erase("msinfo32"));
  ASSERT_TRUE(platform::WriteFileAtomically(programs, platform::FormatKeyValues(registered)).ok());
  WritePlan({{"checkpoint", 0}, {"systeminfo", 0}, {"checkpoint", 0}, {"error_begin", 0}, {"retry", 0},
             {"fatal_begin", 0}, {"checkpoint", 0}});
  core::Project::ForgetIdBase();
  ASSERT_EQ(1, PrepareNewRun("Real harness", testing_support::ShippedAbbreviations()));
  const std::vector<int> announced = RunWithRealHarness();
  EXPECT_EQ(2019, ErrorNumber());
  EXPECT_EQ("Failed to obtain system hardware information", ErrorMessage());
  EXPECT_EQ(std::vector<int>({kReadyStateId, kConnectedStateId, kRunningStateId, kErrorStateId, kDoneStateId}),
            announced);
  EXPECT_EQ(announced, LoggedStates());
}

// The controller sets no time of its own on an action; the Harness ends a
// scenario that outlives its time-out, and that answer ends the run.
TEST_F(RealHarnessTest, AScriptThatNeverEndsTimesOutIntoTheErrorPath) {
  constexpr int kHanging = 77;
  const std::string script = installation_->benchmark_dir() + "/workloads/hang.bat";
  ASSERT_TRUE(platform::WriteFileAtomically(script, "exec sleep 600\n").ok());
  ASSERT_EQ(0, core::ExecuteSql("INSERT INTO scenario (scenario_id, subscenario_id, abbr, name, enabled, timeout, "
                                "calibration) VALUES (?1, 0, 'HNG', 'Hangs', 1, 1, 1000)",
                                {core::SqlArg::Int(kHanging)}));
  ASSERT_EQ(0, core::ExecuteSql("INSERT INTO scenario_script (scenario_id, script_type, name, executable) "
                                "VALUES (?1, 'script', 'hang', '%BENCHMARK_DIR%/workloads/hang.bat')",
                                {core::SqlArg::Int(kHanging)}));
  WritePlan({{"checkpoint", 0},
             {"scenario_script", kHanging},
             {"idle", 0},
             {"error_begin", 0},
             {"retry", 0},
             {"fatal_begin", 0},
             {"checkpoint", 0}});
  core::Settings::SetValue("max_retry", "0");
  core::Project::ForgetIdBase();
  ASSERT_EQ(1, PrepareNewRun("Real harness", {"HNG"}));
  const std::vector<int> announced = RunWithRealHarness();
  EXPECT_EQ(core::status::kScenarioTimeout, ErrorNumber()) << ErrorMessage();
  EXPECT_EQ(std::vector<int>({kReadyStateId, kConnectedStateId, kRunningStateId, kErrorStateId, kDoneStateId}),
            announced);
  EXPECT_EQ(announced, LoggedStates());
}

}  // namespace
}  // namespace controller_test
