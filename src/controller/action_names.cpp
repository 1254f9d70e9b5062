/*
 * Translates the action text of a run plan row into the number of the request to send for it. A
 * constant table holds the pairs and one exact lookup reads it; nothing changes the table once it
 * is built. Text that is not in the table yields 0, so no row may carry the number 0 itself.
 */
#include "controller/action_names.h"
#include "core/texts/message_codes.h"

#include <map>

namespace controller {
namespace {

// The table is a function-local static: it is built at the first lookup, so a caller running
// during static initialisation can't find it empty. Keys must be unique, since a map keeps only
// one of two rows with the same text and gives no sign of it.
const std::map<std::string, int>& ActionMessageIds() {
  // The last row, "battery", takes its number from core::record rather than core::request. Its
  // answer comes back as a battery record, which Controller::ProcessBatteryAnswer passes to the
  // waiting state as a response.
  static const std::map<std::string, int> ids = {
      {"reboot", core::request::kReboot},
      {"off", core::request::kOff},
      {"sleep", core::request::kSleep},
      {"idle", core::request::kIdle},
      {"scenario_initialize", core::request::kScenarioInitialize},
      {"setuimode", core::request::kSetUiMode},
      {"scenario_script", core::request::kScenarioScript},
      {"scenario_verify", core::request::kScenarioVerify},
      {"security", core::request::kCheckSecurity},
      {"decrypt", core::request::kDecrypt},
      {"encrypt", core::request::kEncrypt},
      {"processidletasks", core::request::kProcessIdleTasks},
      {"checkpoint", core::request::kCheckpoint},
      {"screencapture", core::request::kScreenCapture},
      {"getpowersleeptimeout", core::request::kGetPowerSleepTimeout},
      {"getpowermonitortimeout", core::request::kGetPowerMonitorTimeout},
      {"getpowerdisktimeout", core::request::kGetPowerDiskTimeout},
      {"getscreensavertimeout", core::request::kGetScreensaverTimeout},
      {"setpowersleeptimeout", core::request::kSetPowerSleepTimeout},
      {"setpowermonitortimeout", core::request::kSetPowerMonitorTimeout},
      {"setpowerdisktimeout", core::request::kSetPowerDiskTimeout},
      {"setscreensavertimeout", core::request::kSetScreensaverTimeout},
      {"prefetchfolder", core::request::kCleanPrefetchFolder},
      {"verifysettings", core::request::kVerifySettings},
      {"systeminfo", core::request::kGetSystemDescription},
      {"runsystemconfig", core::request::kRunSystemConfig},
      {"restoresystemconfig", core::request::kRestoreSystemConfig},
      {"saveprefetch", core::request::kSavePrefetchFolder},
      {"disablenetwork", core::request::kDisableNetwork},
      {"enablenetwork", core::request::kEnableNetwork},
      {"iteration_begin", core::request::kIterationBegin},
      {"iteration_end", core::request::kIterationEnd},
      {"cleansnapshot", core::request::kRemoveSnapshot},
      {"retry", core::request::kRetry},
      {"battery", core::record::kBattery},
  };
  return ids;
}

}  // namespace

// Case and blanks count: "reboot" gives core::request::kReboot, "Reboot" gives 0.
int LookupActionMessageId(const std::string& name) {
  const auto& ids = ActionMessageIds();
  auto found = ids.find(name);
  return found == ids.end() ? 0 : found->second;
}

}  // namespace controller
