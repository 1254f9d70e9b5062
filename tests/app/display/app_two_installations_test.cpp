// Two installations on one machine share the restart value's name. The
// program started with no run (its main window shown) and closed again
// removes a value its own installation left behind, never one another
// installation's run start wrote: the machine tool's next boot still starts
// that one. The program is a separate process on the test's own display;
// the hive is read back as the machine tool reads it at its boot, and the
// boot's own account says what it started.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "app_display_support.h"
#include "platform/files.h"
#include "platform/registry.h"
#include "support/machine_load.h"
#include "support/test_installation.h"
#include "tools/installation_builder.h"
#include "tools/installation_pictures.h"

namespace app_test {
namespace {

using testing_support::BinDir;
using testing_support::ScopedEnv;

constexpr const char* kRunKey = "HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows\\CurrentVersion\\Run";
constexpr const char* kAutostartValue = "StartVantrel";
// The program's status when it ended without a run (see its usage text).
constexpr int kExitWithoutARun = 1;

class TwoInstallationsTest : public ::testing::Test {
 protected:
  ScopedEnv program_dir_{"VANTREL_PROGRAM_DIR", BinDir()};
  // The toolkit keeps some memory to the end of the process on purpose.
  ScopedEnv leaks_{"ASAN_OPTIONS", "detect_leaks=0"};
};

// Another installation's program in a folder of its own: it notes that the
// boot started it.
std::string MakeOtherInstallation(const std::string& folder) {
  EXPECT_TRUE(platform::MakeDirectories(folder).ok());
  const std::string program = folder + "/Vantrel25";
  testing_support::WriteTextFile(program, "#!/bin/sh\necho started > \"" + folder + "/started\"\n");
  EXPECT_EQ(0, ::chmod(program.c_str(), 0755));
  return program;
}

TEST_F(TwoInstallationsTest, AStartAndACloseWithNoRunRemoveOnlyThisInstallationsLeftRestartValue) {
  struct Case {
    const char* what;
    const char* program;  // the value's program, below the installation's folder unless absolute
    bool stays;
  };
  const std::string own = BinDir() + "/Vantrel25";
  const Case cases[] = {
      {"another installation's run", "Other Installation/Vantrel25", true},
      {"this installation's program", own.c_str(), false},
      // Started through a link, the program writes the link's path.
      {"this installation's program through a link", "Program Files/Vantrel25", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testing_support::TestInstallation installation;
    ASSERT_TRUE(install::AddScenarios(testing_support::SourceDir() + "/install", installation.benchmark_dir()).ok());
    ASSERT_TRUE(install::MakeInstallationPictures(installation.benchmark_dir()).ok());
    const std::string other = installation.dir() + "/Other Installation";
    MakeOtherInstallation(other);
    ASSERT_TRUE(platform::MakeDirectories(installation.dir() + "/Program Files").ok());
    ASSERT_EQ(0, ::symlink(own.c_str(), (installation.dir() + "/Program Files/Vantrel25").c_str()));
    const std::string program = c.program[0] == '/' ? c.program : installation.dir() + "/" + c.program;
    const std::string command = "\"" + program + "\"";
    platform::Registry registry(installation.machine_root());
    const auto value_there = [&registry] {
      platform::RegValue value;
      return registry.GetValue(kRunKey, kAutostartValue, &value).ok();
    };
    ASSERT_TRUE(registry.SetValue(kRunKey, kAutostartValue, platform::RegValue::String(command)).ok());

    // The start finds no run.
    const std::string errors = installation.dir() + "/program.err";
    BackgroundProcess started({own}, errors);
    ASSERT_FALSE(WaitForWindow(kMainWindowTitle, testing_support::LoadScaledSeconds(60) * 1000).empty())
        << testing_support::ReadTextFile(errors);
    EXPECT_EQ(c.stays, value_there());
    // Written again while the window is up, the value meets the close.
    ASSERT_TRUE(registry.SetValue(kRunKey, kAutostartValue, platform::RegValue::String(command)).ok());
    ASSERT_TRUE(started.Signal(SIGTERM));
    EXPECT_EQ(kExitWithoutARun, started.WaitForExit(testing_support::LoadScaledSeconds(120) * 1000))
        << testing_support::ReadTextFile(errors);
    // (A value of this program left there would have the boot start it.)
    ASSERT_EQ(c.stays, value_there());
    EXPECT_EQ("newrun\n", installation.Sqlcipher("SELECT value FROM state WHERE key = 'status';").output);

    // The machine's next boot starts what the hive holds.
    const testing_support::ProcessResult boot = testing_support::RunProcess({BinDir() + "/vantrel-machine", "boot"});
    ASSERT_EQ(0, boot.exit_code) << boot.output << boot.errors;
    if (c.stays) {
      EXPECT_NE(std::string::npos, boot.output.find("boot 1, 1 autostart command(s)")) << boot.output;
      EXPECT_NE(std::string::npos, boot.output.find(std::string("starting ") + kAutostartValue + " = " + command))
          << boot.output;
      EXPECT_EQ("started\n", testing_support::ReadTextFile(other + "/started"));
    } else {
      EXPECT_NE(std::string::npos, boot.output.find("boot 1, 0 autostart command(s)")) << boot.output;
    }
  }
}

}  // namespace
}  // namespace app_test
