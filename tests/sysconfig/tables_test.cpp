/*
 * Runs the static functions of Sysconfig, and the free copy and reset functions beside it, against
 * database tables that each test fills with its own SQL. Results are checked twice where rows
 * change: by the value returned, and by reading the rows back through Shell. The precondition test
 * also needs machine state, which the fixture writes to the identity profile and the registry
 * before each check. Two tests end by dropping a table, which leaves the database unusable for
 * later steps, so those checks come last.
 */
#include <gtest/gtest.h>

#include "core/tables/records_test_support.h"
#include "platform/registry.h"
#include "sysconfig/tables.h"
#include "system/security_state.h"
#include "system/windows_version.h"

namespace {

using sysconfig::Sysconfig;
using records_test::RecordsTest;

// Adds a settable machine identity to the database helpers of RecordsTest. Both places are written
// under installation_.machine_root(), so a test that changes one through SetIdentity cannot leave
// the other behind.
class SysconfigTest : public RecordsTest {
 protected:
  // The identity profile and the registry agree, as on a real machine.
  void SetIdentity(const std::string& build, const std::string& tamper) {
    // Build 17763 is the one build mapped to release 1809; any other build, such as 19045, becomes
    // 2009.
    const std::string release = build == "17763" ? "1809" : "2009";
    std::string path = installation_.machine_root() + "/windows/identity";
    testing_support::WriteTextFile(path, "major_version=10\nminor_version=0\nbuild_number=" + build +
                                             "\nrelease_id=" + release + "\ntamper_protection=" + tamper + "\n");
    platform::Registry registry(installation_.machine_root());
    ASSERT_TRUE(registry.SetValue(sys::kCurrentVersionKey, "ReleaseId", platform::RegValue::String(release)).ok());
    // The profile's "1" is written to the registry as 5 and anything else as 4, the two values
    // that the tamper protection query tells apart.
    ASSERT_TRUE(
        registry.SetValue(sys::kDefenderFeaturesKey, "TamperProtection", platform::RegValue::Dword(tamper == "1" ? 5 : 4))
            .ok());
  }
};

// The rows are handled in id order and the work stops at the first one that cannot be settled.
// Statuses written before that point stay, so a result of -1 can leave the table partly updated:
// with 'optional' in row 2, whose case does not match, row 1 is already 1 while rows 2 and 3 are
// untouched.
TEST_F(SysconfigTest, StatusFromPriority) {
  struct Case {
    const char* priorities;  // the templates' rows
    int result;
    const char* statuses;    // as the shell sees them afterwards
  } cases[] = {
      {"(1, 'Required', 'a'), (2, 'Optional', 'b'), (3, 'Recommended', 'c'), (4, 'Disabled', 'd')", 0,
       "1\n0\n1\n0\n"},
      {"(1, 'Required', 'a'), (2, 'optional', 'b'), (3, 'Recommended', 'c')", -1, "1\n9\n9\n"},
      {"(1, 'Required', 'a'), (2, 'Required', 'b'), (4, 'Required', 'd')", -1, "1\n1\n9\n"},  // a gap at 3
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.priorities);
    Sql("DELETE FROM sysconfig;");
    Sql(std::string("INSERT INTO sysconfig (id, priority, name) VALUES ") + c.priorities + ";");
    // 9 is neither on nor off, so a row that still shows it afterwards was never reached.
    Sql("UPDATE sysconfig SET status = 9;");
    EXPECT_EQ(Sysconfig::ResetStatusFromPriority(), c.result);
    EXPECT_EQ(Shell("SELECT status FROM sysconfig ORDER BY id;"), c.statuses);
  }
}

TEST_F(SysconfigTest, TemplatesAndCopies) {
  Sql("INSERT INTO sysconfig (id, project_id, name, description, priority, status, os, precond, precond_desc, "
      "restore) VALUES (1, NULL, 'Power plan', 'd', 'Required', 1, '', '', '', 1),"
      "(2, NULL, 'UI mode', 'e', 'Optional', 0, '10.0', '', '', 0);");
  EXPECT_EQ(Sysconfig::GetId("UI mode"), 2);
  // The name is compared as one whole text, quote included, so no row matches and the answer is 0.
  EXPECT_EQ(Sysconfig::GetId("Power plan' OR 1=1 --"), 0);
  EXPECT_EQ(Sysconfig::GetName(1), "Power plan");
  EXPECT_EQ(Sysconfig::GetPriority(2), "Optional");
  // The order matters here: the template is on when it is copied and is turned off afterwards, so
  // project 7 keeps 1 while the template shows 0. Project 8 has no copy, which reads as not
  // enabled.
  EXPECT_EQ(Sysconfig::SetStatus(2, true), 0);
  EXPECT_EQ(sysconfig::CopySysconfigTemplates(7), 0);
  EXPECT_EQ(Sysconfig::SetStatus(2, false), 0);  // the template only
  EXPECT_TRUE(Sysconfig::IsEnabled(2, 7));
  EXPECT_FALSE(Sysconfig::IsEnabled(2, 8));
  EXPECT_EQ(Shell("SELECT id, project_id, name, status, restore FROM sysconfig ORDER BY project_id, id;"),
            "1|NULL|Power plan|1|1\n2|NULL|UI mode|0|0\n1|7|Power plan|1|1\n2|7|UI mode|1|0\n");
}

TEST_F(SysconfigTest, TamperProtectionPrecondition) {
  // Preconditions and descriptions are two lists paired by position. In row 2 the tamper entry is
  // second, so "second text" is the reason; row 3 has no second description, so its reason is
  // empty.
  Sql("INSERT INTO sysconfig (id, name, precond, precond_desc) VALUES "
      "(1, 'a', 'TAMPER_PROTECTION', 'Turn it off first,unused'),"
      "(2, 'b', 'OTHER,TAMPER_PROTECTION', 'other text,second text'),"
      "(3, 'c', 'OTHER,TAMPER_PROTECTION', 'only one'),"
      "(4, 'd', '', '');");
  struct Case {
    const char* build;
    const char* tamper;
    int id;
    bool holds;
    const char* reason;
  } cases[] = {
      {"19045", "1", 1, false, "Turn it off first"}, {"19045", "0", 1, true, "untouched"},
      {"17763", "1", 1, true, "untouched"},  // release 1809: no tamper protection yet
      {"19045", "1", 2, false, "second text"},       {"19045", "1", 3, false, ""},
      {"19045", "1", 4, true, "untouched"},          {"19045", "1", 9, true, "untouched"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.build) + " " + c.tamper + " id " + std::to_string(c.id));
    SetIdentity(c.build, c.tamper);
    // The preset text shows that a precondition that holds leaves the reason alone.
    std::string reason = "untouched";
    EXPECT_EQ(Sysconfig::CheckPrecondition(c.id, &reason), c.holds);
    EXPECT_EQ(reason, c.reason);
  }
  // A failed query counts as a precondition that does not hold, unlike the unknown id 9 above,
  // which holds.
  Sql("DROP TABLE sysconfig;");
  std::string reason;
  EXPECT_FALSE(Sysconfig::CheckPrecondition(1, &reason));
  EXPECT_EQ(reason, "SQL Error");
}

TEST_F(SysconfigTest, SavedValuesAndTheirReset) {
  // The rows exist before anything is saved, since the Save functions fill the orig_ columns of
  // matching rows and add none.
  Sql("INSERT INTO sysconfig_powerplan (sysconfig_id, power_source, setting_guid, subsetting_guid) VALUES "
      "(1, 'AC', '{a}', '{b}');"
      "INSERT INTO sysconfig_registrykeys (sysconfig_id, hkey, key_name, value_name) VALUES "
      "(2, 'HKEY_CURRENT_USER', 'Software\\X', 'V'), (2, 'HKEY_CURRENT_USER', 'Software\\Y', NULL);"
      "INSERT INTO sysconfig_services (sysconfig_id, service_name) VALUES (3, 'svc');"
      "INSERT INTO sysconfig_tasks (sysconfig_id, task_name) VALUES (4, 'task');");
  EXPECT_EQ(Sysconfig::AddState(1, "scheme", "{guid} 'quoted'", "updated"), 0);
  EXPECT_EQ(Sysconfig::GetStateCount(1), 1);
  EXPECT_EQ(Sysconfig::GetStateValue(1, "scheme"), "{guid} 'quoted'");
  EXPECT_EQ(Sysconfig::GetStateStatus(1, "scheme"), "updated");
  EXPECT_EQ(Sysconfig::SavePowerPlanOriginal(1, "AC", "{a}", "{b}", "{scheme}", "300"), 0);
  EXPECT_EQ(Sysconfig::SaveRegistryOriginal(2, "HKEY_CURRENT_USER", "Software\\X", "V", "old", "exist"), 0);
  // An empty value name finds the row whose value_name is NULL, and with "not_exist" the passed
  // value is dropped, so orig_value stays NULL.
  EXPECT_EQ(Sysconfig::SaveRegistryOriginal(2, "HKEY_CURRENT_USER", "Software\\Y", "", "ignored", "not_exist"), 0);
  EXPECT_EQ(Sysconfig::SaveServiceOriginal(3, "svc", "SERVICE_AUTO_START", "SERVICE_RUNNING"), 0);
  EXPECT_EQ(Sysconfig::SaveTaskOriginal(4, "task", "TASK_ENABLED"), 0);
  const char* kSaved =
      "SELECT orig_power_scheme, orig_value FROM sysconfig_powerplan;"
      "SELECT key_name, orig_value, orig_status FROM sysconfig_registrykeys ORDER BY key_name;"
      "SELECT orig_startup_type, orig_service_status FROM sysconfig_services;"
      "SELECT orig_state FROM sysconfig_tasks; SELECT count(*) FROM sysconfig_state;";
  EXPECT_EQ(Shell(kSaved),
            "{scheme}|300\nSoftware\\X|old|exist\nSoftware\\Y|NULL|not_exist\n"
            "SERVICE_AUTO_START|SERVICE_RUNNING\nTASK_ENABLED\n1\n");
  // The reset sets the saved columns back to NULL but keeps their rows, while the rows of
  // sysconfig_state are deleted.
  EXPECT_EQ(sysconfig::ResetSysconfigState(), 0);
  EXPECT_EQ(Shell(kSaved), "NULL|NULL\nSoftware\\X|NULL|NULL\nSoftware\\Y|NULL|NULL\nNULL|NULL\nNULL\n0\n");
  Sql("DROP TABLE sysconfig_services;");
  EXPECT_EQ(sysconfig::ResetSysconfigState(), 4);
}

}  // namespace
