#include "harness/action_factory.h"

#include "core/texts/message_codes.h"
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
#include "harness/actions/action_system_description.h"
#include "harness/actions/action_system_config.h"
#include "harness/actions/action_ui_mode.h"
#include "harness/actions/action_unavailable.h"
#include "harness/actions/action_verify_settings.h"
#include "harness/actions/action_volume_check.h"
#include "harness/actions/action_wireless_adapter.h"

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

// The three scenario request types are never sent (the scenario names go
// out as kRunScenario with a section) and the settings handshake is answered
// by the Harness itself, so all four fall through to ActionInvalid like any
// unknown type.
using namespace core::request;

constexpr Entry kActions[] = {
    {kReboot, "ActionReboot", Make<ActionReboot>},
    {kOff, "ActionOff", Make<ActionOff>},
    {kSleep, "ActionSleep", Make<ActionSleep>},
    {kIdle, "ActionIdle", Make<ActionIdle>},
    {kRunScenario, "ActionRunScenario", Make<ActionRunScenario>},
    {kSetUiMode, "ActionSetUIMode", Make<ActionSetUIMode>},
    {kCheckSecurity, "ActionCheckSecurity", Make<ActionCheckSecurity>},
    {kDecrypt, "ActionDecrypt", Make<ActionDecrypt>},
    {kEncrypt, "ActionEncrypt", Make<ActionEncrypt>},
    {kProcessIdleTasks, "ActionProcessIdleTasks", Make<ActionProcessIdleTasks>},
    {kCheckpoint, "ActionCheckpoint", Make<ActionCheckpoint>},
    {kScreenCapture, "ActionScreenCapture", Make<ActionScreenCapture>},
    {kGetPowerSleepTimeout, "ActionGetPowerSleepTimeout", Make<ActionGetPowerSleepTimeout>},
    {kGetPowerMonitorTimeout, "ActionGetPowerMonitorTimeout", Make<ActionGetPowerMonitorTimeout>},
    {kGetPowerDiskTimeout, "ActionGetPowerDiskTimeout", Make<ActionGetPowerDiskTimeout>},
    {kGetScreensaverTimeout, "ActionGetScreensaverTimeout", Make<ActionGetScreensaverTimeout>},
    {kSetPowerSleepTimeout, "ActionSetPowerSleepTimeout", Make<ActionSetPowerSleepTimeout>},
    {kSetPowerMonitorTimeout, "ActionSetPowerMonitorTimeout", Make<ActionSetPowerMonitorTimeout>},
    {kSetPowerDiskTimeout, "ActionSetPowerDiskTimeout", Make<ActionSetPowerDiskTimeout>},
    {kSetScreensaverTimeout, "ActionSetScreensaverTimeout", Make<ActionSetScreensaverTimeout>},
    {kSetSystemTime, "ActionSetSystemTime", Make<ActionSetSystemTime>},
    {kAdminCheck, "ActionAdminCheck", Make<ActionAdminCheck>},
    {kGetVersion, "ActionGetVersion", Make<ActionGetVersion>},
    {kCleanPrefetchFolder, "ActionCleanPrefetchFolder", Make<ActionCleanPrefetchFolder>},
    {kVerifySettings, "ActionVerifySettings", Make<ActionVerifySettings>},
    {kGetSystemDescription, "ActionGetSystemDescription", Make<ActionGetSystemDescription>},
    {kGetPowerState, "ActionGetPowerState", Make<ActionGetPowerState>},
    {kGetBatteryCondition, "ActionGetBatteryCondition", Make<ActionGetBatteryCondition>},
    {kWirelessAdapterStatus, "ActionWirelessAdapterStatus", Make<ActionWirelessAdapterStatus>},
    {kVolumeCheck, "ActionVolumeCheck", Make<ActionVolumeCheck>},
    {kRunSystemConfig, "ActionRunSystemConfig", Make<ActionRunSystemConfig>},
    {kRestoreSystemConfig, "ActionRestoreSystemConfig", Make<ActionRestoreSystemConfig>},
    {kSavePrefetchFolder, "ActionSavePrefetchFolder", Make<ActionSavePrefetchFolder>},
    {kConfigureNetwork, "ActionConfigureNetwork", Make<ActionConfigureNetwork>},
    {kDisableNetwork, "ActionDisableNetwork", Make<ActionDisableNetwork>},
    {kEnableNetwork, "ActionEnableNetwork", Make<ActionEnableNetwork>},
    {kIterationBegin, "ActionDefault", MakeForType<ActionDefault>},
    {kIterationEnd, "ActionDefault", MakeForType<ActionDefault>},
    {kRemoveSnapshot, "ActionRemoveSnapshot", Make<ActionRemoveSnapshot>},
    {kRetry, "ActionDefault", MakeForType<ActionDefault>},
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
