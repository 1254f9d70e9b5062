/*
 * Checks how the benchmark, settings and state tables turn stored text into values and back, and
 * what they return when a row, a value, a table or the connection is missing. The table classes
 * are called without a handle and work on the one connection the fixture opens. Tests therefore
 * write through the setters or raw SQL and read back through the getters, RunState or Find. Where
 * the sqlcipher shell has to confirm the stored text, the connection is closed first.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/database/database.h"
#include "core/run_state/run_state.h"
#include "core/tables/benchmark.h"
#include "core/tables/settings.h"
#include "core/tables/state.h"
#include "support/test_installation.h"

namespace {

using core::Benchmark;
using core::RunState;
using core::Settings;
using core::State;
using Key = RunState::Key;

// Each test gets a fresh installation, so it may drop tables or close the database without harm to
// the next. A failed open in SetUp is fatal and keeps the test body from running.
class KeyValueTablesTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(install_.OpenDatabase(), 0); }
  testing_support::TestInstallation install_;
};

TEST_F(KeyValueTablesTest, ShippedRowsReadBack) {
  EXPECT_EQ(Benchmark::GetValue("benchmark_name"), "Vantrel 25");
  EXPECT_EQ(Settings::GetValue("sysinfo_valid"), "1");
}

// Conversions of the result families, one row per stored text.
TEST_F(KeyValueTablesTest, ConversionsOfStoredTexts) {
  // Only "1" and "TRUE" read as true, and case matters. Numbers take the leading digits and ignore
  // the rest: "12abc" gives 12, "2.75" gives 2 as an integer, and "abc12" gives 0. Empty text and
  // NULL both give -1, which sets them apart from text without a number.
  struct Case {
    const char* stored;  // nullptr stores SQL NULL
    bool as_bool;
    int as_int;
    double as_double;
  } cases[] = {
      {"1", true, 1, 1.0},           {"TRUE", true, 0, 0.0},       {"true", false, 0, 0.0},
      {"yes", false, 0, 0.0},        {"2", false, 2, 2.0},         {"", false, -1, -1.0},
      {nullptr, false, -1, -1.0},    {"12abc", false, 12, 12.0},   {"abc12", false, 0, 0.0},
      {"  -7", false, -7, -7.0},     {"2.75", false, 2, 2.75},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored ? c.stored : "NULL");
    // The run state's integer key, flag and progress each hold the text.
    const Key run_keys[] = {Key::kAggregationId, Key::kIsIteration, Key::kProjectProgress};
    if (c.stored) {
      ASSERT_EQ(Settings::SetValue("iteration_count", c.stored), 0);
      for (Key key : run_keys) ASSERT_EQ(State::SetValue(RunState::KeyName(key), c.stored), 0);
    } else {
      // The global row of a setting is the one whose project_id is NULL, so the condition needs IS
      // NULL; an equals sign would match no row.
      ASSERT_EQ(core::ExecuteSql("UPDATE settings SET value = NULL WHERE project_id IS NULL AND name = 'iteration_count'"), 0);
      for (Key key : run_keys) {
        ASSERT_EQ(core::ExecuteSql("UPDATE state SET value = NULL WHERE key = ?1",
                                   {core::SqlArg::Text(RunState::KeyName(key))}),
                  0);
      }
    }
    EXPECT_EQ(Settings::GetBool("iteration_count"), c.as_bool);
    EXPECT_EQ(Settings::GetInt("iteration_count"), c.as_int);
    // One load covers three conversions, as the same text sits under a flag key, an integer key
    // and a floating-point key.
    const RunState run = RunState::Load();
    EXPECT_EQ(run.is_iteration, c.as_bool);
    EXPECT_EQ(run.aggregation_id, c.as_int);
    EXPECT_DOUBLE_EQ(run.project_progress, c.as_double);
  }
}

// Values that would end a quoted SQL text early are stored as they are and run
// no SQL of their own; the sqlcipher shell sees the same text.
TEST_F(KeyValueTablesTest, HostileTextsRoundTripVerbatim) {
  const std::string hostile = "it's'; DROP TABLE state; -- \"x\" /* y */";
  ASSERT_EQ(Settings::SetValue("command_line", hostile), 0);
  const char* status = RunState::KeyName(Key::kStatus);
  ASSERT_EQ(State::SetValue(status, hostile), 0);
  ASSERT_EQ(Benchmark::SetValue("language", hostile), 0);
  EXPECT_EQ(Settings::GetValue("command_line"), hostile);
  EXPECT_EQ(State::GetValue(status), hostile);
  EXPECT_EQ(Benchmark::GetValue("language"), hostile);
  // The stored text is none of the known status names, so it reads as unknown rather than as an
  // error.
  EXPECT_EQ(RunState::Load().status, core::kStatusUnknown);
  // A hostile name matches nothing and changes nothing.
  EXPECT_EQ(Settings::GetValue("x' OR '1'='1"), "");
  // An update that matches no row still succeeds, so 0 alone does not prove that nothing changed;
  // the shell's count below does.
  EXPECT_EQ(Settings::SetValue("x' OR '1'='1", "changed"), 0);
  core::CloseDatabase();
  auto shell = install_.Sqlcipher(
      "SELECT value FROM state WHERE key = 'status';"
      "SELECT count(*) FROM settings WHERE value = 'changed';");
  ASSERT_EQ(shell.exit_code, 0) << shell.errors;
  // The first line shows that the state table survived the DROP inside the text, and the 0 that no
  // settings row took the value "changed".
  EXPECT_EQ(shell.output, hostile + "\n0\n");
}

// A setter for an unknown name returns 0 but adds no row, so the getters afterwards still give
// their values for nothing found: empty text, or -1 for an integer.
TEST_F(KeyValueTablesTest, SettersOnlyUpdateExistingRows) {
  EXPECT_EQ(Benchmark::SetValue("no_such_key", "x"), 0);
  EXPECT_EQ(State::SetValue("no_such_key", "x"), 0);
  EXPECT_EQ(Settings::SetValue("no_such_setting", "x"), 0);
  EXPECT_EQ(Benchmark::GetValue("no_such_key"), "");
  EXPECT_EQ(Settings::GetInt("no_such_setting"), -1);
}

TEST_F(KeyValueTablesTest, ProjectCopiesAndGlobalRows) {
  ASSERT_EQ(Settings::SetInt("iteration_count", 3), 0);
  // The copy takes the global values as they are now, so project 7 gets the 3 set just above and
  // not the shipped 1.
  ASSERT_EQ(Settings::CopyDefaults(7), 0);
  EXPECT_EQ(Settings::GetInt("iteration_count", 7), 3);
  ASSERT_EQ(Settings::SetBool("power_test", true, 7), 0);
  EXPECT_TRUE(Settings::GetBool("power_test", 7));
  // The write for project 7 must leave the global row alone.
  EXPECT_FALSE(Settings::GetBool("power_test"));

  // Project id 0 means the global row, never a row whose project_id is 0.
  ASSERT_EQ(Settings::CopyDefaults(0), 0);
  // This statement succeeds whether or not the copy for id 0 made any rows. If such a row exists
  // it now holds 99, and the read below must still give the global 3.
  ASSERT_EQ(core::ExecuteSql("UPDATE settings SET value = '99' WHERE project_id = 0 AND name = 'iteration_count'"), 0);
  EXPECT_EQ(Settings::GetInt("iteration_count", 0), 3);

  ASSERT_EQ(Settings::ResetToDefaults(), 0);
  EXPECT_EQ(Settings::GetInt("iteration_count"), 1);
  EXPECT_EQ(Settings::GetInt("iteration_count", 7), 3);  // the project keeps what it ran with
}

// Find tells a value that is there, whatever it reads as, from none and
// from a failed read.
TEST_F(KeyValueTablesTest, FindTellsAMissingSettingApart) {
  // Project 4 gets a row without a value while project 3 has no row at all; Find must answer
  // kMissing for both.
  ASSERT_EQ(core::ExecuteSql("INSERT INTO settings (project_id, name, value) VALUES (4, 'restore_sysconfig', NULL)"),
            0);
  struct Case {
    const char* name;
    int project_id;
    Settings::Found found;
    const char* value;  // for kValue
  } cases[] = {
      {"restore_sysconfig", 0, Settings::Found::kValue, "1"},
      {"no such setting", 0, Settings::Found::kMissing, ""},
      {"restore_sysconfig", 3, Settings::Found::kMissing, ""},  // no row of the project
      {"restore_sysconfig", 4, Settings::Found::kMissing, ""},  // a NULL value
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " of project " + std::to_string(c.project_id));
    std::string value = "untouched";
    EXPECT_EQ(Settings::Find(c.name, c.project_id, &value), c.found);
    // Find writes to the output only when it returns kValue, so a caller's preset text survives
    // the other results.
    EXPECT_EQ(value, c.found == Settings::Found::kValue ? c.value : "untouched");
  }
  ASSERT_EQ(Settings::SetValue("restore_sysconfig", "", 0), 0);
  std::string value = "untouched";
  EXPECT_EQ(Settings::Find("restore_sysconfig", 0, &value), Settings::Found::kValue);  // empty, but there
  EXPECT_EQ(value, "");
  // Without the table the query itself fails, which must come back as kFailed and not as kMissing.
  ASSERT_EQ(core::ExecuteSql("DROP TABLE settings"), 0);
  value = "untouched";
  EXPECT_EQ(Settings::Find("restore_sysconfig", 0, &value), Settings::Found::kFailed);
  EXPECT_EQ(value, "untouched");
}

TEST_F(KeyValueTablesTest, SqlErrorsGiveTheFamilyErrorValues) {
  // Dropping the table makes each state statement fail while the connection stays open. Reads then
  // fall back to empty or unknown values.
  ASSERT_EQ(core::ExecuteSql("DROP TABLE state"), 0);
  const char* status = RunState::KeyName(Key::kStatus);
  EXPECT_EQ(State::GetValue(status), "");
  EXPECT_TRUE(State::GetAll().empty());
  EXPECT_EQ(RunState::Load().status, core::kStatusUnknown);
  EXPECT_EQ(RunState::Load().project_id, -1);
  RunState unread;
  // Load gives the same values for a failed read as for unset keys; Read's false result is what
  // tells the two apart.
  EXPECT_FALSE(RunState::Read(&unread));
  EXPECT_EQ(unread.project_id, -1);
  EXPECT_EQ(State::SetValue(status, "x"), -1);
  EXPECT_EQ(RunState::SaveStatus(core::kStatusResume), -1);
  // Reset reports failure as 1, unlike the setters and SaveStatus, which give -1.
  EXPECT_EQ(RunState::Reset(), 1);
  core::CloseDatabase();
  EXPECT_EQ(Settings::SetValue("power_test", "1"), -1);  // no connection
}

}  // namespace
