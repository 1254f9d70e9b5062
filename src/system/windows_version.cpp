/*
 * Compares the major and minor version of the identity profile, loaded afresh for each test, with
 * fixed numbers. The 1903 test also needs the registry's release number, and the 64-bit test asks
 * wxWidgets instead of the profile.
 */
#include "system/windows_version.h"

#include <wx/utils.h>

#include "platform/numbers.h"
#include "platform/windows_identity.h"
#include "system/registry_values.h"

namespace sys {
namespace {

// Major and minor version of the emulated machine; false when its profile
// cannot be read.
bool ReadVersion(int* major, int* minor) {
  platform::WindowsIdentity identity;
  if (!platform::WindowsIdentity::Load(&identity).ok()) return false;
  *major = identity.major_version();
  *minor = identity.minor_version();
  return true;
}

bool VersionIs(int want_major, int want_minor) {
  int major = 0, minor = 0;
  return ReadVersion(&major, &minor) && major == want_major && minor == want_minor;
}

}  // namespace

bool IsWindowsXP() {
  int major = 0, minor = 0;
  // A minor version of 0 is excluded, so 5.0 does not count while 5.1 does.
  return ReadVersion(&major, &minor) && major == 5 && minor > 0;
}

bool IsWindowsVista() { return VersionIs(6, 0); }

bool IsWindows7() { return VersionIs(6, 1); }

bool IsWindowsRelease1903OrLater() {
  int major = 0, minor = 0;
  if (!ReadVersion(&major, &minor) || major <= 9) return false;
  std::string release =
      ReadRegistryString(kCurrentVersionKey, "ReleaseId");
  // The release is stored as text and compared as a number: "1903" passes, "1809" does not.
  return platform::ParseLeadingInt(release) > 1902;
}

bool IsPlatform64Bit() { return wxIsPlatform64Bit(); }

}  // namespace sys
