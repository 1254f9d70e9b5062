// A run begun from the command line stays unattended across its reboot:
// the start the machine tool makes from the autostart value, which holds
// no arguments, meets a database it cannot write and says so on standard
// error and ends, so that the boot ends too. A box would hold the boot to
// the test's bound. The database is compared byte for byte around the boot.

#include <gtest/gtest.h>

#include <string>

#include "platform/machine_power.h"
#include "platform/registry.h"
#include "support/immutable_path.h"
#include "support/machine_load.h"
#include "support/test_installation.h"
#include "tools/installation_builder.h"

namespace app_test {
namespace {

using testing_support::BinDir;
using testing_support::ProcessResult;
using testing_support::RunProcess;
using testing_support::ScopedEnv;

int CountPowerRequests(const std::string& request) {
  std::vector<platform::PowerJournalEntry> entries;
  platform::ReadPowerJournal(&entries);
  return platform::CountPowerRequests(entries, request);
}

TEST(UnattendedResumeTest, TheStartAfterTheRebootOfACommandLineRunWaitsForNobody) {
  testing_support::TestInstallation installation;
  ASSERT_TRUE(install::AddScenarios(testing_support::SourceDir() + "/install", installation.benchmark_dir()).ok());
  ScopedEnv program_dir("VANTREL_PROGRAM_DIR", BinDir());
  ScopedEnv leaks("ASAN_OPTIONS", "detect_leaks=0");
  ScopedEnv time_scale("VANTREL_TIME_SCALE", "10");
  ScopedEnv timeouts("BENCHMARK_TIMEOUT_MULT", "10");

  // Each start is bounded, the bound stretched by the machine's load.
  const std::string bound = std::to_string(testing_support::LoadScaledSeconds(240));
  // The first part, up to the plan's reboot.
  const ProcessResult first =
      RunProcess({"timeout", "-k", "10", bound, BinDir() + "/Vantrel25", "-p", "Night", "-i", "1"});
  ASSERT_EQ(1, CountPowerRequests("reboot")) << first.exit_code << first.errors;
  platform::Registry registry(installation.machine_root());
  platform::RegValue entry;
  ASSERT_TRUE(registry.GetValue("HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\Run", "StartVantrel", &entry).ok());

  // The machine boots with a database that takes no write.
  const std::string database = installation.database_path();
  const std::string before = testing_support::ReadTextFile(database);
  ProcessResult boot;
  {
    testing_support::Immutable unwritable(database);
    ASSERT_TRUE(unwritable.made());
    boot = RunProcess({"timeout", "-k", "10", bound, BinDir() + "/vantrel-machine", "boot", "--max-boots", "1"});
  }
  EXPECT_EQ(0, boot.exit_code) << boot.output << boot.errors;
  EXPECT_NE(std::string::npos, boot.output.find("every autostart command ended")) << boot.output;
  EXPECT_NE(std::string::npos, boot.errors.find("Cannot write DB file " + database)) << boot.errors;
  EXPECT_TRUE(before == testing_support::ReadTextFile(database)) << "the database changed";
  // The run is still there for a boot with a healthy disk.
  EXPECT_TRUE(registry.GetValue("HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\Run", "StartVantrel", &entry).ok());
  EXPECT_EQ("resume\n", installation.Sqlcipher("SELECT value FROM state WHERE key = 'status';").output);
}

}  // namespace
}  // namespace app_test
