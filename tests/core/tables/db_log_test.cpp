#include <gtest/gtest.h>
#include <wx/log.h>
#include <wx/thread.h>

#include <sys/wait.h>
#include <unistd.h>

#include <memory>
#include <thread>

#include "core/run_log/db_log.h"
#include "records_test_support.h"

namespace {

using records_test::RecordsTest;

// Installs a DBLog as the active target for the test and removes it after.
class DbLogTest : public RecordsTest {
 protected:
  void SetUp() override {
    RecordsTest::SetUp();
    previous_ = wxLog::SetActiveTarget(log_.get());
    previous_level_ = wxLog::GetLogLevel();
    wxLog::SetLogLevel(6);
  }
  void TearDown() override {
    wxLog::FlushActive();
    wxLog::SetActiveTarget(previous_);
    wxLog::SetLogLevel(previous_level_);
  }

  std::unique_ptr<core::DBLog> log_ = std::make_unique<core::DBLog>();
  wxLog* previous_ = nullptr;
  wxLogLevel previous_level_ = 0;
};

TEST_F(DbLogTest, EveryLevelUpToDebugLandsWithTheContext) {
  wxLogError("%s: before any run", "Test");
  log_->SetContext("Harness", 7, 0, 0, 0);
  wxLogGeneric(wxLOG_Warning, "warning");
  wxLogGeneric(wxLOG_Message, "message");
  wxLogGeneric(wxLOG_Status, "status");
  wxLogGeneric(wxLOG_Info, "info");
  wxLogGeneric(wxLOG_Debug, "debug");
  wxLogGeneric(wxLOG_Trace, "trace is above the level");
  log_->SetContext("Other", 8, 2, 3, 1);
  wxLogMessage("It's \"quoted\"; DROP TABLE log; --");
  wxLogMessage("after the quotes");
  EXPECT_EQ(Shell("SELECT project_id, scenario_id, iteration, retry_count, level, component, message FROM log "
                  "ORDER BY id;"),
            "0|0|0|0|1|Harness|Test: before any run\n"
            "7|0|0|0|2|Harness|warning\n"
            "7|0|0|0|3|Harness|message\n"
            "7|0|0|0|4|Harness|status\n"
            "7|0|0|0|5|Harness|info\n"
            "7|0|0|0|6|Harness|debug\n"
            "8|2|3|1|3|Other|It's \"quoted\"; DROP TABLE log; --\n"
            "8|2|3|1|3|Other|after the quotes\n");
  // Local time, whole seconds, a blank between date and time.
  std::string stamps = Shell("SELECT count(*) FROM log WHERE timestamp GLOB "
                             "'[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9] [0-9][0-9]:[0-9][0-9]:[0-9][0-9]' AND "
                             "abs(strftime('%s', timestamp) - strftime('%s', 'now', 'localtime')) < 120;");
  EXPECT_EQ(stamps, "8\n");
}

TEST_F(DbLogTest, AFailingInsertDoesNotRecurse) {
  Sql("DROP TABLE log;");
  // The insert fails and reports its SQL error through the log; with
  // verbose on that report comes back to the same target.
  wxLog::SetVerbose(true);
  wxLogError("lost");
  wxLog::SetVerbose(false);
  Sql("CREATE TABLE log (id INTEGER PRIMARY KEY, project_id, scenario_id, iteration, retry_count, timestamp, level, "
      "component, message);");
  wxLogError("kept");
  EXPECT_EQ(Shell("SELECT message FROM log;"), "kept\n");
}

TEST_F(DbLogTest, RecordsFromAWorkerThreadLand) {
  log_->SetContext("Harness", 3, 0, 0, 0);
  // Logged on a worker: buffered by the toolkit, written at the main
  // thread's next flush.
  std::thread buffered([] { wxLogMessage("from a worker, buffered"); });
  buffered.join();
  wxLog::FlushActive();
  // A worker that has the target as its own writes directly.
  core::DBLog* target = log_.get();
  std::thread direct([target] {
    wxLog::SetThreadActiveTarget(target);
    for (int i = 0; i < 20; ++i) wxLogMessage("direct %d", i);
    wxLog::SetThreadActiveTarget(nullptr);
  });
  for (int i = 0; i < 20; ++i) wxLogMessage("main %d", i);
  direct.join();
  EXPECT_EQ(Shell("SELECT count(*) FROM log WHERE project_id = 3 AND message = 'from a worker, buffered';"), "1\n");
  EXPECT_EQ(Shell("SELECT count(*) FROM log WHERE message LIKE 'direct %';"), "20\n");
  EXPECT_EQ(Shell("SELECT count(*) FROM log WHERE message LIKE 'main %';"), "20\n");
}

// A power loss right after a worker's log call: the child process writes
// through its own connection and ends with _exit, so no flush and no
// clean-up runs after the last log call. The sqlcipher shell reads back what
// reached the file.
TEST_F(DbLogTest, AWorkerRecordSurvivesTheProcessEndingRightAfter) {
  log_->SetContext("Harness", 5, 2, 1, 0);
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    if (core::OpenDatabase(installation_.database_path(), installation_.key()) != 0) _exit(2);
    wxLogMessage("main before");
    std::thread worker([] {
      core::WorkerThreadLog thread_log;
      for (int i = 0; i < 3; ++i) wxLogMessage("worker %d", i);
    });
    worker.join();
    wxLogMessage("main after");
    std::thread last([] {
      core::WorkerThreadLog thread_log;
      wxLogError("the last words");
      _exit(0);
    });
    last.join();
    _exit(3);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(Shell("SELECT project_id, scenario_id, iteration, level, message FROM log ORDER BY id;"),
            "5|2|1|3|main before\n"
            "5|2|1|3|worker 0\n"
            "5|2|1|3|worker 1\n"
            "5|2|1|3|worker 2\n"
            "5|2|1|3|main after\n"
            "5|2|1|1|the last words\n");
}

}  // namespace
