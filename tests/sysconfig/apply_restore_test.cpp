// Saving, applying and restoring the system configuration over the emulated
// machine of a whole test installation, with the shipped templates.

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/database/database.h"
#include "platform/files.h"
#include "platform/registry.h"
#include "platform/services.h"
#include "support/machine_dump.h"
#include "support/test_installation.h"
#include "sysconfig/apply_restore.h"
#include "tools/installation_builder.h"

namespace {

using testing_support::DumpMachine;

class SystemConfigTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(installation_.OpenDatabase(), 0);
    ASSERT_TRUE(install::RunSqlFile(testing_support::SourceDir() + "/install/scenarios/50-sysconfig-templates.sql").ok());
  }
  void TearDown() override { core::CloseDatabase(); }

  std::string Shell(const std::string& sql) { return installation_.Sqlcipher(sql).output; }
  void Sql(const std::string& sql) { ASSERT_EQ(core::ExecuteSql(sql), 0) << core::LastDatabaseError(); }
  // Only the template `id` enabled; 0 keeps them all.
  void OnlyTemplate(int id) {
    if (id != 0) Sql("UPDATE sysconfig SET status = (id = " + std::to_string(id) + ");");
  }
  std::string Dump() { return DumpMachine(installation_.machine_root()); }
  std::string SavedState() {
    return Shell("SELECT count(*) FROM sysconfig_state;"
                 "SELECT count(*) FROM sysconfig_powerplan WHERE orig_value IS NOT NULL;"
                 "SELECT count(*) FROM sysconfig_registrykeys WHERE orig_status IS NOT NULL;"
                 "SELECT count(*) FROM sysconfig_services WHERE orig_startup_type IS NOT NULL;"
                 "SELECT count(*) FROM sysconfig_tasks WHERE orig_state IS NOT NULL;");
  }

  testing_support::TestInstallation installation_;
};

TEST_F(SystemConfigTest, EveryTemplateAndAllTogetherLeaveNothingBehind) {
  for (int id : {1, 2, 3, 4, 5, 0}) {
    SCOPED_TRACE("template " + std::to_string(id));
    Sql("UPDATE sysconfig SET status = (id <> 6);");
    OnlyTemplate(id);
    const std::string before = Dump();
    sysconfig::SystemConfigApp app;
    ASSERT_TRUE(app.Apply(0));
    EXPECT_NE(Dump(), before) << "the item changed nothing";
    EXPECT_FALSE(app.Restore(0));
    EXPECT_EQ(Dump(), before);
    EXPECT_EQ(SavedState(), "0\n0\n0\n0\n0\n");
  }
}

TEST_F(SystemConfigTest, ApplyChangesWhatTheTemplatesName) {
  sysconfig::SystemConfigApp app;
  ASSERT_TRUE(app.Apply(0));
  platform::Registry registry(installation_.machine_root());
  platform::RegValue value;
  ASSERT_TRUE(registry.GetValue("HKLM\\SOFTWARE\\Microsoft\\Windows\\Windows Error Reporting", "DontShowUI", &value).ok());
  EXPECT_EQ(value.number, 1u);
  platform::ServiceInfo service;
  ASSERT_TRUE(platform::Services(installation_.machine_root()).Query("wuauserv", &service).ok());
  EXPECT_EQ(service.start_type, platform::kServiceDisabled);
  const std::string schemes = testing_support::ReadTextFile(installation_.machine_root() + "/power/schemes");
  EXPECT_NE(schemes.find("Zelko Vantrel 25\tZelko System Configuration generated power scheme."), std::string::npos);
  EXPECT_EQ(Shell("SELECT orig_value, orig_status FROM sysconfig_registrykeys ORDER BY value_name;"),
            "0|exist\n|not_exist\n");
  EXPECT_EQ(Shell("SELECT orig_startup_type, orig_service_status FROM sysconfig_services;"),
            "SERVICE_DEMAND_START|SERVICE_STOPPED\n");
  EXPECT_EQ(Shell("SELECT orig_state FROM sysconfig_tasks;"), "TASK_ENABLED\n");
}

TEST_F(SystemConfigTest, KilledWhileApplyingIsRestoredAfterTheNextBoot) {
  const std::string before = Dump();
  {
    // Everything saved, then the process dies after setting two items.
    std::unique_ptr<sysconfig::SystemConfigItemSet> set = sysconfig::LoadSystemConfigItems(0);
    ASSERT_EQ(sysconfig::RunConfigItems(*set, 0), 0);
    set->Item(0)->Set();
    set->Item(2)->Set();
  }
  // The next boot applies again (a retry) before it restores.
  sysconfig::SystemConfigApp app;
  ASSERT_TRUE(app.Apply(0));
  EXPECT_FALSE(app.Restore(0));
  EXPECT_EQ(Dump(), before);
}

TEST_F(SystemConfigTest, SecondApplyKeepsTheFirstOriginals) {
  const std::string before = Dump();
  sysconfig::SystemConfigApp app;
  ASSERT_TRUE(app.Apply(0));
  ASSERT_TRUE(app.Apply(0));
  EXPECT_EQ(Shell("SELECT count(*) FROM sysconfig_state WHERE key = 'power_scheme';"), "1\n");
  EXPECT_FALSE(app.Restore(0));
  EXPECT_EQ(Dump(), before);
}

TEST_F(SystemConfigTest, FailedRestoreIsReportedAndKeepsTheSavedValues) {
  sysconfig::SystemConfigApp app;
  ASSERT_TRUE(app.Apply(0));
  // The service disappears from the machine before the restore.
  const std::string path = installation_.machine_root() + "/services/services";
  std::string text = testing_support::ReadTextFile(path);
  const size_t at = text.find("service\twuauserv");
  text.erase(at, text.find('\n', at) - at + 1);
  testing_support::WriteTextFile(path, text);
  EXPECT_TRUE(app.Restore(0));
  EXPECT_EQ(Shell("SELECT orig_startup_type FROM sysconfig_services;"), "SERVICE_DEMAND_START\n");
  // The other items were put back all the same.
  platform::Registry registry(installation_.machine_root());
  platform::RegValue value;
  EXPECT_TRUE(registry.GetValue("HKLM\\SOFTWARE\\Microsoft\\Windows\\Windows Error Reporting", "DontShowUI", &value)
                  .IsNotFound());
  // Asked again, the restore names the item that cannot be put back.
  const sysconfig::RestoreFailures failures = app.RestoreItems(0);
  EXPECT_FALSE(failures.unread);
  EXPECT_EQ(std::vector<std::string>({"DisableWindowsUpdate (Keep Windows Update from starting)"}), failures.items);
}

// Saved values or entries that cannot be read are no "nothing to put back":
// the restore fails, puts back what it could read and keeps every saved value.
TEST_F(SystemConfigTest, AnUnreadableSavedConfigurationIsAFailedRestore) {
  for (const char* table : {"sysconfig", "sysconfig_registrykeys", "sysconfig_state"}) {
    SCOPED_TRACE(table);
    sysconfig::SystemConfigApp app;
    ASSERT_TRUE(app.Apply(0));
    const std::string saved = SavedState();
    Sql(std::string("ALTER TABLE ") + table + " RENAME TO hidden;");
    const sysconfig::RestoreFailures failures = app.RestoreItems(0);
    Sql(std::string("ALTER TABLE hidden RENAME TO ") + table + ";");
    EXPECT_TRUE(failures.Any());
    EXPECT_EQ(saved, SavedState());
    EXPECT_FALSE(app.Restore(0));
  }
}

// The power scheme's originals that the database refuses (the scheme, or
// one of the Flyout values after it): none of them is kept, and the
// benchmark's scheme is not applied, as it could never be put back. With the
// database taking writes again, the next apply saves and restores as ever.
TEST_F(SystemConfigTest, PowerSchemeOriginalsTheDatabaseRefusesChangeNothing) {
  for (const char* refused : {"power_scheme", "%\\Flyout\\%"}) {
    SCOPED_TRACE(refused);
    OnlyTemplate(1);
    Sql(std::string("CREATE TRIGGER refuse BEFORE INSERT ON sysconfig_state WHEN NEW.key LIKE '") + refused +
        "' BEGIN SELECT RAISE(ABORT, 'refused'); END;");
    const std::string before = Dump();
    sysconfig::SystemConfigApp app;
    EXPECT_FALSE(app.Apply(0));
    EXPECT_EQ(Dump(), before);
    EXPECT_EQ(SavedState(), "0\n0\n0\n0\n0\n");
    Sql("DROP TRIGGER refuse;");
    ASSERT_TRUE(app.Apply(0));
    EXPECT_NE(Dump(), before);
    EXPECT_FALSE(app.Restore(0));
    EXPECT_EQ(Dump(), before);
  }
}

// A registry the disk will not show (the machine's hive behind more links
// than a path may take: its stat and open refused, ELOOP) holds originals
// that cannot be told: none is saved as absent, for the restore would delete
// it, nothing is applied over them, and the hive is not written. Once the
// disk shows it again, the apply and the restore go as ever.
TEST_F(SystemConfigTest, OriginalsThatCannotBeReadAreNeverSavedAsAbsent) {
  const std::string hive = installation_.machine_root() + "/registry/HKEY_LOCAL_MACHINE.reg";
  const std::string schemes = installation_.machine_root() + "/power/schemes";
  for (int id : {1, 3}) {  // the power scheme (its Flyout values), the error reporting values
    SCOPED_TRACE("template " + std::to_string(id));
    OnlyTemplate(id);
    const std::string before = Dump();
    const std::string hive_bytes = testing_support::ReadTextFile(hive);
    const std::string scheme_bytes = testing_support::ReadTextFile(schemes);
    const testing_support::TempDir scratch;
    const std::string real = scratch.File("hive");
    ASSERT_EQ(0, ::rename(hive.c_str(), real.c_str()));
    std::string target = real;
    for (int i = 0; i < 41; ++i) {
      const std::string link = scratch.File("link" + std::to_string(i));
      ASSERT_EQ(0, ::symlink(target.c_str(), link.c_str()));
      target = link;
    }
    ASSERT_EQ(0, ::symlink(target.c_str(), hive.c_str()));

    sysconfig::SystemConfigApp app;
    EXPECT_FALSE(app.Apply(0));
    EXPECT_EQ(Shell("SELECT count(*) FROM sysconfig_registrykeys WHERE orig_status IS NOT NULL;"
                    "SELECT count(*) FROM sysconfig_state;"),
              "0\n0\n");
    EXPECT_EQ(scheme_bytes, testing_support::ReadTextFile(schemes));
    char link_target[4096] = {};
    ASSERT_GT(::readlink(hive.c_str(), link_target, sizeof link_target - 1), 0) << "the hive was written over";
    EXPECT_EQ(hive_bytes, testing_support::ReadTextFile(real));

    ASSERT_EQ(0, ::unlink(hive.c_str()));
    ASSERT_EQ(0, ::rename(real.c_str(), hive.c_str()));
    ASSERT_TRUE(app.Apply(0));
    EXPECT_NE(Dump(), before);
    EXPECT_FALSE(app.Restore(0));
    EXPECT_EQ(Dump(), before);
    EXPECT_EQ(SavedState(), "0\n0\n0\n0\n0\n");
  }
}

TEST_F(SystemConfigTest, BadTemplatesFailBeforeAnythingChanges) {
  struct Case {
    const char* what;
    const char* sql;
  } cases[] = {
      {"DWORD entry over a string value",
       "INSERT INTO sysconfig_registrykeys (sysconfig_id, is_regkey, hkey, key_name, value_name, new_value, value_type, "
       "operation) VALUES (3, 0, 'HKCU', 'Control Panel\\Desktop', 'ScreenSaveActive', '0', 'REG_DWORD', 'add_modify');"},
      {"DWORD that is no number",
       "UPDATE sysconfig_registrykeys SET new_value = '1; DROP TABLE x' WHERE value_name = 'Disabled';"},
      {"binary index beyond the data",
       "INSERT INTO sysconfig_registrykeys (sysconfig_id, is_regkey, hkey, key_name, value_name, new_value, value_type, "
       "operation) VALUES (3, 0, 'HKLM', 'SOFTWARE\\Microsoft\\Windows\\Windows Error Reporting', 'Blob', "
       "'BYTES,0:ff,2:01', 'REG_BINARY', 'add_modify');"},
      {"missing service", "UPDATE sysconfig_services SET service_name = 'NoSuchService';"},
      {"missing task folder", "UPDATE sysconfig_tasks SET folder_path = '\\Microsoft\\Nowhere';"},
      {"power value that is no number", "UPDATE sysconfig_powerplan SET new_value = 'x' WHERE rowid = 1;"},
      {"unknown registry root", "UPDATE sysconfig_registrykeys SET hkey = 'HKEY_NOWHERE' WHERE value_name = 'Disabled';"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testing_support::TestInstallation fresh;  // each case on a machine of its own
    ASSERT_EQ(fresh.OpenDatabase(), 0);
    ASSERT_TRUE(install::RunSqlFile(testing_support::SourceDir() + "/install/scenarios/50-sysconfig-templates.sql").ok());
    ASSERT_EQ(core::ExecuteSql(c.sql), 0) << core::LastDatabaseError();
    const std::string before = DumpMachine(fresh.machine_root());
    sysconfig::SystemConfigApp app;
    EXPECT_FALSE(app.Apply(0));
    EXPECT_EQ(DumpMachine(fresh.machine_root()), before);
    EXPECT_FALSE(app.Restore(0));
    EXPECT_EQ(DumpMachine(fresh.machine_root()), before);
  }
  ASSERT_EQ(installation_.OpenDatabase(), 0);
}

TEST_F(SystemConfigTest, DeletedKeyComesBackWithItsValuesAndSubkeys) {
  platform::Registry registry(installation_.machine_root());
  const std::string key = "HKLM\\SOFTWARE\\Microsoft\\Windows\\Windows Error Reporting";
  ASSERT_TRUE(registry.SetValue(key + "\\Consent", "DefaultConsent", platform::RegValue::Dword(1)).ok());
  ASSERT_TRUE(registry.SetValue(key, "Blob", platform::RegValue::Binary(std::string("\x00\xff=reg_sz:", 9))).ok());
  ASSERT_TRUE(registry.SetValue(key, "", platform::RegValue::String("default")).ok());
  Sql("UPDATE sysconfig SET status = (id = 3);"
      "INSERT INTO sysconfig_registrykeys (sysconfig_id, is_regkey, hkey, key_name, operation) VALUES "
      "(3, 1, 'HKEY_LOCAL_MACHINE', 'SOFTWARE\\Microsoft\\Windows\\Windows Error Reporting', 'delete');");
  const std::string before = Dump();
  sysconfig::SystemConfigApp app;
  ASSERT_TRUE(app.Apply(0));
  EXPECT_FALSE(registry.KeyExists(key));
  EXPECT_FALSE(app.Restore(0));
  EXPECT_EQ(Dump(), before);
}

// A key whose values hold everything a saved form must keep: every type,
// texts with line breaks, expandable texts, list items with commas, names
// with "=" and "$" and lines that look like the earlier line form, 64-bit
// numbers, and subkeys below subkeys.
class DeletedKeyTest : public SystemConfigTest {
 protected:
  static constexpr const char* kKey = "HKLM\\SOFTWARE\\Microsoft\\Windows\\Windows Error Reporting";
  struct KeyValue {
    std::string key;
    std::string name;
    platform::RegValue value;
  };

  void SetUp() override {
    SystemConfigTest::SetUp();
    using platform::RegValue;
    const std::string key = kKey;
    const KeyValue values[] = {
        {key, "", RegValue::String("default text")},
        {key, "Lines", RegValue::String("first line\nsecond line\r\nthird\n")},
        {key, "Expandable", RegValue::ExpandString("%SystemRoot%\\system32;%NO_SUCH_VARIABLE%")},
        {key, "List", RegValue::MultiString({"a,b", "", "c=d", "two\nlines", "$x$"})},
        {key, "EmptyList", RegValue::MultiString({})},
        {key, "Big", RegValue::Qword(0xfedcba9876543210ull)},
        {key, "Top", RegValue::Dword(0xffffffffu)},
        {key, "Blob", RegValue::Binary(std::string("\x00\n=reg_sz:\xff", 11))},
        {key, "name=with=equals", RegValue::String("v=reg_sz:w")},
        {key, "name$with$dollars", RegValue::Dword(7)},
        {key, "VALUENAME$fake", RegValue::String("REGKEY$fake\nVALUENAME$x$y=reg_sz:z")},
        {key + "\\Sub$Key", "Inner", RegValue::Qword(1)},
        {key + "\\Sub$Key\\Deeper", "x=y", RegValue::MultiString({"only"})},
    };
    platform::Registry registry(installation_.machine_root());
    for (const auto& v : values) ASSERT_TRUE(registry.SetValue(v.key, v.name, v.value).ok()) << v.name;
    ASSERT_TRUE(registry.CreateKey(key + "\\Empty Subkey").ok());
    Sql("UPDATE sysconfig SET status = (id = 3);"
        "INSERT INTO sysconfig_registrykeys (sysconfig_id, is_regkey, hkey, key_name, operation) VALUES "
        "(3, 1, 'HKEY_LOCAL_MACHINE', 'SOFTWARE\\Microsoft\\Windows\\Windows Error Reporting', 'delete');");
  }

  bool KeyExists() { return platform::Registry(installation_.machine_root()).KeyExists(kKey); }
  std::string SavedForms() {
    return Shell("SELECT count(*) FROM sysconfig_registrykeys WHERE orig_status IS NOT NULL;");
  }
};

TEST_F(DeletedKeyTest, EveryValueOfEveryTypeComesBackVerbatim) {
  const std::string before = Dump();
  // The machine's own file holds them as written (a 64-bit number whole).
  EXPECT_NE(before.find("\tBig\t11\t18364758544493064720\n"), std::string::npos) << before;
  sysconfig::SystemConfigApp app;
  ASSERT_TRUE(app.Apply(0));
  EXPECT_FALSE(KeyExists());
  // The saved form keeps the expandable text as it was written.
  EXPECT_EQ(Shell("SELECT instr(orig_value, '%SystemRoot%') > 0 FROM sysconfig_registrykeys WHERE is_regkey = 1;"),
            "1\n");
  EXPECT_FALSE(app.Restore(0));
  EXPECT_EQ(Dump(), before);
  EXPECT_EQ(SavedState(), "0\n0\n0\n0\n0\n");
}

// A restore reports success only when the machine holds the saved key
// again; until then the saved forms stay, and a later restore puts it back.
TEST_F(DeletedKeyTest, ARestoreSucceedsOnlyWhenTheMachineHoldsTheKeyAgain) {
  const std::string root = installation_.machine_root();
  const std::string lock = root + "/registry/HKEY_LOCAL_MACHINE.reg.lock";
  struct Case {
    const char* what;
    std::function<void()> after_apply;
    bool first_fails;
  } cases[] = {
      {"an empty key made in its place",
       [&root] { ASSERT_TRUE(platform::Registry(root).CreateKey(kKey).ok()); }, false},
      {"the machine's registry cannot be written at first",
       [&lock] {
         // A folder where the hive's lock file belongs: every change is refused.
         ::unlink(lock.c_str());
         ASSERT_EQ(::mkdir(lock.c_str(), 0700), 0);
       },
       true},
  };
  const std::string before = Dump();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    sysconfig::SystemConfigApp app;
    ASSERT_TRUE(app.Apply(0));
    ASSERT_FALSE(KeyExists());
    c.after_apply();
    if (c.first_fails) {
      EXPECT_TRUE(app.Restore(0));
      EXPECT_FALSE(KeyExists());
      EXPECT_NE(SavedForms(), "0\n");  // kept for the next restore
      ASSERT_EQ(::rmdir(lock.c_str()), 0);
    }
    EXPECT_FALSE(app.Restore(0));
    EXPECT_EQ(Dump(), before);
    EXPECT_EQ(SavedForms(), "0\n");
  }
}

// Saved forms that earlier versions wrote (one line per key and value) still
// restore, line breaks of texts and 64-bit values (written with an empty
// type name) included. One with a line that cannot be read puts back what it
// can, fails, and stays saved, also at the next restore.
TEST_F(DeletedKeyTest, SavedFormsOfEarlierVersionsStillRestore) {
  const std::string k = "HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\Windows Error Reporting";
  const std::string readable = "REGKEY$" + k + "\n" +
                               "REGKEY$" + k + "\\Sub$Key\n" +
                               "VALUENAME$" + k + "\\Sub$Key$Inner=:-81985529216486896\n" +
                               "VALUENAME$" + k + "$(Default)=reg_sz:default text\n" +
                               "VALUENAME$" + k + "$Lines=reg_sz:first line\nsecond line\n\n" +
                               "VALUENAME$" + k + "$Top=reg_dword:-1\n" +
                               "VALUENAME$" + k + "$Blob=reg_binary:AAo9cmVnX3N6Ov8=\n" +
                               "VALUENAME$" + k + "$List=reg_multi_sz:a,,c\n" +
                               "VALUENAME$" + k + "$Expandable=reg_expanded_sz:C:\\Windows\n";
  using platform::RegValue;
  const KeyValue expected[] = {
      {kKey, "", RegValue::String("default text")},
      {kKey, "Lines", RegValue::String("first line\nsecond line\n")},
      {kKey, "Top", RegValue::Dword(0xffffffffu)},
      {kKey, "Blob", RegValue::Binary(std::string("\x00\n=reg_sz:\xff", 11))},
      {kKey, "List", RegValue::MultiString({"a", "", "c"})},
      {kKey, "Expandable", RegValue::ExpandString("C:\\Windows")},
      {std::string(kKey) + "\\Sub$Key", "Inner", RegValue::Qword(0xfedcba9876543210ull)},
  };
  struct Case {
    const char* what;
    std::string form;
    bool restores;
  } cases[] = {
      {"readable", readable, true},
      {"with an unreadable line", readable + "VALUENAME$" + k + "$Odd=reg_dword:many\n", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    platform::Registry registry(installation_.machine_root());
    ASSERT_TRUE(!registry.KeyExists(kKey) || registry.DeleteKey(kKey).ok());
    ASSERT_EQ(core::ExecuteSql("UPDATE sysconfig_registrykeys SET orig_status = 'exist', orig_value = ?1 "
                               "WHERE is_regkey = 1",
                               {core::SqlArg::Text(c.form)}),
              0);
    sysconfig::SystemConfigApp app;
    for (int attempt = 0; attempt < 2; ++attempt) {
      EXPECT_EQ(app.Restore(0), !c.restores);
      for (const auto& v : expected) {
        RegValue value;
        ASSERT_TRUE(registry.GetValue(v.key, v.name, &value).ok()) << v.name;
        EXPECT_TRUE(value == v.value) << v.name;
      }
      EXPECT_EQ(SavedForms(), c.restores ? "0\n" : "1\n");
      if (c.restores) break;
    }
  }
}

TEST_F(SystemConfigTest, BinaryFormsAndNeverSavedEntries) {
  sysconfig::SystemConfigItemWindowsRegistry entry;
  std::string bytes;
  EXPECT_TRUE(entry.BuildBinary("DWORDS,1,2", nullptr, &bytes));
  EXPECT_EQ(bytes, std::string("\x01\x00\x00\x00\x02\x00\x00\x00", 8));
  const std::string present("\x10\x20\x30", 3);
  EXPECT_TRUE(entry.BuildBinary("BYTES,1:ff", &present, &bytes));
  EXPECT_EQ(bytes, std::string("\x10\xff\x30", 3));
  EXPECT_FALSE(entry.BuildBinary("BYTES,3:01", &present, &bytes));  // index at the length
  EXPECT_FALSE(entry.BuildBinary("WORDS,1", nullptr, &bytes));

  // Restoring what was never saved changes nothing.
  const std::string before = Dump();
  sysconfig::SystemConfigApp app;
  EXPECT_FALSE(app.Restore(0));
  EXPECT_EQ(Dump(), before);
}

TEST_F(SystemConfigTest, OperatingSystemFilterAndTemplates) {
  std::unique_ptr<sysconfig::SystemConfigItemSet> set = sysconfig::LoadSystemConfigItems(0);
  ASSERT_EQ(set->GetCount(), 6);  // "EnableDarkMode" is for 10.0, the machine's version
  EXPECT_EQ(set->Item(0)->GetName(), "PowerScheme");
  EXPECT_EQ(set->Item(6), nullptr);
  EXPECT_EQ(set->Item(-1), nullptr);
  testing_support::WriteTextFile(installation_.machine_root() + "/windows/identity", "major_version=6\nminor_version=3\n");
  EXPECT_EQ(sysconfig::LoadSystemConfigItems(0)->GetCount(), 5);
}

}  // namespace
