// The error state: which plan runs, the retry decision and its dialogs, and
// resuming a plan after a reboot inside it.

#include "core/texts/message_codes.h"
#include "controller/error_state.h"

#include <gtest/gtest.h>

#include "controller_fixture.h"
#include "platform/files.h"
#include "platform/machine_power.h"

namespace controller_test {
namespace {

using namespace protocol::request;

using namespace controller;

// A main plan whose scenario script can fail, an error plan that captures
// the screen and retries, and a fatal plan that restores.
const std::vector<PlanRow> kRetryPlan = {
    {"checkpoint", 0},   {"scenario_script", 1}, {"idle", 0},          {"error_begin", 0},
    {"screencapture", 0}, {"enablenetwork", 0},  {"retry", 0},         {"fatal_begin", 0},
    {"restoresystemconfig", 0}, {"enablenetwork", 0}};

// Fails the scenario script with `status` the first `failures` times.
ScriptedHarness::Script FailScenario(int status, int failures) {
  auto left = std::make_shared<int>(failures);
  return [status, left](const MessageData& request) {
    if (request.GetType() == kRunScenario && *left > 0) {
      --*left;
      return std::optional<MessageData>(Answer(request, status));
    }
    return std::optional<MessageData>(Answer(request));
  };
}

TEST_F(ControllerTest, TheErrorNumberChoosesThePlan) {
  struct Case {
    int code;
    const char* message;
    std::vector<int> plan_requests;  // after the failing idle row
    const char* final_message;
  };
  const std::vector<Case> cases = {
      {2999, "", {kRestoreSystemConfig, kEnableNetwork}, "ErrorState::Enter: unknown error code (2999)"},
      // Confirming the fatal error dialog stores the error row's message
      // (there is none here); the end of the run fills in the code's text.
      {3000,
       "   ",
       {kScreenCapture, kEnableNetwork, kRetry, kRestoreSystemConfig, kEnableNetwork},
       "Unknown Script Error"},
      // A script whose logger could not store its message: the harness's
      // text, which names the script and the disk, stays the run's.
      {3000,
       "Unknown Script Error: the script Documents (documents.bat) ended with it; the system said: Input/output error",
       {kScreenCapture, kEnableNetwork, kRetry, kRestoreSystemConfig, kEnableNetwork},
       "Unknown Script Error: the script Documents (documents.bat) ended with it; the system said: Input/output error"},
      {2005, "", {kRestoreSystemConfig, kEnableNetwork}, "Unexpected response message"},
      {5, "exit code 5", {kScreenCapture, kEnableNetwork, kRetry, kRestoreSystemConfig, kEnableNetwork}, "exit code 5"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    Restart();
    WritePlan({{"idle", 0}, {"error_begin", 0}, {"screencapture", 0}, {"enablenetwork", 0}, {"retry", 0},
               {"fatal_begin", 0}, {"restoresystemconfig", 0}, {"enablenetwork", 0}});
    PrepareProject();
    const Case this_case = c;
    harness_.SetScript([this_case](const MessageData& request) {
      if (request.GetType() != kIdle) return std::optional<MessageData>(Answer(request));
      MessageData response = Answer(request, this_case.code);
      response.SetString("errormessage", this_case.message);
      return std::optional<MessageData>(response);
    });
    // The fatal error dialog of 3000 is confirmed.
    Start();
    ASSERT_TRUE(RunToEnd());
    std::vector<int> expected = {kIdle};
    expected.insert(expected.end(), c.plan_requests.begin(), c.plan_requests.end());
    EXPECT_EQ(expected, PlanRequests());
    EXPECT_EQ(c.code, ErrorNumber());
    EXPECT_EQ(c.final_message, ErrorMessage());
  }
}

TEST_F(ControllerTest, AScriptErrorRetriesFromTheLastCheckpoint) {
  WritePlan(kRetryPlan);
  PrepareProject({{"max_retry", "2"}, {"retry_wait", "7"}});
  harness_.SetScript(FailScenario(core::status::kScenarioTimeout, 1));
  environment_->answers["retry"].push_back({kResultContinue, nullptr});
  Start();
  ASSERT_TRUE(RunToEnd());
  EXPECT_EQ(std::vector<int>({kCheckpoint, kRunScenario, kScreenCapture, kEnableNetwork, kRetry, kRunScenario, kIdle}),
            PlanRequests());
  EXPECT_EQ(0, ErrorNumber());
  EXPECT_EQ(1, core::RunState::Load().retry_count);
  ASSERT_EQ(1u, environment_->shown.size());
  EXPECT_EQ("retry", environment_->shown[0].first);
  EXPECT_EQ(7, environment_->shown[0].second.seconds);
  EXPECT_EQ("Vantrel 25", environment_->shown[0].second.title);
}

TEST_F(ControllerTest, RetryOutcomes) {
  struct Case {
    const char* name;
    int max_retry;
    int dialog_result;
    int error;
    std::vector<int> requests;
  };
  const std::vector<Case> cases = {
      {"retries used up",
       0,
       kResultContinue,
       core::status::kScenarioTimeout,
       {kCheckpoint, kRunScenario, kScreenCapture, kEnableNetwork, kRetry, kRestoreSystemConfig, kEnableNetwork}},
      {"cancelled by the user",
       1,
       kResultCancel,
       core::status::kCancelled,
       {kCheckpoint, kRunScenario, kScreenCapture, kEnableNetwork, kRetry, kRestoreSystemConfig, kEnableNetwork}},
      {"dialog aborted",
       1,
       kResultAbort,
       core::status::kScenarioTimeout,
       {kCheckpoint, kRunScenario, kScreenCapture, kEnableNetwork, kRetry, kRestoreSystemConfig, kEnableNetwork}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Restart();
    WritePlan(kRetryPlan);
    PrepareProject({{"max_retry", std::to_string(c.max_retry)}});
    harness_.SetScript(FailScenario(core::status::kScenarioTimeout, 1));
    environment_->answers["retry"].push_back({c.dialog_result, nullptr});
    Start();
    ASSERT_TRUE(RunToEnd());
    EXPECT_EQ(c.requests, PlanRequests());
    EXPECT_EQ(c.error, ErrorNumber());
    EXPECT_EQ(std::vector<int>({kRunCompleted}), owner_.done);
  }
}

// Confirmed, the fatal plan runs; closed (Escape, the close box), the run
// ends at once. Either way the script's own message is the run's.
TEST_F(ControllerTest, AFatalScriptErrorAsksBeforeTheFatalPlan) {
  for (int result : {kResultContinue, kResultCancel}) {
    SCOPED_TRACE(result);
    Restart();
    WritePlan(kRetryPlan);
    PrepareProject({{"retry_wait", "7"}});
    // The script's own message, as its logger files it under the run's place.
    ASSERT_EQ(0, core::ExecuteSql("INSERT INTO errors (project_id, scenario_id, iteration, retry_count, error_number, "
                                  "error_message) VALUES (1, 1, 0, 0, 3001, 'Failed on call 4: the document would "
                                  "not open')"));
    harness_.SetScript(FailScenario(3001, 1));
    environment_->answers["fatal"].push_back({result, nullptr});
    Start();
    ASSERT_TRUE(RunToEnd());
    ASSERT_EQ(1u, environment_->shown.size());
    EXPECT_EQ(3, environment_->shown[0].second.seconds);
    EXPECT_EQ("Failed on call 4: the document would not open", environment_->shown[0].second.message);
    std::vector<int> expected = {kCheckpoint, kRunScenario, kScreenCapture, kEnableNetwork, kRetry};
    if (result == kResultContinue) {
      expected.push_back(kRestoreSystemConfig);
      expected.push_back(kEnableNetwork);
    }
    EXPECT_EQ(expected, PlanRequests());
    EXPECT_EQ(3001, ErrorNumber());
    EXPECT_EQ("Failed on call 4: the document would not open", ErrorMessage());
  }
}

TEST_F(ControllerTest, ALostChannelWhileTheRetryDialogIsUpEndsTheRunOnce) {
  WritePlan(kRetryPlan);
  PrepareProject({{"max_retry", "3"}});
  harness_.SetScript(FailScenario(core::status::kScenarioTimeout, 1));
  // While the dialog is up, the harness goes away; the nested event loop
  // delivers the LOST, which ends the run; then the dialog's count-down ends.
  environment_->answers["retry"].push_back({kResultContinue, [this] {
                                              harness_.DropConnection();
                                              harness_test::RunFor(100);
                                            }});
  Start();
  ASSERT_TRUE(RunToEnd());
  Pump(200);
  EXPECT_EQ(std::vector<int>({kRunCompleted}), owner_.done);
  EXPECT_EQ(kDoneStateId, controller_->GetStateId());
  EXPECT_EQ(std::vector<int>({kCheckpoint, kRunScenario, kScreenCapture, kEnableNetwork, kRetry}), PlanRequests());
  // The retry the dialog asked for did not happen: the failure stays.
  EXPECT_EQ(core::status::kScenarioTimeout, ErrorNumber());
  EXPECT_EQ(0, core::RunState::Load().retry_count);
}

TEST_F(ControllerTest, TheStopEndsAShownRetryDialog) {
  WritePlan(kRetryPlan);
  PrepareProject({{"max_retry", "3"}});
  harness_.SetScript(FailScenario(core::status::kScenarioTimeout, 1));
  environment_->answers["retry"].push_back({kResultContinue, [this] { controller_->Abort(); }});
  Start();
  ASSERT_TRUE(RunToEnd());
  // Aborted: the fatal plan runs, and the run ends as the user's stop.
  EXPECT_EQ(std::vector<int>({kCheckpoint, kRunScenario, kScreenCapture, kEnableNetwork, kRetry,
                              protocol::record::kInterruptHalt, kRestoreSystemConfig, kEnableNetwork}),
            PlanRequests());
  EXPECT_EQ(std::vector<int>({kRunCompleted}), owner_.done);
  EXPECT_EQ(core::status::kCancelled, ErrorNumber());
  EXPECT_EQ("The benchmark run was cancelled by the user", ErrorMessage());
}

// The user stops the run while its error plan runs, before the retry row:
// the retry decision honours the stop (no dialog, no retry) and the fatal
// plan ends the run as the stop, for a retried and a fatal script error.
TEST_F(ControllerTest, AStopBeforeTheRetryRowIsNeverRetried) {
  for (int script_error : {core::status::kScenarioTimeout, 3001, 5}) {
    SCOPED_TRACE(script_error);
    Restart();
    WritePlan(kRetryPlan);
    PrepareProject({{"max_retry", "3"}});
    auto script = FailScenario(script_error, 1);
    harness_.SetScript([this, script](const MessageData& request) {
      if (request.GetType() == kEnableNetwork && core::RunState::Load().aggregation_id == RowOf("enablenetwork")) {
        controller_->Abort();
      }
      return script(request);
    });
    environment_->answers["retry"].push_back({kResultContinue, nullptr});
    environment_->answers["fatal"].push_back({kResultContinue, nullptr});
    Start();
    ASSERT_TRUE(RunToEnd());
    EXPECT_EQ(std::vector<int>({kCheckpoint, kRunScenario, kScreenCapture, kEnableNetwork,
                                protocol::record::kInterruptHalt, kRetry, kRestoreSystemConfig, kEnableNetwork}),
              PlanRequests());
    EXPECT_TRUE(environment_->shown.empty());
    EXPECT_EQ(core::status::kCancelled, ErrorNumber());
    EXPECT_EQ("The benchmark run was cancelled by the user", ErrorMessage());
    EXPECT_EQ(0, core::RunState::Load().retry_count);
    EXPECT_EQ(std::vector<int>({kRunCompleted}), owner_.done);
  }
}

// The program ended after the user's stop was stored as the run status but
// before the run had ended (a second signal, a kill, a power cut): the next
// start ends the run as that stop, through the fatal plan, wherever it was.
TEST_F(ControllerTest, AStopCutShortEndsAsTheStopAtTheNextStart) {
  struct Case {
    const char* killed_in;  // the row the run state names
    int error;              // the project's error when the program ended
  };
  const Case cases[] = {
      {"scenario_script", 0},
      {"screencapture", core::status::kScenarioTimeout},
      {"restoresystemconfig", core::status::kCancelled},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.killed_in);
    Restart();
    WritePlan(kRetryPlan);
    PrepareProject({{"max_retry", "3"}});
    core::Project::SetError(1, c.error, "");
    core::RunState killed;
    killed.aggregation_id = RowOf(c.killed_in);
    killed.status = core::kStatusCanceled;
    ASSERT_EQ(0, killed.Save({core::RunState::Key::kAggregationId, core::RunState::Key::kStatus}));
    ASSERT_EQ(RunStart::kResume, PickUpRun().start);
    Start();
    ASSERT_TRUE(RunToEnd());
    EXPECT_EQ(std::vector<int>({kRestoreSystemConfig, kEnableNetwork}), PlanRequests());
    EXPECT_TRUE(environment_->shown.empty());
    EXPECT_EQ(core::status::kCancelled, ErrorNumber());
    EXPECT_EQ("The benchmark run was cancelled by the user", ErrorMessage());
    EXPECT_EQ(std::vector<int>({kRunCompleted}), owner_.done);
  }
}

TEST_F(ControllerTest, AScreenCaptureIsKeptOnlyWhenItParses) {
  for (bool valid : {true, false}) {
    SCOPED_TRACE(valid);
    Restart();
    // The checkpoint starts the retry count the error row is filed under.
    WritePlan({{"checkpoint", 0}, {"scenario_script", 1}, {"error_begin", 0}, {"screencapture", 0}});
    PrepareProject();
    ASSERT_EQ(0, core::ExecuteSql("INSERT INTO errors (project_id, scenario_id, iteration, retry_count, error_number, "
                                  "error_message) VALUES (1, 1, 0, 0, 4001, 'failed')"));
    harness_.SetScript([valid](const MessageData& request) {
      if (request.GetType() == kRunScenario)
        return std::optional<MessageData>(Answer(request, core::status::kScenarioTimeout));
      MessageData response = Answer(request);
      if (request.GetType() == kScreenCapture) response.SetString("image", valid ? "<bitmap/>" : "<bitmap>");
      return std::optional<MessageData>(response);
    });
    Start();
    ASSERT_TRUE(RunToEnd());
    testing_support::ProcessResult shot = installation_->Sqlcipher("SELECT screenshot IS NULL FROM errors;");
    EXPECT_EQ(valid ? "0\n" : "1\n", shot.output);
  }
}

TEST_F(ControllerTest, ARetryRowInTheFatalPlanEndsTheRun) {
  WritePlan({{"idle", 0}, {"fatal_begin", 0}, {"enablenetwork", 0}, {"retry", 0}, {"enablenetwork", 0}});
  PrepareProject();
  harness_.AnswerWith(kIdle, core::status::kBatteryUnreadable);
  Start();
  ASSERT_TRUE(RunToEnd());
  EXPECT_EQ(std::vector<int>({kIdle, kEnableNetwork, kRetry}), PlanRequests());
}

TEST_F(ControllerTest, TheErrorBatchFileRunsBeforeTheDecision) {
  WritePlan(kRetryPlan);
  PrepareProject({{"max_retry", "0"}});
  harness_.SetScript(FailScenario(core::status::kScenarioTimeout, 1));
  ASSERT_TRUE(platform::MakeDirectories(installation_->benchmark_dir() + "/Automation").ok());
  testing_support::WriteTextFile(installation_->benchmark_dir() + "/Automation/ProcessError.bat", "exit 0\n");
  Start();
  ASSERT_TRUE(RunToEnd());
  ASSERT_EQ(1u, environment_->batch_files.size());
  EXPECT_EQ(installation_->benchmark_dir() + "/Automation/ProcessError.bat", environment_->batch_files[0]);
}

TEST_F(ControllerTest, ARebootInsideTheErrorPlanResumesThatPlan) {
  WritePlan({{"checkpoint", 0}, {"scenario_script", 1}, {"idle", 0}, {"error_begin", 0}, {"screencapture", 0},
             {"reboot", 0}, {"cleansnapshot", 0}, {"retry", 0}, {"fatal_begin", 0}, {"enablenetwork", 0}});
  PrepareProject({{"no_reboot", "1"}, {"max_retry", "1"}});
  auto failures = std::make_shared<int>(1);
  harness_.SetScript([this, failures](const MessageData& request) {
    if (request.GetType() == kReboot) {
      // The harness answers, closes its end and opens it again.
      harness_.Push(Answer(request));
      harness_.DropConnection();
      harness_.end()->Connect();
      return std::optional<MessageData>();
    }
    if (request.GetType() == kRunScenario && (*failures)-- > 0)
      return std::optional<MessageData>(Answer(request, core::status::kScenarioTimeout));
    return std::optional<MessageData>(Answer(request));
  });
  environment_->answers["retry"].push_back({kResultContinue, nullptr});
  Start();
  ASSERT_TRUE(harness_test::RunUntil([this] { return controller_->GetStateId() == kReconnectStateId; }));
  ASSERT_TRUE(environment_->Fire(kStateTimerId));
  ASSERT_TRUE(RunToEnd());
  // After the reboot the error plan goes on with its own requests: the
  // snapshot row and the retry, then the retried script.
  EXPECT_EQ(std::vector<int>(
                {kCheckpoint, kRunScenario, kScreenCapture, kReboot, kRemoveSnapshot, kRetry, kRunScenario, kIdle}),
            PlanRequests());
  EXPECT_EQ(0, ErrorNumber());
  EXPECT_EQ(std::vector<int>({kRunCompleted}), owner_.done);
}

// The machine went down while a row of the error or fatal plan ran. In the
// error plan, the restart's fatal error runs the fatal plan, which puts the
// machine back, instead of the rest of the error plan, which would end the
// run without it; in the fatal plan, the cut-short row runs again, so the
// configuration is restored after all. So it is when the program ended
// there and nothing rebooted (the power journal holds no boot since the
// run was taken up): the run ends as one cut short without a reboot.
TEST_F(ControllerTest, AnUnplannedRestartInsideAnErrorOrFatalPlanStillPutsTheMachineBack) {
  struct Case {
    const char* killed_in;
    int error;
    const char* message;
    bool booted;  // the machine booted again
    int outcome;
  };
  const Case cases[] = {
      {"retry", 5, "exit code 5", true, core::status::kUnexpectedReboot},
      {"restoresystemconfig", core::status::kUnexpectedReboot, "Error - unexpected reboot", true,
       core::status::kUnexpectedReboot},
      {"retry", 5, "exit code 5", false, core::status::kUnknownControllerError},
      {"restoresystemconfig", 5, "exit code 5", false, core::status::kUnknownControllerError},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.killed_in) + (c.booted ? ", booted" : ", not booted"));
    Restart();
    WritePlan(kRetryPlan);
    PrepareProject({{"max_retry", "1"}});
    core::Project::SetError(1, c.error, c.message);
    core::RunState killed;
    killed.aggregation_id = RowOf(c.killed_in);
    killed.status = core::kStatusUnknown;
    ASSERT_EQ(0, killed.Save({core::RunState::Key::kAggregationId, core::RunState::Key::kStatus}));
    if (c.booted) ASSERT_TRUE(platform::AppendPowerJournal("boot", "").ok());
    ASSERT_EQ(RunStart::kResume, PickUpRun().start);
    Start();
    ASSERT_TRUE(RunToEnd());
    EXPECT_EQ(std::vector<int>({kRestoreSystemConfig, kEnableNetwork}), PlanRequests());
    EXPECT_EQ(c.outcome, ErrorNumber());
  }
}

}  // namespace
}  // namespace controller_test
