#pragma once
// Version tests of the emulated Windows machine. The version is the identity
// profile's (platform::WindowsIdentity), never the host's; a machine whose
// profile cannot be read is no Windows of any version.

namespace sys {

bool IsWindowsXP();     // 5.1 or 5.2
bool IsWindowsVista();  // 6.0
bool IsWindows7();      // 6.1
// Major version above 9 and the registry's "ReleaseId" above 1902.
bool IsWindowsRelease1903OrLater();
constexpr const char* kCurrentVersionKey = "HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion";
bool IsPlatform64Bit();

}  // namespace sys
