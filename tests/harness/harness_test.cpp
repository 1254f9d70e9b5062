/*
 * Drives a harness from the controller's side of a channel and checks which records come back, in
 * what order and with which variables. A test sends requests through run_, lets the event loop run
 * with RunUntil or RunFor, then reads what the controller double has collected since the fixture
 * was built. PendingAction stands in for long work: it stays running until the test calls Finish
 * or the harness halts it, and it reports through the Probe that TestHarness owns. Battery and
 * power tests point an environment variable at a folder tree they write themselves. Tests in which
 * the machine goes down run in a forked child and are judged by its exit code and the power
 * journal.
 */
#include "harness/harness.h"

#include <gtest/gtest.h>
#include <wx/thread.h>

#include <map>
#include <string>
#include <vector>

#include "controller_double.h"
#include "event_loop.h"
#include "harness/power_broadcast.h"
#include "platform/files.h"
#include "platform/machine_power.h"
#include "platform/windows_identity.h"
#include "support/test_environment.h"
#include "support/test_installation.h"

namespace {

using harness::Action;
using harness::ActionNormal;
using harness::Harness;
using protocol::MessageData;
using harness_test::RunFor;
using harness_test::RunUntil;
using testing_support::ScopedEnv;
using testing_support::TempDir;

// TestHarness::CreateAction catches this type before the base class sees it, so a real scenario is
// not started here.
constexpr int kPendingType = protocol::request::kRunScenario;  // served by PendingAction in these tests

// What the test sees of the pending actions the TestHarness makes.
struct Probe {
  // Set when Run begins and cleared by the action's destructor. StartPending waits for it to
  // become non-null, and tests call Finish through it.
  class PendingAction* running = nullptr;
  // Outlives the action it came from, so a test can build a completion event for an action that
  // has already ended.
  long last_ticket = 0;
  // Counted inside Run straight after SendStatusMessage. A value of 1 means the record had reached
  // the controller before that call returned; 0 would mean it was still queued.
  size_t status_records_when_report_returned = 0;
  // Run dereferences this without a check, so it has to be set before a pending request is sent;
  // the HarnessTest constructor does that.
  harness_test::ControllerDouble* controller = nullptr;
};

// Work in flight, as a scenario's scripts are: it ends when the test says
// so or when it is halted (a halted action completes through its Halt).
class PendingAction : public ActionNormal {
 public:
  // The id is set by hand to the request type. The tests rely on it when they compare
  // GetCurrentActionId and the response with kPendingType.
  PendingAction(wxEvtHandler* handler, Probe* probe) : ActionNormal(handler, 0), probe_(probe) {
    action_id_ = kPendingType;
  }
  ~PendingAction() override {
    // Clears the pointer only if it still names this action. If a newer action has already
    // started, its entry must survive the late destruction of the older one.
    if (probe_->running == this) probe_->running = nullptr;
  }
  // Publishes the pointer and the ticket before sending the status, then returns without
  // completing. The action stays in flight until Finish or Halt calls NotifyDone.
  void Run() override {
    probe_->running = this;
    probe_->last_ticket = GetCompletionTicket();
    SendStatusMessage("Working");
    probe_->status_records_when_report_returned = probe_->controller->OfType(MessageData::kStatus).size();
  }
  // Nothing to do here: Run is overridden and completion comes from outside.
  void DoWork() override {}
  // No work is running that could notice the halt, so the completion has to be sent from here. The
  // base Halt goes first; the halt test expects the response that follows to carry 2012.
  void Halt() override {
    ActionNormal::Halt();
    NotifyDone();
  }
  void Finish(int status) {
    // The status has to be in place before the completion is announced, as the response reports
    // it.
    SetStatus(status);
    NotifyDone();
  }

 private:
  Probe* probe_;
};

class TestHarness : public Harness {
 public:
  using Harness::Harness;
  Probe probe;

 protected:
  // Replaces one request type and leaves the others to the real factory, so the error for an
  // unknown request is the harness's own. Passing this as the handler makes the harness the
  // receiver of the action's events.
  Action* CreateAction(const MessageData& request) override {
    if (request.GetType() == kPendingType) return new PendingAction(this, &probe);
    return Harness::CreateAction(request);
  }
};

class HarnessTest : public ::testing::Test {
 protected:
  HarnessTest() { run_.harness->probe.controller = &run_.controller; }

  // Sends the request and waits until `count` records have come back.
  void RequestAndWait(const MessageData& request, size_t count) {
    // The count is a total since the fixture was built, not a number of new records: a first call
    // passes 1, the next 2. Status records count as well as responses.
    ASSERT_TRUE(run_.Request(request));
    ASSERT_TRUE(RunUntil([&] { return run_.controller.records.size() >= count; }));
  }
  // Returns once the action is inside its in-flight state. By then it has also sent one status
  // record, which later counts have to include.
  void StartPending() {
    ASSERT_TRUE(run_.Request(MessageData(kPendingType)));
    ASSERT_TRUE(RunUntil([&] { return run_.harness->probe.running != nullptr; }));
  }
  static wxString Text(const MessageData& record, const char* name) {
    // The marker stays in place when the record has no such variable, which keeps a missing
    // variable apart from one that is present but empty.
    wxString value = "<missing>";
    record.GetString(name, &value);
    return value;
  }

  harness_test::Run<TestHarness> run_;
};

TEST_F(HarnessTest, ARequestComesBackAsItsResponse) {
  RequestAndWait(MessageData(protocol::request::kCheckpoint), 1);
  MessageData response = run_.controller.records[0];
  // A response carries the request's number with the response bit added; the checkpoint request is
  // number 14.
  EXPECT_EQ(response.GetType(), protocol::record::kResponseBit + 14);
  EXPECT_TRUE(response.IsResponseTo(protocol::request::kCheckpoint));
  EXPECT_EQ(Text(response, "status"), "0");
  EXPECT_FALSE(response.Has("errormessage"));

  // The harness has no action for this request. It still has to answer, with 2002 and a text, and
  // must not stay busy afterwards.
  RequestAndWait(MessageData(protocol::request::kScenarioScript), 2);
  response = run_.controller.records[1];
  EXPECT_EQ(response.GetType(), 8200);
  EXPECT_EQ(Text(response, "status"), "2002");
  EXPECT_EQ(Text(response, "errormessage"), "Invalid message id, actionfactory cannot create action");
  EXPECT_FALSE(run_.harness->IsBusy());
}

TEST_F(HarnessTest, TheHandshakeIsAnsweredAtOnceEvenWhileAnActionRuns) {
  StartPending();
  RequestAndWait(MessageData(Harness::kSettingsRequest), 2);  // the pending action's status, then this
  std::vector<MessageData> answers = run_.controller.OfType(8221);
  ASSERT_EQ(answers.size(), 1u);
  EXPECT_EQ(Text(answers[0], "status"), "0");
  EXPECT_TRUE(run_.harness->IsBusy());
}

TEST_F(HarnessTest, ASecondRequestWhileOneRunsIsRefusedAndNeverAnswered) {
  StartPending();
  // Sending succeeds although the harness is busy; the refusal shows only as silence. Silence
  // cannot be waited for, so the loop runs for a fixed time to give a wrong answer the chance to
  // arrive.
  ASSERT_TRUE(run_.Request(MessageData(protocol::request::kCheckpoint)));
  RunFor(100);
  EXPECT_TRUE(run_.controller.Responses().empty());
  EXPECT_EQ(run_.harness->GetCurrentActionId(), kPendingType);

  run_.harness->probe.running->Finish(0);
  ASSERT_TRUE(RunUntil([&] { return !run_.controller.Responses().empty(); }));
  // Runs on after the first response, so that a checkpoint that had been queued instead of dropped
  // would show up as a second one.
  RunFor(100);
  std::vector<MessageData> responses = run_.controller.Responses();
  ASSERT_EQ(responses.size(), 1u);
  EXPECT_TRUE(responses[0].IsResponseTo(kPendingType));
  EXPECT_FALSE(run_.harness->IsBusy());
}

TEST_F(HarnessTest, StatusRecordsArriveBeforeTheReportCallReturns) {
  StartPending();
  EXPECT_EQ(run_.harness->probe.status_records_when_report_returned, 1u);
  std::vector<MessageData> status = run_.controller.OfType(MessageData::kStatus);
  ASSERT_EQ(status.size(), 1u);
  // Each value travels with a Valid flag. Only the message was set, so only its flag is true and
  // the rest hold defaults such as "0" or "0.000000". Comparing the sizes as well catches a
  // variable that should not be there.
  const std::map<std::string, std::string> expected = {
      {"statusmessageValid", "true"}, {"progressValid", "false"},       {"scenarioValid", "false"},
      {"projectValid", "false"},      {"batterypercentValid", "false"}, {"ispluggedValid", "false"},
      {"statusmessage", "Working"},   {"scenario", ""},                 {"project", ""},
      {"progress", "0"},              {"batterypercent", "0.000000"},   {"isplugged", "false"},
  };
  EXPECT_EQ(status[0].variables().size(), expected.size());
  for (const auto& [name, value] : expected) EXPECT_EQ(Text(status[0], name.c_str()), value) << name;
}

TEST_F(HarnessTest, AHaltInterruptCancelsTheRunningActionWith2012) {
  StartPending();
  // Nobody calls Finish in this test, so a response can come only through Halt. The error text is
  // expected to be present and empty, not missing.
  ASSERT_TRUE(run_.Request(MessageData(MessageData::kInterruptHalt)));
  ASSERT_TRUE(RunUntil([&] { return !run_.controller.Responses().empty(); }));
  MessageData response = run_.controller.Responses()[0];
  EXPECT_EQ(Text(response, "status"), "2012");
  EXPECT_EQ(Text(response, "errormessage"), "");
}

TEST_F(HarnessTest, BadInputChangesNothingAndLosesNothing) {
  // An interrupt with nothing running, an unknown interrupt, a record of no
  // known kind, a log line: none is answered, nothing breaks.
  for (int type : {MessageData::kInterruptHalt, 0x4003, 0x40000, 0, 0x8001, MessageData::kStatus}) {
    ASSERT_TRUE(run_.Request(MessageData(type)));
  }
  // Variables that are missing or not numbers read as the rules say.
  MessageData idle(protocol::request::kIdle);
  // Digits are read up to the first other character, so "12abc" gives 12. The missing measuretime
  // gives 0.
  idle.SetString("waittime", "12abc");
  RequestAndWait(idle, 1);
  // The first record back may be the idle action's status instead of its response. The extra time
  // lets the response arrive, along with any wrong answer to the records sent in the loop above.
  RunFor(50);
  ASSERT_EQ(run_.controller.Responses().size(), 1u);
  MessageData response = run_.controller.Responses()[0];
  EXPECT_EQ(Text(response, "status"), "0");
  EXPECT_EQ(Text(response, "waittime"), "12");
  EXPECT_EQ(Text(response, "measuretime"), "0");
  // The channel still works afterwards.
  RequestAndWait(MessageData(protocol::request::kIterationEnd), run_.controller.records.size() + 1);
  EXPECT_EQ(run_.controller.Responses().back().GetType(), 8234);
}

TEST_F(HarnessTest, ALateOrRepeatedCompletionDoesNotAnswerTheNextRequest) {
  StartPending();
  PendingAction* first = run_.harness->probe.running;
  const long first_ticket = run_.harness->probe.last_ticket;
  first->Finish(0);
  // Both completions are made with no loop run in between. Together they may produce one response
  // only.
  first->Finish(0);  // a second completion of the same action
  ASSERT_TRUE(RunUntil([&] { return !run_.harness->IsBusy(); }));
  RunFor(50);
  EXPECT_EQ(run_.controller.Responses().size(), 1u);

  StartPending();
  // The first action's completion turns up again while the second runs.
  auto* stale = new wxCommandEvent(wxEVT_MENU, 0);
  // The event names the same action type as the one now running, so the ticket is what marks it as
  // stale.
  stale->SetInt(kPendingType);
  stale->SetExtraLong(first_ticket);
  // wxQueueEvent takes ownership of the event, so it must come from the heap and is not deleted
  // here.
  wxQueueEvent(run_.harness, stale);
  RunFor(100);
  EXPECT_EQ(run_.controller.Responses().size(), 1u);
  EXPECT_TRUE(run_.harness->IsBusy());

  // The running action must still be able to answer after the stale completion was ignored.
  run_.harness->probe.running->Finish(0);
  ASSERT_TRUE(RunUntil([&] { return run_.controller.Responses().size() == 2; }));
}

TEST_F(HarnessTest, AThreadActionsStatusReachesTheControllerOnTheGuiThread) {
  MessageData idle(protocol::request::kIdle);
  idle.SetLong("waittime", 300);
  idle.SetLong("measuretime", 600);
  ASSERT_TRUE(run_.Request(idle));
  ASSERT_TRUE(RunUntil([&] { return !run_.controller.Responses().empty(); }));
  std::vector<MessageData> status = run_.controller.OfType(MessageData::kStatus);
  ASSERT_EQ(status.size(), 1u);
  EXPECT_EQ(Text(status[0], "statusmessage"), "Idle");
  // The double notes for each record whether it arrived on the GUI thread; a status sent straight
  // from the worker thread would fail here.
  for (bool on_gui : run_.controller.on_gui_thread) EXPECT_TRUE(on_gui);
  // The status came before the response.
  EXPECT_TRUE(run_.controller.records.front().IsStatus());
  MessageData response = run_.controller.Responses()[0];
  EXPECT_EQ(response.GetType(), 8196);
  EXPECT_EQ(Text(response, "status"), "0");
  EXPECT_EQ(Text(response, "waittime"), "300");
  EXPECT_EQ(Text(response, "measuretime"), "600");
}

// A power-supply tree as the kernel shows it.
void WriteSupply(const std::string& root, const std::string& name, const std::map<std::string, std::string>& files) {
  // Creates the root as well when it does not exist yet, which the battery cases rely on. Each
  // attribute is a file of its own with one line.
  ASSERT_TRUE(platform::MakeDirectories(root + "/" + name).ok());
  for (const auto& [file, value] : files) testing_support::WriteTextFile(root + "/" + name + "/" + file, value + "\n");
}

// The charge comes to (30 + 20) / (40 + 40) = 0.625, the "0.625000" the tests expect. The
// batteries charge or discharge to match the AC state.
void WriteTwoBatteries(const std::string& root, bool ac_online) {
  WriteSupply(root, "AC", {{"type", "Mains"}, {"online", ac_online ? "1" : "0"}});
  const char* state = ac_online ? "Charging" : "Discharging";
  WriteSupply(root, "BAT0", {{"type", "Battery"}, {"energy_full_design", "40000000"}, {"energy_full", "40000000"},
                             {"energy_now", "30000000"}, {"status", state}});
  WriteSupply(root, "BAT1", {{"type", "Battery"}, {"energy_full_design", "40000000"}, {"energy_full", "40000000"},
                             {"energy_now", "20000000"}, {"status", state}});
}

TEST_F(HarnessTest, BatteryRequestsAreAnsweredFromThePowerSupplies) {
  struct Case {
    const char* name;
    int tree;  // 0 none at all, 1 two batteries on AC, 2 two batteries off AC, 3 no folder
    const char* battery_run;
    const char* status, *percent, *plugged, *battery;
  } cases[] = {
      {"on AC", 1, "false", "0", "0.625000", "true", "true"},
      {"on AC, battery run", 1, "true", "1017", "0.625000", "true", "true"},
      {"off AC, battery run", 2, "true", "0", "0.625000", "false", "true"},
      {"desktop", 0, "false", "0", "0.000000", "true", "false"},
      {"batteryrun not a word", 1, "yes", "0", "0.625000", "true", "true"},
      {"unreadable", 3, "false", "1016", "0.000000", "false", "false"},
  };
  // 1017 needs both AC power and a battery run: the same tree gives 0 when batteryrun is "false"
  // and also for "yes", which does not count as true. Off AC, a battery run is fine.
  for (const Case& c : cases) {
    TempDir power;
    // A folder below the temporary one, not created here. Case 3 writes nothing, so the path does
    // not exist and the answer is 1016.
    std::string root = power.path() + "/power_supply";
    if (c.tree == 1 || c.tree == 2) WriteTwoBatteries(root, c.tree == 1);
    // The name contains "battery" but the type is USB. It must be judged by type, which leaves a
    // desktop: plugged in, without a battery.
    if (c.tree == 0) WriteSupply(root, "hidpp_battery_0", {{"type", "USB"}});
    ScopedEnv supply_root("VANTREL_POWER_SUPPLY_ROOT", root);
    MessageData request(MessageData::kBattery);
    request.SetString("batteryrun", c.battery_run);
    const size_t before = run_.controller.records.size();
    RequestAndWait(request, before + 1);
    MessageData answer = run_.controller.records.back();
    // The answer comes back under the request's own type, without the response bit, so it is
    // looked up as the newest record and not among the responses.
    EXPECT_EQ(answer.GetType(), MessageData::kBattery) << c.name;
    EXPECT_EQ(Text(answer, "status"), c.status) << c.name;
    EXPECT_EQ(Text(answer, "percent"), c.percent) << c.name;
    EXPECT_EQ(Text(answer, "plugged"), c.plugged) << c.name;
    EXPECT_EQ(Text(answer, "battery"), c.battery) << c.name;
  }
}

TEST_F(HarnessTest, ACPowerDuringABatteryRunFailsTheRunningActionWith1017) {
  TempDir power;
  WriteTwoBatteries(power.path(), true);
  ScopedEnv supply_root("VANTREL_POWER_SUPPLY_ROOT", power.path());
  StartPending();
  MessageData request(MessageData::kBattery);
  request.SetBool("batteryrun", true);
  ASSERT_TRUE(run_.Request(request));
  // Waits for a response and not just a record, because the pending action's status is already
  // there. Finish is never called, so the harness itself must have ended the action.
  ASSERT_TRUE(RunUntil([&] { return !run_.controller.Responses().empty(); }));
  MessageData response = run_.controller.Responses()[0];
  EXPECT_EQ(Text(response, "status"), "1017");
  EXPECT_EQ(Text(response, "errormessage"), "Error - detected AC power during battery run");
}

TEST_F(HarnessTest, ASuspendFailsTheRunningActionWith1018AndOtherwiseOnlyLogs) {
  TempDir power;  // a desktop: no battery
  ScopedEnv supply_root("VANTREL_POWER_SUPPLY_ROOT", power.path());
  // With nothing running there is no request to answer, so the controller must see no record at
  // all.
  harness::BroadcastPowerEvent(harness::kPowerEventSuspend);
  RunFor(50);
  EXPECT_TRUE(run_.controller.records.empty());

  StartPending();
  harness::BroadcastPowerEvent(harness::kPowerEventSuspend);
  ASSERT_TRUE(RunUntil([&] { return !run_.controller.Responses().empty(); }));
  MessageData response = run_.controller.Responses()[0];
  EXPECT_EQ(Text(response, "status"), "1018");
  EXPECT_EQ(Text(response, "errormessage"), "Error - system went to sleep during battery run");
}

TEST_F(HarnessTest, ASleepRequestIsAnsweredThenTheChannelDropsAndTheHarnessReconnects) {
  testing_support::TestInstallation installation;
  // A scale of 1 is real time; 1000 keeps the requested sleep of 120 from holding up the test.
  ScopedEnv fast("VANTREL_TIME_SCALE", "1000");
  MessageData sleep(protocol::request::kSleep);
  sleep.SetInt("time", 120);
  ASSERT_TRUE(run_.Request(sleep));
  // The channel drops after the answer is sent, so once the loss is seen the response can be read
  // without another wait.
  ASSERT_TRUE(RunUntil([&] { return run_.controller.lost_events == 1; }));
  std::vector<MessageData> responses = run_.controller.Responses();
  ASSERT_EQ(responses.size(), 1u);
  EXPECT_EQ(responses[0].GetType(), 8195);
  EXPECT_EQ(Text(responses[0], "status"), "0");
  EXPECT_TRUE(run_.harness_end->IsConnected());
  // The controller's old end stays closed while the harness has a connection again: it made a new
  // one and did not revive the old.
  EXPECT_FALSE(run_.controller_end->IsConnected());
  EXPECT_FALSE(run_.harness->IsBusy());
  std::vector<platform::PowerJournalEntry> journal;
  ASSERT_TRUE(platform::ReadPowerJournal(&journal).ok());
  EXPECT_EQ(platform::CountPowerRequests(journal, "sleep"), 1);
}

TEST_F(HarnessTest, ASleepRequestWithoutS3StillAnswersZeroAndSleepsNot) {
  testing_support::TestInstallation installation;
  std::string identity = testing_support::ReadTextFile(platform::WindowsIdentity::DefaultPath());
  // Adds a line to the identity file and keeps the rest. The leading newline separates it even if
  // the file does not end in one.
  testing_support::WriteTextFile(platform::WindowsIdentity::DefaultPath(), identity + "\nsleep_s3=0\n");
  ASSERT_TRUE(run_.Request(MessageData(protocol::request::kSleep)));
  ASSERT_TRUE(RunUntil([&] { return run_.controller.lost_events == 1; }));
  EXPECT_EQ(Text(run_.controller.Responses()[0], "status"), "0");
  EXPECT_TRUE(run_.harness_end->IsConnected());
  std::vector<platform::PowerJournalEntry> journal;
  ASSERT_TRUE(platform::ReadPowerJournal(&journal).ok());
  // The request succeeds and the channel drops as usual, so the empty journal is the only sign
  // that the machine did not sleep.
  EXPECT_EQ(platform::CountPowerRequests(journal, "sleep"), 0);
}

TEST_F(HarnessTest, ARebootRequestWithNoRebootAndDebugKeepsTheMachineUp) {
  testing_support::TestInstallation installation;
  MessageData reboot(protocol::request::kReboot);
  // Both flags are needed: noreboot without debug still takes the machine down, as the power-loss
  // tests show.
  reboot.SetBool("noreboot", true);
  reboot.SetBool("debug", true);
  ASSERT_TRUE(run_.Request(reboot));
  ASSERT_TRUE(RunUntil([&] { return run_.controller.lost_events == 1; }));
  EXPECT_EQ(Text(run_.controller.Responses()[0], "status"), "0");
  std::vector<platform::PowerJournalEntry> journal;
  ASSERT_TRUE(platform::ReadPowerJournal(&journal).ok());
  EXPECT_EQ(platform::CountPowerRequests(journal, "reboot"), 0);
}

// The machine going down ends the process: watched from a forked child.
class HarnessPowerLossTest : public HarnessTest {
 protected:
  // The fast style forks without starting the program again, so the child begins with the harness
  // and channel this fixture has already set up.
  HarnessPowerLossTest() { GTEST_FLAG_SET(death_test_style, "fast"); }
  // Called in the parent after the child has ended. The child's memory is gone by then, so the
  // journal is the evidence of what it asked for. EXPECT is used because ASSERT needs a void
  // function.
  int Count(const char* request) {
    std::vector<platform::PowerJournalEntry> journal;
    EXPECT_TRUE(platform::ReadPowerJournal(&journal).ok());
    return platform::CountPowerRequests(journal, request);
  }
  testing_support::TestInstallation installation_;
};

TEST_F(HarnessPowerLossTest, TheHaltAndRebootInterruptRebootsEvenWithNothingRunning) {
  // The child runs no event loop after Send, so the reboot has to happen during that call.
  // Otherwise it exits with 3, which does not match the expected 0.
  EXPECT_EXIT(
      {
        run_.controller_end->Send(MessageData(MessageData::kInterruptHaltAndReboot), false);
        std::_Exit(3);  // not reached when the machine reboots
      },
      ::testing::ExitedWithCode(0), "");
  EXPECT_EQ(Count("reboot"), 1);
}

TEST_F(HarnessPowerLossTest, ARebootRequestAnswersThenTheMachineGoesDown) {
  // The condition in the child is never true, so the loop runs until the machine goes down or the
  // time limit passes and the child exits with 3.
  EXPECT_EXIT(
      {
        MessageData reboot(protocol::request::kReboot);
        reboot.SetBool("noreboot", true);  // alone it does not keep the machine up
        run_.Request(reboot);
        RunUntil([&] { return false; }, 5000);
        std::_Exit(3);
      },
      ::testing::ExitedWithCode(0), "");
  EXPECT_EQ(Count("reboot"), 1);
}

TEST_F(HarnessPowerLossTest, ASuspendOnAFlatBatteryPowersOff) {
  TempDir power;
  // 2000000 of 50000000 is a charge of 4 percent, discharging and with no mains supply. The
  // suspend must then be recorded as "off".
  WriteSupply(power.path(), "BAT0", {{"type", "Battery"}, {"energy_full_design", "50000000"},
                                     {"energy_full", "50000000"}, {"energy_now", "2000000"}, {"status", "Discharging"}});
  ScopedEnv supply_root("VANTREL_POWER_SUPPLY_ROOT", power.path());
  EXPECT_EXIT(
      {
        harness::BroadcastPowerEvent(harness::kPowerEventSuspend);
        std::_Exit(3);
      },
      ::testing::ExitedWithCode(0), "");
  EXPECT_EQ(Count("off"), 1);
}

}  // namespace
