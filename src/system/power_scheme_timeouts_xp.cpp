// The Windows XP side of PowerScheme: the binary power policies of the
// registry. A policy value is decoded only when its size is exact; anything
// else is reported and leaves the time-outs alone.

#include <wx/log.h>

#include <string>

#include "platform/numbers.h"
#include "platform/registry.h"
#include "platform/text.h"
#include "platform/xp_power_policy.h"
#include "system/power_scheme_timeouts.h"
#include "system/windows_version.h"

namespace sys {
namespace {

// Id 3 gives the user policies key followed by "\3"; the machine key below is formed the same way.
std::string UserSchemeKey(int id) { return std::string(platform::kXpUserPoliciesKey) + "\\" + std::to_string(id); }
std::string MachineSchemeKey(int id) {
  return std::string(platform::kXpMachinePoliciesKey) + "\\" + std::to_string(id);
}

// On false, the bytes are untouched and the status tells why. A value of another type becomes
// Corrupt, which lets ReadMachinePolicy tell it from a value that is absent.
bool ReadBinary(const platform::Registry& registry, const std::string& key, std::string* bytes,
                platform::Status* status) {
  platform::RegValue value;
  *status = registry.GetValue(key, "Policies", &value);
  if (!status->ok()) return false;
  if (value.type != platform::RegType::kBinary) {
    *status = platform::Status::Corrupt("Policies is not binary");
    return false;
  }
  *bytes = value.bytes;
  return true;
}

// The machine part, with the messages of a failed read; false when it
// cannot be used.
bool ReadMachinePolicy(const platform::Registry& registry, int id, const char* tag, platform::XpMachinePolicy* policy) {
  const std::string key = MachineSchemeKey(id);
  if (!registry.KeyExists(key)) {
    wxLogVerbose("%s: machine Power policy key does not exist: '%s'", tag, platform::FromUtf8(key));
    return false;
  }
  std::string bytes;
  platform::Status s;
  if (!ReadBinary(registry, key, &bytes, &s)) {
    if (s.IsNotFound()) {
      wxLogVerbose("%s: machine Power policy does not have Policies", tag);
    } else {
      wxLogVerbose("%s: error collecting Policies", tag);
    }
    return false;
  }
  // An empty value gets a verbose message of its own; another wrong size is a warning below.
  if (bytes.empty()) {
    wxLogVerbose("%s: policies has zero length", tag);
    return false;
  }
  if (!platform::DecodeXpMachinePolicy(bytes, policy)) {
    wxLogWarning("%s: machine Policies has %d bytes, not %d", tag, static_cast<int>(bytes.size()),
                 static_cast<int>(platform::kXpMachinePolicySize));
    return false;
  }
  return true;
}

// Tests the parent key before the scheme's key, so that the log names the level that is missing.
// Both XP_Get and XP_SetByRegistry pass through here before they touch a policy.
bool CheckSchemeKeys(const platform::Registry& registry, int id, const char* tag) {
  if (!registry.KeyExists(platform::kXpUserPoliciesKey)) {
    wxLogVerbose("%s: registry key is missing: '%s'", tag, platform::kXpUserPoliciesKey);
    return false;
  }
  const std::string key = UserSchemeKey(id);
  // The sign is tested first, so the -1 of a machine without a current scheme is never looked up
  // as a key.
  if (id < 0 || !registry.KeyExists(key)) {
    wxLogVerbose("%s: registry scheme key is missing: '%s'", tag, platform::FromUtf8(key));
    return false;
  }
  return true;
}

// A value that cannot be read gives an empty text, the same as one stored empty.
wxString ReadText(const platform::Registry& registry, const std::string& key, const char* name) {
  platform::RegValue value;
  if (!registry.GetValue(key, name, &value).ok()) return wxString();
  return platform::FromUtf8(value.text);
}

}  // namespace

void PowerScheme::XP_GetCurrentScheme(int* scheme_id) {
  *scheme_id = -1;
  platform::Registry registry;
  platform::RegValue value;
  // Only a text made wholly of digits counts as an id: "2" gives 2, while "", "-1" and "2a" leave
  // the -1 set above.
  if (platform::Registry::OpenDefault(&registry).ok() &&
      registry.GetValue(platform::kXpCurrentPolicyKey, platform::kXpCurrentPolicyValue, &value).ok() &&
      !value.text.empty() && value.text.find_first_not_of("0123456789") == std::string::npos) {
    *scheme_id = platform::ParseLeadingInt(value.text);
  }
  wxLogVerbose("%s: current active power scheme: %d", "PowerScheme::XP_GetCurrentScheme", *scheme_id);
}

// Reads the user record and then the machine record, and assigns the time-outs only when both have
// decoded, so they are never a mix of read and unread values. Get has cleared the object before,
// so an early return leaves them at zero.
void PowerScheme::XP_Get() {
  static const char* const kTag = "PowerScheme::XP_Get";
  wxLogVerbose("%s: populating from PowerScheme::XPGet", kTag);
  int id = -1;
  XP_GetCurrentScheme(&id);
  platform::Registry registry;
  if (!platform::Registry::OpenDefault(&registry).ok() || !CheckSchemeKeys(registry, id, kTag)) return;
  const std::string key = UserSchemeKey(id);
  // Name and description are set before the policies are read, so they may be filled although the
  // time-outs are not; IsReadFromXpPolicy tells the two cases apart.
  name_ = ReadText(registry, key, "Name");
  description_ = ReadText(registry, key, "Description");

  // 32-bit XP reads the same two records through ReadPwrScheme.
  const bool is64 = IsPlatform64Bit();
  std::string user_bytes;
  platform::Status s;
  if (!ReadBinary(registry, key, &user_bytes, &s)) {
    if (!is64) wxLogVerbose("%s: failed...%d (%d)", kTag, 0, 2);
    return;
  }
  platform::XpUserPolicy user;
  if (!platform::DecodeXpUserPolicy(user_bytes, &user)) {
    wxLogWarning("%s: user Policies has %d bytes, not %d", kTag, static_cast<int>(user_bytes.size()),
                 static_cast<int>(platform::kXpUserPolicySize));
    return;
  }
  platform::XpMachinePolicy machine;
  // Only the hibernate time-out needs the machine record, yet without it the user's time-outs are
  // not taken either.
  if (!ReadMachinePolicy(registry, id, kTag, &machine)) return;

  throttle_policy_ = user.throttle_policy_ac;
  idle_timeout_ = static_cast<int32_t>(user.idle_timeout_ac);
  monitor_timeout_ = static_cast<int32_t>(user.video_timeout_ac);
  disk_timeout_ = static_cast<int32_t>(user.spindown_timeout_ac);
  optimize_for_power_ = user.optimize_for_power_ac;
  // The machine record counts hibernation from the moment the idle time-out has run out, so the
  // two are added: 3600 and 1200 give 4800. A machine value of 0 means no hibernation and stays 0,
  // rather than turning into the idle time-out.
  hibernate_timeout_ = machine.doze_s4_timeout_ac != 0
                           ? static_cast<int32_t>(machine.doze_s4_timeout_ac + user.idle_timeout_ac)
                           : 0;
  // Set last, so it is true only after a complete read.
  read_from_xp_policy_ = true;
}

// Changes the stored record in place of building a new one: it is read, four fields are replaced,
// and the others go back as they were decoded. The machine record is not written, so
// SetHibernateTimeout has no effect on the registry.
void PowerScheme::XP_SetByRegistry(int id) {
  static const char* const kTag = "PowerScheme::XP_Set";
  platform::Registry registry;
  if (!platform::Registry::OpenDefault(&registry).ok() || !CheckSchemeKeys(registry, id, kTag)) return;
  const std::string key = UserSchemeKey(id);
  std::string bytes;
  platform::Status s;
  platform::XpUserPolicy user;
  if (!ReadBinary(registry, key, &bytes, &s)) {
    wxLogVerbose("%s: query policies failed", kTag);
    return;
  }
  if (!platform::DecodeXpUserPolicy(bytes, &user)) {
    // Writing fields into a record of another size would corrupt it.
    wxLogWarning("%s: user Policies has %d bytes, not %d; not changed", kTag, static_cast<int>(bytes.size()),
                 static_cast<int>(platform::kXpUserPolicySize));
    return;
  }
  user.idle_timeout_ac = static_cast<uint32_t>(idle_timeout_);
  // The action follows the time-out: 1200 seconds select sleep, 0 selects no action.
  user.idle_action_ac = idle_timeout_ > 0 ? platform::kXpPowerActionSleep : platform::kXpPowerActionNone;
  user.video_timeout_ac = static_cast<uint32_t>(monitor_timeout_);
  user.spindown_timeout_ac = static_cast<uint32_t>(disk_timeout_);
  platform::EncodeXpUserPolicy(user, &bytes);
  // A failed write is logged, and the activation below is still attempted.
  if (!registry.SetValue(key, "Policies", platform::RegValue::Binary(bytes)).ok()) {
    wxLogError("%s: set value failed", kTag);
  }
  // Activating the scheme makes the power manager take the new values.
  s = registry.SetValue(platform::kXpCurrentPolicyKey, platform::kXpCurrentPolicyValue,
                        platform::RegValue::String(std::to_string(id)));
  // A failed activation does not undo the policy written above.
  if (!s.ok()) wxLogVerbose("%s: set active power scheme failed: %d", kTag, 5);
}

}  // namespace sys
