// The emulated Windows programs, run as the system runs them, against the
// seeded machine of the installation: output compared with golden files
// written by hand from Windows' formats, and what they change.

#include "platform/windows_programs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/emulated_power_schemes.h"
#include "platform/machine_settings.h"
#include "platform/network_interfaces.h"
#include "platform/process.h"
#include "platform/record_file.h"
#include "platform/scheduled_tasks.h"
#include "platform/services.h"
#include "support/process.h"
#include "support/test_environment.h"

namespace {

using testing_support::ScopedEnv;
using testing_support::TempDir;

std::string Golden(const std::string& name) {
  return testing_support::ReadTextFile(std::string(GOLDEN_DIR) + "/" + name);
}

// Gives each test its own copy of the seeded machine, so changes made by one test do not reach the
// next. The environment variables point the programs at that copy. temp_ has to stay declared
// before machine_env_, whose initializer uses it; in reverse order of destruction the variables
// also go before the folder does.
class WindowsProgramsTest : public ::testing::Test {
 protected:
  WindowsProgramsTest()
      : machine_env_("VANTREL_MACHINE", temp_.File("machine")),
        program_env_("VANTREL_PROGRAM_DIR", testing_support::BinDir()) {
    // The target must not exist yet: cp -r then makes it the copy itself, while an existing folder
    // would receive a second machine folder inside it.
    testing_support::RunProcess({"cp", "-r", testing_support::SourceDir() + "/install/machine", temp_.File("machine")});
  }
  // Runs a command line the way the system does: split, then resolved.
  platform::RunResult Run(const std::string& command_line) {
    // The status returned by RunCommand is dropped here; tests judge a run by the exit status and
    // output in the result.
    platform::RunResult result;
    platform::RunCommand(platform::SplitCommandLine(command_line), platform::RunOptions(), &result);
    return result;
  }
  std::string machine() const { return temp_.File("machine"); }

  TempDir temp_;
  ScopedEnv machine_env_;
  ScopedEnv program_env_;
};

TEST_F(WindowsProgramsTest, OutputMatchesWindowsFormats) {
  struct Case {
    const char* command_line;
    const char* golden;
    int exit_status;
  } cases[] = {
      {"netsh interface show interface", "netsh_show_interface.txt", 0},
      {"netsh interface ip show config \"Ethernet\"", "netsh_show_config_ethernet.txt", 0},
      {"C:\\Windows\\System32\\NETSH.EXE interface ip show config Wi-Fi", "netsh_show_config_wifi.txt", 0},
      {"cmd /c netsh wlan show interfaces", "netsh_wlan_show_interfaces.txt", 0},
      {"cmd /c ping 10.0.0.1", "ping_gateway.txt", 0},
      {"ping 192.0.2.7", "ping_unreachable.txt", 1},
      {"cmd /c sc query \"SysMain\"", "sc_query_sysmain.txt", 0},
  };
  // The spellings differ on purpose: a bare name, an upper-case full path with its extension, and
  // a cmd /c prefix must all reach the emulated program. The unreachable ping is the one case that
  // exits with 1, and its output is compared all the same.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command_line);
    platform::RunResult result = Run(c.command_line);
    EXPECT_EQ(result.output, Golden(c.golden));
    EXPECT_EQ(result.exit_status, c.exit_status);
  }
}

TEST_F(WindowsProgramsTest, CommandInterpreterRedirectsAndRunsNothingElse) {
  // Three commands are joined by & in one line. The first sends its output to nul and the other
  // two append to the same file, so nothing is left for the captured output.
  const std::string file = temp_.File("out.txt");
  platform::RunResult result =
      Run("cmd /c chcp 65001 > nul & echo interfacename:Wi-Fi >> \"" + file + "\" & netsh interface ip show config "
          "\"Wi-Fi\" >> \"" + file + "\"");
  EXPECT_EQ(result.exit_status, 0);
  EXPECT_EQ(result.output, "");
  // echo writes its text up to the redirection, so the blank before >> stays in the file, followed
  // by CR LF. The netsh output comes after it because >> appends.
  EXPECT_EQ(testing_support::ReadTextFile(file), "interfacename:Wi-Fi \r\n" + Golden("netsh_show_config_wifi.txt"));

  // A host program is never started through the emulated interpreter.
  const std::string marker = temp_.File("touched");
  result = Run("cmd /c touch " + marker);
  EXPECT_EQ(result.exit_status, 1);
  // test -e exits with 0 when the file exists, so this shows that touch did not run, which the
  // exit status above could not show by itself.
  EXPECT_FALSE(testing_support::RunProcess({"test", "-e", marker}).exit_code == 0);
  // A program is recognised by the last part of its path, without regard to case and without .exe.
  // A host path gives an empty string.
  EXPECT_EQ(platform::EmulatedWindowsProgram("C:\\Windows\\system32\\PowerCfg.exe"), "powercfg");
  EXPECT_EQ(platform::EmulatedWindowsProgram("/bin/sh"), "");
}

TEST_F(WindowsProgramsTest, NetshChangesOnlyWhatItIsToldAndChecksAddresses) {
  platform::NetworkInterfaces network(machine());
  platform::NetworkInterface before, after;
  ASSERT_TRUE(network.Find("Ethernet", &before).ok());
  struct Case {
    std::vector<std::string> argv;
    int exit_status;
  } refused[] = {
      {{"netsh", "interface", "ip", "set", "address", "name=Ethernet", "static", "10.0.0.300"}, 1},
      {{"netsh", "interface", "ip", "set", "address", "name=Ethernet", "static", "10.0.0.3", "255.0.255.0"}, 1},
      {{"netsh", "interface", "ip", "set", "address", "name=No such", "static", "10.0.0.3"}, 1},
      {{"netsh", "interface", "ip", "set", "address", "name=Ethernet\" & del x", "dhcp"}, 1},
  };
  // These go to RunCommand as ready argument lists, not through SplitCommandLine, so the quote and
  // the ampersand arrive inside a single argument.
  for (const Case& c : refused) {
    platform::RunResult result;
    platform::RunCommand(c.argv, platform::RunOptions(), &result);
    EXPECT_EQ(result.exit_status, c.exit_status);
  }
  ASSERT_TRUE(network.Find("Ethernet", &after).ok());
  // A static address that was accepted would have turned DHCP off, as the successful change below
  // does.
  EXPECT_EQ(after.dhcp, before.dhcp);

  platform::RunResult result = Run("netsh interface ip set address name=\"Ethernet\" static 169.253.1.1");
  EXPECT_EQ(result.exit_status, 0);
  ASSERT_TRUE(network.Find("Ethernet", &after).ok());
  EXPECT_FALSE(after.dhcp);
  ASSERT_EQ(after.addresses.size(), 1u);
  EXPECT_EQ(after.addresses[0].address, "169.253.1.1");
  EXPECT_EQ(after.addresses[0].mask, "255.255.0.0");
  EXPECT_TRUE(after.gateways.empty());
}

TEST_F(WindowsProgramsTest, ServiceAndIdleTaskPrograms) {
  // sc takes "start=" and its value as separate arguments, hence the blank after the equals sign.
  // The service is then queried as sysmain, which shows that names match without regard to case.
  EXPECT_EQ(Run("cmd /c sc config \"SysMain\" start= disabled").exit_status, 0);
  platform::ServiceInfo info;
  ASSERT_TRUE(platform::Services(machine()).Query("sysmain", &info).ok());
  EXPECT_EQ(info.start_type, platform::kServiceDisabled);
  // 1060 is the Windows error code for a service that does not exist.
  EXPECT_EQ(Run("sc query NoSuchService").exit_status, 1060);

  std::vector<std::string> pending;
  ASSERT_TRUE(platform::ListPendingIdleTasks(&pending).ok());
  // Tasks must be pending beforehand, or the empty list after the run would prove nothing.
  EXPECT_EQ(pending.size(), 2u);
  EXPECT_EQ(Run("rundll32.exe advapi32.dll,ProcessIdleTasks").exit_status, 0);
  ASSERT_TRUE(platform::ListPendingIdleTasks(&pending).ok());
  EXPECT_TRUE(pending.empty());
}

TEST_F(WindowsProgramsTest, MachineStateRefusesBadChangesAndKeepsDamagedFiles) {
  platform::EmulatedPowerSchemes schemes(machine());
  std::string active, copy;
  ASSERT_TRUE(schemes.GetActive(&active).ok());
  EXPECT_EQ(active, platform::kBalancedScheme);
  // The active scheme cannot be deleted. The next two lines separate text that is no GUID, an
  // invalid argument, from a well-formed GUID that names no scheme, which is not found.
  EXPECT_EQ(schemes.Delete(active).code(), platform::Status::Code::kPermission);
  EXPECT_EQ(schemes.SetActive("not a guid").code(), platform::Status::Code::kInvalidArgument);
  EXPECT_TRUE(schemes.SetActive("{00000000-0000-0000-0000-000000000001}").IsNotFound());
  // The source is given in braces and upper case, while the new GUID comes back without braces: 36
  // characters, not 38.
  ASSERT_TRUE(schemes.Duplicate("{381B4222-F694-41F0-9685-FF5BB260DF2E}", &copy).ok());
  // A fresh random GUID: version 4, variant 10xx, lower case.
  ASSERT_EQ(copy.size(), 36u) << copy;
  // Groups of 8, 4, 4, 4 and 12 digits put the dashes at 8, 13, 18 and 23. Index 14 therefore
  // starts the third group and holds the version, and index 19 starts the fourth and holds the
  // variant: binary 1000 to 1011, which is 8, 9, a or b.
  for (size_t i : {8, 13, 18, 23}) EXPECT_EQ(copy[i], '-') << copy;
  EXPECT_EQ(copy[14], '4') << copy;
  EXPECT_NE(std::string("89ab").find(copy[19]), std::string::npos) << copy;
  std::string digits = copy;
  digits.erase(std::remove(digits.begin(), digits.end(), '-'), digits.end());
  EXPECT_EQ(digits.find_first_not_of("0123456789abcdef"), std::string::npos) << copy;
  // Starting from 0 shows that 600 was read through the copy's GUID, so a duplicate answers for
  // its settings and not just for its name. It can be deleted afterwards because it was never made
  // active.
  uint32_t value = 0;
  ASSERT_TRUE(schemes.ReadValue(copy, "{7516B95F-F776-4464-8C53-06167F40CC99}",
                                "{3C0BC021-C8A8-4E07-A973-6B14CBCB2B7E}", true, &value).ok());
  EXPECT_EQ(value, 600u);
  EXPECT_TRUE(schemes.Delete(copy).ok());

  platform::Services services(machine());
  EXPECT_TRUE(services.ChangeStartType("wuauserv", platform::kServiceDisabled).ok());
  // A disabled service refuses to start, so the change above has to come first.
  EXPECT_EQ(services.Start("wuauserv").code(), platform::Status::Code::kPermission);
  EXPECT_EQ(services.ChangeStartType("wuauserv", 9).code(), platform::Status::Code::kInvalidArgument);
  platform::ServiceInfo none;
  EXPECT_TRUE(services.Query("nothing", &none).IsNotFound());

  platform::ScheduledTasks tasks(machine());
  EXPECT_TRUE(tasks.SetEnabled("\\Microsoft\\Windows\\Defrag", "scheduleddefrag", false).IsNotFound());
  EXPECT_TRUE(tasks.SetEnabled("\\Nowhere", "x", false).IsNotFound());

  // The two values lie just outside the accepted range, one below zero and one above the maximum.
  EXPECT_EQ(platform::SetScreenSaverTimeout(-1).code(), platform::Status::Code::kInvalidArgument);
  EXPECT_EQ(platform::SetScreenSaverTimeout(platform::kMaxScreenSaverTimeout + 1).code(),
            platform::Status::Code::kInvalidArgument);

  // A damaged file is reported and never overwritten.
  const std::string path = machine() + "/services/services";
  // The Services object was used before the damage, so reporting it now requires reading the file
  // again on this call.
  testing_support::WriteTextFile(path, "something else\n");
  EXPECT_TRUE(services.ChangeStartType("wuauserv", 2).IsCorrupt());
  EXPECT_EQ(testing_support::ReadTextFile(path), "something else\n");
}

}  // namespace
