/*
 * Reads battery capacities, charge and mains state from small text files, one folder per power
 * supply. ListSupplies gives the folders in a fixed order, ReadAttribute and ReadCapacity turn
 * their files into values, and both GetSystemPowerStatus and BatteryInfo build on these. Enumerate
 * lists the batteries and their capacities; Refresh runs it first and then adds charge, totals and
 * status. The ratio getters only compute from what the last of these calls stored, so Refresh must
 * come before GetChargeRatio.
 */
#include "system/battery_info.h"

#include <dirent.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>

#include <wx/log.h>

#include "platform/environment.h"
#include "platform/files.h"
#include "platform/numbers.h"
#include "platform/text.h"

namespace sys {
namespace {

// Lets unique_ptr close the directory on each way out of ListSupplies. A unique_ptr does not call
// its deleter for null, so a failed opendir never reaches closedir.
struct DirCloser {
  void operator()(DIR* dir) const { closedir(dir); }
};

// One attribute file of a supply, trimmed; false when it is missing.
bool ReadAttribute(const std::string& folder, const char* name, std::string* value) {
  std::string text;
  if (!platform::ReadFile(platform::JoinPath(folder, name), &text).ok()) return false;
  *value = platform::Trim(text);
  return true;
}

// A capacity attribute in µWh or µAh, as the milli-units Windows reports.
bool ReadCapacity(const std::string& folder, const char* energy_name, const char* charge_name, uint32_t* value) {
  std::string text;
  // Energy is preferred and charge is the fallback, for batteries that report only ampere-hours.
  if (!ReadAttribute(folder, energy_name, &text) && !ReadAttribute(folder, charge_name, &text)) return false;
  if (text.empty()) return false;
  long long micro = platform::ParseLeadingInt64(text);
  // A negative reading becomes 0 and a huge one is capped at the 32-bit maximum, since the cast
  // would otherwise wrap. For example, 48500000 µWh becomes 48500 mWh.
  if (micro < 0) micro = 0;
  *value = static_cast<uint32_t>(std::min<long long>(micro / 1000, 0xffffffffLL));
  return true;
}

// The supplies of the root, sorted by folder name so the order is stable.
bool ListSupplies(std::vector<std::string>* folders) {
  std::string root = PowerSupplyRoot();
  std::unique_ptr<DIR, DirCloser> dir(opendir(root.c_str()));
  if (!dir) return false;
  while (dirent* entry = readdir(dir.get())) {
    if (entry->d_name[0] != '.') folders->push_back(platform::JoinPath(root, entry->d_name));
  }
  // readdir promises no order. Sorting keeps battery index 1 on the same folder from one call to
  // the next, BAT0 before BAT1 for instance.
  std::sort(folders->begin(), folders->end());
  return true;
}

double Ratio(uint32_t part, uint32_t whole) {
  return whole == 0 ? 0.0 : static_cast<double>(part) / static_cast<double>(whole);
}

// 50000 designed and 45000 full give 0.1. A designed capacity of 0 makes the floating-point
// division yield NaN or an infinity rather than trap, and both become 0, as does a battery that
// holds more than its design.
double Wear(uint32_t designed, uint32_t full_charged) {
  double d = static_cast<double>(designed);
  double wear = (d - static_cast<double>(full_charged)) / d;
  return std::isnan(wear) || std::isinf(wear) || wear < 0 ? 0.0 : wear;
}

}  // namespace

std::string PowerSupplyRoot() {
  const std::string root = platform::env::PowerSupplyRoot();
  return !root.empty() ? root : "/sys/class/power_supply";
}

SystemPowerStatus GetSystemPowerStatus() {
  SystemPowerStatus status;
  std::vector<std::string> folders;
  if (!ListSupplies(&folders)) return status;
  bool mains_listed = false, battery_listed = false, battery_discharging = false, battery_state_known = false;
  for (const std::string& folder : folders) {
    std::string type, online, present, state;
    if (!ReadAttribute(folder, "type", &type)) continue;
    if (type == "Battery") {
      // Only an explicit "0" rules the battery out; one without this attribute counts as present.
      if (ReadAttribute(folder, "present", &present) && present == "0") continue;
      battery_listed = true;
      if (ReadAttribute(folder, "status", &state) && state != "Unknown") {
        battery_state_known = true;
        // One discharging battery is enough to conclude that the mains are off, whatever the
        // others report.
        battery_discharging = battery_discharging || state == "Discharging";
      }
      continue;
    }
    if (type != "Mains") continue;
    mains_listed = true;
    // A mains supply without a readable "online" still counts as listed, so the batteries are not
    // consulted and the state can stay unknown.
    if (!ReadAttribute(folder, "online", &online)) continue;
    // One live supply settles the answer. An offline one does not, as a later supply may be
    // online.
    if (online == "1") {
      status.ac_line = SystemPowerStatus::AcLine::kOnline;
      return status;
    }
    status.ac_line = SystemPowerStatus::AcLine::kOffline;
  }
  if (mains_listed) return status;
  // No mains entry: a machine without batteries is a desktop, which Windows
  // reports as on mains power; otherwise the batteries tell whether they feed it.
  if (!battery_listed) {
    status.ac_line = SystemPowerStatus::AcLine::kOnline;
  } else if (battery_state_known) {
    status.ac_line = battery_discharging ? SystemPowerStatus::AcLine::kOffline : SystemPowerStatus::AcLine::kOnline;
  }
  return status;
}

// The totals are only cleared here and summed in Refresh, so index 0 of both getters gives 0 after
// Enumerate alone.
void BatteryInfo::Enumerate() {
  batteries_.clear();
  total_remaining_ = total_full_charged_ = total_designed_ = 0;
  battery_saver_ = false;
  std::vector<std::string> folders;
  if (!ListSupplies(&folders)) {
    enumerated_ = false;
    return;
  }
  for (const std::string& folder : folders) {
    std::string type, present;
    if (!ReadAttribute(folder, "type", &type) || type != "Battery") continue;
    // An empty battery slot is no battery.
    if (ReadAttribute(folder, "present", &present) && present == "0") continue;
    Battery battery;
    battery.folder = folder;
    uint32_t designed = 0, full = 0;
    // Both capacities are stored or neither; with both at 0 the battery is still listed, and its
    // ratio and wear are 0.
    if (ReadCapacity(folder, "energy_full_design", "charge_full_design", &designed) &&
        ReadCapacity(folder, "energy_full", "charge_full", &full)) {
      battery.designed = designed;
      battery.full_charged = full;
    }
    batteries_.push_back(battery);
  }
  enumerated_ = true;
  has_battery_ = !batteries_.empty();
}

bool BatteryInfo::Refresh() {
  Enumerate();
  if (!enumerated_ || batteries_.empty()) return false;
  for (Battery& battery : batteries_) {
    total_designed_ += battery.designed;
    total_full_charged_ += battery.full_charged;
    uint32_t remaining = 0;
    // Without a reading the battery adds nothing to the remaining total, though its full capacity
    // is already in the sum.
    if (ReadCapacity(battery.folder, "energy_now", "charge_now", &remaining)) {
      battery.remaining = remaining;
      total_remaining_ += remaining;
    }
    // Only a discharging battery says the machine runs off its own power;
    // the last battery that reports a state decides.
    std::string state;
    if (ReadAttribute(battery.folder, "status", &state)) on_ac_ = state != "Discharging";
  }
  battery_saver_ = GetSystemPowerStatus().battery_saver;
  return true;
}

double BatteryInfo::GetChargeRatio(int index) const {
  // Weighted by capacity, not averaged: 10000 of 20000 and 30000 of 40000 give 40000 / 60000,
  // about 0.67.
  if (index == 0) return Ratio(total_remaining_, total_full_charged_);
  if (index < 1 || index > GetBatteryCount()) return 0.0;
  const Battery& battery = batteries_[index - 1];
  return Ratio(battery.remaining, battery.full_charged);
}

double BatteryInfo::GetWear(int index) const {
  if (index == 0) {
    wxLogVerbose("Battery Wear: %s - %s / %s", platform::FormatReal(total_designed_, 2),
                 platform::FormatReal(total_full_charged_, 2), platform::FormatReal(total_designed_, 2));
    return Wear(total_designed_, total_full_charged_);
  }
  if (index < 1 || index > GetBatteryCount()) return 0.0;
  const Battery& battery = batteries_[index - 1];
  wxLogVerbose("****** %s - %s / %s", platform::FormatReal(battery.designed, 2),
               platform::FormatReal(battery.full_charged, 2), platform::FormatReal(battery.designed, 2));
  return Wear(battery.designed, battery.full_charged);
}

}  // namespace sys
