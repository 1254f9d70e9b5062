// A run's start and end where the database refuses them: a run is made
// whole or not at all; an end the database refused is noted beside it, and
// the next start tells it from a run cut short, as the end's outcome said
// it would; a run ended without its end is said once, however often its
// clearing is cut short. Read back with the sqlcipher shell.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "controller/autostart.h"
#include "controller/run_end.h"
#include "controller/run_end_mark.h"
#include "controller/run_owner.h"
#include "controller/run_report.h"
#include "core/run_state/run_state.h"
#include "core/texts/message_codes.h"
#include "installed_run_fixture.h"
#include "platform/files.h"
#include "platform/machine_power.h"
#include "support/test_environment.h"
#include "support/test_installation.h"

namespace controller_test {
namespace {

using RunStartEndFaultsTest = InstalledRunTest;

// A run refused by the database at any of its writes leaves nothing: no
// project, the run state as it was.
TEST_F(RunStartEndFaultsTest, ARunRefusedAtItsMakingLeavesNothing) {
  struct Case {
    const char* name;
    const char* away;  // the table the database cannot write
  } cases[] = {
      {"the configuration copies", "sysconfig"},
      {"the settings copies", "settings"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Reinstall();
    const std::string state = StateRows();
    Query(std::string("ALTER TABLE ") + c.away + " RENAME TO away;");
    std::string reason;
    EXPECT_EQ(-1, controller::PrepareNewRun("Lost", {"PR"}, 0, "Test", &reason));
    EXPECT_NE(std::string::npos, reason.find("no such table")) << reason;
    Query(std::string("ALTER TABLE away RENAME TO ") + c.away + ";");
    EXPECT_EQ("0\n", Query("SELECT count(*) FROM project;"));
    EXPECT_EQ(state, StateRows());
    // Whole again, the run is made, with the id the refused one would have had.
    EXPECT_EQ(1, controller::PrepareNewRun("Made", {"PR"}));
    EXPECT_EQ("1|Made|0\n", Query("SELECT id, name, error_number FROM project;"));
  }
}

// The main plan's last row: a run whose place is there reached its plan's end.
constexpr char kPlanEnd[] =
    "UPDATE state SET value = (SELECT max(id) FROM aggregation WHERE id < (SELECT min(id) FROM aggregation WHERE "
    "type IN ('error_begin', 'fatal_begin'))) WHERE key = 'aggregation_id';";

// A run whose end the database refused (status "unknown" as its pick-up
// left it): what its end's outcome says the next start does is what that
// start does. A note beside the database that verifies ends the run, with a
// failure the run could not record, where it claims no success the database
// cannot confirm: a success needs the run's place at its plan's end; before
// it, the note tells of a failure the disk refused (error 2000). A note
// written by hand is refused; without a note that counts the run is one an
// unexpected reboot cut short. A note that cannot be read keeps the run,
// and the note, for a start that can read it.
TEST_F(RunStartEndFaultsTest, TheNextStartDoesWhatTheEndSaid) {
  enum class Note { kNone, kWritten, kByHand, kUnreadable };
  constexpr char kEnds[] =
      "The run's end could not be stored in the database: the next start of the program ends the run";
  constexpr char kReboot[] =
      "The run's end could not be stored in the database: nor noted beside it, and the next start of the program "
      "ends the run as one an unexpected reboot cut short (error 2018), or, when the machine has not booted by then, "
      "as one cut short without a reboot (error 2000)";
  // What kept the run is named: the note, not the database.
  constexpr char kNoteUnread[] =
      "The note of the run's end beside the database could not be read (the disk could not be read): the run is "
      "kept, and the next start of the program that can read it ends the run";
  struct Case {
    const char* name;
    Note note;
    int noted_error;
    bool at_plan_end;
    const char* said;
    controller::RunStart start;
    const char* error;  // error_number|message afterwards ("": none, and no 2018)
    const char* status;
    bool booted = false;  // the machine booted before the next start
  } cases[] = {
      {"noted at the plan's end", Note::kWritten, 0, true, kEnds, controller::RunStart::kFinished, "", "completed"},
      {"noted with a failure the database did not take", Note::kWritten, 2000, false, kEnds,
       controller::RunStart::kFinished, "2000|Failed to store the run's place", "completed"},
      // No success, but the disk's refusal: a failure, never an unplanned
      // reboot.
      {"noted before the plan's end", Note::kWritten, 0, false, kEnds, controller::RunStart::kFinished,
       "2000|The run ended before its plan's end, and the database refused to store its end", "completed"},
      {"written by hand", Note::kByHand, 0, true, kReboot, controller::RunStart::kResume,
       "2000|The run was cut short without a reboot", "unknown"},
      {"not noted", Note::kNone, 0, true, kReboot, controller::RunStart::kResume,
       "2000|The run was cut short without a reboot", "unknown"},
      {"not noted, then booted", Note::kNone, 0, true, kReboot, controller::RunStart::kResume,
       "2018|Error - unexpected reboot", "unknown", true},
      {"unreadable", Note::kUnreadable, 0, true, kNoteUnread, controller::RunStart::kFinished, "", "unknown"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Reinstall();
    const std::string note = installation_->benchmark_dir() + "/Config/run_end_not_stored";
    ASSERT_EQ(1, controller::PrepareNewRun("Ended", {"PR"}));
    if (c.at_plan_end) Query(kPlanEnd);
    switch (c.note) {
      case Note::kNone:
        break;
      case Note::kWritten:
        ASSERT_TRUE(controller::WriteRunEndMark({1, c.noted_error, "Failed to store the run's place"}));
        break;
      case Note::kByHand:
        testing_support::WriteTextFile(note, "1\n0\n\n");
        break;
      case Note::kUnreadable:
        // Every read of it fails as a failing disk's does (EIO).
        ASSERT_EQ(0, ::unlink(note.c_str()));
        ASSERT_EQ(0, ::symlink("/proc/self/mem", note.c_str()));
        break;
    }
    const controller::RunEndOutcome outcome = controller::EndRunAndReadOutcome(1, false);
    EXPECT_FALSE(outcome.cleared);
    EXPECT_EQ(c.said, outcome.text);

    if (c.booted) ASSERT_TRUE(platform::AppendPowerJournal("boot", "").ok());
    const controller::PickedUpRun picked = controller::PickUpRun();
    EXPECT_EQ(c.start, picked.start);
    EXPECT_EQ(1, picked.project_id);
    if (c.note == Note::kUnreadable) {
      EXPECT_FALSE(picked.end_stored);
    }
    EXPECT_EQ(std::string(c.status) + "\n", Query("SELECT value FROM state WHERE key = 'status';"));
    const std::string error = Query("SELECT error_number || '|' || ifnull(error_message, '') FROM project;");
    if (*c.error != '\0') {
      EXPECT_EQ(0u, error.rfind(c.error, 0)) << error;
    } else {
      EXPECT_EQ(std::string::npos, error.find("2018")) << error;
    }
    if (c.start == controller::RunStart::kFinished && c.note == Note::kWritten) {
      EXPECT_EQ("1\n", Query("SELECT end_time IS NOT NULL FROM project;"));
      EXPECT_FALSE(platform::IsRegularFile(note));
    }
    if (c.note == Note::kUnreadable) {
      // Kept as it was: no end, and the note neither replaced nor removed.
      EXPECT_EQ("0\n", Query("SELECT end_time IS NOT NULL FROM project;"));
      struct stat info {};
      EXPECT_EQ(0, ::lstat(note.c_str(), &info));
      EXPECT_TRUE(S_ISLNK(info.st_mode));
    }
  }
}

// The note of the run's end cannot be read when the run's plan has ended:
// it may hold a failure the run could not record, so the run is not
// finished, but its end is stored (the end time, "completed", the report
// due) and the note stays. The run is kept, its outcome naming the note,
// and so is the machine's restart value. A start that still cannot read the
// note keeps the run as it is; the first that can ends the run as its plan
// did, with the failure the note holds, never as one an unexpected reboot
// cut short (2018).
TEST_F(RunStartEndFaultsTest, ANoteThatCannotBeReadAtTheEndCostsNoFinishedRun) {
  struct Case {
    const char* name;
    int noted_error;    // what the note holds once it reads again (0: a blank note)
    const char* error;  // error_number|valid afterwards
  } cases[] = {
      // No timings were recorded: the score fails, as at the run's own end.
      {"a blank note", 0, "2020|0"},
      {"a noted failure", 2000, "2000|0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Reinstall();
    const std::string note = installation_->benchmark_dir() + "/Config/run_end_not_stored";
    ASSERT_EQ(1, controller::PrepareNewRun("Ended", {"PR"}));
    ASSERT_TRUE(controller::WriteAutostart(controller::AutostartCommand("/opt/x", "Vantrel25")));
    Query(kPlanEnd);
    // Every read of it fails as a failing disk's does (EIO).
    ASSERT_EQ(0, ::unlink(note.c_str()));
    ASSERT_EQ(0, ::symlink("/proc/self/mem", note.c_str()));

    EXPECT_FALSE(controller::StoreRunEnd(1));
    EXPECT_EQ("completed|1|0|1\n",
              Query("SELECT (SELECT value FROM state WHERE key = 'status'), end_time IS NOT NULL, error_number, "
                    "(SELECT value FROM settings WHERE project_id = 1 AND name = 'report_due') FROM project;"));
    const controller::RunEndOutcome kept = controller::EndRunAndReadOutcome(1, false);
    EXPECT_FALSE(kept.cleared);
    EXPECT_EQ(core::status::kUnknownControllerError, kept.error_number);
    EXPECT_EQ(0u, kept.text.rfind("The note of the run's end beside the database could not be read", 0)) << kept.text;
    EXPECT_EQ("\"/opt/x/Vantrel25\"", controller::ReadAutostart());

    // Still unreadable: kept as it is.
    const std::string state = StateRows();
    const controller::PickedUpRun unread = controller::PickUpRun();
    EXPECT_EQ(controller::RunStart::kFinished, unread.start);
    EXPECT_FALSE(unread.end_stored);
    EXPECT_EQ(state, StateRows());
    struct stat info {};
    EXPECT_EQ(0, ::lstat(note.c_str(), &info));
    EXPECT_TRUE(S_ISLNK(info.st_mode));

    // Read again: the run ends as its plan did.
    ASSERT_EQ(0, ::unlink(note.c_str()));
    if (c.noted_error > 0) {
      ASSERT_TRUE(controller::WriteRunEndMark({1, c.noted_error, "Failed to store the run's place"}));
    } else {
      ASSERT_TRUE(controller::ReserveRunEndMark());
    }
    const controller::PickedUpRun read = controller::PickUpRun();
    EXPECT_EQ(controller::RunStart::kFinished, read.start);
    EXPECT_TRUE(read.end_stored);
    EXPECT_EQ(std::string(c.error) + "\n", Query("SELECT error_number, valid FROM project;"));
    EXPECT_EQ("0\n", Query("SELECT value FROM settings WHERE project_id = 1 AND name = 'report_due';"));
    if (c.noted_error > 0) {
      EXPECT_FALSE(platform::IsRegularFile(note));
    }
    const controller::RunEndOutcome ended = controller::EndRunAndReadOutcome(1, read.end_stored);
    EXPECT_TRUE(ended.cleared);
    EXPECT_EQ("newrun\n", Query("SELECT value FROM state WHERE key = 'status';"));
    EXPECT_EQ("", controller::ReadAutostart());
  }
}

// A run ended without its end (no report mark) whose clearing did not
// follow (a kill, a read refused between them) is ended again by the next
// start: its text says so once.
TEST_F(RunStartEndFaultsTest, ARunEndedWithoutItsEndSaysSoOnce) {
  ASSERT_EQ(1, controller::PrepareNewRun("Stopped", {"PR"}));
  Query(
      "UPDATE state SET value = 'completed' WHERE key = 'status';"
      "UPDATE project SET error_number = 2012, error_message = 'stopped' WHERE id = 1;");
  for (int start = 0; start < 2; ++start) {
    const controller::PickedUpRun picked = controller::PickUpRun();
    EXPECT_EQ(controller::RunStart::kFinished, picked.start);
    EXPECT_TRUE(picked.end_stored);
  }
  EXPECT_EQ(
      "2012|stopped; The last run did not end as it should: the run stopped without storing its end (a stop, or a "
      "battery run at its threshold); it is ended as failed\n",
      Query("SELECT error_number, error_message FROM project WHERE id = 1;"));
}

}  // namespace
}  // namespace controller_test
