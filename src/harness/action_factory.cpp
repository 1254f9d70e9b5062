#include "harness/action_factory.h"

#include "harness/actions/action_check_security.h"
#include "harness/actions/action_decrypt.h"
#include "harness/actions/action_encrypt.h"
#include "harness/actions/action_run_scenario.h"
#include "harness/actions/action_screen.h"
#include "harness/power_actions.h"
#include "harness/simple_actions.h"

namespace harness {
namespace {

using Creator = Action* (*)(wxEvtHandler* handler, int completion_id, int request_type);

template <typename T>
Action* Make(wxEvtHandler* handler, int completion_id, int) {
  return new T(handler, completion_id);
}

template <typename T>
Action* MakeForType(wxEvtHandler* handler, int completion_id, int request_type) {
  return new T(handler, completion_id, request_type);
}

struct Entry {
  int request_type;
  const char* class_name;
  Creator create;  // null: the class is not in this build yet
};

// Request types 4102, 4104 and 4105 are never sent (the scenario names go
// out as 4101 with a section) and 4125 is answered by the Harness itself, so
// all four fall through to ActionInvalid like any unknown type.
constexpr Entry kActions[] = {
    {4097, "ActionReboot", Make<ActionReboot>},
    {4098, "ActionOff", Make<ActionOff>},
    {4099, "ActionSleep", Make<ActionSleep>},
    {4100, "ActionIdle", Make<ActionIdle>},
    {4101, "ActionRunScenario", Make<ActionRunScenario>},
    {4103, "ActionSetUIMode", nullptr},
    {4106, "ActionCheckSecurity", Make<ActionCheckSecurity>},
    {4107, "ActionDecrypt", Make<ActionDecrypt>},
    {4108, "ActionEncrypt", Make<ActionEncrypt>},
    {4109, "ActionProcessIdleTasks", nullptr},
    {4110, "ActionCheckpoint", Make<ActionCheckpoint>},
    {4111, "ActionScreenCapture", Make<ActionScreenCapture>},
    {4112, "ActionGetPowerSleepTimeout", nullptr},
    {4113, "ActionGetPowerMonitorTimeout", nullptr},
    {4114, "ActionGetPowerDiskTimeout", nullptr},
    {4115, "ActionGetScreensaverTimeout", nullptr},
    {4116, "ActionSetPowerSleepTimeout", nullptr},
    {4117, "ActionSetPowerMonitorTimeout", nullptr},
    {4118, "ActionSetPowerDiskTimeout", nullptr},
    {4119, "ActionSetScreensaverTimeout", nullptr},
    {4120, "ActionSetSystemTime", Make<ActionSetSystemTime>},
    {4121, "ActionAdminCheck", Make<ActionAdminCheck>},
    {4122, "ActionGetVersion", Make<ActionGetVersion>},
    {4123, "ActionCleanPrefetchFolder", nullptr},
    {4124, "ActionVerifySettings", Make<ActionVerifySettings>},
    {4126, "ActionGetSystemDescription", nullptr},
    {4127, "ActionGetPowerState", nullptr},
    {4128, "ActionGetBatteryCondition", nullptr},
    {4129, "ActionWirelessAdapterStatus", nullptr},
    {4130, "ActionVolumeCheck", nullptr},
    {4131, "ActionRunSystemConfig", nullptr},
    {4132, "ActionRestoreSystemConfig", nullptr},
    {4133, "ActionSavePrefetchFolder", nullptr},
    {4134, "ActionConfigureNetwork", nullptr},
    {4135, "ActionDisableNetwork", nullptr},
    {4136, "ActionEnableNetwork", nullptr},
    {4137, "ActionDefault", MakeForType<ActionDefault>},
    {4138, "ActionDefault", MakeForType<ActionDefault>},
    {4139, "ActionRemoveSnapshot", nullptr},
    {4140, "ActionDefault", MakeForType<ActionDefault>},
};

const Entry* Find(int request_type) {
  for (const Entry& entry : kActions) {
    if (entry.request_type == request_type) return &entry;
  }
  return nullptr;
}

}  // namespace

Action* ActionFactory::Create(const MessageData& request, wxEvtHandler* handler, int completion_id) {
  const int type = request.GetType();
  const Entry* entry = Find(type);
  Action* action = nullptr;
  if (entry == nullptr) {
    action = new ActionInvalid(handler, completion_id, type);
  } else if (entry->create == nullptr) {
    action = new ActionUnavailable(handler, completion_id, type, entry->class_name);
  } else {
    action = entry->create(handler, completion_id, type);
  }
  action->ReadRequest(request);
  return action;
}

const char* ActionFactory::ClassNameFor(int request_type) {
  const Entry* entry = Find(request_type);
  return entry != nullptr ? entry->class_name : "ActionInvalid";
}

}  // namespace harness
