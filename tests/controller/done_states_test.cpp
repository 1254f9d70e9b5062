// The two final states: the done state closes the project (end time,
// scores, score failure, validation, error text, the report) before the
// owner hears of the end; the cancel state only ends the run.

#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <memory>
#include <string>

#include "controller_fixture.h"
#include "core/tables/scores.h"
#include "core/texts/error_message_table.h"
#include "core/texts/message_codes.h"
#include "controller/run_owner.h"
#include "controller/run_report.h"
#include "platform/files.h"
#include "report/report_path.h"
#include "support/immutable_path.h"

namespace controller_test {
namespace {

using namespace controller;

// "YYYY-MM-DD hh:mm:ss" and the shell's line end.
bool IsDateTime(const std::string& text) {
  const std::string form = "dddd-dd-dd dd:dd:dd\n";
  if (text.size() != form.size()) return false;
  for (size_t i = 0; i < form.size(); ++i) {
    if (form[i] == 'd' ? !std::isdigit(static_cast<unsigned char>(text[i])) : text[i] != form[i]) return false;
  }
  return true;
}

const std::vector<PlanRow> kPlan = {{"checkpoint", 0}, {"error_begin", 0}, {"retry", 0}, {"fatal_begin", 0}};

class DoneStateTest : public ControllerTest {
 protected:
  std::string Report() const { return installation_->dir() + "/Home/Desktop/Results/Test project.pdf"; }
  std::string ProjectRow(const std::string& columns) const {
    testing_support::ProcessResult result =
        installation_->Sqlcipher("SELECT " + columns + " FROM project WHERE id = 1;");
    EXPECT_EQ(0, result.exit_code) << result.errors;
    // The shell's first line answers the key pragma.
    return result.output.substr(result.output.rfind('\n', result.output.size() - 2) + 1);
  }
};

TEST_F(DoneStateTest, TheDoneStateClosesTheProjectAndWritesTheReport) {
  WritePlan(kPlan);
  PrepareProject();
  // Each subscenario's calibration is the time of its operations at 1000 ms
  // each: every subscenario scores 1000.
  ASSERT_EQ(0, core::ExecuteSql("UPDATE scenario SET calibration = 1000 * (SELECT count(*) FROM scenario_opid o "
                                "WHERE o.scenario_id = scenario.scenario_id AND o.subscenario_id = "
                                "scenario.subscenario_id) WHERE subscenario_id > 0"));
  Start();
  ASSERT_TRUE(RunToEnd());
  EXPECT_EQ(std::vector<int>({kRunCompleted}), owner_.done);
  EXPECT_EQ(core::kStatusCompleted, core::RunState::Load().status);
  EXPECT_FALSE(controller_->GetChannel()->IsConnected());
  EXPECT_EQ(0, ErrorNumber()) << ErrorMessage();
  EXPECT_NEAR(1000.0, core::Scores::GetOverallPerformance(1), 0.01);
  EXPECT_TRUE(IsDateTime(ProjectRow("end_time"))) << ProjectRow("end_time");

  testing_support::ProcessResult list = testing_support::RunProcess({"pdfdetach", "-list", Report()});
  EXPECT_EQ("1 embedded files\n1: results.xml\n", list.output) << list.errors;
  testing_support::ProcessResult info = testing_support::RunProcess({"pdfinfo", Report()});
  EXPECT_NE(std::string::npos, info.output.find("Test project Results")) << info.output << info.errors;
}

// A run whose project could not be read (-1) has no end that can be
// stored: the writes would change no row and still count as done, and the
// run state would say "completed" over a project without an end.
TEST_F(DoneStateTest, AnEndForAProjectThatCannotBeNamedIsNotStored) {
  WritePlan(kPlan);
  PrepareProject();
  const core::RunStatus status_before = core::RunState::Load().status;
  EXPECT_FALSE(StoreRunEnd(-1));
  EXPECT_EQ(status_before, core::RunState::Load().status);
  EXPECT_EQ("1\n", ProjectRow("end_time IS NULL"));
}

// The report the run wrote is kept with the project under the name it
// took; a report that cannot be written fails the run with its own text and
// leaves nothing under the report's name.
TEST_F(DoneStateTest, TheReportsPathIsKeptAndAFailedReportIsRecorded) {
  struct Case {
    const char* what;
    bool name_taken;       // an earlier report holds the project's name
    bool folder_unusable;  // the results folder takes no file
    std::string kept;      // the path kept; "" for none
    int error;
  } cases[] = {
      {"the name is free", false, false, "/Test project.pdf", 0},
      {"the name is taken", true, false, "/Test project_01.pdf", 0},
      {"the folder takes no file", false, true, "", core::status::kUnknownControllerError},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Restart();
    const std::string results = installation_->dir() + "/Home/Desktop/Results";
    ASSERT_TRUE(platform::MakeDirectories(results).ok());
    if (c.name_taken) testing_support::WriteTextFile(Report(), "an earlier report");
    WritePlan(kPlan);
    PrepareProject();
    std::unique_ptr<testing_support::Immutable> unusable;
    if (c.folder_unusable) {
      unusable = std::make_unique<testing_support::Immutable>(results);
      ASSERT_TRUE(unusable->made());
    }
    Start();
    const bool ended = RunToEnd();
    unusable.reset();
    ASSERT_TRUE(ended);
    EXPECT_EQ(c.error, ErrorNumber()) << ErrorMessage();
    const std::string kept = installation_->Sqlcipher(
        "SELECT value FROM settings WHERE project_id = 1 AND name = 'report_path';").output;
    if (c.kept.empty()) {
      EXPECT_EQ(std::string::npos, kept.find(".pdf")) << kept;
      EXPECT_EQ("Failed to create the report's file in " + results, ErrorMessage());
      EXPECT_FALSE(platform::IsRegularFile(Report()));
    } else {
      EXPECT_NE(std::string::npos, kept.find(results + c.kept + "\n")) << kept;
      testing_support::ProcessResult info = testing_support::RunProcess({"pdfinfo", results + c.kept});
      EXPECT_EQ(0, info.exit_code) << info.errors;
    }
    if (c.name_taken) {
      EXPECT_EQ("an earlier report", testing_support::ReadTextFile(Report()));
    }
    EXPECT_EQ(std::vector<int>({kRunCompleted}), owner_.done);
  }
}

TEST_F(DoneStateTest, ScoresAndErrorsAtTheEnd) {
  struct Case {
    const char* what;
    bool timings;
    bool energy;
    int error_before;
    int expected_error;
    const char* expected_text;
    const char* expected_reason;
  } cases[] = {
      {"no score", false, false, 0, core::status::kScoreFailed, "Failed to generate score", "Error occurred"},
      {"no energy score", true, true, 0, core::status::kScoreFailed, "Failed to generate score", "Error occurred"},
      // An earlier failure keeps its number and gets its text; the score is
      // still computed and the report written.
      {"earlier failure", true, false, core::status::kSendFailed, core::status::kSendFailed, nullptr,
       "Error occurred"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Restart();
    WritePlan(kPlan);
    PrepareProject();
    if (!c.timings) {
      ASSERT_EQ(0, core::ExecuteSql("DELETE FROM measure_performance"));
    }
    if (c.energy) {
      ASSERT_EQ(0, core::ExecuteSql("UPDATE project SET energy_test = 1 WHERE id = 1"));
    }
    if (c.error_before != 0) {
      ASSERT_EQ(0, core::Project::SetError(1, c.error_before, ""));
    }
    Start();
    ASSERT_TRUE(RunToEnd());
    EXPECT_EQ(c.expected_error, ErrorNumber());
    const std::string expected_text =
        c.expected_text != nullptr ? c.expected_text : core::ErrorMessageTable().GetText(c.expected_error);
    EXPECT_FALSE(expected_text.empty());
    EXPECT_EQ(expected_text, ErrorMessage());
    EXPECT_EQ("0|" + std::string(c.expected_reason) + "\n", ProjectRow("valid, valid_desc"));
    EXPECT_EQ(c.timings, core::Scores::GetOverallPerformance(1) > 0);
    EXPECT_TRUE(platform::IsRegularFile(Report()));
  }
}

// The end is stored at once or not at all: when the database refuses the
// run status "completed" (a trigger stands for a disk that takes no more),
// neither the end time nor the report's due mark is kept, no report is
// written, and the run is still going as far as the database knows, so
// that its next start ends it again; the owner learns that the end was not
// stored.
TEST_F(DoneStateTest, AnEndTheDatabaseCannotStoreWritesNothing) {
  WritePlan(kPlan);
  PrepareProject();
  ASSERT_EQ(0, core::ExecuteSql("CREATE TRIGGER refuse BEFORE UPDATE ON state WHEN NEW.value = 'completed' "
                                "BEGIN SELECT RAISE(ABORT, 'database or disk is full'); END"));
  Start();
  ASSERT_TRUE(RunToEnd());
  EXPECT_EQ(std::vector<int>({kRunEndNotStored}), owner_.done);
  EXPECT_EQ("|0|unknown|none|-1.0\n",
            ProjectRow("end_time, error_number, (SELECT value FROM state WHERE key = 'status'), "
                       "(SELECT ifnull(max(value), 'none') FROM settings WHERE project_id = 1 AND name = 'report_due'), "
                       "(SELECT ifnull(max(score), -1.0) FROM scores WHERE project_id = 1)"));
  EXPECT_FALSE(platform::IsRegularFile(Report()));
}

// A start that finds the run's end stored but not finished finishes it
// once; when that start died too, the next one gives the report up.
TEST_F(DoneStateTest, AStartFinishesADueReportOnceAndThenGivesItUp) {
  struct Case {
    const char* what;
    report::ReportDue due;
    int error;
    bool report;
  } cases[] = {
      {"nothing due", report::ReportDue::kNo, 0, false},
      {"due", report::ReportDue::kDue, 0, true},
      {"retried by a start that died", report::ReportDue::kRetried, core::status::kUnknownControllerError, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Restart();
    WritePlan(kPlan);
    PrepareProject();
    ASSERT_EQ(0, report::SetReportDue(1, c.due));
    ASSERT_EQ(0, core::RunState::SaveStatus(core::kStatusCompleted));
    const PickedUpRun picked = PickUpRun();
    EXPECT_EQ(RunStart::kFinished, picked.start);
    EXPECT_EQ(c.error, ErrorNumber()) << ErrorMessage();
    if (c.error != 0) {
      EXPECT_EQ("The report could not be written: the program ended while writing it, at the run's end and again "
                "at the next start",
                ErrorMessage());
    }
    EXPECT_EQ(c.report, platform::IsRegularFile(Report()));
    EXPECT_EQ(c.report ? Report() : std::string(), report::StoredReportPath(1));
    EXPECT_EQ(report::ReportDue::kNo, report::GetReportDue(1));
  }
}

// Closing the project is all or none, and stops at the first write the
// database takes back: a write that rolls the whole transaction back (a
// trigger stands for a full journal) leaves no later write of the end
// (validity, its reason, an error text) standing on its own outside the
// transaction. Refused at every try, the run is no failure of its own: no
// report is written, nothing is recorded, and the report stays due, so that
// the start after the disk answers again finishes the run whole from its
// measured rows.
TEST_F(DoneStateTest, ClosingTheProjectStopsAtTheFirstWriteTheDatabaseTakesBack) {
  struct Case {
    const char* what;
    const char* trigger;
  } cases[] = {
      // The score rows in the order the end writes them: the first of an
      // iteration, a scenario's iteration score, its mean, a subscenario's
      // mean, the overall score.
      {"the first iteration row",
       "CREATE TRIGGER take_back BEFORE INSERT ON scores WHEN NEW.iteration = 1 AND NEW.subscenario_id > 0 "
       "BEGIN SELECT RAISE(ROLLBACK, 'database or disk is full'); END"},
      {"a scenario's iteration score",
       "CREATE TRIGGER take_back BEFORE INSERT ON scores WHEN NEW.iteration = 1 AND NEW.subscenario_id = 0 "
       "BEGIN SELECT RAISE(ROLLBACK, 'database or disk is full'); END"},
      {"a scenario's mean",
       "CREATE TRIGGER take_back BEFORE INSERT ON scores WHEN NEW.scenario_score = 1 "
       "BEGIN SELECT RAISE(ROLLBACK, 'database or disk is full'); END"},
      {"a subscenario's mean",
       "CREATE TRIGGER take_back BEFORE INSERT ON scores WHEN NEW.iteration IS NULL AND NEW.subscenario_id > 0 "
       "BEGIN SELECT RAISE(ROLLBACK, 'database or disk is full'); END"},
      {"the overall score",
       "CREATE TRIGGER take_back BEFORE INSERT ON scores WHEN NEW.overall_score = 1 "
       "BEGIN SELECT RAISE(ROLLBACK, 'database or disk is full'); END"},
      // One write refused, the transaction left standing: the rows before it
      // go all the same.
      {"a subscenario's mean refused alone",
       "CREATE TRIGGER take_back BEFORE INSERT ON scores WHEN NEW.iteration IS NULL AND NEW.subscenario_id > 0 "
       "BEGIN SELECT RAISE(ABORT, 'database or disk is full'); END"},
      {"the validity",
       "CREATE TRIGGER take_back BEFORE UPDATE OF valid ON project "
       "BEGIN SELECT RAISE(ROLLBACK, 'database or disk is full'); END"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Restart();
    WritePlan(kPlan);
    PrepareProject();
    // Every score computes (as in the test above): each write is reached.
    ASSERT_EQ(0, core::ExecuteSql("UPDATE scenario SET calibration = 1000 * (SELECT count(*) FROM scenario_opid o "
                                  "WHERE o.scenario_id = scenario.scenario_id AND o.subscenario_id = "
                                  "scenario.subscenario_id) WHERE subscenario_id > 0"));
    ASSERT_EQ(0, core::ExecuteSql(c.trigger));
    Start();
    ASSERT_TRUE(RunToEnd());
    EXPECT_EQ(std::vector<int>({kRunEndNotStored}), owner_.done);
    EXPECT_EQ("0|none|0\n", ProjectRow("valid, ifnull(valid_desc, 'none'), "
                                       "(SELECT count(*) FROM scores WHERE project_id = 1)"));
    EXPECT_EQ(0, ErrorNumber()) << ErrorMessage();
    EXPECT_EQ(core::kStatusCompleted, core::RunState::Load().status);
    EXPECT_EQ(report::ReportDue::kDue, report::GetReportDue(1));
    EXPECT_FALSE(platform::IsRegularFile(Report()));

    // The disk answers again: the next start finishes the run whole.
    ASSERT_EQ(0, core::ExecuteSql("DROP TRIGGER take_back"));
    EXPECT_EQ(DueReport::kFinished, FinishDueReport(1));
    EXPECT_EQ("1\n", ProjectRow("(SELECT count(*) > 0 FROM scores WHERE project_id = 1)"));
    EXPECT_EQ(0, ErrorNumber()) << ErrorMessage();
    EXPECT_TRUE(platform::IsRegularFile(Report()));
    EXPECT_EQ(report::ReportDue::kNo, report::GetReportDue(1));
  }
}

// A write of the end's scores that the database refuses once (a passing
// disk error) costs the run nothing: closing the project is tried again, and
// the run ends whole, its report written. The refusal is a trigger that
// takes the whole transaction back at the overall score while the changes
// made since the end began (total_changes(), which a rollback does not take
// back) are fewer than twice the score rows the try has written: so it is
// at the first try and no more.
TEST_F(DoneStateTest, AScoreWriteRefusedOnceIsTriedAgain) {
  WritePlan(kPlan);
  PrepareProject();
  ASSERT_EQ(0, core::ExecuteSql("UPDATE scenario SET calibration = 1000 * (SELECT count(*) FROM scenario_opid o "
                                "WHERE o.scenario_id = scenario.scenario_id AND o.subscenario_id = "
                                "scenario.subscenario_id) WHERE subscenario_id > 0"));
  ASSERT_TRUE(StoreRunEnd(1));
  ASSERT_EQ(0, core::ExecuteSql("CREATE TABLE end_began (changes INTEGER)"));
  ASSERT_EQ(0, core::ExecuteSql("CREATE TRIGGER take_back_once BEFORE INSERT ON scores WHEN NEW.overall_score = 1 "
                                "AND total_changes() - (SELECT changes FROM end_began) < "
                                "2 * (SELECT count(*) FROM scores WHERE project_id = NEW.project_id) "
                                "BEGIN SELECT RAISE(ROLLBACK, 'disk I/O error'); END"));
  // The count once this row is written: the end begins there.
  ASSERT_EQ(0, core::ExecuteSql("INSERT INTO end_began VALUES (total_changes() + 1)"));
  const std::uint64_t refused_before = core::FailedStatementCount();
  EXPECT_TRUE(FinishRun(1));
  EXPECT_LT(refused_before, core::FailedStatementCount()) << "the score's write was never refused";
  EXPECT_EQ(0, ErrorNumber()) << ErrorMessage();
  EXPECT_EQ("1|1\n",
            ProjectRow("valid, (SELECT count(*) > 0 FROM scores WHERE project_id = 1 AND overall_score = 1)"));
  EXPECT_TRUE(platform::IsRegularFile(Report()));
  EXPECT_EQ(report::ReportDue::kNo, report::GetReportDue(1));
}

// A start that finds the run ended reads its project and the report's mark
// before it acts: a project that is not there, a mark that is missing or
// holds no known value are an end never stored (the start ends it as
// failed); marks that cannot be read keep the run for a start that can.
// Neither is "nothing due": nothing is written, no report is made.
TEST_F(DoneStateTest, AFinishedRunWhoseProjectOrMarkCannotBeReadIsNoSuccess) {
  struct Case {
    const char* what;
    int project_id;
    const char* damage;
    const char* repair;
    controller::DueReport answer;
  } cases[] = {
      {"a project that is not there", 999, "", "", controller::DueReport::kNoEnd},
      {"no mark", 1, "DELETE FROM settings WHERE project_id = 1 AND name = 'report_due'", "",
       controller::DueReport::kNoEnd},
      {"a mark of no known value", 1, "UPDATE settings SET value = 'yes' WHERE project_id = 1 AND name = 'report_due'",
       "", controller::DueReport::kNoEnd},
      {"marks that cannot be read", 1, "ALTER TABLE settings RENAME TO settings_away",
       "ALTER TABLE settings_away RENAME TO settings", controller::DueReport::kKept},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Restart();
    WritePlan(kPlan);
    PrepareProject();
    ASSERT_EQ(0, report::SetReportDue(1, report::ReportDue::kDue));
    ASSERT_EQ(0, core::RunState::SaveStatus(core::kStatusCompleted));
    if (*c.damage != '\0') ASSERT_EQ(0, core::ExecuteSql(c.damage));
    EXPECT_EQ(c.answer, FinishDueReport(c.project_id));
    if (*c.repair != '\0') ASSERT_EQ(0, core::ExecuteSql(c.repair));
    EXPECT_EQ(0, ErrorNumber()) << ErrorMessage();
    EXPECT_FALSE(platform::IsRegularFile(Report()));
    EXPECT_EQ("", report::StoredReportPath(1));
    EXPECT_EQ(core::kStatusCompleted, core::RunState::Load().status);
  }
}

TEST_F(DoneStateTest, TheCancelStateOnlyEndsTheRun) {
  WritePlan(kPlan);
  PrepareProject();
  ASSERT_TRUE(controller_->Init());
  ASSERT_EQ(kCancelStateId, controller_->Transition(kToCancel));
  EXPECT_EQ(std::vector<int>({kReadyStateId, kDoneStateId}), owner_.states);
  Pump();
  EXPECT_EQ(std::vector<int>({kRunCancelled}), owner_.done);
  EXPECT_EQ(core::kStatusCompleted, core::RunState::Load().status);
  EXPECT_EQ("|0|-1.0\n", ProjectRow("end_time, error_number, "
                                      "(SELECT ifnull(max(score), -1.0) FROM scores WHERE project_id = 1)"));
  EXPECT_FALSE(platform::IsRegularFile(Report()));
  // A channel closed already closes again without harm.
  controller_->GetChannel()->Disconnect();
  EXPECT_FALSE(controller_->GetChannel()->IsConnected());
}

}  // namespace
}  // namespace controller_test
