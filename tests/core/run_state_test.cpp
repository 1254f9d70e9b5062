// The run state as one struct: what a fresh installation holds, how status
// texts read, that a save writes exactly the keys it is given, one statement
// each and in order (a trigger of the database records the updates), all
// or none, and what the sqlcipher shell finds afterwards. How stored numbers and flags
// read is in key_value_tables_test.cpp.

#include "core/run_state/run_state.h"

#include <gtest/gtest.h>

#include <clocale>
#include <string>

#include "core/database/database.h"
#include "core/tables/state.h"
#include "support/test_installation.h"

namespace {

using core::RunState;
using Key = core::RunState::Key;

class RunStateTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(install_.OpenDatabase(), 0); }
  // key|value of every row as the shell reads it, NULL as "NULL", by key.
  std::string ShellRows() {
    core::CloseDatabase();
    auto shell = install_.Sqlcipher("SELECT key, ifnull(value, 'NULL') FROM state ORDER BY key;");
    EXPECT_EQ(shell.exit_code, 0) << shell.errors;
    EXPECT_EQ(install_.OpenDatabase(), 0);
    return shell.output;
  }
  testing_support::TestInstallation install_;
};

TEST_F(RunStateTest, AFreshInstallationHoldsANewRunWithEveryOtherKeyUnset) {
  const RunState run = RunState::Load();
  EXPECT_EQ(run.status, core::kStatusNewRun);
  for (int value : {run.project_id, run.scenario_id, run.aggregation_id, run.current_iteration, run.retry_count,
                    run.last_checkpoint, run.script_count, run.reboot_script_count, run.first_run,
                    run.reboot_count, run.restore_failures}) {
    EXPECT_EQ(value, -1);  // NULL reads empty, empty integer is -1
  }
  EXPECT_FALSE(run.is_iteration);
  EXPECT_DOUBLE_EQ(run.project_progress, -1.0);
}

TEST_F(RunStateTest, StatusNamesAreExact) {
  const char* status = RunState::KeyName(Key::kStatus);
  struct Case {
    const char* stored;
    int code;
  } cases[] = {{"newrun", 0}, {"completed", 1}, {"unknown", 2}, {"resume", 3}, {"canceled", 4},
               {"Canceled", 2}, {"cancelled", 2}, {"", 2}};
  for (const Case& c : cases) {
    ASSERT_EQ(core::State::SetValue(status, c.stored), 0);
    EXPECT_EQ(RunState::Load().status, c.code) << c.stored;
  }
  EXPECT_EQ(RunState::SaveStatus(core::kStatusCanceled), 0);
  EXPECT_EQ(core::State::GetValue(status), "canceled");
  EXPECT_EQ(RunState::SaveStatus(static_cast<core::RunStatus>(5)), -1);
  EXPECT_EQ(core::State::GetValue(status), "canceled");
}

TEST_F(RunStateTest, EveryFieldRoundTripsInItsStoredForm) {
  RunState run;
  run.status = core::kStatusResume;
  run.project_id = 3;
  run.scenario_id = 4;
  run.aggregation_id = 12;
  run.current_iteration = 0;
  run.retry_count = 2;
  run.last_checkpoint = 7;
  run.script_count = 30;
  run.reboot_script_count = 29;
  run.first_run = 0;
  run.is_iteration = true;
  run.project_progress = 0.25;
  run.reboot_count = 1;
  run.restore_failures = 1;
  run.boots_seen = 6;
  ASSERT_EQ(run.Save({Key::kStatus, Key::kProjectId, Key::kScenarioId, Key::kAggregationId, Key::kCurrentIteration,
                      Key::kRetryCount, Key::kLastCheckpoint, Key::kScriptCount, Key::kRebootScriptCount,
                      Key::kFirstRun, Key::kIsIteration, Key::kProjectProgress, Key::kRebootCount,
                      Key::kRestoreFailures, Key::kBootsSeen}),
            0);
  const RunState back = RunState::Load();
  EXPECT_EQ(back.status, run.status);
  EXPECT_EQ(back.project_id, 3);
  EXPECT_EQ(back.scenario_id, 4);
  EXPECT_EQ(back.aggregation_id, 12);
  EXPECT_EQ(back.current_iteration, 0);
  EXPECT_EQ(back.retry_count, 2);
  EXPECT_EQ(back.last_checkpoint, 7);
  EXPECT_EQ(back.script_count, 30);
  EXPECT_EQ(back.reboot_script_count, 29);
  EXPECT_EQ(back.first_run, 0);
  EXPECT_TRUE(back.is_iteration);
  EXPECT_DOUBLE_EQ(back.project_progress, 0.25);
  EXPECT_EQ(back.reboot_count, 1);
  EXPECT_EQ(back.restore_failures, 1);
  EXPECT_EQ(back.boots_seen, 6);
  EXPECT_EQ(ShellRows(),
            "aggregation_id|12\nboots_seen|6\ncurrent_iteration|0\nfirst_run|0\nis_iteration|1\n"
            "last_checkpoint|7\n"
            "project_id|3\nproject_progress|0.250000\nreboot_count|1\nreboot_script_count|29\n"
            "restore_failures|1\nretry_count|2\n"
            "scenario_id|4\nscript_count|30\nstatus|resume\n");
}

// Only the keys named are written, each by an UPDATE of its own, in the
// order given; the others keep what they held (NULL here).
TEST_F(RunStateTest, ASaveWritesTheKeysNamedOneByOneInOrder) {
  ASSERT_EQ(core::ExecuteSql("CREATE TABLE trace (n INTEGER PRIMARY KEY, key TEXT);"
                             "CREATE TRIGGER state_update AFTER UPDATE ON state "
                             "BEGIN INSERT INTO trace (key) VALUES (new.key); END;"),
            0);
  RunState run = RunState::Load();
  run.aggregation_id = 5;
  run.retry_count = 1;
  run.last_checkpoint = 4;  // changed, but not saved
  run.status = core::kStatusUnknown;
  ASSERT_EQ(run.Save({Key::kAggregationId, Key::kRetryCount, Key::kStatus}), 0);
  EXPECT_EQ(ShellRows(),
            "aggregation_id|5\nboots_seen|NULL\ncurrent_iteration|NULL\nfirst_run|NULL\nis_iteration|NULL\n"
            "last_checkpoint|NULL\n"
            "project_id|NULL\nproject_progress|NULL\nreboot_count|NULL\nreboot_script_count|NULL\n"
            "restore_failures|NULL\nretry_count|1\n"
            "scenario_id|NULL\nscript_count|NULL\nstatus|unknown\n");
  core::CloseDatabase();
  auto trace = install_.Sqlcipher("SELECT group_concat(key, ',') FROM (SELECT key FROM trace ORDER BY n);");
  EXPECT_EQ(trace.output, "aggregation_id,retry_count,status\n");
}

TEST_F(RunStateTest, ResetClearsEverythingButStatus) {
  RunState run;
  run.aggregation_id = 12;
  run.project_progress = 0.5;
  run.status = core::kStatusResume;
  ASSERT_EQ(run.Save({Key::kAggregationId, Key::kProjectProgress, Key::kStatus}), 0);
  ASSERT_EQ(RunState::Reset(), 0);
  const RunState back = RunState::Load();
  EXPECT_EQ(back.aggregation_id, -1);
  EXPECT_DOUBLE_EQ(back.project_progress, -1.0);
  EXPECT_EQ(back.status, core::kStatusNewRun);
}

// A write of several keys, and the clearing, are one transaction: a
// statement the database refuses (a trigger stands in for a disk that fails
// between two statements, as a full journal would) leaves every key as it
// was, never a run state with its status and none of its values.
TEST_F(RunStateTest, ASaveOfSeveralKeysAndTheResetAreAllOrNone) {
  struct Case {
    const char* name;
    const char* refused_key;  // the update of this key is refused
    bool reset;               // the clearing, else a save of three keys
  } cases[] = {
      {"the reset's status", "status", true},
      {"the reset's other keys", "project_id", true},
      {"a save's first key", "aggregation_id", false},
      {"a save's last key", "status", false},
  };
  RunState run;
  run.project_id = 3;
  run.aggregation_id = 12;
  run.project_progress = 0.5;
  run.status = core::kStatusCompleted;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(run.Save({Key::kProjectId, Key::kAggregationId, Key::kProjectProgress, Key::kStatus}), 0);
    const std::string before = ShellRows();
    ASSERT_EQ(core::ExecuteSql(std::string("CREATE TRIGGER refuse BEFORE UPDATE ON state WHEN old.key = '") +
                               c.refused_key + "' BEGIN SELECT RAISE(ABORT, 'disk I/O error'); END;"),
              0);
    if (c.reset) {
      EXPECT_EQ(RunState::Reset(), 1);
    } else {
      RunState next = run;
      next.aggregation_id = 13;
      next.project_progress = 0.75;
      next.status = core::kStatusResume;
      EXPECT_EQ(next.Save({Key::kAggregationId, Key::kProjectProgress, Key::kStatus}), -1);
    }
    ASSERT_EQ(core::ExecuteSql("DROP TRIGGER refuse;"), 0);
    EXPECT_EQ(ShellRows(), before);
  }
}

// Numbers go into the database in the C locale's form under any user locale.
TEST_F(RunStateTest, NumbersUnderDecimalCommaLocale) {
  std::string saved = std::setlocale(LC_ALL, nullptr);
  if (std::setlocale(LC_ALL, "de_DE.UTF-8") == nullptr) GTEST_SKIP() << "de_DE.UTF-8 locale not generated";
  RunState run;
  run.project_progress = 12.5;
  ASSERT_EQ(run.Save({Key::kProjectProgress}), 0);
  EXPECT_EQ(core::State::GetValue(RunState::KeyName(Key::kProjectProgress)), "12.500000");
  EXPECT_DOUBLE_EQ(RunState::Load().project_progress, 12.5);
  std::setlocale(LC_ALL, saved.c_str());
}

}  // namespace
