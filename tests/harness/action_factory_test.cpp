#include "harness/action_factory.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <ctime>
#include <memory>
#include <string>
#include <typeindex>

#include "harness/actions/action_check_security.h"
#include "harness/actions/action_decrypt.h"
#include "harness/actions/action_encrypt.h"
#include "harness/actions/action_run_scenario.h"
#include "harness/actions/action_screen.h"
#include "harness/power_actions.h"
#include "harness/simple_actions.h"
#include "platform/clock.h"
#include "support/test_installation.h"

namespace {

using namespace harness;

// The class that really answers, by name; a stand-in answers with the class
// it stands in for, marked so.
std::string ClassOf(const Action& action) {
  if (auto* unavailable = dynamic_cast<const ActionUnavailable*>(&action)) {
    return std::string("unavailable:") + unavailable->GetPlannedClass();
  }
  const std::type_index type(typeid(action));
  const std::pair<std::type_index, const char*> known[] = {
      {typeid(ActionReboot), "ActionReboot"},         {typeid(ActionOff), "ActionOff"},
      {typeid(ActionSleep), "ActionSleep"},           {typeid(ActionIdle), "ActionIdle"},
      {typeid(ActionCheckpoint), "ActionCheckpoint"}, {typeid(ActionDefault), "ActionDefault"},
      {typeid(ActionInvalid), "ActionInvalid"},       {typeid(ActionSetSystemTime), "ActionSetSystemTime"},
      {typeid(ActionAdminCheck), "ActionAdminCheck"}, {typeid(ActionGetVersion), "ActionGetVersion"},
      {typeid(ActionRunScenario), "ActionRunScenario"},
      {typeid(ActionCheckSecurity), "ActionCheckSecurity"},
      {typeid(ActionDecrypt), "ActionDecrypt"},
      {typeid(ActionEncrypt), "ActionEncrypt"},
      {typeid(ActionScreenCapture), "ActionScreenCapture"},
      {typeid(ActionVerifySettings), "ActionVerifySettings"},
  };
  for (const auto& [known_type, name] : known) {
    if (known_type == type) return name;
  }
  return type.name();
}

// The whole request vocabulary, and types around it that must be refused.
TEST(ActionFactoryTest, EveryRequestTypeMapsToItsActionClass) {
  const std::pair<int, const char*> table[] = {
      {4097, "ActionReboot"},
      {4098, "ActionOff"},
      {4099, "ActionSleep"},
      {4100, "ActionIdle"},
      {4101, "ActionRunScenario"},
      {4102, "ActionInvalid"},  // "scenario_initialize" travels as 4101
      {4103, "unavailable:ActionSetUIMode"},
      {4104, "ActionInvalid"},  // "scenario_script"
      {4105, "ActionInvalid"},  // "scenario_verify"
      {4106, "ActionCheckSecurity"},
      {4107, "ActionDecrypt"},
      {4108, "ActionEncrypt"},
      {4109, "unavailable:ActionProcessIdleTasks"},
      {4110, "ActionCheckpoint"},
      {4111, "ActionScreenCapture"},
      {4112, "unavailable:ActionGetPowerSleepTimeout"},
      {4113, "unavailable:ActionGetPowerMonitorTimeout"},
      {4114, "unavailable:ActionGetPowerDiskTimeout"},
      {4115, "unavailable:ActionGetScreensaverTimeout"},
      {4116, "unavailable:ActionSetPowerSleepTimeout"},
      {4117, "unavailable:ActionSetPowerMonitorTimeout"},
      {4118, "unavailable:ActionSetPowerDiskTimeout"},
      {4119, "unavailable:ActionSetScreensaverTimeout"},
      {4120, "ActionSetSystemTime"},
      {4121, "ActionAdminCheck"},
      {4122, "ActionGetVersion"},
      {4123, "unavailable:ActionCleanPrefetchFolder"},
      {4124, "ActionVerifySettings"},
      {4125, "ActionInvalid"},  // the handshake is the Harness's own
      {4126, "unavailable:ActionGetSystemDescription"},
      {4127, "unavailable:ActionGetPowerState"},
      {4128, "unavailable:ActionGetBatteryCondition"},
      {4129, "unavailable:ActionWirelessAdapterStatus"},
      {4130, "unavailable:ActionVolumeCheck"},
      {4131, "unavailable:ActionRunSystemConfig"},
      {4132, "unavailable:ActionRestoreSystemConfig"},
      {4133, "unavailable:ActionSavePrefetchFolder"},
      {4134, "unavailable:ActionConfigureNetwork"},
      {4135, "unavailable:ActionDisableNetwork"},
      {4136, "unavailable:ActionEnableNetwork"},
      {4137, "ActionDefault"},
      {4138, "ActionDefault"},
      {4139, "unavailable:ActionRemoveSnapshot"},
      {4140, "ActionDefault"},
      {0, "ActionInvalid"},
      {4096, "ActionInvalid"},
      {4141, "ActionInvalid"},
      {0x20001, "ActionInvalid"},
      {-1, "ActionInvalid"},
  };
  for (const auto& [type, expected] : table) {
    std::unique_ptr<Action> action(ActionFactory::Create(MessageData(type), nullptr, 0));
    ASSERT_NE(action, nullptr) << type;
    EXPECT_EQ(ClassOf(*action), expected) << type;
    EXPECT_EQ(action->GetId(), type) << type;  // the response goes to the request's type
  }
}

// Runs the request's action and answers its response.
MessageData Answer(const MessageData& request) {
  std::unique_ptr<Action> action(ActionFactory::Create(request, nullptr, 0));
  action->Run();
  MessageData response(MessageData::RequestToResponse(action->GetId()));
  action->WriteResponse(&response);
  return response;
}

wxString Text(const MessageData& record, const char* name) {
  wxString value = "<missing>";
  record.GetString(name, &value);
  return value;
}

TEST(ActionFactoryTest, UnknownAndNeverSentTypesAnswer2002) {
  for (int type : {4102, 4104, 4105, 4125, 4141}) {
    MessageData response = Answer(MessageData(type));
    EXPECT_EQ(response.GetType(), MessageData::RequestToResponse(type));
    EXPECT_EQ(Text(response, "status"), "2002") << type;
    EXPECT_EQ(Text(response, "errormessage"), "Invalid message id, actionfactory cannot create action") << type;
  }
  EXPECT_EQ(Answer(MessageData(4104)).GetType(), 8200);
}

TEST(ActionFactoryTest, ActionsNotInThisBuildNeverReportSuccess) {
  for (int type = 4097; type <= 4140; ++type) {
    std::unique_ptr<Action> action(ActionFactory::Create(MessageData(type), nullptr, 0));
    if (dynamic_cast<ActionUnavailable*>(action.get()) == nullptr) continue;
    MessageData response = Answer(MessageData(type));
    EXPECT_EQ(Text(response, "status"), "1000") << type;
    EXPECT_TRUE(Text(response, "errormessage").Contains(ActionFactory::ClassNameFor(type))) << type;
  }
}

TEST(ActionFactoryTest, MarkersAndCheckpointSucceedWithoutVariables) {
  for (int type : {4110, 4137, 4138, 4140}) {
    MessageData response = Answer(MessageData(type));
    EXPECT_EQ(response.GetType(), MessageData::RequestToResponse(type));
    EXPECT_EQ(response.variables().size(), 1u) << type;
    EXPECT_EQ(Text(response, "status"), "0") << type;
  }
  EXPECT_EQ(Answer(MessageData(4138)).GetType(), 8234);
}

TEST(ActionFactoryTest, VersionComesFromTheBenchmarkTable) {
  testing_support::TestInstallation installation;
  ASSERT_EQ(installation.OpenDatabase(), 0);
  installation.Sqlcipher("UPDATE benchmark SET value = '25.1.0 ''beta''' WHERE key = 'version';");
  MessageData response = Answer(MessageData(4122));
  EXPECT_EQ(Text(response, "status"), "0");
  EXPECT_EQ(Text(response, "version"), "25.1.0 'beta'");

  installation.Sqlcipher("DELETE FROM benchmark WHERE key = 'version';");
  response = Answer(MessageData(4122));
  EXPECT_EQ(Text(response, "status"), "0");
  EXPECT_EQ(Text(response, "version"), "");
}

TEST(ActionFactoryTest, AdminCheckAnswersWhetherTheProgramRunsAsRoot) {
  MessageData response = Answer(MessageData(4121));
  EXPECT_EQ(Text(response, "status"), "0");
  EXPECT_EQ(Text(response, "admin"), geteuid() == 0 ? "true" : "false");
}

TEST(ActionFactoryTest, SetSystemTimeSetsTheMachineClockNeverTheHosts) {
  testing_support::TestInstallation installation;
  const time_t host_before = time(nullptr);
  MessageData request(4120);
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
  EXPECT_EQ(now.hour, 8);
  EXPECT_LT(time(nullptr) - host_before, 60);  // the host's clock did not move
}

TEST(ActionFactoryTest, SetSystemTimeRefusesMissingOrBadValuesWithStatusOne) {
  testing_support::TestInstallation installation;
  const platform::MachineTime before = platform::GetMachineTime();
  MessageData no_values(4120);
  MessageData bad_values(4120);
  for (const char* name : {"year", "month", "dayofweek", "day", "hour", "minute", "second", "milliseconds"}) {
    bad_values.SetString(name, "abc");
  }
  MessageData impossible(4120);
  impossible.SetInt("year", 2030);
  impossible.SetInt("month", 2);
  impossible.SetInt("day", 31);
  for (const MessageData* request : {&no_values, &bad_values, &impossible}) {
    MessageData response = Answer(*request);
    EXPECT_EQ(Text(response, "status"), "1");
    EXPECT_EQ(Text(response, "errormessage"), "");
  }
  EXPECT_EQ(platform::GetMachineTime().year, before.year);
}

}  // namespace
