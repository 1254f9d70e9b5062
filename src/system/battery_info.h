#pragma once
// The machine's batteries and AC power, honest Linux facts from
// /sys/class/power_supply (VANTREL_POWER_SUPPLY_ROOT replaces the root for
// tests). Capacities are in mWh (or mAh where the battery reports charge),
// as 32-bit unsigned numbers. A machine without batteries is a valid, empty
// answer. Each caller makes its own object; no locks.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/environment.h"

namespace sys {

constexpr const char* kPowerSupplyRootVariable = platform::env::kPowerSupplyRoot;

// The power-supply root in use.
std::string PowerSupplyRoot();

// What the system says about its power as a whole.
struct SystemPowerStatus {
  enum class AcLine { kOffline, kOnline, kUnknown };
  // From the mains supplies' "online"; with no mains entry, on mains for a
  // machine without batteries, else as the batteries report.
  AcLine ac_line = AcLine::kUnknown;
  bool battery_saver = false;         // Linux has none: always false
};
SystemPowerStatus GetSystemPowerStatus();

class BatteryInfo {
 public:
  BatteryInfo() = default;
  BatteryInfo(const BatteryInfo&) = delete;
  BatteryInfo& operator=(const BatteryInfo&) = delete;

  // Rebuilds the battery list with capacities; no remaining charge, no status.
  void Enumerate();
  // Enumerates again and reads each battery's status; false when the root
  // cannot be listed or holds no battery.
  bool Refresh();

  int GetBatteryCount() const { return static_cast<int>(batteries_.size()); }
  bool HasBattery() const { return has_battery_; }
  bool IsOnACPower() const { return on_ac_; }
  void SetOnACPower(bool on_ac) { on_ac_ = on_ac; }
  // Whether the last enumeration could list the root.
  bool IsValid() const { return enumerated_; }
  bool IsBatterySaverOn() const { return battery_saver_; }

  // Index 0: all batteries together; i from 1: the i-th battery.
  // Remaining / full-charged, 0 when full-charged is 0.
  double GetChargeRatio(int index) const;
  // (designed - full-charged) / designed, 0 when negative or not a number.
  double GetWear(int index) const;

 private:
  struct Battery {
    std::string folder;
    uint32_t designed = 0;
    uint32_t full_charged = 0;
    uint32_t remaining = 0;
  };

  std::vector<Battery> batteries_;
  bool enumerated_ = false;
  bool has_battery_ = false;
  bool on_ac_ = true;
  bool battery_saver_ = false;
  uint32_t total_remaining_ = 0;
  uint32_t total_full_charged_ = 0;
  uint32_t total_designed_ = 0;
};

}  // namespace sys
