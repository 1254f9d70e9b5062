// The description's security sections: tamper protection, the antivirus,
// the security center and memory integrity.
#include <string>

#include "system/description/registry_reads.h"
#include "system/description/sys_des_controller.h"
#include "system/security_state.h"
#include "system/windows_version.h"

namespace sys {

void SysDesController::AddTamperProtection() {
  core::Xml2Node section = AddSection("TamperProtection");
  if (!section.IsOk()) return;
  std::string state = "Not Available";
  // The release is checked first, and on an earlier one the protection state is not asked for.
  // This keeps "Not Available" distinct from "Disabled".
  if (IsWindowsRelease1903OrLater()) state = IsTamperProtectionEnabled() ? "Enabled" : "Disabled";
  section.AddTextChild("State", state);
}

void SysDesController::AddWindowsDefenderAntivirus() {
  core::Xml2Node section = AddSection("WindowsDefenderAntivirus");
  // The state tells whether the service is running at this moment, not whether the product is
  // installed.
  if (section.IsOk()) section.AddTextChild("State", IsDefenderServiceRunning() ? "Enabled" : "Disabled");
}

void SysDesController::AddWindowsSecurityCenter() {
  core::Xml2Node section = AddSection("WindowsSecurityCenter");
  if (section.IsOk()) section.AddTextChild("State", IsSecurityCenterEnabled() ? "Enabled" : "Disabled");
}

void SysDesController::AddMemoryIntegrity() {
  core::Xml2Node section = AddSection("MemoryIntegrity");
  if (!section.IsOk()) return;
  uint32_t enabled = 0;
  // Only a readable value of exactly 1 counts as on. A missing key, a value of another type or a
  // number such as 2 gives "Disabled", so the output does not tell "off" from "not configured".
  const bool on = ReadRegistryNumber(
                      "HKEY_LOCAL_MACHINE\\System\\CurrentControlSet\\Control\\DeviceGuard\\Scenarios\\"
                      "HypervisorEnforcedCodeIntegrity",
                      "Enabled", &enabled) &&
                  enabled == 1;
  section.AddTextChild("Enabled", on ? "Enabled" : "Disabled");
}

}  // namespace sys
