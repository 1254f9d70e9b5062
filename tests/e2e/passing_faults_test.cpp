// A disk that fails at one point of the start that resumes a run after its
// reboot, or of the run's first start (through the failing-writes or the
// file-fault shim, preloaded into that start): a passing fault costs the
// run nothing, and an end the database refused for good is ended by the
// next start as what it was, a finished plan, never as a run an unexpected
// reboot cut short. A run refused at its making leaves nothing behind.
// Judged by the sqlcipher shell, the Results folder, the machine's dump and
// standard error.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "whole_run.h"

namespace e2e {
namespace {

std::string Program() { return testing_support::BinDir() + "/Vantrel25"; }
std::string FailingWritesShim() { return testing_support::TestsDir() + "/libvantrel_failing_writes_shim.so"; }
std::string FileFaultShim() { return testing_support::TestsDir() + "/libvantrel_file_fault_shim.so"; }

std::vector<std::string> DemoReports() {
  std::vector<std::string> names;
  for (const std::string& name : Names(ResultsFolder())) {
    if (name.rfind("Demo", 0) == 0) names.push_back(name);
  }
  return names;
}

// The fault of the start that resumes the run after its reboot (or of the
// run's first start, up to its reboot).
struct Fault {
  const char* name;
  // "writes": the failing-writes shim; "file": the file-fault shim; "look":
  // the file-fault shim's sweep mode, which also refuses a stat
  const char* shim;
  const char* at;  // the statement (writes) or the call on the file (file, look) it comes at
  const char* errno_name;
  const char* reads;  // writes: "only" when a read alone is refused
  bool once;          // writes: only the first call that would fail does
  bool ends_the_run;  // the faulted start ends the run itself; else the next start does
  bool first_start;   // the fault is the run's first start's
  const char* file = "";  // file: what the file's path ends with ("": the database, "-journal" its journal); look: its pattern
  const char* call = "read";  // file, look: the call refused
  const char* program = "";   // file: the one program the fault is met in (each of its processes), and must be
};

const Fault kFaults[] = {
    // The end's store (end time, "completed", report due) refused once: tried again.
    {"AWriteOfTheEndsStoreRefusedOnce", "writes", "SET value = 'completed' WHERE key = 'status'", "EIO", "", true, true,
     false},
    {"AFullDiskOnceAtTheEndsStore", "writes", "SET value = 'completed' WHERE key = 'status'", "ENOSPC", "", true, true,
     false},
    // Refused for good: noted beside the database, stored by the next start.
    {"WritesRefusedForGoodFromTheEndsStore", "writes", "SET value = 'completed' WHERE key = 'status'", "EIO", "", false,
     false, false},
    // A read refused once inside a step of the plan (the run state's save
    // as the iterations end): the step is stored at its next try.
    {"AReadRefusedOnceInAStepOfThePlan", "writes", "SET value = '0' WHERE key = 'is_iteration'", "EIO", "only", true,
     true, true},
    // A read of the plan refused once at its last row (its type, read right
    // after its scenario): read again, never an unknown request (2002).
    {"AReadOfThePlansLastRowRefusedOnce", "writes", "SELECT scenario_id FROM 'aggregation' WHERE id = 29", "EIO",
     "only", true, true, false},
    // The database file's second read refused once as it opens: no damage.
    {"TheOpensSecondReadRefusedOnce", "file", "2", "EIO", "", true, true, false},
    // A read of another file refused once is read again: never an empty
    // registry written back without the restart value, never a secrets
    // file taken for a broken installation.
    {"AReadOfTheRegistryRefusedOnceAsTheRunIsMade", "file", "7", "EIO", "", true, true, true,
     "/registry/HKEY_LOCAL_MACHINE.reg"},
    {"AReadOfTheSecretsRefusedOnceAtTheBoot", "file", "1", "EIO", "", true, true, false, "/Config/secrets"},
    // A write of the registry refused once as the machine is put back: the
    // change is made again, and the restart value goes.
    {"AWriteOfTheRegistryRefusedOnceAsTheRunEnds", "file", "1", "EIO", "", true, true, false,
     "/registry/HKEY_LOCAL_MACHINE.reg", "write"},
    // A file the program makes for itself, its write, open or move refused
    // once (in each process that makes one): made again, whole.
    {"AWriteOfTheResultsXmlRefusedOnceAtTheBoot", "file", "1", "EIO", "", true, true, false, "/vantrel-results-",
     "write"},
    {"TheResultsXmlFoldersOpenRefusedOnceAtTheBoot", "file", "1", "EIO", "", true, true, false, "/vantrel-results-",
     "open"},
    {"TheResultsXmlsOpenRefusedOnceAtTheBoot", "file", "2", "EIO", "", true, true, false, "/vantrel-results-",
     "open"},
    {"TheResultsXmlsMoveRefusedOnceAtTheBoot", "file", "1", "ENOSPC", "", true, true, false, "/vantrel-results-",
     "move"},
    {"AWriteOfADecryptedWorkloadFileRefusedOnce", "file", "1", "EIO", "", true, true, true, ".decrypting-", "write"},
    {"TheMoveOfADecryptedWorkloadFileRefusedOnce", "file", "1", "EIO", "", true, true, true, ".decrypting-", "move"},
    {"AWriteOfTheLoggersRunFileRefusedOnce", "file", "1", "ENOSPC", "", true, true, true, "/Config/penwick_run",
     "write"},
    {"TheMoveOfTheLoggersRunFileRefusedOnce", "file", "1", "EIO", "", true, true, true, "/Config/penwick_run", "move"},
    {"AWriteOfTheSamplersPidFileRefusedOnce", "file", "1", "EIO", "", true, true, true, "/PowerMeters/Sessions/",
     "write"},
    {"AWriteOfTheSamplersResultRefusedOnce", "file", "2", "EIO", "", true, true, true, "/PowerMeters/Sessions/",
     "write"},
    // A call of the logger's front end or of the meter's tool on the
    // database refused once in each of their processes (a flush, the
    // journal's removal at the commit, a write of the journal, a lock):
    // the row is written again, once.
    {"TheLoggersFlushOfTheDatabaseRefusedOnce", "file", "1", "EIO", "", true, true, true, "", "fsync", "penwick"},
    {"TheLoggersJournalRemovalRefusedOnce", "file", "1", "EIO", "", true, true, true, "-journal", "unlink",
     "penwick"},
    {"TheLoggersLockRefusedOnce", "file", "1", "ENOLCK", "", true, true, true, "", "fcntl", "penwick"},
    {"TheLoggersJournalFullOnce", "file", "1", "ENOSPC", "", true, true, true, "-journal", "write", "penwick"},
    {"TheMetersFlushOfTheDatabaseRefusedOnce", "file", "1", "EIO", "", true, true, true, "", "fsync", "ampwell"},
    {"TheMetersJournalRemovalRefusedOnce", "file", "1", "EIO", "", true, true, true, "-journal", "unlink",
     "ampwell"},
    {"TheMetersJournalFullOnce", "file", "1", "ENOSPC", "", true, true, true, "-journal", "write", "ampwell"},
    // The meter's session folder refused once: made again.
    {"TheMetersSessionFolderRefusedOnce", "file", "1", "EIO", "", true, true, true, "/PowerMeters/Sessions/", "mkdir",
     "ampwell"},
    // The system information tool's report file refused once: written again.
    {"TheSystemReportsOpenRefusedOnce", "file", "1", "EIO", "", true, true, true, "/DEMO", "open",
     "vantrel-msinfo32"},
    {"TheSystemReportsWriteRefusedOnce", "file", "1", "EIO", "", true, true, true, "/DEMO", "write",
     "vantrel-msinfo32"},
    // The Results folder refused once at the boot: made again.
    {"TheResultsFolderRefusedOnceAtTheBoot", "file", "1", "EIO", "", true, true, false, "/Results", "mkdir",
     "Vantrel25"},
    // The look at whether the report's name is free, refused once: asked
    // again, never a report given up (2000).
    {"TheLookAtTheReportsNameRefusedOnceAtTheBoot", "look", "1", "EIO", "", true, true, false, "*/Demo.pdf", "stat"},
};

class PassingFaultTest : public ::testing::TestWithParam<Fault> {};

TEST_P(PassingFaultTest, TheRunEndsAsWhatItWas) {
  const Fault& fault = GetParam();
  WholeRun run;
  const Before before = Look(run);
  std::vector<std::string> shim;
  const std::string database = run.installation().database_path();
  const testing_support::TempDir notes;
  const std::string fired = notes.File("fired");
  if (std::string(fault.shim) == "look") {
    // The count of the calls, shared by the program's processes.
    const std::string counter = notes.File("counter");
    testing_support::WriteTextFile(counter, std::string(8, '\0'));
    shim = {"LD_PRELOAD=" + FileFaultShim(), "VANTREL_SWEEP_PROGRAM=Vantrel25",
            std::string("VANTREL_SWEEP_PATTERN=") + fault.file, std::string("VANTREL_SWEEP_CALL=") + fault.call,
            std::string("VANTREL_SWEEP_AT=") + fault.at, "VANTREL_SWEEP_COUNTER=" + counter,
            "VANTREL_SWEEP_FIRED=" + fired};
  } else if (std::string(fault.shim) == "writes") {
    shim = {"LD_PRELOAD=" + FailingWritesShim(), "VANTREL_FAIL_DATABASE=" + database,
            std::string("VANTREL_FAIL_WRITES_FROM_SQL=") + fault.at,
            std::string("VANTREL_FAIL_ERRNO=") + fault.errno_name};
    if (*fault.reads != '\0') shim.push_back(std::string("VANTREL_FAIL_READS=") + fault.reads);
    if (fault.once) shim.push_back("VANTREL_FAIL_ONCE=1");
  } else {
    const std::string file = *fault.file == '\0'                      ? database
                             : std::string(fault.file) == "-journal" ? database + fault.file
                                                                     : std::string(fault.file);
    shim = {"LD_PRELOAD=" + FileFaultShim(), "VANTREL_FAULT_PATH=" + file,
            std::string("VANTREL_FAULT_CALL=") + fault.call,
            std::string("VANTREL_FAULT_ERRNO=") + fault.errno_name, std::string("VANTREL_FAULT_AT=") + fault.at};
    if (*fault.program != '\0') {
      shim.push_back(std::string("VANTREL_FAULT_PROGRAM=") + fault.program);
      shim.push_back("VANTREL_FAULT_FIRED=" + fired);
    }
  }
  const std::vector<std::string> none;
  const Ending first = run.Wait(run.StartCommand({Program(), "-p", "Demo"}, fault.first_start ? shim : none));
  ASSERT_EQ(0, first.exit_code) << run.Output();
  ASSERT_EQ("resume", run.State("status")) << run.Output();
  Ending faulted;
  if (fault.first_start) {
    // The machine's boot starts the run again, through the restart value
    // the first start wrote.
    const testing_support::ProcessResult boot = run.Boot();
    faulted.exit_code = boot.exit_code;
    EXPECT_EQ(1, run.PowerRequests("boot")) << run.Output();
  } else {
    faulted = run.Wait(run.StartCommand({Program()}, shim));
  }
  EXPECT_EQ(0, faulted.signal) << run.Output();
  if (std::string(fault.shim) == "look" || *fault.program != '\0') {
    EXPECT_NE("", testing_support::ReadTextFile(fired)) << "the fault was not met\n" << run.Output();
  }
  const std::string errors = testing_support::ReadTextFile(run.installation().dir() + "/program.err");
  EXPECT_EQ(std::string::npos, errors.find("reinstall")) << errors;
  EXPECT_EQ(std::string::npos, errors.find("not a database")) << errors;
  EXPECT_EQ(std::string::npos, errors.find("no such savepoint")) << errors;
  if (fault.ends_the_run) {
    EXPECT_EQ(0, faulted.exit_code) << run.Output();
  } else {
    EXPECT_NE(0, faulted.exit_code) << run.Output();
    ASSERT_NE("newrun", run.State("status")) << run.Output();
    EXPECT_EQ(std::vector<std::string>(), DemoReports());
    // The database whole again: the next start ends the finished run.
    const Ending next = run.Wait(run.StartCommand({Program()}, {}));
    EXPECT_EQ(0, next.signal) << run.Output();
    EXPECT_EQ(0, next.exit_code) << run.Output();
  }
  EXPECT_EQ("newrun", run.State("status")) << run.Output();
  EXPECT_EQ(std::vector<std::string>({"0|1|1"}),
            run.Lines("SELECT error_number, valid, end_time IS NOT NULL FROM project WHERE id = 1;"))
      << run.Output();
  // The plan ran once: one system description, one reboot, and one
  // report, recorded.
  EXPECT_EQ(std::vector<std::string>({"1"}), run.Lines("SELECT count(*) FROM sysinfo WHERE project_id = 1;"));
  EXPECT_EQ(1, run.PowerRequests("reboot"));
  EXPECT_EQ(std::vector<std::string>({"Demo.pdf"}), DemoReports()) << run.Output();
  EXPECT_EQ(std::vector<std::string>({ResultsFolder() + "/Demo.pdf"}),
            run.Lines("SELECT value FROM settings WHERE project_id = 1 AND name = 'report_path';"));
  ExpectAsBefore(run, before);
  EXPECT_EQ(std::vector<std::string>(), run.LiveProcesses());
}

INSTANTIATE_TEST_SUITE_P(ResumedStart, PassingFaultTest, ::testing::ValuesIn(kFaults),
                         [](const ::testing::TestParamInfo<Fault>& info) { return std::string(info.param.name); });

// Every write of the database refused from the plan's reboot row on, in the
// run's first start: the reboot is not asked for (its "resume" cannot be
// stored), and the run ends with its failure noted beside the database,
// kept for the next start with its restart value. That start reads the note
// once: every later read of it refused (from its third) costs nothing. It
// records the run as the disk's failure (2000, the run's place not stored),
// never as one an unexpected reboot cut short (2018), and ends it.
TEST(MidPlanRefusalTest, TheNextStartRecordsTheDiskNotAnUnexpectedReboot) {
  WholeRun run;
  const Before before = Look(run);
  const Ending refused = run.Wait(run.StartCommand(
      {Program(), "-p", "Demo"},
      {"LD_PRELOAD=" + FailingWritesShim(), "VANTREL_FAIL_DATABASE=" + run.installation().database_path(),
       "VANTREL_FAIL_WRITES_FROM_SQL=SET value = '28' WHERE key = 'aggregation_id'"}));
  EXPECT_EQ(0, refused.signal) << run.Output();
  EXPECT_NE(0, refused.exit_code) << run.Output();
  ASSERT_NE("newrun", run.State("status")) << run.Output();
  EXPECT_EQ(0, run.PowerRequests("reboot"));
  EXPECT_NE(std::string::npos, run.MachineDump().find("StartVantrel")) << "the kept run lost its restart value";

  const Ending next = run.Wait(run.StartCommand(
      {Program()}, {"LD_PRELOAD=" + FileFaultShim(), "VANTREL_FAULT_PATH=/Config/run_end_not_stored",
                    "VANTREL_FAULT_CALL=read", "VANTREL_FAULT_AT=3", "VANTREL_FAULT_ONWARD=1",
                    "VANTREL_FAULT_ERRNO=EIO"}));
  EXPECT_EQ(0, next.signal) << run.Output();
  EXPECT_NE(0, next.exit_code) << run.Output();
  EXPECT_EQ("newrun", run.State("status")) << run.Output();
  const std::vector<std::string> outcome =
      run.Lines("SELECT error_number, valid, end_time IS NOT NULL, error_message FROM project WHERE id = 1;");
  ASSERT_EQ(1u, outcome.size()) << run.Output();
  EXPECT_EQ(0u, outcome[0].rfind("2000|0|1|Failed to store the run's place in the database", 0)) << outcome[0];
  ExpectAsBefore(run, before);
  EXPECT_EQ(std::vector<std::string>(), run.LiveProcesses());
}

// Writes refused for good from the new project's row on: every try of
// making the run is refused, and the run is not made. Nothing runs, the
// machine is untouched (no restart value), standard error names the
// database, and no project is left to read as a success. (One refusal
// there passes: the next try makes the run whole.)
TEST(RunMakingRefusedTest, NothingRunsAndNothingIsLeft) {
  WholeRun run;
  const Before before = Look(run);
  const Ending refused = run.Wait(run.StartCommand(
      {Program(), "-p", "Lost", "-i", "1"},
      {"LD_PRELOAD=" + FailingWritesShim(), "VANTREL_FAIL_DATABASE=" + run.installation().database_path(),
       "VANTREL_FAIL_WRITES_FROM_SQL=INSERT INTO 'project'"}));
  EXPECT_EQ(0, refused.signal) << run.Output();
  EXPECT_NE(0, refused.exit_code) << run.Output();
  const std::string errors = testing_support::ReadTextFile(run.installation().dir() + "/program.err");
  EXPECT_NE(std::string::npos, errors.find("The run could not be stored in the database (")) << errors;
  EXPECT_EQ(std::vector<std::string>({"0"}), run.Lines("SELECT count(*) FROM project;"));
  EXPECT_EQ("newrun", run.State("status"));
  EXPECT_EQ(0, run.PowerRequests("reboot"));
  ExpectAsBefore(run, before);
  EXPECT_EQ(std::vector<std::string>(), run.LiveProcesses());
}

}  // namespace
}  // namespace e2e
