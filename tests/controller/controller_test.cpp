// The state machine itself: Init and Run, Transition, the records the
// controller handles without a state, the lost channel and the user's stop.

#include "core/texts/message_codes.h"
#include "controller/controller.h"

#include <gtest/gtest.h>

#include "controller_fixture.h"
#include "protocol/request_types.h"

namespace controller_test {
namespace {

using namespace protocol::request;

using namespace controller;

const std::vector<PlanRow> kShortPlan = {{"checkpoint", 0}, {"idle", 0}, {"error_begin", 0}, {"retry", 0},
                                         {"fatal_begin", 0}, {"enablenetwork", 0}};

TEST_F(ControllerTest, InitAnnouncesReadyAndRunConnectsAndShakesHands) {
  WritePlan(kShortPlan);
  PrepareProject();
  ASSERT_TRUE(controller_->Init());
  EXPECT_EQ(std::vector<int>({kReadyStateId}), owner_.states);
  ASSERT_TRUE(controller_->Run());
  EXPECT_EQ(kConnectedStateId, controller_->GetStateId());
  // Run while connected changes nothing.
  EXPECT_TRUE(controller_->Run());
  ASSERT_TRUE(RunToEnd());
  EXPECT_EQ(std::vector<int>({kReadyStateId, kConnectedStateId, kRunningStateId, kDoneStateId}), owner_.states);
  EXPECT_EQ(std::vector<int>({kSettings, kCheckpoint, kIdle}), harness_.RequestTypes());
  EXPECT_EQ(std::vector<int>({kRunCompleted}), owner_.done);
  EXPECT_EQ(0, ErrorNumber());
  EXPECT_EQ(core::kStatusCompleted, core::RunState::Load().status);
}

TEST_F(ControllerTest, RunFromAnyStateButReadyWhileNotConnectedFails) {
  WritePlan(kShortPlan);
  PrepareProject();
  ASSERT_TRUE(controller_->Init());
  ASSERT_EQ(kStay, controller_->Transition(kStay));
  controller_->Transition(kToReconnect);
  EXPECT_FALSE(controller_->Run());
  EXPECT_EQ(kReconnectStateId, controller_->GetStateId());
}

TEST_F(ControllerTest, TransitionToTheSameIdEntersNothing) {
  WritePlan(kShortPlan);
  PrepareProject();
  ASSERT_TRUE(controller_->Init());
  controller_->Transition(kToCancel);
  ASSERT_EQ(kCancelStateId, controller_->GetStateId());
  const size_t announced = owner_.states.size();
  // Done and cancel share one id: the move is not carried out.
  EXPECT_EQ(kDoneStateId, controller_->Transition(kToDone));
  EXPECT_EQ(announced, owner_.states.size());
  EXPECT_EQ("Cancel state", controller_->GetStateName());
  Pump();
  EXPECT_EQ(std::vector<int>({kRunCancelled}), owner_.done);
}

TEST_F(ControllerTest, AChainOfEnteredStatesIsAnnouncedInOrder) {
  WritePlan(kShortPlan);
  PrepareProject();
  ASSERT_TRUE(controller_->Init());
  // The harness's end went away before the handshake: connected, then the
  // error state (send failure), then done as the fatal plan cannot be sent.
  harness_.DropConnection();
  controller_->Transition(kToConnected);
  EXPECT_EQ(std::vector<int>({kReadyStateId, kConnectedStateId, kErrorStateId, kDoneStateId}), owner_.states);
  EXPECT_EQ(core::status::kSendFailed, ErrorNumber());
  EXPECT_EQ("Failed to send message data", ErrorMessage());
}

// The connected state's failures: the handshake fails or is answered by
// another response (2004), and a battery test's power-state request cannot
// go out (2006). Each ends in the error path.
TEST_F(ControllerTest, HandshakeFailuresEndInTheErrorPath) {
  struct Case {
    const char* name;
    std::optional<MessageData> handshake_answer;  // none: pushed, then the harness goes
    int error;
  };
  const std::vector<Case> cases = {
      {"handshake failed", Answer(MessageData(kSettings), 5), core::status::kInvalidResponse},
      {"answer to another request", Answer(MessageData(kGetVersion)), core::status::kInvalidResponse},
      {"power state not sent", std::nullopt, core::status::kSendFailed},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Restart();
    WritePlan({{"idle", 0}, {"fatal_begin", 0}, {"checkpoint", 0}});
    PrepareProject();
    ASSERT_EQ(0, core::ExecuteSql("UPDATE project SET battery_test = 1 WHERE id = 1"));
    const std::optional<MessageData> answer = c.handshake_answer;
    harness_.SetScript([answer](const MessageData& request) -> std::optional<MessageData> {
      if (request.GetType() == kSettings) return answer;
      return Answer(request);
    });
    Start();
    if (!c.handshake_answer) {
      ASSERT_TRUE(harness_test::RunUntil([this] { return harness_.RequestTypes() == std::vector<int>({kSettings}); }));
      ASSERT_TRUE(harness_.Push(Answer(MessageData(kSettings))));
      harness_.Unlink();
    }
    ASSERT_TRUE(RunToEnd());
    EXPECT_EQ(c.error, ErrorNumber());
    EXPECT_EQ(std::vector<int>({kReadyStateId, kConnectedStateId, kErrorStateId, kDoneStateId}), owner_.states);
  }
}

// Records that no state sees: log lines, status records, stray types.
TEST_F(ControllerTest, LogAndStatusRecordsReachTheOwnerWithoutAMove) {
  WritePlan({{"idle", 0}});
  PrepareProject();
  harness_.SetScript([](const MessageData&) { return std::optional<MessageData>(); });
  Start();
  Pump();
  MessageData log_line(0x8002);
  log_line.SetString("msg", "100% done %s %n");  // text, never a format
  ASSERT_TRUE(harness_.Push(log_line, false));
  MessageData stray_log(0x8006);
  ASSERT_TRUE(harness_.Push(stray_log, false));
  MessageData status(protocol::record::kStatus);
  status.SetBool("statusmessageValid", true);
  status.SetString("statusmessage", "Working");
  status.SetBool("progressValid", true);
  status.SetInt("progress", 40);
  status.SetBool("batterypercentValid", true);
  status.SetDouble("batterypercent", 0.5);
  status.SetBool("isplugged", true);  // without ispluggedValid: not plugged
  ASSERT_TRUE(harness_.Push(status, false));
  EXPECT_EQ(kConnectedStateId, controller_->GetStateId());
  ASSERT_EQ(1u, owner_.statuses.size());
  const protocol::StatusEvent& event = owner_.statuses[0];
  EXPECT_TRUE(event.IsStatusMessageValid());
  EXPECT_EQ("Working", event.GetStatusMessage());
  EXPECT_EQ(40, event.GetProgress());
  EXPECT_FALSE(event.IsScenarioValid());
  EXPECT_TRUE(event.IsBatteryPercentValid());
  EXPECT_FALSE(event.IsPlugged());
  EXPECT_EQ(0, ErrorNumber());
}

TEST_F(ControllerTest, ARequestTypeArrivingAtTheControllerIsAnInvalidResponse) {
  WritePlan({{"idle", 0}, {"fatal_begin", 0}});
  PrepareProject();
  harness_.SetScript([](const MessageData&) { return std::optional<MessageData>(); });
  Start();
  Pump();
  ASSERT_TRUE(harness_.Push(MessageData(0x1001)));
  ASSERT_TRUE(RunToEnd());
  EXPECT_EQ(core::status::kInvalidResponse, ErrorNumber());
  EXPECT_EQ(std::vector<int>({kReadyStateId, kConnectedStateId, kErrorStateId, kDoneStateId}), owner_.states);
}

// The lost channel, by run status and state.
TEST_F(ControllerTest, LostChannelWhileRunningIsAnErrorUnlessARebootWasAsked) {
  WritePlan({{"idle", 0}, {"fatal_begin", 0}});
  PrepareProject();
  harness_.SetScript(HandshakeOnly);
  Start();
  ASSERT_TRUE(harness_test::RunUntil([this] { return controller_->GetStateId() == kRunningStateId; }));
  harness_.DropConnection();
  ASSERT_TRUE(RunToEnd());
  EXPECT_EQ(core::status::kLostConnection, ErrorNumber());
  EXPECT_EQ("Lost connection to the harness", ErrorMessage());
}

TEST_F(ControllerTest, LostChannelAfterARebootRequestLeadsToTheReconnectState) {
  WritePlan({{"reboot", 0}, {"idle", 0}});
  PrepareProject({{"no_reboot", "1"}});
  // The harness drops the channel before it answers the reboot.
  harness_.SetScript([this](const MessageData& request) {
    if (request.GetType() == kReboot) {
      harness_.DropConnection();
      return std::optional<MessageData>();
    }
    return std::optional<MessageData>(Answer(request));
  });
  Start();
  ASSERT_TRUE(harness_test::RunUntil([this] { return controller_->GetStateId() == kReconnectStateId; }));
  EXPECT_EQ(core::kStatusResume, core::RunState::Load().status);
  EXPECT_EQ(0, ErrorNumber());
  // The harness is back: the reconnect state's timer connects again.
  harness_.end()->Connect();
  ASSERT_TRUE(environment_->Fire(kStateTimerId));
  ASSERT_TRUE(RunToEnd());
  EXPECT_EQ(std::vector<int>({kReadyStateId, kConnectedStateId, kRunningStateId, kReconnectStateId,
                              kConnectedStateId, kRunningStateId, kDoneStateId}),
            owner_.states);
  EXPECT_EQ(std::vector<int>({kSettings, kReboot, kSettings, kIdle}), harness_.RequestTypes());
  EXPECT_EQ(0, ErrorNumber());
}

TEST_F(ControllerTest, LostChannelInACompletedRunOnlyCloses) {
  WritePlan({{"idle", 0}});
  PrepareProject();
  harness_.SetScript([](const MessageData&) { return std::optional<MessageData>(); });
  Start();
  Pump();
  core::RunState::SaveStatus(core::kStatusCompleted);
  harness_.DropConnection();
  Pump();
  EXPECT_EQ(kConnectedStateId, controller_->GetStateId());
  EXPECT_FALSE(controller_->GetChannel()->IsConnected());
  EXPECT_EQ(0, ErrorNumber());
}

// The user's stop.
TEST_F(ControllerTest, StopWhileAnActionRunsEndsThroughItsResponse) {
  WritePlan({{"idle", 0}, {"checkpoint", 0}, {"fatal_begin", 0}, {"enablenetwork", 0}});
  PrepareProject();
  harness_.SetScript([](const MessageData& request) {
    // The idle action only ends when halted.
    if (request.GetType() == kIdle) return std::optional<MessageData>();
    if (request.GetType() == protocol::record::kInterruptHalt) return std::optional<MessageData>();
    return std::optional<MessageData>(Answer(request));
  });
  Start();
  ASSERT_TRUE(harness_test::RunUntil([this] { return !PlanRequests().empty(); }));
  ASSERT_TRUE(controller_->Abort());
  EXPECT_EQ(core::kStatusCanceled, core::RunState::Load().status);
  Pump();
  ASSERT_EQ(protocol::record::kInterruptHalt, harness_.requests.back().GetType());
  // The halted action answers.
  ASSERT_TRUE(harness_.Push(Answer(MessageData(kIdle), core::status::kCancelled)));
  ASSERT_TRUE(RunToEnd());
  EXPECT_EQ(core::status::kCancelled, ErrorNumber());
  EXPECT_EQ(std::vector<int>({kIdle, protocol::record::kInterruptHalt, kEnableNetwork}), PlanRequests());
}

TEST_F(ControllerTest, StopWhereNothingCanAnswerCancelsAtOnce) {
  WritePlan({{"reboot", 0}, {"idle", 0}});
  PrepareProject({{"no_reboot", "1"}});
  Start();
  ASSERT_TRUE(harness_test::RunUntil([this] { return controller_->GetStateId() == kReconnectStateId; }));
  ASSERT_TRUE(controller_->Abort());
  EXPECT_EQ(kCancelStateId, controller_->GetStateId());
  EXPECT_EQ(0, environment_->LiveTimers());
  ASSERT_TRUE(RunToEnd());
  EXPECT_EQ(std::vector<int>({kRunCancelled}), owner_.done);
  EXPECT_EQ(core::status::kCancelled, ErrorNumber());
  // No state after the cancel state fills the text in: the stop records it.
  EXPECT_EQ("The benchmark run was cancelled by the user", ErrorMessage());
  // A second stop after the end does nothing.
  EXPECT_FALSE(controller_->Abort());
}

// A stop before the run has connected (the delay before its start) ends it
// there, as cancelled by the user; starting it afterwards fails.
TEST_F(ControllerTest, StopBeforeTheRunStartsCancelsIt) {
  WritePlan({{"idle", 0}});
  PrepareProject();
  controller_->Init();
  ASSERT_TRUE(controller_->Abort());
  ASSERT_TRUE(RunToEnd());
  EXPECT_EQ(std::vector<int>({kRunCancelled}), owner_.done);
  EXPECT_EQ(core::status::kCancelled, ErrorNumber());
  EXPECT_EQ("The benchmark run was cancelled by the user", ErrorMessage());
  EXPECT_FALSE(controller_->Run());
  EXPECT_EQ(std::vector<int>(), PlanRequests());
}

TEST_F(ControllerTest, StopWithAFailedInterruptIsASendFailure) {
  WritePlan({{"idle", 0}, {"fatal_begin", 0}});
  PrepareProject();
  harness_.SetScript(HandshakeOnly);
  Start();
  ASSERT_TRUE(harness_test::RunUntil([this] { return !PlanRequests().empty(); }));
  // The peer is gone without a word: the channel still looks connected.
  harness_.Unlink();
  EXPECT_TRUE(controller_->Abort());
  EXPECT_EQ(core::status::kSendFailed, ErrorNumber());
}

}  // namespace
}  // namespace controller_test
