#pragma once
// The Windows XP power policy records as the registry keeps them: the user
// part (the "Policies" value of a numbered scheme below kXpUserPoliciesKey,
// 80 bytes) and the machine part (below kXpMachinePoliciesKey, 64 bytes),
// packed little-endian as the platform's USER_POWER_POLICY and
// MACHINE_POWER_POLICY lay them out. Only the fields the system reads or
// writes are named; every other byte is kept as it is.

#include <cstdint>
#include <string>

namespace platform {

constexpr size_t kXpUserPolicySize = 80;
constexpr size_t kXpMachinePolicySize = 64;

constexpr const char* kXpUserPoliciesKey = "HKEY_CURRENT_USER\\Control Panel\\PowerCfg\\PowerPolicies";
constexpr const char* kXpMachinePoliciesKey =
    "HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Controls Folder\\PowerCfg\\PowerPolicies";
// The active scheme's id, a decimal string value.
constexpr const char* kXpCurrentPolicyKey = "HKEY_CURRENT_USER\\Control Panel\\PowerCfg";
constexpr const char* kXpCurrentPolicyValue = "CurrentPowerPolicy";

// Power actions of an idle policy.
constexpr uint32_t kXpPowerActionNone = 0;
constexpr uint32_t kXpPowerActionSleep = 2;

struct XpUserPolicy {
  uint32_t idle_action_ac = 0;  // IdleAc.Action
  uint32_t idle_timeout_ac = 0;
  uint8_t throttle_policy_ac = 0;
  uint32_t video_timeout_ac = 0;
  uint32_t spindown_timeout_ac = 0;
  uint8_t optimize_for_power_ac = 0;
};

struct XpMachinePolicy {
  uint32_t doze_s4_timeout_ac = 0;
};

// False unless `bytes` has exactly the record's size.
bool DecodeXpUserPolicy(const std::string& bytes, XpUserPolicy* policy);
bool DecodeXpMachinePolicy(const std::string& bytes, XpMachinePolicy* policy);
// Writes the named fields into `bytes` (which must have the exact size;
// false otherwise), leaving every other byte alone.
bool EncodeXpUserPolicy(const XpUserPolicy& policy, std::string* bytes);
bool EncodeXpMachinePolicy(const XpMachinePolicy& policy, std::string* bytes);

}  // namespace platform
