/*
 * Checks which action the factory creates for a request number and what that action answers once
 * it has run. No connection is involved: a request is built in memory, Answer takes it through
 * Create, Run and WriteResponse in that order, and Text reads single variables of the response.
 * ClassOf names the created object so that the mapping can be compared as text. Tests that need
 * the database or the machine's clock create a TestInstallation first and keep it until they end.
 */
#include "harness/action_factory.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <ctime>
#include <memory>
#include <string>
#include <typeindex>

#include "harness/actions/action_admin_check.h"
#include "harness/actions/action_check_security.h"
#include "harness/actions/action_checkpoint.h"
#include "harness/actions/action_decrypt.h"
#include "harness/actions/action_default.h"
#include "harness/actions/action_encrypt.h"
#include "harness/actions/action_get_version.h"
#include "harness/actions/action_idle.h"
#include "harness/actions/action_invalid.h"
#include "harness/actions/action_network.h"
#include "harness/actions/action_off.h"
#include "harness/actions/action_power_state.h"
#include "harness/actions/action_power_timeouts.h"
#include "harness/actions/action_prefetch.h"
#include "harness/actions/action_process_idle_tasks.h"
#include "harness/actions/action_reboot.h"
#include "harness/actions/action_run_scenario.h"
#include "harness/actions/action_screen_capture.h"
#include "harness/actions/action_set_system_time.h"
#include "harness/actions/action_sleep.h"
#include "harness/actions/action_system_config.h"
#include "harness/actions/action_system_description.h"
#include "harness/actions/action_ui_mode.h"
#include "harness/actions/action_unavailable.h"
#include "harness/actions/action_verify_settings.h"
#include "harness/actions/action_volume_check.h"
#include "harness/actions/action_wireless_adapter.h"
#include "platform/clock.h"
#include "support/test_installation.h"

namespace {

using namespace harness;
using protocol::MessageData;

// The class that really answers, by name; a stand-in answers with the class
// it stands in for, marked so.
std::string ClassOf(const Action& action) {
  if (auto* unavailable = dynamic_cast<const ActionUnavailable*>(&action)) {
    return std::string("unavailable:") + unavailable->GetPlannedClass();
  }
  // typeid on a reference to a polymorphic object gives the class it was created as. The match is
  // exact: an object of a class derived from a listed one would not be found under its base.
  const std::type_index type(typeid(action));
  // The macro takes the text from the class name itself, so the two cannot differ in those
  // entries; it is undefined again as soon as they are written.
  const std::pair<std::type_index, const char*> known[] = {
      {typeid(ActionReboot), "ActionReboot"},         {typeid(ActionOff), "ActionOff"},
      {typeid(ActionSleep), "ActionSleep"},           {typeid(ActionIdle), "ActionIdle"},
      {typeid(ActionCheckpoint), "ActionCheckpoint"}, {typeid(ActionDefault), "ActionDefault"},
      {typeid(ActionInvalid), "ActionInvalid"},       {typeid(ActionSetSystemTime), "ActionSetSystemTime"},
      {typeid(ActionAdminCheck), "ActionAdminCheck"}, {typeid(ActionGetVersion), "ActionGetVersion"},
      {typeid(ActionRunScenario), "ActionRunScenario"},
#define KNOWN(Class) {typeid(Class), #Class}
      KNOWN(ActionProcessIdleTasks),       KNOWN(ActionGetPowerSleepTimeout),  KNOWN(ActionGetPowerMonitorTimeout),
      KNOWN(ActionGetPowerDiskTimeout),    KNOWN(ActionGetScreensaverTimeout), KNOWN(ActionSetPowerSleepTimeout),
      KNOWN(ActionSetPowerMonitorTimeout), KNOWN(ActionSetPowerDiskTimeout),   KNOWN(ActionSetScreensaverTimeout),
      KNOWN(ActionCleanPrefetchFolder),    KNOWN(ActionGetPowerState),         KNOWN(ActionGetBatteryCondition),
      KNOWN(ActionRunSystemConfig),        KNOWN(ActionRestoreSystemConfig),   KNOWN(ActionSavePrefetchFolder),
      KNOWN(ActionConfigureNetwork),       KNOWN(ActionDisableNetwork),        KNOWN(ActionEnableNetwork),
      KNOWN(ActionRemoveSnapshot),         KNOWN(ActionWirelessAdapterStatus), KNOWN(ActionGetSystemDescription),
      KNOWN(ActionSetUIMode),              KNOWN(ActionVolumeCheck),
#undef KNOWN
      {typeid(ActionCheckSecurity), "ActionCheckSecurity"},
      {typeid(ActionDecrypt), "ActionDecrypt"},
      {typeid(ActionEncrypt), "ActionEncrypt"},
      {typeid(ActionScreenCapture), "ActionScreenCapture"},
      {typeid(ActionVerifySettings), "ActionVerifySettings"},
  };
  for (const auto& [known_type, name] : known) {
    if (known_type == type) return name;
  }
  // A class missing from the table still gives a text, in the compiler's own spelling, so the
  // failed comparison shows what was created instead.
  return type.name();
}

// The whole request vocabulary, and types around it that must be refused.
TEST(ActionFactoryTest, EveryRequestTypeMapsToItsActionClass) {
  // An expected ActionInvalid is part of the contract, not a gap: those numbers have to be refused
  // even where the protocol gives them a name. A new request type needs a row here, and a new
  // action class also needs one in ClassOf.
  const std::pair<int, const char*> table[] = {
      {protocol::request::kReboot, "ActionReboot"},
      {protocol::request::kOff, "ActionOff"},
      {protocol::request::kSleep, "ActionSleep"},
      {protocol::request::kIdle, "ActionIdle"},
      {protocol::request::kRunScenario, "ActionRunScenario"},
      {protocol::request::kScenarioInitialize, "ActionInvalid"},  // travels as kRunScenario
      {protocol::request::kSetUiMode, "ActionSetUIMode"},
      {protocol::request::kScenarioScript, "ActionInvalid"},  // "scenario_script"
      {protocol::request::kScenarioVerify, "ActionInvalid"},  // "scenario_verify"
      {protocol::request::kCheckSecurity, "ActionCheckSecurity"},
      {protocol::request::kDecrypt, "ActionDecrypt"},
      {protocol::request::kEncrypt, "ActionEncrypt"},
      {protocol::request::kProcessIdleTasks, "ActionProcessIdleTasks"},
      {protocol::request::kCheckpoint, "ActionCheckpoint"},
      {protocol::request::kScreenCapture, "ActionScreenCapture"},
      {protocol::request::kGetPowerSleepTimeout, "ActionGetPowerSleepTimeout"},
      {protocol::request::kGetPowerMonitorTimeout, "ActionGetPowerMonitorTimeout"},
      {protocol::request::kGetPowerDiskTimeout, "ActionGetPowerDiskTimeout"},
      {protocol::request::kGetScreensaverTimeout, "ActionGetScreensaverTimeout"},
      {protocol::request::kSetPowerSleepTimeout, "ActionSetPowerSleepTimeout"},
      {protocol::request::kSetPowerMonitorTimeout, "ActionSetPowerMonitorTimeout"},
      {protocol::request::kSetPowerDiskTimeout, "ActionSetPowerDiskTimeout"},
      {protocol::request::kSetScreensaverTimeout, "ActionSetScreensaverTimeout"},
      {protocol::request::kSetSystemTime, "ActionSetSystemTime"},
      {protocol::request::kAdminCheck, "ActionAdminCheck"},
      {protocol::request::kGetVersion, "ActionGetVersion"},
      {protocol::request::kCleanPrefetchFolder, "ActionCleanPrefetchFolder"},
      {protocol::request::kVerifySettings, "ActionVerifySettings"},
      {protocol::request::kSettings, "ActionInvalid"},  // the handshake is the Harness's own
      {protocol::request::kGetSystemDescription, "ActionGetSystemDescription"},
      {protocol::request::kGetPowerState, "ActionGetPowerState"},
      {protocol::request::kGetBatteryCondition, "ActionGetBatteryCondition"},
      {protocol::request::kWirelessAdapterStatus, "ActionWirelessAdapterStatus"},
      {protocol::request::kVolumeCheck, "ActionVolumeCheck"},
      {protocol::request::kRunSystemConfig, "ActionRunSystemConfig"},
      {protocol::request::kRestoreSystemConfig, "ActionRestoreSystemConfig"},
      {protocol::request::kSavePrefetchFolder, "ActionSavePrefetchFolder"},
      {protocol::request::kConfigureNetwork, "ActionConfigureNetwork"},
      {protocol::request::kDisableNetwork, "ActionDisableNetwork"},
      {protocol::request::kEnableNetwork, "ActionEnableNetwork"},
      {protocol::request::kIterationBegin, "ActionDefault"},
      {protocol::request::kIterationEnd, "ActionDefault"},
      {protocol::request::kRemoveSnapshot, "ActionRemoveSnapshot"},
      {protocol::request::kRetry, "ActionDefault"},
      {0, "ActionInvalid"},
      {4096, "ActionInvalid"},
      {4141, "ActionInvalid"},
      {protocol::record::kBattery, "ActionInvalid"},
      {-1, "ActionInvalid"},
  };
  for (const auto& [type, expected] : table) {
    // The unique_ptr frees the action at the end of each round. Nothing is run here, so even the
    // reboot and power-off requests only have their class and id looked at.
    std::unique_ptr<Action> action(ActionFactory::Create(MessageData(type), nullptr, 0));
    // A refused type must also yield an object, because the caller needs something that can write
    // the error response. ASSERT is used since the next lines dereference the pointer.
    ASSERT_NE(action, nullptr) << type;
    EXPECT_EQ(ClassOf(*action), expected) << type;
    EXPECT_EQ(action->GetId(), type) << type;  // the response goes to the request's type
  }
}

// Runs the request's action and answers its response.
MessageData Answer(const MessageData& request) {
  // The pointer is used unchecked, relying on Create to give an action for refused types too, as
  // the mapping test asserts.
  std::unique_ptr<Action> action(ActionFactory::Create(request, nullptr, 0));
  // Run comes before WriteResponse, so the response can report how it went. The tests judge the
  // outcome only by the response's variables.
  action->Run();
  // The type is derived from the action's id, not from the request, so a test comparing the
  // response type also checks that the action kept the id.
  MessageData response(MessageData::RequestToResponse(action->GetId()));
  action->WriteResponse(&response);
  return response;
}

wxString Text(const MessageData& record, const char* name) {
  // No test expects this start value, so it tells a variable that is absent from one that is
  // present but empty. Tests that expect "" depend on that difference.
  wxString value = "<missing>";
  record.GetString(name, &value);
  return value;
}

TEST(ActionFactoryTest, UnknownAndNeverSentTypesAnswer2002) {
  // Four types have a name in the protocol and 4141 has none; all of them must get the same
  // answer, still addressed to the type that was asked for.
  for (int type : {protocol::request::kScenarioInitialize, protocol::request::kScenarioScript,
                   protocol::request::kScenarioVerify, protocol::request::kSettings, 4141}) {
    MessageData response = Answer(MessageData(type));
    EXPECT_EQ(response.GetType(), MessageData::RequestToResponse(type));
    // Variables are compared as text, numbers included, hence the quotes around the status.
    EXPECT_EQ(Text(response, "status"), "2002") << type;
    EXPECT_EQ(Text(response, "errormessage"), "Invalid message id, actionfactory cannot create action") << type;
  }
  // The check in the loop uses RequestToResponse on both sides and would miss a changed
  // conversion. The written-out number pins the value itself.
  EXPECT_EQ(Answer(MessageData(protocol::request::kScenarioScript)).GetType(), 8200);
}

TEST(ActionFactoryTest, ActionsNotInThisBuildNeverReportSuccess) {
  // Walks each number from kReboot to kRetry, so a type added between them is covered without a
  // change here. Both constants must remain the ends of the range.
  for (int type = protocol::request::kReboot; type <= protocol::request::kRetry; ++type) {
    std::unique_ptr<Action> action(ActionFactory::Create(MessageData(type), nullptr, 0));
    if (dynamic_cast<ActionUnavailable*>(action.get()) == nullptr) continue;
    MessageData response = Answer(MessageData(type));
    EXPECT_EQ(Text(response, "status"), "1000") << type;
    // The message has to name the class that is absent, so that whoever reads the error can tell
    // which action was asked for.
    EXPECT_TRUE(Text(response, "errormessage").Contains(ActionFactory::ClassNameFor(type))) << type;
  }
}

TEST(ActionFactoryTest, MarkersAndCheckpointSucceedWithoutVariables) {
  for (int type : {protocol::request::kCheckpoint, protocol::request::kIterationBegin, protocol::request::kIterationEnd,
                   protocol::request::kRetry}) {
    MessageData response = Answer(MessageData(type));
    EXPECT_EQ(response.GetType(), MessageData::RequestToResponse(type));
    // The one variable is the status checked next, so a success must not carry an error message,
    // not even an empty one.
    EXPECT_EQ(response.variables().size(), 1u) << type;
    EXPECT_EQ(Text(response, "status"), "0") << type;
  }
  // Pins the number itself, as the loop computes both sides with the same function.
  EXPECT_EQ(Answer(MessageData(protocol::request::kIterationEnd)).GetType(), 8234);
}

TEST(ActionFactoryTest, VersionComesFromTheBenchmarkTable) {
  testing_support::TestInstallation installation;
  // The action reads through this process's open database, so the opening has to succeed before
  // any request is answered.
  ASSERT_EQ(installation.OpenDatabase(), 0);
  // A doubled quote in SQL stands for one, so the stored text is 25.1.0 'beta'. It also shows that
  // quotes in a value reach the response unchanged.
  installation.Sqlcipher("UPDATE benchmark SET value = '25.1.0 ''beta''' WHERE key = 'version';");
  MessageData response = Answer(MessageData(protocol::request::kGetVersion));
  EXPECT_EQ(Text(response, "status"), "0");
  EXPECT_EQ(Text(response, "version"), "25.1.0 'beta'");

  // The row is removed while the database stays open. The second answer must follow the change, so
  // a version remembered from the first request would fail here. A missing row is no error: the
  // status stays 0 and the version is present but empty.
  installation.Sqlcipher("DELETE FROM benchmark WHERE key = 'version';");
  response = Answer(MessageData(protocol::request::kGetVersion));
  EXPECT_EQ(Text(response, "status"), "0");
  EXPECT_EQ(Text(response, "version"), "");
}

TEST(ActionFactoryTest, AdminCheckAnswersWhetherTheProgramRunsAsRoot) {
  MessageData response = Answer(MessageData(protocol::request::kAdminCheck));
  EXPECT_EQ(Text(response, "status"), "0");
  // The expected value is worked out from the effective user id, so the test holds both for root
  // and for an ordinary user.
  EXPECT_EQ(Text(response, "admin"), geteuid() == 0 ? "true" : "false");
}

TEST(ActionFactoryTest, SetSystemTimeSetsTheMachineClockNeverTheHosts) {
  // Created before the request, so that the clock being set belongs to this test's machine.
  testing_support::TestInstallation installation;
  // Taken before the action runs, to be compared with the host's clock at the end.
  const time_t host_before = time(nullptr);
  MessageData request(protocol::request::kSetSystemTime);
  // The values are sent as text, and the action has to turn them into numbers. The date is
  // consistent: 15 July 2031 is a Tuesday, which is day 2 when Sunday is 0.
  const std::pair<const char*, const char*> values[] = {
      {"year", "2031"}, {"month", "7"},   {"dayofweek", "2"},  {"day", "15"},
      {"hour", "8"},    {"minute", "30"}, {"second", "0"},     {"milliseconds", "0"},
  };
  for (const auto& [name, value] : values) request.SetString(name, value);
  MessageData response = Answer(request);
  EXPECT_EQ(Text(response, "status"), "0");
  platform::MachineTime now = platform::GetMachineTime();
  EXPECT_EQ(now.year, 2031);
  EXPECT_EQ(now.month, 7);
  EXPECT_EQ(now.day, 15);
  // Minutes and seconds are left out because the clock may run on after being set. Starting from
  // 8:30, the hour stays 8 for another thirty minutes, far longer than the test takes.
  EXPECT_EQ(now.hour, 8);
  // A host clock moved ahead to 2031 would differ by far more than 60 seconds, while the test
  // itself needs much less.
  EXPECT_LT(time(nullptr) - host_before, 60);  // the host's clock did not move
}

TEST(ActionFactoryTest, SetSystemTimeRefusesMissingOrBadValuesWithStatusOne) {
  testing_support::TestInstallation installation;
  // Read before any request, as the state that all three refusals must leave alone.
  const platform::MachineTime before = platform::GetMachineTime();
  MessageData no_values(protocol::request::kSetSystemTime);
  // All eight names are present here, so this request can fail only on its values, unlike the
  // empty one above.
  MessageData bad_values(protocol::request::kSetSystemTime);
  for (const char* name : {"year", "month", "dayofweek", "day", "hour", "minute", "second", "milliseconds"}) {
    bad_values.SetString(name, "abc");
  }
  // These are proper numbers, but February has no day 31, so checking each field against its own
  // range is not enough. The time of day and the day of the week are left out of this request.
  MessageData impossible(protocol::request::kSetSystemTime);
  impossible.SetInt("year", 2030);
  impossible.SetInt("month", 2);
  impossible.SetInt("day", 31);
  // Pointers let the loop go through the three requests without copying them.
  for (const MessageData* request : {&no_values, &bad_values, &impossible}) {
    MessageData response = Answer(*request);
    EXPECT_EQ(Text(response, "status"), "1");
    // The variable must be present and empty; if it were absent, Text would give its "<missing>"
    // text instead.
    EXPECT_EQ(Text(response, "errormessage"), "");
  }
  // Compared once after all three requests, so none of them may have moved the year. Finer fields
  // are left out because time passes between the two readings.
  EXPECT_EQ(platform::GetMachineTime().year, before.year);
}

}  // namespace
