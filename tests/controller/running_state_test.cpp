// Walking the run plan: rows, iterations, the requests they become, and
// what each kind of response leads to.

#include "controller/running_state.h"

#include <gtest/gtest.h>

#include "controller/plan_sections.h"
#include "controller_fixture.h"
#include "core/tables/scenario.h"
#include "core/texts/message_codes.h"
#include "platform/files.h"
#include "support/log_capture.h"
#include "system/registry_values.h"

namespace controller_test {
namespace {

using namespace protocol::request;

using namespace controller;

// The demo's scenario PR is scenario 1.
const std::vector<PlanRow> kIterationPlan = {
    {"checkpoint", 0},          {"iteration_begin", 0}, {"scenario_initialize", 1}, {"scenario_script", 1},
    {"scenario_verify", 1},     {"iteration_end", 0},   {"idle", 0},                {"error_begin", 0},
    {"retry", 0},               {"fatal_begin", 0},     {"enablenetwork", 0}};

TEST_F(ControllerTest, IterationsRunBetweenIterationBeginAndEnd) {
  struct Case {
    const char* conditioning;
    int expected_passes;
  };
  for (const Case& c : {Case{"1", 3}, Case{"0", 2}}) {
    SCOPED_TRACE(c.conditioning);
    Restart();
    WritePlan(kIterationPlan);
    PrepareProject({{"iteration_count", "2"}, {"conditioning_run", c.conditioning}});
    Start();
    ASSERT_TRUE(RunToEnd());
    // Each further pass goes on after the iteration_begin row.
    std::vector<int> expected = {kCheckpoint, kIterationBegin};
    for (int pass = 0; pass < c.expected_passes; ++pass) {
      for (int type : {kRunScenario, kRunScenario, kRunScenario, kIterationEnd}) expected.push_back(type);
    }
    expected.push_back(kIdle);
    EXPECT_EQ(expected, PlanRequests());
    EXPECT_EQ(0, ErrorNumber());
    EXPECT_EQ("0", core::State::GetValue(core::RunState::KeyName(core::RunState::Key::kIsIteration)));
    EXPECT_EQ(-1, core::RunState::Load().last_checkpoint);
    EXPECT_EQ(2, core::RunState::Load().current_iteration);
  }
}

TEST_F(ControllerTest, TheScenarioRequestCarriesTheRunsPlaceAndProgressShares) {
  WritePlan({{"iteration_begin", 0}, {"scenario_script", 1}, {"iteration_end", 0}});
  PrepareProject({{"iteration_count", "3"}, {"conditioning_run", "1"}});
  harness_.SetScript([](const MessageData& request) {
    MessageData response = Answer(request);
    if (request.GetType() == kRunScenario) {
      response.SetInt("scriptcount", 7);
      response.SetDouble("projectprogress", 0.25);
    }
    return std::optional<MessageData>(response);
  });
  Start();
  ASSERT_TRUE(RunToEnd());
  std::vector<MessageData> scenario_requests;
  for (const MessageData& record : harness_.requests) {
    if (record.GetType() == kRunScenario) scenario_requests.push_back(record);
  }
  ASSERT_EQ(4u, scenario_requests.size());
  const MessageData& first = scenario_requests[0];
  wxString text;
  ASSERT_TRUE(first.GetString("section", &text));
  EXPECT_EQ("script", text);
  ASSERT_TRUE(first.GetString("scenario_id", &text));
  EXPECT_EQ("1", text);
  ASSERT_TRUE(first.GetString("scriptcount", &text));
  EXPECT_EQ("0", text);
  ASSERT_TRUE(first.GetString("wirelessipaddress", &text));
  EXPECT_EQ("", text);
  // 4 passes of the three scenarios (calibration 1000 each) and the fixed 25000.
  const int scripts = core::Scenario::GetScriptCount(1);
  double share = 0;
  ASSERT_TRUE(first.GetDouble("scenario_1_progress_delta", &share));
  EXPECT_NEAR(1000.0 / (4 * 3000.0 + 25000.0) / scripts, share, 1e-6);
  // Scenario 0 has no scripts here: its share is 0, not infinite.
  ASSERT_TRUE(first.GetString("scenario_0_progress_delta", &text));
  EXPECT_EQ("0.000000", text);
  // The next request carries what the previous response reported.
  ASSERT_TRUE(scenario_requests[1].GetString("scriptcount", &text));
  EXPECT_EQ("7", text);
  ASSERT_TRUE(scenario_requests[1].GetString("projectprogress", &text));
  EXPECT_EQ("0.250000", text);
  EXPECT_EQ("0", sys::ReadRegistryString(sys::ComponentKey(), "POWER_METER_TEST_ENABLED"));
  EXPECT_EQ(1, core::RunState::Load().scenario_id);
  EXPECT_EQ("PR", controller_->GetScenarioGroup());
}

TEST_F(ControllerTest, RequestVariablesFollowTheConditioningPass) {
  WritePlan({{"iteration_begin", 0}, {"prefetchfolder", 1}, {"saveprefetch", 1}, {"iteration_end", 0},
             {"processidletasks", 0}, {"verifysettings", 0}, {"security", 1}, {"idle", 0}});
  PrepareProject({{"iteration_count", "1"}, {"conditioning_run", "1"}, {"screen_resolution", "1280 x 1024"}});
  // Only the types that do nothing on this harness yet are answered well.
  Start();
  ASSERT_TRUE(RunToEnd());
  auto value = [this](int type, int nth, const char* name) {
    for (const MessageData& record : harness_.requests) {
      if (record.GetType() != type || nth-- != 0) continue;
      wxString text;
      record.GetString(name, &text);
      return std::string(text.utf8_str());
    }
    return std::string("<none>");
  };
  EXPECT_EQ("false", value(kCleanPrefetchFolder, 0, "restore"));
  EXPECT_EQ("true", value(kCleanPrefetchFolder, 1, "restore"));
  EXPECT_EQ("PR", value(kCleanPrefetchFolder, 0, "group"));
  EXPECT_EQ("true", value(kSavePrefetchFolder, 0, "saveprefetch"));
  EXPECT_EQ("false", value(kSavePrefetchFolder, 1, "saveprefetch"));
  EXPECT_EQ("0", value(kProcessIdleTasks, 0, "preidle"));
  EXPECT_EQ("1280", value(kVerifySettings, 0, "originalwidth"));
  EXPECT_EQ("1024", value(kVerifySettings, 0, "originalheight"));
  EXPECT_EQ("1", value(kCheckSecurity, 0, "scenario"));
  // The idle row is the idle request, without variables.
  for (const MessageData& record : harness_.requests) {
    if (record.GetType() == kIdle) {
      EXPECT_TRUE(record.variables().empty());
    }
  }
  EXPECT_EQ(0, ErrorNumber());
}

TEST_F(ControllerTest, PlanEndsAndSkips) {
  struct Case {
    const char* name;
    std::vector<PlanRow> plan;
    std::vector<int> requests;
    int error;
  };
  const std::vector<Case> cases = {
      {"empty plan", {}, {}, 0},
      {"last main row before the marker", {{"idle", 0}, {"error_begin", 0}, {"idle", 0}}, {kIdle}, 0},
      {"disabled scenario rows", {{"idle", 0}, {"decrypt", 9}, {"scenario_script", 9}, {"idle", 0}}, {kIdle, kIdle}, 0},
      // A marker first is no action name; the fatal plan then runs.
      {"marker first",
       {{"error_begin", 0}, {"fatal_begin", 0}, {"enablenetwork", 0}},
       {kEnableNetwork},
       core::status::kInvalidMessageId},
      {"unknown action row",
       {{"idle", 0}, {"bogus", 0}, {"idle", 0}, {"fatal_begin", 0}, {"enablenetwork", 0}},
       {kIdle, kEnableNetwork},
       core::status::kInvalidMessageId},
      {"error-plan name in the main plan",
       {{"screencapture", 0}, {"fatal_begin", 0}, {"enablenetwork", 0}},
       {kEnableNetwork},
       core::status::kInvalidMessageId},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Restart();
    WritePlan(c.plan);
    // Scenario 9 exists but is switched off.
    ASSERT_EQ(0, core::ExecuteSql("INSERT INTO scenario (scenario_id, subscenario_id, abbr, name, enabled) VALUES "
                                  "(9, 0, 'OFF', 'Off', 0)"));
    PrepareProject();
    Start();
    ASSERT_TRUE(RunToEnd());
    EXPECT_EQ(c.requests, PlanRequests());
    EXPECT_EQ(c.error, ErrorNumber());
    EXPECT_EQ(std::vector<int>({kRunCompleted}), owner_.done);
  }
}

// A database that stops taking writes mid-run never leaves the plan walk
// reading the same row again: when the failure can be recorded the fatal
// plan ends the run, else the run ends at once; either way its end, which
// takes a write too, is not stored. Disabled scenario rows make
// the walk take a second row without a request in between.
TEST_F(ControllerTest, AnUnwritableDatabaseEndsTheRunInsteadOfSpinning) {
  struct Case {
    const char* name;
    const char* break_writes;  // run when the first plan request is answered
    std::vector<int> requests;
    int error;
  };
  const std::vector<Case> cases = {
      {"the run's place cannot be stored",
       "CREATE TEMP TRIGGER no_state_update BEFORE UPDATE ON state BEGIN SELECT RAISE(ABORT, 'disk I/O'); END;"
       "CREATE TEMP TRIGGER no_state_insert BEFORE INSERT ON state BEGIN SELECT RAISE(ABORT, 'disk I/O'); END;",
       {kIdle, kEnableNetwork}, core::status::kUnknownControllerError},
      {"nothing can be stored", "PRAGMA query_only = 1;", {kIdle}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Restart();
    WritePlan({{"idle", 0}, {"decrypt", 9}, {"scenario_script", 9}, {"idle", 0}, {"fatal_begin", 0},
               {"enablenetwork", 0}});
    ASSERT_EQ(0, core::ExecuteSql("INSERT INTO scenario (scenario_id, subscenario_id, abbr, name, enabled) VALUES "
                                  "(9, 0, 'OFF', 'Off', 0)"));
    PrepareProject();
    const std::string sql = c.break_writes;
    bool broken = false;
    harness_.SetScript([sql, &broken](const MessageData& request) {
      if (!broken && request.GetType() == kIdle) {
        broken = true;
        EXPECT_EQ(0, core::ExecuteSql(sql));
      }
      return std::optional<MessageData>(Answer(request));
    });
    Start();
    ASSERT_TRUE(RunToEnd());
    EXPECT_EQ(c.requests, PlanRequests());
    // The end cannot be stored either: the run is kept for the next start.
    EXPECT_EQ(std::vector<int>({kRunEndNotStored}), owner_.done);
    ASSERT_EQ(0, core::ExecuteSql("PRAGMA query_only = 0; DROP TRIGGER IF EXISTS no_state_update;"
                                  "DROP TRIGGER IF EXISTS no_state_insert;"));
    EXPECT_EQ(c.error, ErrorNumber());
    if (c.error != 0) {
      EXPECT_EQ(0u, ErrorMessage().find("Failed to store the run's place in the database")) << ErrorMessage();
    }
  }
}

// The run state's rows cannot be read together (the read of the whole run
// state fails), while each row can still be read and written on its own:
// the table hides behind a view with one more row, whose value cannot be
// computed (the absolute value of the lowest integer).
constexpr const char* kRunStateUnreadable =
    "ALTER TABLE state RENAME TO state_kept;"
    "CREATE TEMP VIEW state AS SELECT key, value FROM state_kept UNION ALL "
    "SELECT key, abs(-9223372036854775807 - length(key)) FROM (SELECT '?' AS key);"
    "CREATE TEMP TRIGGER state_kept_update INSTEAD OF UPDATE ON state BEGIN "
    "UPDATE state_kept SET value = NEW.value WHERE key = OLD.key; END;";
constexpr const char* kRunStateReadable =
    "DROP VIEW IF EXISTS temp.state; ALTER TABLE state_kept RENAME TO state;";

// A run state that cannot be read as the running state takes its next step
// (after a row's answer, or back from the battery state) is no run before
// its plan's first row: the run does not go back to that row (nor on to the
// next), its place is not moved back, and the failure is told. The first
// request after the fault is left unanswered: it shows where the run went.
TEST_F(ControllerTest, AnUnreadableRunStateDoesNotStartThePlanAgain) {
  struct Case {
    const char* name;
    const char* row_type;  // the row k whose answer finds the run state unreadable
    int request;           // row k's request
    const char* failed_in;
  };
  const std::vector<Case> cases = {
      {"the next row", "idle", kIdle, "RunningState::Next"},
      {"back from the battery state", "battery", protocol::record::kBattery, "RunningState::Enter"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Restart();
    WritePlan({{"checkpoint", 0}, {c.row_type, 0}, {"idle", 0}, {"error_begin", 0}, {"enablenetwork", 0},
               {"fatal_begin", 0}, {"disablenetwork", 0}});
    PrepareProject({{"conditioning_run", "0"}, {"battery_run", "1"}});
    const int row = RowOf(c.row_type);
    const int request = c.request;
    bool unreadable = false;
    harness_.SetScript([request, &unreadable](const MessageData& sent) {
      if (unreadable) return std::optional<MessageData>();
      MessageData response = Answer(sent);
      if (sent.GetType() == request) {
        unreadable = true;
        EXPECT_EQ(0, core::ExecuteSql(kRunStateUnreadable));
        // A battery answer names its charge: above any threshold.
        if (request == protocol::record::kBattery) response.SetDouble("percent", 0.8);
      }
      return std::optional<MessageData>(response);
    });
    testing_support::LogCapture log;
    Start();
    ASSERT_TRUE(harness_test::RunUntil([this] { return !owner_.done.empty() || PlanRequests().size() > 2; }));
    ASSERT_EQ(0, core::ExecuteSql(kRunStateReadable));
    const std::vector<int> requests = PlanRequests();
    ASSERT_EQ(3u, requests.size());
    EXPECT_EQ(std::vector<int>({kCheckpoint, request}), std::vector<int>(requests.begin(), requests.begin() + 2));
    EXPECT_NE(kCheckpoint, requests[2]);
    EXPECT_NE(kIdle, requests[2]);
    EXPECT_TRUE(owner_.done.empty());
    EXPECT_TRUE(log.Has(wxLOG_Error, std::string(c.failed_in) + ": Failed to read the run's place from the database"));
    // The error path may have moved the place into its own rows; never back.
    const int place = core::RunState::Load().aggregation_id;
    EXPECT_TRUE(place == row || (place > 0 && SectionOf(place) != PlanSection::kMain)) << place;
  }
}

TEST_F(ControllerTest, BadResponsesEndInTheErrorPath) {
  struct Case {
    const char* name;
    std::function<MessageData(const MessageData&)> answer;
    int error;
    std::string message;
  };
  const std::vector<Case> cases = {
      {"failed action with quotes in its text",
       [](const MessageData& r) {
         MessageData m = Answer(r, 1010);
         m.SetString("errormessage", "can't read 'x'; DROP TABLE project; --");
         return m;
       },
       1010, "can't read 'x'; DROP TABLE project; --"},
      {"status missing", [](const MessageData& r) { return MessageData(MessageData::RequestToResponse(r.GetType())); },
       core::status::kInvalidResponse, "Invalid response message"},
      {"status not a number",
       [](const MessageData& r) {
         MessageData m(MessageData::RequestToResponse(r.GetType()));
         m.SetString("status", "0x1");
         return m;
       },
       core::status::kInvalidResponse, "Invalid response message"},
      {"answer to another request", [](const MessageData&) { return Answer(MessageData(kGetVersion)); },
       core::status::kUnexpectedResponse, "Unexpected response message"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Restart();
    WritePlan({{"checkpoint", 0}, {"idle", 0}, {"fatal_begin", 0}, {"enablenetwork", 0}});
    PrepareProject();
    const auto answer = c.answer;
    harness_.SetScript([answer](const MessageData& request) {
      if (request.GetType() == kIdle) return std::optional<MessageData>(answer(request));
      return std::optional<MessageData>(Answer(request));
    });
    Start();
    ASSERT_TRUE(RunToEnd());
    EXPECT_EQ(c.error, ErrorNumber());
    EXPECT_EQ(c.message, ErrorMessage());
    // Fatal codes run the fatal plan; 1010 too (1000 to 2999).
    EXPECT_EQ(std::vector<int>({kCheckpoint, kIdle, kEnableNetwork}), PlanRequests());
    // The project table is still there, its row intact.
    EXPECT_EQ("Test project", core::Project::GetName(1));
  }
}

TEST_F(ControllerTest, ARebootRowAsksToResumeAndCopiesTheScriptCount) {
  WritePlan({{"reboot", 0}, {"idle", 0}});
  PrepareProject({{"no_reboot", "1"}});
  core::RunState counted = core::RunState::Load();
  counted.script_count = 5;
  ASSERT_EQ(0, counted.Save({core::RunState::Key::kScriptCount}));
  Start();
  ASSERT_TRUE(harness_test::RunUntil([this] { return controller_->GetStateId() == kReconnectStateId; }));
  EXPECT_EQ(core::kStatusResume, core::RunState::Load().status);
  EXPECT_EQ(5, core::RunState::Load().reboot_script_count);
  EXPECT_EQ(1, core::RunState::Load().reboot_count);
  const MessageData& reboot = harness_.requests.back();
  wxString text;
  ASSERT_TRUE(reboot.GetString("noreboot", &text));
  EXPECT_EQ("true", text);
  ASSERT_TRUE(reboot.GetString("debug", &text));
  EXPECT_EQ("true", text);
  // No-reboot waits 5 s for the first attempt.
  ASSERT_NE(nullptr, environment_->RunningTimer(kStateTimerId));
  EXPECT_EQ(5000, environment_->RunningTimer(kStateTimerId)->ms);
}

TEST_F(ControllerTest, RebootsInOneRunAreBounded) {
  WritePlan({{"idle", 0}, {"reboot", 0}, {"idle", 0}, {"fatal_begin", 0}, {"reboot", 0}, {"enablenetwork", 0}});
  PrepareProject({{"no_reboot", "1"}});
  core::RunState rebooted = core::RunState::Load();
  rebooted.reboot_count = kMaxRebootsPerRun;
  ASSERT_EQ(0, rebooted.Save({core::RunState::Key::kRebootCount}));
  Start();
  ASSERT_TRUE(RunToEnd());
  // The main plan's reboot is refused; the fatal plan skips its own.
  EXPECT_EQ(std::vector<int>({kIdle, kEnableNetwork}), PlanRequests());
  EXPECT_EQ(core::status::kUnknownControllerError, ErrorNumber());
  EXPECT_EQ("Too many reboots in one run", ErrorMessage());
}

// The reboot's count and the status "resume" are stored before the reboot
// is asked for. Refused by the database (a trigger stands for a disk that
// takes no more), no reboot is asked: the run fails as one whose place the
// database did not take (2000), which the next start does not take for an
// unplanned reboot (2018), and ends through its fatal plan.
TEST_F(ControllerTest, ARebootTheDatabaseCannotStoreIsNotAskedFor) {
  WritePlan({{"idle", 0}, {"reboot", 0}, {"idle", 0}, {"fatal_begin", 0}, {"enablenetwork", 0}});
  PrepareProject({{"no_reboot", "1"}});
  ASSERT_EQ(0, core::ExecuteSql("CREATE TRIGGER refuse BEFORE UPDATE ON state WHEN NEW.value = 'resume' "
                                "BEGIN SELECT RAISE(ABORT, 'disk I/O error'); END"));
  Start();
  ASSERT_TRUE(RunToEnd());
  EXPECT_EQ(std::vector<int>({kIdle, kEnableNetwork}), PlanRequests());
  EXPECT_EQ(core::status::kUnknownControllerError, ErrorNumber());
  EXPECT_EQ(0u, ErrorMessage().rfind("Failed to store the run's place in the database: ", 0)) << ErrorMessage();
  const testing_support::ProcessResult stored =
      installation_->Sqlcipher("SELECT value FROM state WHERE key IN ('status', 'reboot_count') ORDER BY key;");
  EXPECT_EQ(std::string::npos, stored.output.find("resume")) << stored.output;
}

TEST_F(ControllerTest, TheBatteryRowsAnswerReachesTheRunningState) {
  WritePlan({{"battery", 0}, {"idle", 0}});
  PrepareProject({{"conditioning_run", "0"}, {"battery_run", "1"}, {"battery_threshold", "50"}});
  harness_.SetScript([](const MessageData& request) {
    MessageData response = Answer(request);
    if (request.GetType() == protocol::record::kBattery) {
      response.SetDouble("percent", 0.8);  // a fraction of a full charge
      response.SetBool("battery", true);
      response.SetBool("plugged", false);
    }
    return std::optional<MessageData>(response);
  });
  Start();
  ASSERT_TRUE(RunToEnd());
  // Battery state (not a battery test: straight back), then the next row.
  EXPECT_EQ(std::vector<int>({kReadyStateId, kConnectedStateId, kRunningStateId, kBatteryStateId, kRunningStateId,
                              kDoneStateId}),
            owner_.states);
  EXPECT_EQ(std::vector<int>({protocol::record::kBattery, kIdle}), PlanRequests());
  EXPECT_DOUBLE_EQ(0.8, controller_->GetBatteryPercent());
  // 80 % is above the threshold of 50 %: the run did not count as completed
  // before it really ended.
  ASSERT_FALSE(owner_.statuses.empty());
  EXPECT_TRUE(owner_.statuses.front().IsBatteryPercentValid());
}

TEST_F(ControllerTest, TheBatteryThresholdIsComparedInPercent) {
  WritePlan({{"idle", 0}});
  PrepareProject({{"battery_run", "1"}, {"battery_threshold", "50"}});
  harness_.SetScript([](const MessageData&) { return std::optional<MessageData>(); });
  Start();
  Pump();
  for (double fraction : {0.8, 0.4}) {
    MessageData answer(protocol::record::kBattery);
    answer.SetInt("status", 0);
    answer.SetDouble("percent", fraction);
    answer.SetBool("battery", true);
    ASSERT_TRUE(harness_.Push(answer));
    Pump();
    EXPECT_EQ(fraction < 0.5 ? core::kStatusCompleted : core::kStatusUnknown, core::RunState::Load().status);
    // A battery answer nobody waits for moves nothing.
    EXPECT_EQ(kConnectedStateId, controller_->GetStateId());
  }
}

TEST_F(ControllerTest, ATolerancePossibleShutdownTimesOutIntoTheErrorPath) {
  WritePlan({{"scenario_script", 1}, {"idle", 0}, {"error_begin", 0}, {"enablenetwork", 0}, {"fatal_begin", 0},
             {"restoresystemconfig", 0}});
  PrepareProject({{"battery_run", "1"}});
  harness_.SetScript([](const MessageData& request) {
    if (request.GetType() == kRunScenario) return std::optional<MessageData>();
    return std::optional<MessageData>(Answer(request));
  });
  Start();
  ASSERT_TRUE(harness_test::RunUntil([this] { return !PlanRequests().empty(); }));
  // A battery test from here on (its checks before the plan are not at
  // issue here).
  ASSERT_EQ(0, core::ExecuteSql("UPDATE project SET battery_test = 1 WHERE id = 1"));
  ASSERT_TRUE(harness_.Push(Answer(MessageData(kRunScenario), 0x40000005)));
  ASSERT_TRUE(harness_test::RunUntil([this] { return environment_->RunningTimer(kShutdownTimerId) != nullptr; }));
  EXPECT_EQ(120000, environment_->RunningTimer(kShutdownTimerId)->ms);
  EXPECT_EQ(0, ErrorNumber());
  EXPECT_EQ(kRunningStateId, controller_->GetStateId());
  ASSERT_TRUE(environment_->Fire(kShutdownTimerId));
  ASSERT_TRUE(RunToEnd());
  // The tolerated failure stands: the run is not a success.
  EXPECT_EQ(0x40000005, ErrorNumber());
  EXPECT_EQ(std::vector<int>({kRunScenario, kEnableNetwork}), PlanRequests());
}

TEST_F(ControllerTest, TheShutdownTimeOutActsOnlyInTheRunningState) {
  WritePlan({{"idle", 0}});
  PrepareProject();
  Start();
  ASSERT_TRUE(RunToEnd());
  wxTimer source(controller_.get(), kShutdownTimerId);
  wxTimerEvent late(source);
  controller_->ProcessEvent(late);
  Pump();
  EXPECT_EQ(std::vector<int>({kRunCompleted}), owner_.done);
  EXPECT_EQ(kDoneStateId, controller_->GetStateId());
  EXPECT_EQ(0, ErrorNumber());
}

// The stored description goes through the system description reader's
// minimum check (the environment's own): a whole description passes; one
// that lacks an item, or holds nothing, asks the user.
TEST_F(ControllerTest, SystemInformationIsStoredAndChecked) {
  std::string whole;
  ASSERT_TRUE(
      platform::ReadFile(testing_support::SourceDir() + "/tests/system/description/fixtures/description.xml", &whole)
          .ok());
  const std::string bios = "<Item>BIOS Version/Date</Item>";
  ASSERT_NE(std::string::npos, whole.find(bios));
  std::string without_bios = whole;
  without_bios.replace(without_bios.find(bios), bios.size(), "<Item>BIOS</Item>");
  struct Case {
    const char* name;
    std::string description;
    int answer;  // to the prompt, when it comes
    bool prompted;
    int error;
  };
  const std::vector<Case> cases = {
      {"whole description", whole, kResultCancel, false, 0},
      {"no BIOS item, the user exits", without_bios, kResultCancel, true, core::status::kMinimumSystemInformation},
      // The run finishes, but closing the project marks it invalid.
      {"nothing in it, the user goes on", "<MsInfo><Category name=\"System\"/></MsInfo>", kResultContinue, true,
       core::status::kMinimumSystemInformation},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Restart();
    WritePlan({{"systeminfo", 0}, {"idle", 0}, {"fatal_begin", 0}, {"enablenetwork", 0}});
    PrepareProject();
    environment_->answers["sysinfo"].push_back({c.answer, nullptr});
    const std::string description = c.description;
    harness_.SetScript([description](const MessageData& request) {
      MessageData response = Answer(request);
      if (request.GetType() == kGetSystemDescription) response.SetString("doc", description);
      return std::optional<MessageData>(response);
    });
    Start();
    ASSERT_TRUE(RunToEnd());
    EXPECT_EQ("1920 x 1080", core::Settings::GetValue("screen_resolution", 1));
    testing_support::ProcessResult stored =
        installation_->Sqlcipher("SELECT count(*) FROM sysinfo WHERE project_id = 1;");
    EXPECT_NE(std::string::npos, ("\n" + stored.output).find("\n1\n")) << stored.output;
    EXPECT_EQ(c.error, ErrorNumber());
    EXPECT_EQ(!c.prompted, core::Settings::GetBool("sysinfo_valid", 1));
    ASSERT_EQ(c.prompted ? 1u : 0u, environment_->shown.size());
    if (c.prompted) {
      EXPECT_EQ(180, environment_->shown[0].second.seconds);
      EXPECT_EQ("System Information Not Valid\n", environment_->shown[0].second.title);
    }
    // The user who goes on finishes the run's plan.
    if (!c.prompted || c.answer == kResultContinue) {
      EXPECT_EQ(std::vector<int>({kGetSystemDescription, kIdle}), PlanRequests());
    }
  }
}

}  // namespace
}  // namespace controller_test
