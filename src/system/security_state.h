#pragma once
// Rights and Windows security features of the emulated machine.

namespace sys {

// Administrator rights on Linux: the effective user id is 0.
bool IsRunAsAdministrator();
// On 1903 or later only: bit 0 of HKLM "SOFTWARE\Microsoft\Windows
// Defender\Features" "TamperProtection"; false when unreadable.
bool IsTamperProtectionEnabled();
constexpr const char* kDefenderFeaturesKey = "HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows Defender\\Features";
// The emulated machine's "WinDefend" service runs.
bool IsDefenderServiceRunning();
// False only when HKLM "SYSTEM\CurrentControlSet\Services\wscsvc" "Start"
// reads 4 (disabled).
bool IsSecurityCenterEnabled();

}  // namespace sys
