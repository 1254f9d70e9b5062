#pragma once
// The run protocol's request types, each written once: its name, its number,
// the run-plan name a plan row gives it (nullptr: no plan row sends it), the
// harness action class that answers it and the run controller's builder that
// fills it. The numbers are fixed: the run plan, stored results and other
// tools use them as they stand.
//
// VANTREL_REQUEST_TYPES(X) calls X(Name, code, plan_name, ActionClass, Builder)
// for every row. This header makes the codes of it; the harness's action
// factory alone reads the action column and the controller's request builder
// alone the builder column, so the protocol names those tokens without
// knowing them.
//
// Rows whose action is ActionInvalid are refused by the Harness like an
// unknown type: the three scenario names travel as RunScenario with a
// section, the settings handshake and the battery record are answered by the
// Harness itself. "Unsent" is the builder of a type no plan row sends.

#include <string>

#include "protocol/record_types.h"

// clang-format off
#define VANTREL_REQUEST_TYPES(X)                                                                                 \
  X(Reboot,                4097, "reboot",                 ActionReboot,                 Reboot)                 \
  X(Off,                   4098, "off",                    ActionOff,                    Unsent)                 \
  X(Sleep,                 4099, "sleep",                  ActionSleep,                  Unsent)                 \
  X(Idle,                  4100, "idle",                   ActionIdle,                   Idle)                   \
  X(RunScenario,           4101, nullptr,                  ActionRunScenario,            Unsent)                 \
  X(ScenarioInitialize,    4102, "scenario_initialize",    ActionInvalid,                ScenarioInitialize)     \
  X(SetUiMode,             4103, "setuimode",              ActionSetUIMode,              MainPlanOnly)           \
  X(ScenarioScript,        4104, "scenario_script",        ActionInvalid,                ScenarioScript)         \
  X(ScenarioVerify,        4105, "scenario_verify",        ActionInvalid,                ScenarioVerify)         \
  X(CheckSecurity,         4106, "security",               ActionCheckSecurity,          ScenarioFiles)          \
  X(Decrypt,               4107, "decrypt",                ActionDecrypt,                ScenarioFiles)          \
  X(Encrypt,               4108, "encrypt",                ActionEncrypt,                ScenarioFiles)          \
  X(ProcessIdleTasks,      4109, "processidletasks",       ActionProcessIdleTasks,       ProcessIdleTasks)       \
  X(Checkpoint,            4110, "checkpoint",             ActionCheckpoint,             Checkpoint)             \
  X(ScreenCapture,         4111, "screencapture",          ActionScreenCapture,          ScreenCapture)          \
  X(GetPowerSleepTimeout,  4112, "getpowersleeptimeout",   ActionGetPowerSleepTimeout,   Unsent)                 \
  X(GetPowerMonitorTimeout,4113, "getpowermonitortimeout", ActionGetPowerMonitorTimeout, Unsent)                 \
  X(GetPowerDiskTimeout,   4114, "getpowerdisktimeout",    ActionGetPowerDiskTimeout,    Unsent)                 \
  X(GetScreensaverTimeout, 4115, "getscreensavertimeout",  ActionGetScreensaverTimeout,  Unsent)                 \
  X(SetPowerSleepTimeout,  4116, "setpowersleeptimeout",   ActionSetPowerSleepTimeout,   Unsent)                 \
  X(SetPowerMonitorTimeout,4117, "setpowermonitortimeout", ActionSetPowerMonitorTimeout, Unsent)                 \
  X(SetPowerDiskTimeout,   4118, "setpowerdisktimeout",    ActionSetPowerDiskTimeout,    Unsent)                 \
  X(SetScreensaverTimeout, 4119, "setscreensavertimeout",  ActionSetScreensaverTimeout,  Unsent)                 \
  X(SetSystemTime,         4120, nullptr,                  ActionSetSystemTime,          Unsent)                 \
  X(AdminCheck,            4121, nullptr,                  ActionAdminCheck,             Unsent)                 \
  X(GetVersion,            4122, nullptr,                  ActionGetVersion,             Unsent)                 \
  X(CleanPrefetchFolder,   4123, "prefetchfolder",         ActionCleanPrefetchFolder,    CleanPrefetchFolder)    \
  X(VerifySettings,        4124, "verifysettings",         ActionVerifySettings,         VerifySettings)         \
  X(Settings,              4125, nullptr,                  ActionInvalid,                Unsent)                 \
  X(GetSystemDescription,  4126, "systeminfo",             ActionGetSystemDescription,   GetSystemDescription)   \
  X(GetPowerState,         4127, nullptr,                  ActionGetPowerState,          Unsent)                 \
  X(GetBatteryCondition,   4128, nullptr,                  ActionGetBatteryCondition,    Unsent)                 \
  X(WirelessAdapterStatus, 4129, nullptr,                  ActionWirelessAdapterStatus,  Unsent)                 \
  X(VolumeCheck,           4130, nullptr,                  ActionVolumeCheck,            Unsent)                 \
  X(RunSystemConfig,       4131, "runsystemconfig",        ActionRunSystemConfig,        MainPlanOnly)           \
  X(RestoreSystemConfig,   4132, "restoresystemconfig",    ActionRestoreSystemConfig,    RestoreSystemConfig)    \
  X(SavePrefetchFolder,    4133, "saveprefetch",           ActionSavePrefetchFolder,     SavePrefetchFolder)     \
  X(ConfigureNetwork,      4134, nullptr,                  ActionConfigureNetwork,       Unsent)                 \
  X(DisableNetwork,        4135, "disablenetwork",         ActionDisableNetwork,         MainPlanOnly)           \
  X(EnableNetwork,         4136, "enablenetwork",          ActionEnableNetwork,          EnableNetwork)          \
  X(IterationBegin,        4137, "iteration_begin",        ActionDefault,                IterationBegin)         \
  X(IterationEnd,          4138, "iteration_end",          ActionDefault,                MainPlanOnly)           \
  X(RemoveSnapshot,        4139, "cleansnapshot",          ActionRemoveSnapshot,         RemoveSnapshot)         \
  X(Retry,                 4140, "retry",                  ActionDefault,                Retry)                  \
  X(Battery, ::protocol::record::kBattery, "battery",     ActionInvalid,                MainPlanOnly)
// clang-format on

namespace protocol {

// request::kReboot and so on: the number of each row.
namespace request {
#define VANTREL_REQUEST_CODE(name, code, plan_name, action, builder) constexpr int k##name = code;
VANTREL_REQUEST_TYPES(VANTREL_REQUEST_CODE)
#undef VANTREL_REQUEST_CODE
}  // namespace request

// The request number of a plan row's name; 0 for any other text (markers
// included). Compared exactly (case and whole text). The three scenario names
// give their own numbers, which never travel: the running state sends them as
// the scenario request.
int LookupActionMessageId(const std::string& name);

}  // namespace protocol
