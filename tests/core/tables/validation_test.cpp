/*
 * Checks which reason ValidateProject records for a project that fails a check, and in which
 * language. The function returns whether the project is valid and writes the verdict to the
 * project's row, which the tests read back. SetUp builds a project that passes. The first test
 * breaks it in one way per case and undoes the change through a savepoint; the second sets French
 * as the interface language.
 */
#include <gtest/gtest.h>

#include "core/tables/settings.h"
#include "core/translation/language.h"
#include "core/translation/ui_language.h"
#include "core/validation/validate_project.h"
#include "records_test_support.h"

namespace {

using records_test::RecordsTest;

// A finished project that passes every check; each case breaks one.
class ValidationTest : public RecordsTest {
 protected:
  void SetUp() override {
    RecordsTest::SetUp();
    // Scenario OFF is disabled but does not count for the overall score, so it must not fail the
    // check on enabled scenarios. The old description 'from before' shows that a passing project
    // keeps its text.
    Sql("INSERT INTO project (id, name, iterations, scenario_list, error_number, valid_desc) VALUES "
        "(1, 'p', 1, 'WEB', 0, 'from before');"
        "INSERT INTO scenario (scenario_id, subscenario_id, abbr, enabled, use_overall) VALUES "
        "(1, 0, 'WEB', 1, 1), (2, 0, 'OFF', 0, 0);"
        "INSERT INTO scores (project_id, score, performance, overall_score) VALUES (1, 1234.5, 1, 1);");
    // Gives project 1 its own copy of the settings. The cases change those rows by project_id = 1,
    // while changes to the global rows, with a NULL project_id, have no effect on the verdict.
    ASSERT_EQ(core::Settings::CopyDefaults(1), 0);
  }
};

TEST_F(ValidationTest, EachCheckWithItsReason) {
  // The checks stop at the first failure, so the last case, with both a recorded error and no
  // score, reports only the error. Missing minimum information is the one case where validation
  // itself sets an error number, 2022, and leaves an empty message instead of NULL.
  struct Case {
    const char* what;
    const char* setup;
    const char* row;  // valid, valid_desc, error_number, error_message as the shell sees them
  } cases[] = {
      {"valid", "", "1|from before|0|NULL\n"},
      {"error recorded", "UPDATE project SET error_number = 1012;", "0|Error occurred|1012|NULL\n"},
      {"modified database", "CREATE TABLE modified (x);", "0|Modified database|0|NULL\n"},
      {"no system information", "UPDATE settings SET value = '1' WHERE project_id = 1 AND name = 'no_system_information';",
       "0|No system information|0|NULL\n"},
      {"score 0", "UPDATE scores SET score = 0;", "0|Invalid overall performance score|0|NULL\n"},
      {"score missing", "DELETE FROM scores;", "0|Invalid overall performance score|0|NULL\n"},
      {"overall scenario disabled", "UPDATE scenario SET enabled = 0 WHERE abbr = 'WEB';",
       "0|Not all scenarios enabled|0|NULL\n"},
      {"no reboots", "UPDATE settings SET value = 'TRUE' WHERE project_id = 1 AND name = 'no_reboot';",
       "0|No reboots enabled|0|NULL\n"},
      {"minimum information missing", "UPDATE settings SET value = '0' WHERE project_id = 1 AND name = 'sysinfo_valid';",
       "0|Error occurred|2022|\n"},
      {"global settings do not count", "UPDATE settings SET value = '1' WHERE project_id IS NULL;",
       "1|from before|0|NULL\n"},
      {"the first failing check decides", "UPDATE project SET error_number = 5; DELETE FROM scores;",
       "0|Error occurred|5|NULL\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Sql(std::string("SAVEPOINT start;") + c.setup);
    // The first character of the expected row is the valid column, which must agree with the
    // returned value.
    bool expected_valid = c.row[0] == '1';
    EXPECT_EQ(core::ValidateProject(1), expected_valid);
    // Read on our own connection: the case's changes are not committed.
    std::string row;
    // In SQL, joining anything with NULL gives NULL, so without ifnull a single NULL column would
    // wipe out the whole line.
    core::ExecuteSql("SELECT valid || '|' || ifnull(valid_desc, 'NULL') || '|' || error_number || '|' || "
                     "ifnull(error_message, 'NULL') FROM project",
                     [](void* context, int, char** values, char**) {
                       *static_cast<std::string*>(context) = std::string(values[0]) + "\n";
                       // Zero tells SQLite to go on; another value would abort the query.
                       return 0;
                     },
                     &row);
    EXPECT_EQ(row, c.row);
    // ROLLBACK TO undoes the changes but keeps the savepoint open; RELEASE then closes it, so the
    // next case starts from the same state.
    Sql("ROLLBACK TO start; RELEASE start;");
  }
}

TEST_F(ValidationTest, ReasonIsInTheUserInterfaceLanguage) {
  // The language row links id 1036 to 'french', which is also the name of the column in translate
  // that holds the texts.
  Sql("INSERT INTO language (lcid, language) VALUES (1036, 'french');"
      "INSERT INTO translate (english, french) VALUES ('Modified database', 'Base de données modifiée');"
      "CREATE TABLE modified (x);");
  // The variable has to be set before Initialize, so that the language chosen there is French.
  testing_support::ScopedEnv french(core::kUiLanguageIdVariable, "1036");
  core::Language::Initialize();
  EXPECT_FALSE(core::ValidateProject(1));
  // No transaction is open in this test, so the changes are committed and the separate shell
  // process can see them.
  EXPECT_EQ(Shell("SELECT valid, valid_desc FROM project;"), "0|Base de données modifiée\n");
  // A reason without a translation stays in English.
  Sql("DROP TABLE modified; UPDATE project SET error_number = 3;");
  EXPECT_FALSE(core::ValidateProject(1));
  EXPECT_EQ(Shell("SELECT valid_desc FROM project;"), "Error occurred\n");
  core::Language::Initialize();
}

}  // namespace
