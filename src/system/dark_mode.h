#pragma once
// Dark-mode settings of Windows, the PDF reader and the office suite, all
// under HKEY_CURRENT_USER of the emulated machine.

#include <string>

namespace sys {

// Writes the five dark-mode values; failed writes are ignored.
void ApplyDarkMode();
bool IsSystemDarkMode();
bool IsAppsDarkMode();
// 1903 or later, and both Windows values dark.
bool IsWindowsDarkMode();
bool IsAcrobatDarkMode();
bool GetOfficeDarkModeStatus();
// "Enabled" when all four are dark, else "Invalid" when the PDF reader or the
// office suite is, else "Disabled".
std::string GetDarkModeStatus();

}  // namespace sys
