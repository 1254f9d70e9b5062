/*
 * Moves time-outs between a PowerScheme object and the active scheme, choosing the route by
 * Windows version. Get clears the object before filling it; Set sends the fields back. The fields
 * are the only link between the two, so a Set without an earlier Get writes zero for each time-out
 * that no setter filled. Failures are logged or leave fields at zero, and neither call reports
 * them to its caller.
 */
#include "system/power_scheme_timeouts.h"

#include <wx/log.h>

#include <string>

#include "platform/emulated_power_schemes.h"
#include "platform/process.h"
#include "platform/text.h"
#include "system/windows_version.h"

namespace sys {
namespace {

namespace ps = power_setting;

struct Setting {
  const char* subgroup;
  const char* setting;
};
constexpr Setting kIdle{ps::kSleepSubgroup, ps::kSleepAfter};
constexpr Setting kMonitor{ps::kVideoSubgroup, ps::kTurnOffDisplay};
constexpr Setting kDisk{ps::kDiskSubgroup, ps::kTurnOffDisk};
constexpr Setting kHibernate{ps::kSleepSubgroup, ps::kHibernateAfter};

}  // namespace

void PowerScheme::Clear() { *this = PowerScheme(); }

void PowerScheme::Get() {
  // Clearing first keeps values of an earlier Get from passing as current when a read fails; it
  // also drops anything the setters stored.
  Clear();
  if (IsWindowsXP()) {
    XP_Get();
  } else if (IsWindowsVista() || IsWindows7()) {
    Vista_Get();
  }
}

void PowerScheme::Set() {
  if (IsWindowsXP()) {
    XP_Set();
  } else if (IsWindowsVista() || IsWindows7()) {
    Vista_Set();
  }
}

void PowerScheme::Vista_Get() {
  platform::EmulatedPowerSchemes schemes;
  std::string active;
  if (!schemes.GetActive(&active).ok()) return;
  auto read = [&](const Setting& s, int32_t* out) {
    uint32_t value = 0;
    // A failed read keeps the zero from Clear, and the other settings are still read.
    if (schemes.ReadValue(active, s.subgroup, s.setting, true, &value).ok()) *out = static_cast<int32_t>(value);
  };
  read(kIdle, &idle_timeout_);
  read(kMonitor, &monitor_timeout_);
  read(kDisk, &disk_timeout_);
  read(kHibernate, &hibernate_timeout_);
}

void PowerScheme::Vista_Set() {
  static const char* const kTag = "PowerScheme::Vista_Set";
  platform::EmulatedPowerSchemes schemes;
  std::string active;
  if (!schemes.GetActive(&active).ok()) {
    wxLogWarning("%s: Could not get active power scheme", kTag);
    return;
  }
  auto write = [&](const Setting& s, int32_t value, const char* warning) {
    if (!schemes.WriteValue(active, s.subgroup, s.setting, true, static_cast<uint32_t>(value)).ok()) {
      wxLogWarning(warning, kTag);
    }
  };
  write(kIdle, idle_timeout_, "%s: Could not write idle timeout value");
  write(kMonitor, monitor_timeout_, "%s: Could not write monitor timeout value");
  write(kDisk, disk_timeout_, "%s: Could not write disk timeout value");
  // Runs after the writes, even when one of them failed, so that the values that were stored are
  // activated.
  if (!schemes.SetActive(active).ok()) wxLogWarning("%s: Could not set active power scheme", kTag);
}

void PowerScheme::XP_Set() {
  int id = -1;
  XP_GetCurrentScheme(&id);
  if (IsPlatform64Bit()) {
    XP_SetByRegistry(id);
  } else {
    XP_SetByPowercfg(id);
  }
}

void PowerScheme::XP_SetByPowercfg(int scheme_id) {
  static const char* const kTag = "PowerScheme::XP_Set";
  struct Change {
    const char* option;
    int32_t seconds;
    const char* warning;
  };
  const Change changes[] = {
      {"/standby-timeout-ac", idle_timeout_, "%s: unable to set standby-timeout-ac using powercfg"},
      {"/monitor-timeout-ac", monitor_timeout_, "%s: unable to set monitor-timeout-ac using powercfg"},
      {"/disk-timeout-ac", disk_timeout_, "%s: unable to set disk-timeout-ac using powercfg"},
  };
  // Each time-out is a command of its own, so one that fails is logged and the rest are still
  // tried; 1250 seconds are passed as "20".
  for (const Change& c : changes) {
    // Whole minutes, truncated toward zero.
    const std::vector<std::string> argv{"powercfg.exe", "/change", std::to_string(scheme_id), "/n", c.option,
                                        std::to_string(c.seconds / 60)};
    platform::RunOptions options;
    platform::RunResult result;
    platform::Status s = platform::RunCommand(argv, options, &result);
    // The exit status counts only once the command has run, so the run's own status is tested
    // first.
    if (!s.ok() || result.exit_status != 0) wxLogWarning(c.warning, kTag);
  }
}

}  // namespace sys
