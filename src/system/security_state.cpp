/*
 * Answers yes-or-no questions about rights and protection features from the effective user id, the
 * registry and the identity profile. When a source cannot be read, the tamper and defender tests
 * answer false, but the security center test answers true.
 */
#include "system/security_state.h"

#include <unistd.h>

#include "platform/numbers.h"
#include "platform/windows_identity.h"
#include "system/registry_values.h"
#include "system/windows_version.h"

namespace sys {

bool IsRunAsAdministrator() { return geteuid() == 0; }

bool IsTamperProtectionEnabled() {
  if (!IsWindowsRelease1903OrLater()) return false;
  std::string value =
      ReadRegistryDword(kDefenderFeaturesKey, "TamperProtection");
  if (value.empty()) return false;
  // A DWORD arrives as signed text, so the cast restores its bit pattern before bit 0 is tested: 5
  // gives true, 4 gives false.
  return (static_cast<uint32_t>(platform::ParseLeadingInt64(value)) & 1u) != 0;
}

bool IsDefenderServiceRunning() {
  // The emulated machine has no service manager yet; its identity profile
  // says whether the defender runs.
  platform::WindowsIdentity identity;
  if (!platform::WindowsIdentity::Load(&identity).ok()) return false;
  return identity.GetFlag("defender_enabled", false);
}

bool IsSecurityCenterEnabled() {
  std::string start = ReadRegistryDword("HKEY_LOCAL_MACHINE\\SYSTEM\\CurrentControlSet\\Services\\wscsvc", "Start");
  return start.empty() || start != "4";
}

}  // namespace sys
