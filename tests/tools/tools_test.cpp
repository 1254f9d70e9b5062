// Bad input to the command-line tools: each case gives a clear message and
// its exit status, and leaves the folders as it found them. Only the
// installation builder makes a database, and a failed build leaves nothing
// behind, so that a retry works.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/secrets.h"
#include "support/process.h"
#include "support/test_environment.h"
#include "tools/installation_builder.h"

namespace {

using testing_support::ProcessResult;
using testing_support::RunProcess;
using testing_support::ScopedEnv;
using testing_support::TempDir;
using testing_support::WriteTextFile;

// Gives the full path of a built program, so a case runs the tool of this build and not one found
// on the search path.
std::string Tool(const char* name) { return testing_support::BinDir() + "/" + name; }

// Every path below `root` with its size: what a case must leave unchanged.
std::set<std::string> Snapshot(const std::string& root) {
  // Names and sizes are compared, not contents. A folder is listed by its path alone, so an empty
  // folder that appears or vanishes changes the set too. The root must exist, because the iterator
  // throws on a missing folder.
  std::set<std::string> entries;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
    std::string line = entry.path().string();
    if (entry.is_regular_file()) line += " " + std::to_string(entry.file_size());
    entries.insert(line);
  }
  return entries;
}

// Fixture with one temporary folder and the environment that points the tools at it. The paths are
// worked out from benchmark_dir_ at each call, so a test that assigns a new folder to it moves
// Database(), Secrets(), Key() and MakeInstallation() along with it.
class ToolsTest : public ::testing::Test {
 public:  // the cases' set-up steps call these
  // An installation made by the builder, as the demo's is.
  void MakeInstallation() {
    // A failed ASSERT here leaves only this helper. The caller goes on unless it asks
    // HasFatalFailure(), as the table test does after each preparation.
    ASSERT_TRUE(install::BuildInstallation(testing_support::SourceDir() + "/install", benchmark_dir_).ok());
  }
  std::string Database() const { return install::PathsFor(benchmark_dir_).database; }
  std::string Secrets() const { return install::PathsFor(benchmark_dir_).secrets; }
  // Reads the database key back from the secrets file, so an installation must exist first. The
  // checks are EXPECT because ASSERT returns without a value and does not compile in a function
  // that returns a string.
  std::string Key() const {
    platform::Secrets secrets;
    std::string key;
    EXPECT_TRUE(platform::Secrets::LoadFrom(Secrets(), &secrets).ok());
    EXPECT_TRUE(secrets.Require(platform::secret::kDatabaseKey, &key).ok());
    return key;
  }
  // Keeps only the secrets of an installation: its database is the case's.
  void SecretsOnly() {
    // The whole installation is built and its database then removed, so the secrets are real ones
    // that the tools can load.
    MakeInstallation();
    ASSERT_EQ(::unlink(Database().c_str()), 0);
  }
  ProcessResult Sqlcipher(const std::string& path, const std::string& script) {
    return RunProcess({"sqlcipher", "-batch", "-bail", path}, script);
  }

  // Members are initialised in the order of declaration: the folder has to come before the path
  // made from it, and the path before the variables that carry it.
  TempDir temp_;
  std::string benchmark_dir_ = temp_.File("Benchmark");
  ScopedEnv benchmark_env_{"BENCHMARK_DIR", benchmark_dir_};
  ScopedEnv machine_env_{"VANTREL_MACHINE", benchmark_dir_ + "/Machine"};
  ScopedEnv secrets_env_{platform::kSecretsVariable};
};

TEST_F(ToolsTest, BadInputGivesAClearErrorAndTouchesNothing) {
  struct Case {
    const char* name;
    // Runs after the case's folder and variables are in place. It takes the fixture as a parameter
    // because the table is built before the first case has its folder.
    std::function<void(ToolsTest*)> prepare;
    // An empty third argument stands for the builder's target, which is known only inside the
    // loop.
    std::vector<std::string> argv;
    // In this table 2 means that the command line cannot be acted on, and 1 that the command was
    // understood but failed.
    int exit_code;
    // A part of stderr, not the whole of it.
    std::string message;
  } cases[] = {
      {"no installation folder named", [](ToolsTest*) { ::unsetenv("BENCHMARK_DIR"); }, {Tool("vantrel-inspect")},
       1, "BENCHMARK_DIR is not set"},
      {"missing database", [](ToolsTest* t) { t->SecretsOnly(); }, {Tool("vantrel-inspect")}, 1,
       "no benchmark database at"},
      {"missing database, run tool", [](ToolsTest* t) { t->SecretsOnly(); },
       {Tool("vantrel-run-scenario"), "PR"}, 1, "no benchmark database at"},
      {"empty database",
       [](ToolsTest* t) {
         // SQLite takes a file of no bytes as a valid database without tables, so the complaint is
         // about the content and not about the key.
         t->SecretsOnly();
         WriteTextFile(t->Database(), "");
       },
       {Tool("vantrel-inspect")}, 1, "holds no benchmark"},
      {"foreign database, unencrypted",
       [](ToolsTest* t) {
         t->SecretsOnly();
         ASSERT_EQ(t->Sqlcipher(t->Database(), "CREATE TABLE notes (text);\n").exit_code, 0);
       },
       {Tool("vantrel-inspect")}, 1, "is not this installation's database"},
      {"foreign database under this installation's key",
       [](ToolsTest* t) {
         t->SecretsOnly();
         // The x'...' form hands over the key as hex digits. The file therefore opens under the
         // right key, and the tool has to notice that the benchmark's tables are missing.
         ProcessResult made =
             t->Sqlcipher(t->Database(), "PRAGMA key=\"x'" + t->Key() + "'\";\nCREATE TABLE notes (text);\n");
         ASSERT_EQ(made.exit_code, 0) << made.errors;
       },
       {Tool("vantrel-inspect")}, 1, "holds no benchmark"},
      {"missing secrets",
       [](ToolsTest* t) {
         t->MakeInstallation();
         ASSERT_EQ(::unlink(t->Secrets().c_str()), 0);
       },
       {Tool("vantrel-inspect")}, 1, "secrets"},
      {"extra argument to the inspector", [](ToolsTest* t) { t->MakeInstallation(); },
       {Tool("vantrel-inspect"), "extra"}, 2, "usage:"},
      {"no scenario named to the run tool and no run in progress", [](ToolsTest* t) { t->MakeInstallation(); },
       {Tool("vantrel-run-scenario")}, 2, "no run in progress"},
      {"an option the run tool does not know", [](ToolsTest* t) { t->MakeInstallation(); },
       {Tool("vantrel-run-scenario"), "PR", "--extra"}, 2, "usage:"},
      {"extra argument to the builder", [](ToolsTest*) {},
       {Tool("vantrel-make-installation"), testing_support::SourceDir() + "/install", "x", "extra"}, 2, "usage:"},
      {"builder on an existing installation", [](ToolsTest* t) { t->MakeInstallation(); },
       {Tool("vantrel-make-installation"), testing_support::SourceDir() + "/install", ""}, 1,
       "not overwriting it"},
      {"builder into a folder that does not exist", [](ToolsTest*) {},
       {Tool("vantrel-make-installation"), testing_support::SourceDir() + "/install", ""}, 1, "no folder"},
      // The source named from a folder that has no install/: the message
      // gives the full path it stood for and what to pass.
      {"builder from a source folder that is not here", [](ToolsTest*) {},
       {Tool("vantrel-make-installation"), "install", ""}, 1,
       "no installation source folder at " + std::filesystem::current_path().string() +
           "/install; pass the repository's install/ folder"},
      {"builder from a folder that is not an installation source", [](ToolsTest*) {},
       {Tool("vantrel-make-installation"), testing_support::SourceDir() + "/install/machine", ""}, 1,
       testing_support::SourceDir() + "/install/machine is not an installation source folder: it has no schema.sql"},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Declared before the two variables so that it is destroyed after them. Each case starts from
    // an empty folder, whatever the one before it left.
    TempDir case_dir;
    benchmark_dir_ = case_dir.File("Benchmark");
    // Set before prepare runs: the first case unsets BENCHMARK_DIR in its preparation, and setting
    // it later would undo that.
    ScopedEnv benchmark(std::string("BENCHMARK_DIR"), benchmark_dir_);
    ScopedEnv machine(std::string("VANTREL_MACHINE"), benchmark_dir_ + "/Machine");
    c.prepare(this);
    // An ASSERT that fails inside a preparation returns from the lambda alone, so the test has to
    // be ended here.
    if (HasFatalFailure()) return;
    // The builder's target: the installation itself, or a folder below a missing one.
    if (c.argv.size() == 3 && c.argv[2].empty()) {
      // Only the case whose name says "does not exist" gets no/such, where the parent folder is
      // missing as well. The others get Benchmark, whose parent is there.
      c.argv[2] = std::string(c.name).find("does not exist") != std::string::npos ? case_dir.File("no/such")
                                                                                   : benchmark_dir_;
    }
    // Taken after the preparation, so what that made counts as the state to be kept.
    const std::set<std::string> before = Snapshot(case_dir.path());
    ProcessResult result = RunProcess(c.argv);
    EXPECT_EQ(result.exit_code, c.exit_code) << result.output << result.errors;
    EXPECT_NE(result.errors.find(c.message), std::string::npos) << result.errors;
    EXPECT_EQ(Snapshot(case_dir.path()), before);
  }
}

TEST_F(ToolsTest, ALockedDatabaseIsReportedAndLeftAlone) {
  MakeInstallation();
  // Both marker files lie beside the installation, not in it, so they do not show in the snapshots
  // of benchmark_dir_.
  const std::string ready = temp_.File("ready"), release = temp_.File("release");
  // A second program holds the database's exclusive lock until told to let go.
  std::thread holder([&] {
    // The shell works through the script in order: the ready file is made only once the lock is
    // held and a table has been read, and COMMIT waits until the release file exists.
    Sqlcipher(Database(), "PRAGMA key=\"x'" + Key() + "'\";\nBEGIN EXCLUSIVE;\nSELECT count(*) FROM state;\n" +
                              ".system touch '" + ready + "'\n.system sh -c 'while [ ! -e \"" + release +
                              "\" ]; do sleep 0.05; done'\nCOMMIT;\n");
  });
  // Waits at most 600 times 50 ms, which is 30 seconds.
  for (int i = 0; i < 600 && ::access(ready.c_str(), F_OK) != 0; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  // Kept in a variable and asserted only after the join. Returning here would destroy a thread
  // that can still be joined, which ends the whole test program.
  const bool locked = ::access(ready.c_str(), F_OK) == 0;
  const std::set<std::string> before = Snapshot(benchmark_dir_);
  ProcessResult result = locked ? RunProcess({Tool("vantrel-inspect")}) : ProcessResult();
  // Written whether or not the lock was seen, since a holder that waits for it would otherwise
  // block the join.
  WriteTextFile(release, "");
  holder.join();
  ASSERT_TRUE(locked) << "the sqlcipher shell did not take the lock";
  EXPECT_EQ(result.exit_code, 1) << result.output << result.errors;
  EXPECT_NE(result.errors.find("is in use by another program"), std::string::npos) << result.errors;
  EXPECT_EQ(Snapshot(benchmark_dir_), before);
  // The same command succeeds once the lock is gone, so the lock was the cause of the failure.
  EXPECT_EQ(RunProcess({Tool("vantrel-inspect")}).exit_code, 0);
}

TEST_F(ToolsTest, AFailedInstallationLeavesNothingAndARetryWorks) {
  // A source whose shipped rows do not fit the schema: the build fails late,
  // after the secrets, the machine root and the database were made.
  const std::string broken = temp_.File("broken source");
  std::filesystem::copy(testing_support::SourceDir() + "/install", broken, std::filesystem::copy_options::recursive);
  WriteTextFile(broken + "/benchmark/99-broken.sql", "INSERT INTO no_such_table VALUES (1);\n");
  // Covers the whole temporary folder, so that leftovers beside the installation are noticed as
  // well as those in it.
  const std::set<std::string> before = Snapshot(temp_.path());

  ProcessResult failed = RunProcess({Tool("vantrel-make-installation"), broken, benchmark_dir_});
  EXPECT_EQ(failed.exit_code, 1) << failed.output;
  EXPECT_NE(failed.errors.find("no_such_table"), std::string::npos) << failed.errors;
  EXPECT_EQ(Snapshot(temp_.path()), before) << "the failed build left something behind";

  ProcessResult retry =
      RunProcess({Tool("vantrel-make-installation"), testing_support::SourceDir() + "/install", benchmark_dir_});
  ASSERT_EQ(retry.exit_code, 0) << retry.output << retry.errors;
  std::set<std::string> after = Snapshot(temp_.path());
  // Entries that did not change drop out. A file whose size changed stays in under its new size
  // and is then checked like a new one.
  for (const std::string& entry : before) after.erase(entry);
  for (const std::string& entry : after) {
    // Searching backwards from position 0 can match only at the start, so this tests for a prefix.
    EXPECT_EQ(entry.rfind(benchmark_dir_, 0), 0u) << "made outside the installation: " << entry;
  }
  struct stat st {};
  ASSERT_EQ(::stat(benchmark_dir_.c_str(), &st), 0);
  // The mask drops the file type bits and leaves the permissions.
  EXPECT_EQ(st.st_mode & 0777, 0755u);
  ProcessResult inspect = RunProcess({Tool("vantrel-inspect")});
  EXPECT_EQ(inspect.exit_code, 0) << inspect.errors;
  EXPECT_NE(inspect.output.find("benchmark_name"), std::string::npos);
}

TEST_F(ToolsTest, TheInspectorShowsTheLatestProjectsOutcomeAndItsScoresByCategory) {
  MakeInstallation();
  // The scores below name scenarios by number. As the expected text shows, 1 is PR, 2 is CR and 3
  // is RE.
  ASSERT_TRUE(install::AddScenarios(testing_support::SourceDir() + "/install", benchmark_dir_).ok());
  // An energy test of Productivity and Responsiveness, scored as the done
  // state stores it, after an earlier project.
  ProcessResult made = Sqlcipher(
      Database(),
      "PRAGMA key=\"x'" + Key() + "'\";\n"
      "INSERT INTO project (id, name, iterations, scenario_list, energy_test, error_number) VALUES "
      "(1, 'Earlier', 1, 'CR', 1, 2020), (2, 'Demo', 1, 'PR,RE', 1, 0);\n"
      "INSERT INTO scores (project_id, scenario_id, iteration, score, performance, energy, scenario_score, "
      "overall_score) VALUES (1, 2, NULL, 1500, 1, 0, 1, 0), (2, NULL, NULL, 1012.5, 1, 0, 0, 1), "
      "(2, NULL, NULL, 0.456, 0, 1, 0, 1), (2, 1, NULL, 998.49, 1, 0, 1, 0), (2, 1, NULL, 0.2, 0, 1, 1, 0), "
      "(2, 3, NULL, 1030, 1, 0, 1, 0), (2, 3, NULL, 0.25, 0, 1, 1, 0);\n");
  ASSERT_EQ(made.exit_code, 0) << made.errors;
  ProcessResult result = RunProcess({Tool("vantrel-inspect")});
  ASSERT_EQ(result.exit_code, 0) << result.errors;
  // Everything from the heading to the end is compared, so this section must be the last. Without
  // the heading, substr throws and the test fails.
  const std::string latest = result.output.substr(result.output.find("Latest project"));
  // Responsiveness counts for no energy; Creativity was not run.
  EXPECT_EQ(latest,
            "Latest project\n"
            "  name                     Demo\n"
            "  error                    0\n"
            "  overall performance      1013\n"
            "  overall energy           0.46 Wh\n"
            "  Productivity (PR)        performance 998, energy 0.20 Wh\n"
            "  Creativity (CR)          performance --, energy --\n"
            "  Responsiveness (RE)      performance 1030\n"
            "  report                   (none)\n");
}

}  // namespace
