// Saving, applying and restoring the system configuration over the emulated
// machine of a whole test installation, with the shipped templates.

#include <gtest/gtest.h>

#include <memory>
#include <string>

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
