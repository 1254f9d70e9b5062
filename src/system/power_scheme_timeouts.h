#pragma once
// The AC time-outs of the active power scheme: system sleep (idle), monitor,
// disk, and the hibernate time-out (read only), in seconds. Windows Vista and
// 7 keep them as value indexes of the active scheme; Windows XP in the binary
// power policies of the registry (changed through powercfg on 32-bit XP); on
// every other version Get leaves the record zeroed and Set changes nothing.
// All of it acts on the emulated machine.
//
// Calling order: construct, Get, read or set, Set after a change. Set writes
// all three time-outs back, so one not changed keeps the value Get read.

#include <wx/string.h>

#include <cstdint>

namespace sys {

class PowerScheme {
 public:
  PowerScheme() = default;

  void Get();
  void Set();

  int32_t GetIdleTimeout() const { return idle_timeout_; }
  int32_t GetMonitorTimeout() const { return monitor_timeout_; }
  int32_t GetDiskTimeout() const { return disk_timeout_; }
  int32_t GetHibernateTimeout() const { return hibernate_timeout_; }
  void SetIdleTimeout(int32_t seconds) { idle_timeout_ = seconds; }
  void SetMonitorTimeout(int32_t seconds) { monitor_timeout_ = seconds; }
  void SetDiskTimeout(int32_t seconds) { disk_timeout_ = seconds; }
  void SetHibernateTimeout(int32_t seconds) { hibernate_timeout_ = seconds; }

  const wxString& GetName() const { return name_; }
  const wxString& GetDescription() const { return description_; }
  void SetName(const wxString& name) { name_ = name; }
  void SetDescription(const wxString& description) { description_ = description; }
  uint8_t GetThrottlePolicy() const { return throttle_policy_; }
  void SetThrottlePolicy(uint8_t policy) { throttle_policy_ = policy; }
  uint8_t GetOptimizeForPower() const { return optimize_for_power_; }
  void SetOptimizeForPower(uint8_t value) { optimize_for_power_ = value; }
  bool IsReadFromXpPolicy() const { return read_from_xp_policy_; }
  void SetReadFromXpPolicy(bool flag) { read_from_xp_policy_ = flag; }

  // The active XP scheme's id; -1 when there is none.
  static void XP_GetCurrentScheme(int* scheme_id);

 private:
  void Clear();
  void Vista_Get();
  void Vista_Set();
  void XP_Get();
  void XP_Set();
  void XP_SetByPowercfg(int scheme_id);
  void XP_SetByRegistry(int scheme_id);

  wxString name_;
  wxString description_;
  uint8_t throttle_policy_ = 0;
  int32_t monitor_timeout_ = 0;
  int32_t disk_timeout_ = 0;
  int32_t idle_timeout_ = 0;
  uint8_t optimize_for_power_ = 0;
  int32_t hibernate_timeout_ = 0;
  bool read_from_xp_policy_ = false;
};

// The subgroup and setting GUIDs of the time-outs.
namespace power_setting {
constexpr const char* kSleepSubgroup = "{238C9FA8-0AAD-41ED-83F4-97BE242C8F20}";
constexpr const char* kSleepAfter = "{29F6C1DB-86DA-48C5-9FDB-F2B67B1F44DA}";
constexpr const char* kHibernateAfter = "{9D7815A6-7EE4-497E-8888-515A05F02364}";
constexpr const char* kVideoSubgroup = "{7516B95F-F776-4464-8C53-06167F40CC99}";
constexpr const char* kTurnOffDisplay = "{3C0BC021-C8A8-4E07-A973-6B14CBCB2B7E}";
constexpr const char* kDiskSubgroup = "{0012EE47-9041-4B5D-9B77-535FBA8B1442}";
constexpr const char* kTurnOffDisk = "{6738E2C4-E8A5-4A42-B16A-E040E769756E}";
}  // namespace power_setting

}  // namespace sys
