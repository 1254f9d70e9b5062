// A battery test: the configuration checks before the plan (verify config
// state and its window) and the unplug wait of the battery state.

#include <gtest/gtest.h>

#include <algorithm>

#include "core/texts/message_codes.h"
#include "controller/battery_state.h"
#include "controller/reconnect_state.h"
#include "controller/verify_config_state.h"
#include "platform/files.h"
#include "controller_fixture.h"

namespace controller_test {
namespace {

using namespace protocol::request;

using namespace controller;

constexpr const char* kCancelledText = "The benchmark run was cancelled by the user";

// Answers the power-state, battery-condition and wireless requests as a
// laptop on battery power with one worn battery and a gateway that does not
// answer.
std::optional<MessageData> Laptop(const MessageData& request, bool plugged) {
  MessageData response = Answer(request);
  switch (request.GetType()) {
    case protocol::request::kGetPowerState:
      response.SetBool("battery", true);
      response.SetBool("plugged", plugged);
      response.SetDouble("percent", 0.9);
      break;
    case protocol::request::kGetBatteryCondition:
      response.SetInt("batterycount", 1);
      response.SetBool("battery", true);
      response.SetBool("plugged", plugged);
      response.SetDouble("overallpercent", 0.996);
      response.SetDouble("percent1", 0.996);
      response.SetDouble("wear1", 0.25);
      break;
    case protocol::request::kWirelessAdapterStatus:
      response.SetInt("wirelssadaptertatus", 1024);
      response.SetString("gateway", "10.0.0.1");
      break;
    default:
      break;
  }
  return response;
}

class BatteryRunTest : public ControllerTest {
 protected:
  void PrepareBatteryRun(const std::vector<PlanRow>& plan) {
    WritePlan(plan);
    PrepareProject({{"battery_run", "1"}, {"conditioning_run", "0"}});
    ASSERT_EQ(0, core::ExecuteSql("UPDATE project SET battery_test = 1 WHERE id = 1"));
    // The verify config state reads the setting when it is made.
    core::Project::SetScenarioList(1, {"OP"});
  }
  TestEnvironment::WindowRecord* Window(size_t index) {
    return index < environment_->windows.size() ? environment_->windows[index].get() : nullptr;
  }
};

TEST_F(BatteryRunTest, TheChecksFillTheVerificationWindowUntilTheUserContinues) {
  PrepareBatteryRun({{"idle", 0}});
  harness_.SetScript([](const MessageData& request) { return Laptop(request, false); });
  Start();
  ASSERT_TRUE(harness_test::RunUntil([this] { return environment_->RunningTimer(kStateTimerId) != nullptr; }));
  EXPECT_EQ(kVerifyConfigStateId, controller_->GetStateId());
  ASSERT_EQ(1u, environment_->windows.size());
  TestEnvironment::WindowRecord* window = Window(0);
  EXPECT_EQ("Corvane Vantrel 25 25.0", window->title);
  EXPECT_TRUE(window->shown);
  EXPECT_EQ(std::make_pair(2, std::string("Wireless network cannot ping gateway (10.0.0.1)")),
            window->rows["Wireless Adapter"]);
  EXPECT_EQ(std::make_pair(0, std::string("Battery charge 100%")), window->rows["Battery charge"]);
  EXPECT_EQ(std::make_pair(1, std::string("Battery health 75%")), window->rows["Battery health"]);
  EXPECT_EQ(std::make_pair(1, std::string("AC power is unplugged")), window->rows["AC Power"]);
  EXPECT_EQ(1, window->summaries);
  EXPECT_EQ(10000, environment_->RunningTimer(kStateTimerId)->ms);
  // The refresh runs the steps again in the same window.
  const size_t asked = harness_.requests.size();
  ASSERT_TRUE(environment_->Fire(kStateTimerId));
  ASSERT_TRUE(harness_test::RunUntil([this] { return environment_->RunningTimer(kStateTimerId) != nullptr; }));
  EXPECT_EQ(asked + 2, harness_.requests.size());
  EXPECT_EQ(1u, environment_->windows.size());
  window->Press(kResultContinue);
  ASSERT_TRUE(RunToEnd());
  EXPECT_FALSE(window->alive);
  EXPECT_EQ(0, environment_->LiveTimers());
  EXPECT_EQ(std::vector<int>({kReadyStateId, kConnectedStateId, kVerifyConfigStateId, kRunningStateId,
                              kDoneStateId}),
            owner_.states);
}

TEST_F(BatteryRunTest, CancellingTheVerificationCancelsTheRun) {
  PrepareBatteryRun({{"idle", 0}});
  harness_.SetScript([](const MessageData& request) { return Laptop(request, false); });
  Start();
  ASSERT_TRUE(harness_test::RunUntil([this] { return environment_->RunningTimer(kStateTimerId) != nullptr; }));
  Window(0)->Press(kResultCancel);
  ASSERT_TRUE(RunToEnd());
  EXPECT_EQ(std::vector<int>({kRunCancelled}), owner_.done);
  EXPECT_TRUE(PlanRequests().size() >= 3u);
}

// A stop while the verification waits for the user (no request out, so no
// answer can come) ends the run at once and closes its window; the harness
// here never answers an interrupt.
TEST_F(BatteryRunTest, TheStopWhileTheVerificationWaitsCancelsAtOnce) {
  PrepareBatteryRun({{"idle", 0}});
  harness_.SetScript([](const MessageData& request) -> std::optional<MessageData> {
    if (request.IsInterrupt()) return std::nullopt;
    return Laptop(request, false);
  });
  Start();
  ASSERT_TRUE(harness_test::RunUntil([this] { return environment_->RunningTimer(kStateTimerId) != nullptr; }));
  ASSERT_EQ(kVerifyConfigStateId, controller_->GetStateId());
  ASSERT_TRUE(controller_->Abort());
  ASSERT_TRUE(RunToEnd());
  EXPECT_FALSE(Window(0)->alive);
  EXPECT_EQ(std::vector<int>({kRunCancelled}), owner_.done);
  EXPECT_EQ(core::status::kCancelled, ErrorNumber());
  EXPECT_EQ(kCancelledText, ErrorMessage());
  EXPECT_EQ(0, environment_->LiveTimers());
}

// A stop while a check's request is out: the window closes at once, and the
// answer that comes afterwards ends the run as cancelled by the user.
TEST_F(BatteryRunTest, TheAnswerAfterAStopEndsTheVerification) {
  for (int held : {kWirelessAdapterStatus, kGetBatteryCondition}) {
    SCOPED_TRACE(held);
    Restart();
    PrepareBatteryRun({{"idle", 0}});
    std::optional<MessageData> held_answer;
    harness_.SetScript([held, &held_answer](const MessageData& request) -> std::optional<MessageData> {
      if (request.IsInterrupt()) return std::nullopt;
      if (request.GetType() == held) {
        held_answer = Laptop(request, false);
        return std::nullopt;
      }
      return Laptop(request, false);
    });
    Start();
    ASSERT_TRUE(harness_test::RunUntil([&held_answer] { return held_answer.has_value(); }));
    ASSERT_EQ(kVerifyConfigStateId, controller_->GetStateId());
    ASSERT_TRUE(controller_->Abort());
    EXPECT_FALSE(Window(0)->alive);
    Pump();
    EXPECT_TRUE(harness_.requests.back().IsInterrupt());
    ASSERT_TRUE(harness_.Push(*held_answer));
    ASSERT_TRUE(RunToEnd());
    EXPECT_EQ(std::vector<int>({kRunCancelled}), owner_.done);
    EXPECT_EQ(core::status::kCancelled, ErrorNumber());
    EXPECT_EQ(kCancelledText, ErrorMessage());
    EXPECT_EQ(0, environment_->LiveTimers());
    // Nothing of the plan was asked for.
    const std::vector<int> asked = PlanRequests();
    EXPECT_EQ(0, std::count(asked.begin(), asked.end(), kIdle));
  }
}

// The verification's failures: an answer to another request, and a step
// whose request cannot go out. Each ends in the error path with its code,
// and the verification window goes with the state.
TEST_F(BatteryRunTest, AFailedVerificationExchangeEndsInTheErrorPath) {
  struct Case {
    const char* name;
    bool harness_gone;  // after the power-state answer
    int error;
  };
  for (const Case& c : {Case{"answer to another request", false, core::status::kInvalidResponse},
                        Case{"step not sent", true, core::status::kSendFailed}}) {
    SCOPED_TRACE(c.name);
    Restart();
    PrepareBatteryRun({{"idle", 0}, {"fatal_begin", 0}, {"checkpoint", 0}});
    harness_.SetScript([c](const MessageData& request) -> std::optional<MessageData> {
      if (request.GetType() == kWirelessAdapterStatus) return Answer(MessageData(kGetVersion));
      if (request.GetType() == kGetPowerState && c.harness_gone) return std::nullopt;
      return Laptop(request, false);
    });
    Start();
    if (c.harness_gone) {
      ASSERT_TRUE(harness_test::RunUntil([this] { return PlanRequests() == std::vector<int>({kGetPowerState}); }));
      // The answer is on its way; the harness is gone before the first step.
      ASSERT_TRUE(harness_.Push(*Laptop(MessageData(kGetPowerState), false)));
      harness_.Unlink();
    }
    ASSERT_TRUE(RunToEnd());
    EXPECT_EQ(c.error, ErrorNumber());
    EXPECT_EQ(std::vector<int>({kReadyStateId, kConnectedStateId, kVerifyConfigStateId, kErrorStateId, kDoneStateId}),
              owner_.states);
    ASSERT_NE(nullptr, Window(0));
    EXPECT_FALSE(Window(0)->alive);
    EXPECT_EQ(0, environment_->LiveTimers());
  }
}

TEST_F(BatteryRunTest, MainsPowerInTheFirstIterationWaitsForTheUnplug) {
  PrepareBatteryRun({{"iteration_begin", 0}, {"battery", 0}, {"idle", 0}, {"iteration_end", 0}});
  core::Settings::SetValue("iteration_count", "1", 1);
  auto plugged = std::make_shared<bool>(true);
  harness_.SetScript([plugged](const MessageData& request) -> std::optional<MessageData> {
    // The waiting request is answered only once the power is unplugged.
    bool wait = false;
    request.GetBool("waitforunplug", &wait);
    if (wait && *plugged) return std::nullopt;
    return Laptop(request, *plugged);
  });
  ASSERT_TRUE(platform::MakeDirectories(installation_->benchmark_dir() + "/Automation").ok());
  testing_support::WriteTextFile(installation_->benchmark_dir() + "/Automation/Unplug.bat", "exit 0\n");
  Start();
  ASSERT_TRUE(harness_test::RunUntil([this] { return environment_->RunningTimer(kStateTimerId) != nullptr; }));
  Window(0)->Press(kResultContinue);
  ASSERT_TRUE(harness_test::RunUntil([this] { return environment_->windows.size() == 2; }));
  EXPECT_EQ(kBatteryStateId, controller_->GetStateId());
  TestEnvironment::WindowRecord* unplug = Window(1);
  EXPECT_EQ("Please unplug the power supply to start the test", unplug->message);
  EXPECT_EQ(1u, environment_->batch_files.size());
  // Unplugged: the waiting request is answered, the window closes, the plan
  // goes on after the battery row.
  *plugged = false;
  ASSERT_TRUE(harness_.Push(*Laptop(MessageData(protocol::request::kGetPowerState), false)));
  ASSERT_TRUE(RunToEnd());
  EXPECT_FALSE(unplug->alive);
  // The run itself failed nowhere; only its score is missing ("OP" is not a
  // scenario of this installation), which the end of the run records.
  EXPECT_EQ(core::status::kScoreFailed, ErrorNumber());
  EXPECT_EQ(1u, environment_->batch_files.size());
  EXPECT_EQ(kRunCompleted, owner_.done.at(0));
}

TEST_F(BatteryRunTest, TheStopDuringTheUnplugWaitCancelsAtOnce) {
  PrepareBatteryRun({{"battery", 0}, {"idle", 0}});
  harness_.SetScript([](const MessageData& request) -> std::optional<MessageData> {
    bool wait = false;
    request.GetBool("waitforunplug", &wait);
    if (wait || request.IsInterrupt()) return std::nullopt;
    return Laptop(request, true);
  });
  Start();
  ASSERT_TRUE(harness_test::RunUntil([this] { return environment_->RunningTimer(kStateTimerId) != nullptr; }));
  Window(0)->Press(kResultContinue);
  ASSERT_TRUE(harness_test::RunUntil([this] { return environment_->windows.size() == 2; }));
  ASSERT_TRUE(controller_->Abort());
  ASSERT_TRUE(RunToEnd());
  EXPECT_FALSE(Window(1)->alive);
  EXPECT_EQ(std::vector<int>({kRunCancelled}), owner_.done);
  EXPECT_EQ(core::status::kCancelled, ErrorNumber());
  EXPECT_EQ(kCancelledText, ErrorMessage());
}

TEST_F(BatteryRunTest, BatteryAnswersThatEndTheRun) {
  struct Case {
    const char* name;
    bool battery;
    int iteration;
    int error;
  };
  for (const Case& c : {Case{"no battery", false, 1, core::status::kNoBattery}, Case{"mains later", true, 2,
                                                                              core::status::kAcInLaterIteration}}) {
    SCOPED_TRACE(c.name);
    Restart();
    PrepareBatteryRun({{"battery", 0}, {"idle", 0}, {"fatal_begin", 0}, {"checkpoint", 0}});
    core::RunState run = core::RunState::Load();
    run.current_iteration = c.iteration;
    ASSERT_EQ(0, run.Save({core::RunState::Key::kCurrentIteration}));
    const bool battery = c.battery;
    harness_.SetScript([battery](const MessageData& request) {
      std::optional<MessageData> response = Laptop(request, true);
      if (request.GetType() == protocol::request::kGetPowerState) response->SetBool("battery", battery);
      return response;
    });
    Start();
    ASSERT_TRUE(harness_test::RunUntil([this] { return environment_->RunningTimer(kStateTimerId) != nullptr; }));
    Window(0)->Press(kResultContinue);
    ASSERT_TRUE(RunToEnd());
    EXPECT_EQ(c.error, ErrorNumber());
    EXPECT_EQ(1u, environment_->windows.size());  // no unplug window
  }
}

TEST_F(ControllerTest, TheReconnectStateGivesUpAfterItsAttempts) {
  // An empty fatal plan: the failure to reconnect is what the run ends with.
  WritePlan({{"reboot", 0}, {"idle", 0}, {"fatal_begin", 0}});
  PrepareProject();
  harness_.SetScript([this](const MessageData& request) {
    if (request.GetType() == kReboot) {
      harness_.Push(Answer(request));
      harness_.DropConnection();
      return std::optional<MessageData>();
    }
    return std::optional<MessageData>(Answer(request));
  });
  Start();
  ASSERT_TRUE(harness_test::RunUntil([this] { return controller_->GetStateId() == kReconnectStateId; }));
  Pump();
  EXPECT_EQ(60000, environment_->RunningTimer(kStateTimerId)->ms);
  for (int attempt = 0; attempt < ReconnectState::kMaxAttempts; ++attempt) {
    // The channel cannot connect: the harness's end is gone.
    if (attempt == 0) harness_.Unlink();
    ASSERT_TRUE(environment_->Fire(kStateTimerId)) << attempt;
  }
  EXPECT_EQ(kReconnectStateId, controller_->GetStateId());
  EXPECT_EQ(1000, environment_->RunningTimer(kStateTimerId)->ms);
  ASSERT_TRUE(environment_->Fire(kStateTimerId));
  ASSERT_TRUE(RunToEnd());
  EXPECT_EQ(core::status::kReconnectFailed, ErrorNumber());
  EXPECT_EQ("Unable to reconnect to Harness", ErrorMessage());
  EXPECT_EQ(0, environment_->LiveTimers());
}

}  // namespace
}  // namespace controller_test
