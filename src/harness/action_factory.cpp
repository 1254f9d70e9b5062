#include "harness/action_factory.h"

#include "harness/actions/action_network.h"
#include "harness/actions/action_power_state.h"
#include "harness/actions/action_power_timeouts.h"
#include "harness/actions/action_prefetch.h"
#include "harness/actions/action_process_idle_tasks.h"
#include "harness/actions/action_run_scenario.h"
#include "harness/actions/action_system_config.h"
#include "harness/actions/action_wireless_adapter.h"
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
    {4106, "ActionCheckSecurity", nullptr},
    {4107, "ActionDecrypt", nullptr},
    {4108, "ActionEncrypt", nullptr},
    {4109, "ActionProcessIdleTasks", Make<ActionProcessIdleTasks>},
    {4110, "ActionCheckpoint", Make<ActionCheckpoint>},
    {4111, "ActionScreenCapture", nullptr},
    {4112, "ActionGetPowerSleepTimeout", Make<ActionGetPowerSleepTimeout>},
    {4113, "ActionGetPowerMonitorTimeout", Make<ActionGetPowerMonitorTimeout>},
    {4114, "ActionGetPowerDiskTimeout", Make<ActionGetPowerDiskTimeout>},
    {4115, "ActionGetScreensaverTimeout", Make<ActionGetScreensaverTimeout>},
    {4116, "ActionSetPowerSleepTimeout", Make<ActionSetPowerSleepTimeout>},
    {4117, "ActionSetPowerMonitorTimeout", Make<ActionSetPowerMonitorTimeout>},
    {4118, "ActionSetPowerDiskTimeout", Make<ActionSetPowerDiskTimeout>},
    {4119, "ActionSetScreensaverTimeout", Make<ActionSetScreensaverTimeout>},
    {4120, "ActionSetSystemTime", Make<ActionSetSystemTime>},
    {4121, "ActionAdminCheck", Make<ActionAdminCheck>},
    {4122, "ActionGetVersion", Make<ActionGetVersion>},
    {4123, "ActionCleanPrefetchFolder", Make<ActionCleanPrefetchFolder>},
    {4124, "ActionVerifySettings", nullptr},
    {4126, "ActionGetSystemDescription", nullptr},
    {4127, "ActionGetPowerState", Make<ActionGetPowerState>},
    {4128, "ActionGetBatteryCondition", Make<ActionGetBatteryCondition>},
    {4129, "ActionWirelessAdapterStatus", Make<ActionWirelessAdapterStatus>},
    {4130, "ActionVolumeCheck", nullptr},
    {4131, "ActionRunSystemConfig", Make<ActionRunSystemConfig>},
    {4132, "ActionRestoreSystemConfig", Make<ActionRestoreSystemConfig>},
    {4133, "ActionSavePrefetchFolder", Make<ActionSavePrefetchFolder>},
    {4134, "ActionConfigureNetwork", Make<ActionConfigureNetwork>},
    {4135, "ActionDisableNetwork", Make<ActionDisableNetwork>},
    {4136, "ActionEnableNetwork", Make<ActionEnableNetwork>},
    {4137, "ActionDefault", MakeForType<ActionDefault>},
    {4138, "ActionDefault", MakeForType<ActionDefault>},
    {4139, "ActionRemoveSnapshot", Make<ActionRemoveSnapshot>},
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
