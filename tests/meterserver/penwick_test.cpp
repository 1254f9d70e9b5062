// The stand-in logger: Config as the program calls it, and the front end with
// which shell workload scripts record their timings and failures.

#include <dlfcn.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

#include "penwick_run.h"
#include "platform/files.h"
#include "platform/secrets.h"
#include "support/process.h"
#include "support/test_environment.h"
#include "support/test_installation.h"

#include <gtest/gtest.h>

namespace {

using testing_support::ProcessResult;
using ConfigFunction = bool (*)(const char*, const char*, int32_t, int32_t, int32_t, int32_t);

class PenwickTest : public ::testing::Test {
 protected:
  void SetUp() override {
    library_.reset(::dlopen((testing_support::BinDir() + "/Penwick.so").c_str(), RTLD_NOW | RTLD_LOCAL));
    ASSERT_NE(library_, nullptr) << ::dlerror();
    config_ = reinterpret_cast<ConfigFunction>(::dlsym(library_.get(), "Config"));
    ASSERT_NE(config_, nullptr);
    platform::Secrets secrets;
    ASSERT_TRUE(platform::Secrets::Load(&secrets).ok());
    token_ = secrets.Get(platform::secret::kLibraryToken);
  }

  ProcessResult Penwick(std::vector<std::string> args) const {
    args.insert(args.begin(), testing_support::BinDir() + "/penwick");
    return testing_support::RunProcess(args);
  }

  // The environment under which the database file takes no write once the
  // connection is open, as a full disk would: SQLite then says "database or
  // disk is full". The shim is not sanitized, so it may not come first.
  std::vector<std::string> FullDatabaseEnvironment() const {
    const char* asan = std::getenv("ASAN_OPTIONS");
    return {"LD_PRELOAD=" + testing_support::TestsDir() + "/libvantrel_failing_writes_shim.so",
            "VANTREL_FAIL_DATABASE=" + installation_.database_path(), "VANTREL_FAIL_WRITES_FROM_SQL=sqlite_master",
            "VANTREL_FAIL_ERRNO=ENOSPC",
            std::string("ASAN_OPTIONS=") + (asan != nullptr ? asan : "") + ":verify_asan_link_order=0"};
  }

  ProcessResult PenwickOnAFullDatabase(const std::vector<std::string>& args) const {
    std::vector<std::string> argv = {"env"};
    for (const std::string& setting : FullDatabaseEnvironment()) argv.push_back(setting);
    argv.push_back(testing_support::BinDir() + "/penwick");
    argv.insert(argv.end(), args.begin(), args.end());
    return testing_support::RunProcess(argv);
  }

  std::string Sql(const std::string& sql) const {
    ProcessResult result = installation_.Sqlcipher(sql);
    EXPECT_EQ(result.exit_code, 0) << result.errors;
    return result.output;
  }

  struct Closer {
    void operator()(void* handle) const { ::dlclose(handle); }
  };
  testing_support::TestInstallation installation_;
  std::unique_ptr<void, Closer> library_;
  ConfigFunction config_ = nullptr;
  std::string token_;
};

TEST_F(PenwickTest, ConfigRefusesAWrongTokenAndStoresNothing) {
  std::string wrong = token_;
  wrong[31] = wrong[31] == '0' ? '1' : '0';
  EXPECT_FALSE(config_(wrong.c_str(), installation_.database_path().c_str(), 1, 2, 3, 4));
  EXPECT_FALSE(config_(token_.substr(0, 31).c_str(), installation_.database_path().c_str(), 1, 2, 3, 4));
  EXPECT_FALSE(config_(token_.c_str(), "", 1, 2, 3, 4));
  EXPECT_FALSE(platform::IsRegularFile(penwick::RunFilePath()));
  const ProcessResult unconfigured = Penwick({"time", "1", "5"});
  EXPECT_EQ(unconfigured.exit_code, 1);
  EXPECT_EQ(unconfigured.errors.rfind("penwick: no run configured", 0), 0u) << unconfigured.errors;
}

TEST_F(PenwickTest, RecordsTimingsAndErrorsUnderTheConfiguredRun) {
  ASSERT_TRUE(config_(token_.c_str(), installation_.database_path().c_str(), 11, 22, 3, 1));
  struct stat st;
  ASSERT_EQ(::stat(penwick::RunFilePath().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);

  EXPECT_EQ(Penwick({"time", "101", "1250"}).exit_code, 0);
  EXPECT_EQ(Penwick({"run", "102", "--", "/bin/sh", "-c", "exit 0"}).exit_code, 0);
  // A failed command, asked three times, passes its status on, says so and
  // records no timing.
  const ProcessResult failed = Penwick({"run", "103", "--", "/bin/sh", "-c", "exit 7"});
  EXPECT_EQ(failed.exit_code, 7);
  EXPECT_EQ(failed.errors,
            "penwick: /bin/sh ended with status 7; running it again\n"
            "penwick: /bin/sh ended with status 7; running it again\n"
            "penwick: /bin/sh ended with status 7; no timing recorded\n");
  const ProcessResult false_command = Penwick({"run", "104", "--", "false"});
  EXPECT_EQ(false_command.exit_code, 1);
  EXPECT_NE(false_command.errors.find("penwick: false ended with status 1; no timing recorded\n"), std::string::npos);
  EXPECT_EQ(Penwick({"error", "3000", "can't open 'file'"}).exit_code, 0);

  EXPECT_EQ(Sql("SELECT project_id, scenario_id, iteration, retry_count, opid, measurement > 0, length(timestamp) "
                "FROM measure_performance ORDER BY opid;"),
            "11|22|3|1|101|1|19\n11|22|3|1|102|1|19\n");
  EXPECT_EQ(Sql("SELECT measurement FROM measure_performance WHERE opid = 101;"), "1250\n");
  EXPECT_EQ(Sql("SELECT project_id, scenario_id, iteration, retry_count, error_number, error_message FROM errors;"),
            "11|22|3|1|3000|can't open 'file'\n");
}

// The database named as the program names it, below "%BENCHMARK_DIR%":
// the message gives the path it stands for.
TEST_F(PenwickTest, AConfiguredDatabaseThatIsGoneIsReportedByItsPathAndNotCreated) {
  const std::string missing = installation_.benchmark_dir() + "/Config/Gone.db";
  ASSERT_TRUE(config_(token_.c_str(), "%BENCHMARK_DIR%/Config/Gone.db", 1, 1, 1, 0));
  for (const std::vector<std::string>& args : {std::vector<std::string>{"time", "1", "5"},
                                                std::vector<std::string>{"error", "3000", "message"}}) {
    const ProcessResult result = Penwick(args);
    EXPECT_EQ(result.exit_code, 1);
    EXPECT_EQ(result.errors, "penwick: no database at " + missing + "\n");
  }
  EXPECT_FALSE(platform::IsRegularFile(missing));
}

TEST_F(PenwickTest, WithoutTheInstallationNamedNothingIsWrittenAndTheMessageSaysSo) {
  ASSERT_TRUE(config_(token_.c_str(), installation_.database_path().c_str(), 1, 1, 1, 0));
  testing_support::ScopedEnv unset("BENCHMARK_DIR");
  EXPECT_FALSE(config_(token_.c_str(), installation_.database_path().c_str(), 2, 2, 2, 0));
  const ProcessResult result = Penwick({"time", "1", "5"});
  EXPECT_EQ(result.exit_code, 1);
  EXPECT_EQ(result.errors, "penwick: no run configured: BENCHMARK_DIR is not set\n");
  EXPECT_EQ(Sql("SELECT count(*) FROM measure_performance;"), "0\n");
}

// A tool that met one refusal of the disk fails as if its work were bad: the
// command is run again, three times in all, and only the try that succeeded
// is timed (the failed first try here sleeps far longer than the rest).
TEST_F(PenwickTest, ACommandThatFailsIsRunAgainAndOnlyTheTryThatSucceededIsTimed) {
  ASSERT_TRUE(config_(token_.c_str(), installation_.database_path().c_str(), 1, 1, 1, 0));
  const testing_support::TempDir folder;
  // Counts its tries in a file and fails until the try `succeeds_at`.
  const std::string tries = folder.File("tries");
  const std::string command =
      "echo try >> '" + tries + "'; n=$(wc -l < '" + tries + "'); [ \"$n\" -ge \"$0\" ] && exit 0; sleep 3; exit 7";
  const struct {
    const char* name;
    const char* succeeds_at;
    int status;
    int tries;
    const char* rows;
  } cases[] = {
      {"the second try succeeds", "2", 0, 2, "1|1\n"},
      {"the third try succeeds", "3", 0, 3, "1|1\n"},
      {"every try fails", "4", 7, 3, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::remove(tries.c_str());
    const ProcessResult result = Penwick({"run", "105", "--", "/bin/sh", "-c", command, c.succeeds_at});
    EXPECT_EQ(result.exit_code, c.status) << result.errors;
    EXPECT_EQ(testing_support::ReadTextFile(tries).size(), std::string("try\n").size() * c.tries);
    EXPECT_EQ(Sql("SELECT count(*), measurement < 3000 FROM measure_performance WHERE opid = 105 GROUP BY opid; "
                  "DELETE FROM measure_performance;"),
              c.rows);
  }
}

// A command that did its work but whose timing finds the database full ends
// with 125 and the database's reason; a command that failed still passes
// its own status on, whatever the database does.
TEST_F(PenwickTest, ATimingThatCannotBeStoredIsToldApartFromAFailedCommand) {
  ASSERT_TRUE(config_(token_.c_str(), installation_.database_path().c_str(), 1, 1, 1, 0));
  const std::string full_reason = "database or disk is full";
  const struct {
    const char* name;
    std::vector<std::string> args;
    int status;
    std::string said;  // a part of stderr
  } cases[] = {
      {"work done", {"run", "211", "--", "/bin/sh", "-c", "exit 0"}, 125, full_reason},
      {"work done, said", {"run", "211", "--", "/bin/sh", "-c", "exit 0"}, 125,
       "penwick: /bin/sh succeeded, but its timing (operation 211) was not recorded\n"},
      {"work failed", {"run", "211", "--", "/bin/sh", "-c", "exit 7"}, 7,
       "penwick: /bin/sh ended with status 7; no timing recorded\n"},
      {"work failed as 125", {"run", "211", "--", "/bin/sh", "-c", "exit 125"}, 1, "ended with status 125"},
      {"one timing", {"time", "211", "40"}, 1, full_reason},
      {"one error", {"error", "3000", "message"}, 1, full_reason},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const ProcessResult result = PenwickOnAFullDatabase(c.args);
    EXPECT_EQ(result.exit_code, c.status) << result.errors;
    EXPECT_NE(result.errors.find(c.said), std::string::npos) << result.errors;
  }
  EXPECT_EQ(Sql("SELECT count(*) FROM measure_performance; SELECT count(*) FROM errors;"), "0\n0\n");
  // The database itself is still whole and takes rows once it has room.
  EXPECT_EQ(Penwick({"run", "211", "--", "/bin/sh", "-c", "exit 125"}).exit_code, 1);
  EXPECT_EQ(Penwick({"run", "211", "--", "/bin/sh", "-c", "exit 0"}).exit_code, 0);
  EXPECT_EQ(Sql("SELECT opid FROM measure_performance;"), "211\n");
}

// The shipped picture-developing script with the shipped common.sh: work
// whose timing finds the database full fails with that, not as work that
// failed; work that failed still says so. Either way the failed script
// takes its scenario's work files with it.
TEST_F(PenwickTest, AScriptWhoseTimingCannotBeStoredSaysSoAndNotThatItsWorkFailed) {
  ASSERT_TRUE(config_(token_.c_str(), installation_.database_path().c_str(), 1, 1, 1, 0));
  const std::string source = testing_support::SourceDir() + "/install/workloads";
  const std::string workloads = installation_.benchmark_dir() + "/workloads";
  const std::string work = installation_.benchmark_dir() + "/Work/creativity";
  const std::string bin = installation_.dir() + "/bin";
  ASSERT_EQ(testing_support::RunProcess({"mkdir", "-p", workloads + "/creativity", bin}).exit_code, 0);
  for (const char* file : {"common.sh", "creativity/pictures.bat"}) {
    ASSERT_EQ(testing_support::RunProcess({"cp", source + "/" + file, workloads + "/" + file}).exit_code, 0);
  }
  // penwick's "run" meets the full database; its "error" finds room again,
  // so that the script's failure can be read back.
  std::string wrapper = "#!/bin/sh\nif [ \"$1\" = run ]; then export";
  for (const std::string& setting : FullDatabaseEnvironment()) wrapper += " '" + setting + "'";
  wrapper += "; fi\nexec '" + testing_support::BinDir() + "/penwick' \"$@\"\n";
  testing_support::WriteTextFile(bin + "/penwick", wrapper);
  testing_support::WriteTextFile(bin + "/ampwell", "#!/bin/sh\nexit 0\n");
  ASSERT_EQ(testing_support::RunProcess({"chmod", "755", bin + "/penwick", bin + "/ampwell"}).exit_code, 0);

  const struct {
    const char* name;
    bool full;
    std::string message;
  } cases[] = {
      {"database full", true,
       "the timing could not be recorded: the row was not written to " + installation_.database_path() +
           ": the disk refused it (No space left on device; the database said: database or disk is full)"},
      {"pictures broken", false, "developing the pictures failed"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A failed script takes its scenario's work files with it: each case
    // prepares them afresh.
    ASSERT_EQ(testing_support::RunProcess({"mkdir", "-p", work + "/raw", work + "/developed"}).exit_code, 0);
    for (int i = 1; i <= 4; ++i) {
      const std::string picture = work + "/raw/picture-" + std::to_string(i) + ".jpg";
      if (c.full) {
        ASSERT_EQ(testing_support::RunProcess({"convert", "-size", "64x48", "xc:gray", picture}).exit_code, 0);
      } else {
        testing_support::WriteTextFile(picture, "not a picture");
      }
    }
    const std::string status_file = installation_.dir() + "/status";
    const ProcessResult result =
        testing_support::RunProcess({"env", "VANTREL_PROGRAM_DIR=" + bin, "VANTREL_STATUS_FILE=" + status_file, "sh",
                                     workloads + "/creativity/pictures.bat"});
    EXPECT_EQ(result.exit_code, 1) << result.errors;
    EXPECT_EQ(testing_support::ReadTextFile(status_file), "3000\n");
    EXPECT_EQ(Sql("SELECT error_number, error_message FROM errors; DELETE FROM errors;"),
              "3000|" + c.message + "\n");
    EXPECT_EQ(result.errors.find("database or disk is full") != std::string::npos, c.full) << result.errors;
    // No verify step follows a failure: the script took the work files.
    EXPECT_FALSE(platform::IsDirectory(work)) << "the failed script left its scenario's work files";
  }
  EXPECT_EQ(Sql("SELECT count(*) FROM measure_performance;"), "0\n");
}

// One call on the database that the disk refuses (the file-fault shim in
// penwick alone): the row is written again, once, and the run's timing is
// kept. The same refusal lasting fails the write with the disk's own reason,
// on standard error and in the script's reason file, never a full database.
struct DatabaseRefusal {
  const char* name;
  const char* call;
  const char* file;  // after the database's path: "" the database (and its journal), "-journal"
  int at;
  const char* errno_name;
};

const DatabaseRefusal kDatabaseRefusals[] = {
    {"TheJournalsFlush", "fsync", "", 1, "EIO"},
    {"TheDatabasesFlush", "fsync", "", 2, "EIO"},
    {"TheJournalsUnlinkAtTheCommit", "unlink", "-journal", 1, "EIO"},
    {"TheJournalsWrite", "write", "-journal", 1, "ENOSPC"},
    {"TheDatabasesWrite", "write", "", 1, "EIO"},
    {"TheFirstLock", "fcntl", "", 1, "ENOLCK"},
    {"TheCommitsLock", "fcntl", "", 3, "ENOLCK"},
    // The locks let go after the commit: the row is kept, the statement
    // failed all the same; written again, it would be there twice.
    {"TheLocksLetGoAfterTheCommit", "fcntl", "", 5, "ENOLCK"},
    {"TheLastLockLetGo", "fcntl", "", 6, "ENOLCK"},
};

class PenwickRefusalTest : public PenwickTest, public ::testing::WithParamInterface<DatabaseRefusal> {
 protected:
  ProcessResult PenwickUnderTheFault(bool onward, const std::string& fired, const std::string& reason) const {
    const DatabaseRefusal& refusal = GetParam();
    const char* asan = std::getenv("ASAN_OPTIONS");
    return testing_support::RunProcess(
        {"env", "LD_PRELOAD=" + testing_support::TestsDir() + "/libvantrel_file_fault_shim.so",
         std::string("ASAN_OPTIONS=") + (asan != nullptr ? asan : "") + ":verify_asan_link_order=0",
         "VANTREL_FAULT_PATH=" + installation_.database_path() + refusal.file,
         std::string("VANTREL_FAULT_CALL=") + refusal.call, "VANTREL_FAULT_AT=" + std::to_string(refusal.at),
         std::string("VANTREL_FAULT_ERRNO=") + refusal.errno_name, std::string("VANTREL_FAULT_ONWARD=") + (onward ? "1" : "0"),
         "VANTREL_FAULT_FIRED=" + fired, "VANTREL_REASON_FILE=" + reason, testing_support::BinDir() + "/penwick",
         "run", "301", "--", "/bin/sh", "-c", "exit 0"});
  }
};

TEST_P(PenwickRefusalTest, OnceTheTimingIsKeptOnceAndLastingTheDiskIsNamed) {
  ASSERT_TRUE(config_(token_.c_str(), installation_.database_path().c_str(), 1, 1, 1, 0));
  const testing_support::TempDir notes;
  const ProcessResult once = PenwickUnderTheFault(false, notes.File("fired-once"), notes.File("reason-once"));
  EXPECT_NE("", testing_support::ReadTextFile(notes.File("fired-once"))) << "the fault was not met\n" << once.errors;
  EXPECT_EQ(once.exit_code, 0) << once.errors;
  EXPECT_EQ(Sql("SELECT count(*) FROM measure_performance WHERE opid = 301; PRAGMA quick_check;"), "1\nok\n");
  EXPECT_FALSE(platform::IsRegularFile(notes.File("reason-once")));

  const ProcessResult lasting = PenwickUnderTheFault(true, notes.File("fired-lasting"), notes.File("reason-lasting"));
  EXPECT_EQ(lasting.exit_code, 125) << lasting.errors;
  const std::string reason = testing_support::ReadTextFile(notes.File("reason-lasting"));
  // The disk named with the system's own reason, or with the database's
  // word: a lock refused for good at the open is said as the database's
  // "database is locked", the system's reason lost inside SQLite.
  const bool full = std::string(GetParam().errno_name) == "ENOSPC";
  const std::string disk = full ? "the disk refused it (No space left on device"
                           : std::string(GetParam().errno_name) == "ENOLCK" ? "No locks available"
                                                                             : "the disk refused it (Input/output error";
  for (const std::string& said : {reason, lasting.errors}) {
    const bool named = said.find(disk) != std::string::npos || said.find("(disk I/O error)") != std::string::npos ||
                       said.find("could not be opened (database is locked)") != std::string::npos;
    EXPECT_TRUE(named) << said;
  }
  EXPECT_EQ(full, reason.find("full") != std::string::npos) << reason;
  // The refusal lasted for this process alone: the database holds the one
  // row of before, or none more than it.
  EXPECT_EQ(Sql("SELECT count(*) <= 2 FROM measure_performance WHERE opid = 301; PRAGMA quick_check;"), "1\nok\n");
}

INSTANTIATE_TEST_SUITE_P(Calls, PenwickRefusalTest, ::testing::ValuesIn(kDatabaseRefusals),
                         [](const ::testing::TestParamInfo<DatabaseRefusal>& info) { return info.param.name; });

TEST_F(PenwickTest, BadArgumentsAreRefusedAndStoreNothing) {
  ASSERT_TRUE(config_(token_.c_str(), installation_.database_path().c_str(), 1, 1, 1, 0));
  const std::vector<std::vector<std::string>> bad = {
      {},
      {"time", "x", "5"},
      {"time", "1", "0"},
      {"time", "1", "5ms"},
      {"time", "1", "99999999999"},
      {"run", "1", "/bin/true"},
      {"error", "abc", "message"},
  };
  for (const auto& args : bad) {
    ProcessResult result = Penwick(args);
    EXPECT_EQ(result.exit_code, 2) << (args.empty() ? "" : args[0]);
    EXPECT_NE(result.errors.find("usage: penwick"), std::string::npos);
  }
  EXPECT_EQ(Sql("SELECT count(*) FROM measure_performance; SELECT count(*) FROM errors;"), "0\n0\n");
}

}  // namespace
