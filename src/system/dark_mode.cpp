/*
 * Switches Windows, Acrobat and Office to their dark themes through registry values of the current
 * user, and reads the same values back to report the state. ApplyDarkMode writes what the Is...
 * and Get... functions compare with, so a changed value must be changed on both sides.
 * GetDarkModeStatus joins the separate answers into one word.
 */
#include "system/dark_mode.h"

#include <wx/log.h>

#include "platform/registry.h"
#include "platform/text.h"
#include "system/registry_values.h"
#include "system/windows_version.h"

namespace sys {
namespace {

constexpr const char* kPersonalizeKey = "HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize";
constexpr const char* kAcrobatKey = "HKEY_CURRENT_USER\\Software\\Adobe\\Adobe Acrobat\\DC\\AVGeneral";
constexpr const char* kOfficeKey = "HKEY_CURRENT_USER\\Software\\Microsoft\\Office\\16.0\\Common";
constexpr const char* kOfficePendingKey =
    "HKEY_CURRENT_USER\\Software\\Microsoft\\Office\\16.0\\Common\\Roaming\\Identities\\Anonymous\\Settings\\1186\\"
    "{00000000-0000-0000-0000-000000000000}\\PendingChanges";

}  // namespace

void ApplyDarkMode() {
  platform::Registry registry;
  // Without a registry nothing is written and the caller is not told; GetDarkModeStatus shows the
  // result.
  if (!platform::Registry::OpenDefault(&registry).ok()) return;
  // SetValue creates a missing key, as the writes below expect.
  registry.SetValue(kPersonalizeKey, "AppsUseLightTheme", platform::RegValue::Dword(0));
  registry.SetValue(kPersonalizeKey, "SystemUsesLightTheme", platform::RegValue::Dword(0));
  registry.SetValue(kAcrobatKey, "aActiveUITheme", platform::RegValue::String("DarkTheme"));
  registry.SetValue(kOfficeKey, "UI Theme", platform::RegValue::Dword(4));
  // The length is given because the data contains zero bytes; built from the literal alone, the
  // string would end after the first byte.
  registry.SetValue(kOfficePendingKey, "Data", platform::RegValue::Binary(std::string("\x04\x00\x00\x00", 4)));
}

bool IsSystemDarkMode() { return ReadRegistryDword(kPersonalizeKey, "SystemUsesLightTheme") == "0"; }

bool IsAppsDarkMode() { return ReadRegistryDword(kPersonalizeKey, "AppsUseLightTheme") == "0"; }

// The release check comes first, so on an earlier release the two theme values are not even read.
bool IsWindowsDarkMode() { return IsWindowsRelease1903OrLater() && IsSystemDarkMode() && IsAppsDarkMode(); }

bool IsAcrobatDarkMode() { return ReadRegistryString(kAcrobatKey, "aActiveUITheme") == "DarkTheme"; }

bool GetOfficeDarkModeStatus() {
  bool office_dm = ReadRegistryDword(kOfficeKey, "UI Theme") == "4";
  bool officep_dm = false;
  platform::Registry registry;
  platform::RegValue data;
  if (platform::Registry::OpenDefault(&registry).ok() && registry.GetValue(kOfficePendingKey, "Data", &data).ok()) {
    const std::string& bytes = data.type == platform::RegType::kBinary ? data.bytes : data.text;
    // Only the first byte is compared, and the empty test must precede the access to it.
    officep_dm = !bytes.empty() && bytes[0] == 4;
  }
  wxLogInfo("%s: office_dm:%d officep_dm:%d", "GetOfficeDarkModeStatus", office_dm ? 1 : 0, officep_dm ? 1 : 0);
  return office_dm && officep_dm;
}

std::string GetDarkModeStatus() {
  bool sys_dm = IsSystemDarkMode();
  bool sys_app_dm = IsAppsDarkMode();
  bool adobe_dm = IsAcrobatDarkMode();
  bool office_dm = GetOfficeDarkModeStatus();
  wxLogInfo("%s: sys_dm:%d sys_app_dm:%d adobe_dm:%d office_dm:%d", "GetDarkModeStatus", sys_dm ? 1 : 0,
            sys_app_dm ? 1 : 0, adobe_dm ? 1 : 0, office_dm ? 1 : 0);
  // The order of the tests matters. All four dark give "Enabled"; Office alone gives "Invalid";
  // both Windows values dark with neither application give "Disabled".
  if (sys_dm && sys_app_dm && adobe_dm && office_dm) return "Enabled";
  if (adobe_dm || office_dm) return "Invalid";
  return "Disabled";
}

}  // namespace sys
