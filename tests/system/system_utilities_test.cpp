/*
 * Checks the system helpers against an emulated machine: registry reads, component values, Windows
 * version tests, dark mode, security settings, text helpers, known folders and process lookup. The
 * fixture tests write registry values or the identity file under a temporary machine root, then
 * call the sys functions and compare their answers. They also need the installation's database
 * open, because the component key takes its names from a table there. The remaining tests use no
 * fixture and work on plain text, environment variables or a real child process.
 */
#include "system/system_utilities.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <set>

#include "core/database/database.h"
#include "platform/files.h"
#include "platform/registry.h"
#include "support/test_installation.h"

namespace {

using platform::Registry;
using platform::RegValue;
using testing_support::ScopedEnv;
using testing_support::TempDir;
using testing_support::TestInstallation;

constexpr const char* kCurrentVersion = "HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion";
constexpr const char* kPersonalize = "HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize";

// installation_ is declared before registry_ because the registry opens the root that the
// installation provides. The database is opened before and closed after each test, so no open
// database carries over to the next.
class SystemUtilitiesTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(installation_.OpenDatabase(), 0); }
  void TearDown() override { core::CloseDatabase(); }

  // Rewrites the whole identity file. Tests call it repeatedly within one process, so the version
  // functions have to notice the change at their next call.
  void SetIdentity(int major, int minor) {
    testing_support::WriteTextFile(installation_.machine_root() + "/windows/identity",
                                   "major_version=" + std::to_string(major) + "\nminor_version=" +
                                       std::to_string(minor) + "\nbuild_number=100\n");
  }
  // A null release removes the value, which lets a table row stand for a machine without one. The
  // result of the deletion is ignored, since the value may already be absent.
  void SetReleaseId(const char* release) {
    if (release == nullptr) {
      registry_.DeleteValue(kCurrentVersion, "ReleaseId");
    } else {
      ASSERT_TRUE(registry_.SetValue(kCurrentVersion, "ReleaseId", RegValue::String(release)).ok());
    }
  }

  TestInstallation installation_;
  Registry registry_{installation_.machine_root()};
};

TEST_F(SystemUtilitiesTest, RegistryReadsAnswerTextOrNothing) {
  const char* key = "HKEY_CURRENT_USER\\Software\\Test";
  ASSERT_TRUE(registry_.SetValue(key, "Text", RegValue::String("plain")).ok());
  ASSERT_TRUE(registry_.SetValue(key, "Expand", RegValue::ExpandString("%BENCHMARK_DIR%\\bin")).ok());
  // 0xfffffffe is 4294967294 unsigned and -2 as a signed 32-bit number; the reader is expected to
  // give the signed form.
  ASSERT_TRUE(registry_.SetValue(key, "Negative", RegValue::Dword(0xfffffffeu)).ok());
  ASSERT_TRUE(registry_.SetValue(key, "Number", RegValue::Dword(4)).ok());
  // Both readers are run on every row, so a value of the other kind has to answer empty text, just
  // as a missing value or key does.
  struct Case {
    const char* key;
    const char* name;
    std::string text;
    std::string dword;
  } cases[] = {
      {"HKCU\\Software\\Test", "Text", "plain", ""},
      {"HKEY_CURRENT_USER\\SOFTWARE\\test", "text", "plain", ""},  // names ignore case
      {"HKCU\\Software\\Test", "Expand", installation_.benchmark_dir() + "\\bin", ""},
      {"HKCU\\Software\\Test", "Negative", "", "-2"},
      {"HKCU\\Software\\Test", "Number", "", "4"},
      {"HKCU\\Software\\Test", "Missing", "", ""},
      {"HKCU\\Software\\Absent", "Text", "", ""},
      {"HKLM\\Software\\Test", "Text", "", ""},  // another hive
  };
  for (const Case& c : cases) {
    EXPECT_EQ(sys::ReadRegistryString(c.key, c.name), c.text) << c.key << " " << c.name;
    EXPECT_EQ(sys::ReadRegistryDword(c.key, c.name), c.dword) << c.key << " " << c.name;
  }
}

TEST_F(SystemUtilitiesTest, ComponentValuesNeedTheKeyAndFollowTheBenchmarkTable) {
  const std::string key = "HKEY_LOCAL_MACHINE\\SOFTWARE\\Corvane\\Vantrel25\\Component";
  EXPECT_EQ(sys::ComponentKey(), key);
  // The installation makes the key; a machine that lost it gets it back from nobody.
  ASSERT_TRUE(registry_.DeleteKey(key).ok());
  // Writing must fail while the key is absent, and the next check makes sure that the attempt did
  // not create it.
  EXPECT_FALSE(sys::WriteComponentValue(sys::kPowerMeterTestEnabled, "1"));
  EXPECT_FALSE(registry_.KeyExists(key)) << "the key is never created";

  ASSERT_TRUE(registry_.CreateKey(key).ok());
  EXPECT_TRUE(sys::WriteComponentValue(sys::kPowerMeterTestEnabled, "2"));
  EXPECT_EQ(sys::ReadRegistryString(key, sys::kPowerMeterTestEnabled), "2");
  EXPECT_TRUE(sys::ClearPowerMeterTestFlag());
  RegValue value;
  ASSERT_TRUE(registry_.GetValue(key, sys::kPowerMeterTestEnabled, &value).ok());
  // Clearing stores the text "0"; it neither deletes the value nor turns it into a number.
  EXPECT_EQ(value, RegValue::String("0"));

  // The key's names come from table benchmark, as the sqlcipher shell sets them.
  auto shell = installation_.Sqlcipher("UPDATE benchmark SET value = 'Other ''Co' WHERE key = 'company';");
  // The doubled quote in the SQL text stands for a single one, so the stored company is Other 'Co.
  // The shell changes the table while this process has the database open, and the next call must
  // already see the new name.
  ASSERT_EQ(shell.exit_code, 0) << shell.errors;
  EXPECT_EQ(sys::ComponentKey(), "HKEY_LOCAL_MACHINE\\SOFTWARE\\Other 'Co\\Vantrel25\\Component");
  // No key exists under the new company name. The call must fail and not fall back to the key used
  // before.
  EXPECT_FALSE(sys::ClearPowerMeterTestFlag());
}

TEST_F(SystemUtilitiesTest, VersionTestsReadTheIdentityProfile) {
  // 5.1 and 5.2 both count as XP. The 1903 test needs version 10 as well as the release, so 6.1
  // with "1903" fails it. The release is compared by its leading digits: "2009x" passes as 2009,
  // while "banana" has no number and fails.
  struct Case {
    int major, minor;
    const char* release_id;
    bool xp, vista, seven, r1903;
  } cases[] = {
      {5, 0, nullptr, false, false, false, false}, {5, 1, nullptr, true, false, false, false},
      {5, 2, nullptr, true, false, false, false},  {6, 0, nullptr, false, true, false, false},
      {6, 1, "1903", false, false, true, false},   {10, 0, nullptr, false, false, false, false},
      {10, 0, "1809", false, false, false, false}, {10, 0, "1903", false, false, false, true},
      {10, 0, "2009x", false, false, false, true}, {10, 0, "banana", false, false, false, false},
  };
  for (const Case& c : cases) {
    SetIdentity(c.major, c.minor);
    SetReleaseId(c.release_id);
    std::string label = std::to_string(c.major) + "." + std::to_string(c.minor) + " " +
                        (c.release_id ? c.release_id : "(no ReleaseId)");
    EXPECT_EQ(sys::IsWindowsXP(), c.xp) << label;
    EXPECT_EQ(sys::IsWindowsVista(), c.vista) << label;
    EXPECT_EQ(sys::IsWindows7(), c.seven) << label;
    EXPECT_EQ(sys::IsWindowsRelease1903OrLater(), c.r1903) << label;
  }
  // With the identity file gone the tests answer false.
  std::filesystem::remove(installation_.machine_root() + "/windows/identity");
  EXPECT_FALSE(sys::IsWindowsXP());
  EXPECT_FALSE(sys::IsWindowsRelease1903OrLater());
}

TEST_F(SystemUtilitiesTest, DarkModeStatus) {
  SetIdentity(10, 0);
  SetReleaseId("1903");
  EXPECT_EQ(sys::GetDarkModeStatus(), "Disabled");

  // Windows alone in dark mode is still "Disabled".
  ASSERT_TRUE(registry_.SetValue(kPersonalize, "SystemUsesLightTheme", RegValue::Dword(0)).ok());
  // Zero means that the light theme is off. With both values at zero on release 1903, Windows
  // counts as dark.
  ASSERT_TRUE(registry_.SetValue(kPersonalize, "AppsUseLightTheme", RegValue::Dword(0)).ok());
  EXPECT_TRUE(sys::IsWindowsDarkMode());
  EXPECT_EQ(sys::GetDarkModeStatus(), "Disabled");
  // The theme values are unchanged, so the false answer comes from the release alone.
  SetReleaseId("1809");
  EXPECT_FALSE(sys::IsWindowsDarkMode());

  // Only the PDF reader dark: "Invalid"; the reader's theme compares exactly.
  ASSERT_TRUE(registry_.DeleteKey("HKCU\\Software\\Microsoft").ok());
  // The theme name in lower case must not count as dark.
  ASSERT_TRUE(registry_.SetValue("HKCU\\Software\\Adobe\\Adobe Acrobat\\DC\\AVGeneral", "aActiveUITheme",
                                 RegValue::String("darktheme")).ok());
  EXPECT_EQ(sys::GetDarkModeStatus(), "Disabled");
  ASSERT_TRUE(registry_.SetValue("HKCU\\Software\\Adobe\\Adobe Acrobat\\DC\\AVGeneral", "aActiveUITheme",
                                 RegValue::String("DarkTheme")).ok());
  EXPECT_EQ(sys::GetDarkModeStatus(), "Invalid");

  // The office suite needs both its theme and its pending change.
  ASSERT_TRUE(registry_.DeleteKey("HKCU\\Software\\Adobe").ok());
  // The theme value alone is not enough; the pending change is still missing at this point.
  ASSERT_TRUE(registry_.SetValue("HKCU\\Software\\Microsoft\\Office\\16.0\\Common", "UI Theme", RegValue::Dword(4)).ok());
  EXPECT_FALSE(sys::GetOfficeDarkModeStatus());

  sys::ApplyDarkMode();
  EXPECT_TRUE(sys::GetOfficeDarkModeStatus());
  // The release is still the 1809 set above, at which IsWindowsDarkMode answered false, so the
  // "Enabled" status does not depend on that function.
  EXPECT_EQ(sys::GetDarkModeStatus(), "Enabled");
  RegValue data;
  ASSERT_TRUE(registry_.GetValue("HKCU\\Software\\Microsoft\\Office\\16.0\\Common\\Roaming\\Identities\\Anonymous\\"
                                 "Settings\\1186\\{00000000-0000-0000-0000-000000000000}\\PendingChanges",
                                 "Data", &data).ok());
  // The number 4 as four little-endian bytes, the same number as the theme value above. The
  // explicit length is needed because a plain C string would end at the first zero byte.
  EXPECT_EQ(data, RegValue::Binary(std::string("\x04\x00\x00\x00", 4)));
}

TEST_F(SystemUtilitiesTest, SecurityState) {
  const char* wscsvc = "HKLM\\SYSTEM\\CurrentControlSet\\Services\\wscsvc";
  EXPECT_TRUE(sys::IsSecurityCenterEnabled());  // no key at all
  ASSERT_TRUE(registry_.SetValue(wscsvc, "Start", RegValue::Dword(2)).ok());
  EXPECT_TRUE(sys::IsSecurityCenterEnabled());
  ASSERT_TRUE(registry_.SetValue(wscsvc, "Start", RegValue::Dword(4)).ok());
  EXPECT_FALSE(sys::IsSecurityCenterEnabled());

  const char* features = "HKLM\\SOFTWARE\\Microsoft\\Windows Defender\\Features";
  SetIdentity(10, 0);
  SetReleaseId("1903");
  registry_.DeleteValue(features, "TamperProtection");  // a fresh installation seeds one
  EXPECT_FALSE(sys::IsTamperProtectionEnabled());  // no value
  // 5 is binary 101, so bit 0 is set; 4 below is binary 100 and has it clear.
  ASSERT_TRUE(registry_.SetValue(features, "TamperProtection", RegValue::Dword(5)).ok());
  EXPECT_TRUE(sys::IsTamperProtectionEnabled());
  ASSERT_TRUE(registry_.SetValue(features, "TamperProtection", RegValue::Dword(4)).ok());
  EXPECT_FALSE(sys::IsTamperProtectionEnabled());  // bit 0 clear
  // Bit 0 is set again, so that only the older release can explain the false answer.
  ASSERT_TRUE(registry_.SetValue(features, "TamperProtection", RegValue::Dword(1)).ok());
  SetReleaseId("1809");
  EXPECT_FALSE(sys::IsTamperProtectionEnabled());  // too early a release

  // Holds for any user that runs the tests: the expected answer is taken from the effective user
  // id.
  EXPECT_EQ(sys::IsRunAsAdministrator(), geteuid() == 0);
}

TEST(TextHelpersTest, ForbiddenCharactersAndTokens) {
  EXPECT_EQ(sys::RemoveForbiddenFileNameChars("Run: 1/2 done?"), "Run 12 done");
  // Each forbidden character is dropped without a substitute, so the letters close up.
  EXPECT_EQ(sys::RemoveForbiddenFileNameChars("a*b?c\\d/e:f\"g<h>i|j"), "abcdefghij");
  EXPECT_EQ(sys::RemoveForbiddenFileNameChars("Projekt \xc3\xa4 (1).csv"), "Projekt \xc3\xa4 (1).csv");

  EXPECT_EQ(sys::Tokenize("a,,b", ",", wxTOKEN_STRTOK), (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(sys::Tokenize("a,,b", ",", wxTOKEN_RET_EMPTY_ALL), (std::vector<std::string>{"a", "", "b"}));
  // Each character of the delimiter text splits on its own, here both the blank and the semicolon,
  // and the two-byte letter stays whole.
  EXPECT_EQ(sys::Tokenize("x \xc3\xa4;y", "; ", wxTOKEN_STRTOK), (std::vector<std::string>{"x", "\xc3\xa4", "y"}));
}

TEST(TextHelpersTest, RandomHexFollowsTheStandardGenerator) {
  std::srand(42);
  std::string first = sys::RandomHexString(32);
  // Seeding again must repeat the text, so the function has to draw from std::rand and must not
  // seed it itself.
  std::srand(42);
  EXPECT_EQ(sys::RandomHexString(32), first);
  EXPECT_EQ(first.size(), 32u);
  EXPECT_EQ(first.find_first_not_of("0123456789abcdef"), std::string::npos);
  EXPECT_EQ(sys::RandomHexString(0), "");
}

TEST(KnownFoldersTest, DesktopAndTemporaryFolders) {
  {
    ScopedEnv xdg("XDG_DESKTOP_DIR", "/home/u/Schreibtisch");
    EXPECT_EQ(sys::GetDesktopDirectory(), "/home/u/Schreibtisch");
  }
  {
    ScopedEnv xdg("XDG_DESKTOP_DIR");
    ScopedEnv home("HOME", "/home/u");
    EXPECT_EQ(sys::GetDesktopDirectory(), "/home/u/Desktop");
  }
  {
    ScopedEnv tmp("TMPDIR", "/var/tmp/x");
    // A slash is added to the folder, so callers can append a file name directly.
    EXPECT_EQ(sys::GetTempDirectory(), "/var/tmp/x/");
  }
  ScopedEnv no_tmp("TMPDIR");
  EXPECT_EQ(sys::GetTempDirectory(), "/tmp/");
}

TEST(FindProcessIdTest, FindsAChildByItsExactName) {
  TempDir dir;
  // The process id keeps the name apart from other runs. The name is also longer than the 15
  // characters that Linux keeps as a process's short name, so a lookup by that alone would miss
  // it.
  std::string name = "vantrel-probe-" + std::to_string(getpid());
  std::string program = dir.File(name);
  std::filesystem::copy_file("/bin/sleep", program);
  pid_t child = 0;
  // The argument array wants writable characters, so the strings are kept in locals that outlive
  // the spawn call.
  std::string arg0 = program, arg1 = "30";
  char* argv[] = {arg0.data(), arg1.data(), nullptr};
  ASSERT_EQ(posix_spawn(&child, program.c_str(), nullptr, nullptr, argv, environ), 0);

  EXPECT_EQ(sys::FindProcessId(name), child);
  EXPECT_EQ(sys::FindProcessId("VANTREL-probe-" + std::to_string(getpid())), 0);  // case counts
  EXPECT_EQ(sys::FindProcessId(name.substr(0, name.size() - 1)), 0);             // length counts

  kill(child, SIGKILL);
  // A killed child stays in the process table until it is waited for, so this must come before the
  // last lookup.
  waitpid(child, nullptr, 0);
  EXPECT_EQ(sys::FindProcessId(name), 0);
}

}  // namespace
