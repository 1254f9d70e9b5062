// The installation the builder makes, as the system-configuration
// precondition sees it.

#include <gtest/gtest.h>

#include <string>

#include "core/database/database.h"
#include "platform/registry.h"
#include "platform/windows_identity.h"
#include "support/test_installation.h"
#include "sysconfig/tables.h"
#include "system/registry_values.h"
#include "system/security_state.h"
#include "system/windows_version.h"

// The registry the builder seeds agrees with the machine's identity profile,
// so the system utilities and the system-configuration precondition, which
// asks them, see the machine the profile describes; and the keys the
// program writes to later exist.
TEST(Installation, RegistryAgreesWithTheIdentityProfile) {
  testing_support::TestInstallation install;
  platform::WindowsIdentity identity;
  ASSERT_TRUE(platform::WindowsIdentity::Load(&identity).ok());
  platform::Registry registry(install.machine_root());
  platform::RegValue release;
  ASSERT_TRUE(registry.GetValue(sys::kCurrentVersionKey, "ReleaseId", &release).ok());
  EXPECT_EQ(release.text, identity.Get("release_id"));
  EXPECT_TRUE(sys::IsWindowsRelease1903OrLater());
  EXPECT_TRUE(identity.GetFlag("tamper_protection"));
  EXPECT_TRUE(sys::IsTamperProtectionEnabled());

  ASSERT_EQ(install.OpenDatabase(), 0);
  EXPECT_TRUE(registry.KeyExists(sys::ComponentKey())) << sys::ComponentKey();
  ASSERT_EQ(core::ExecuteSql("INSERT INTO sysconfig (id, name, precond, precond_desc) VALUES "
                             "(900, 'needs it off', 'TAMPER_PROTECTION', 'Turn tamper protection off')"),
            0);
  std::string reason;
  EXPECT_FALSE(sysconfig::Sysconfig::CheckPrecondition(900, &reason));
  EXPECT_EQ(reason, "Turn tamper protection off");

  ASSERT_TRUE(registry.SetValue(sys::kDefenderFeaturesKey, "TamperProtection", platform::RegValue::Dword(4)).ok());
  EXPECT_TRUE(sysconfig::Sysconfig::CheckPrecondition(900, &reason));
}
