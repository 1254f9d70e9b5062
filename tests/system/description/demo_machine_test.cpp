// The demo installation's machine: the emulated registry, the WMI fixture
// and the tool's report together make a description the run accepts.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "description_test_support.h"
#include "install_msinfo.h"
#include "support/process.h"
#include "support/test_installation.h"
#include "system/description/msinfo32.h"
#include "system/description/sys_des_controller.h"

namespace {

using testing_support::RunProcess;

// Reads the file with a separate XPath tool, so the expected text does not come from the reader
// under test. The string() call gives the first match's text, or an empty text when nothing
// matches, and the one newline the tool prints at the end is cut off.
std::string Xpath(const std::string& file, const std::string& expression) {
  std::string text = RunProcess({"xmllint", "--xpath", "string(" + expression + ")", file}).output;
  if (!text.empty() && text.back() == '\n') text.pop_back();
  return text;
}

TEST(DemoMachineTest, GatheredDescriptionIsValidAndPassesTheMinimumCheck) {
  testing_support::TestInstallation installation;
  // The tool is registered under the machine root before the query, because the query needs its
  // report.
  ASSERT_TRUE(msinfo::RegisterSystemInformationTool(testing_support::BinDir(), installation.machine_root()).ok());
  sys::SysDesController controller;
  // Each second between reloads lasts a few milliseconds.
  const std::chrono::milliseconds tool_wait_second = description_test::ToolWaitSecond();
  // Only the one-second waits between reloads are stretched for a busy machine. Other waits shrink
  // to 5 ms a second, so a 10-second wait takes 50 ms.
  controller.SetSleeper([=](int seconds) {
    std::this_thread::sleep_for(seconds == 1 ? tool_wait_second : std::chrono::milliseconds(5 * seconds));
  });
  ASSERT_TRUE(controller.QuerySysDesc(true));
  // The user-interface-mode request appends its section to the stored text.
  auto stored = description_test::ParseText(controller.GetXml());
  ASSERT_TRUE(stored->IsOk());
  // The dark mode section is added through a second controller made from the stored text's root,
  // so the text checked from here on is the one editing returns.
  sys::SysDesController editing(stored->XPath("/MsInfo"));
  editing.AddDarkMode("Disabled", "False", "False", "False", "False");
  const std::string text = editing.GetXml();
  // The schema check and Xpath read this file while the reader gets the same text parsed in
  // memory, so both sides describe one document.
  const std::string file = installation.dir() + "/description.xml";
  testing_support::WriteTextFile(file, text);

  auto lint = RunProcess({"xmllint", "--noout", "--schema", description_test::FixturePath("description.xsd"), file});
  EXPECT_EQ(lint.exit_code, 0) << lint.errors;

  auto document = description_test::ParseText(text);
  sys::MSInfo32 reader(document.get());
  description_test::CapturedLog log;
  // When the check fails, the first logged message names the fact that was missing.
  EXPECT_TRUE(reader.HasValidMinimumSystemInformation()) << (log.messages().empty() ? "" : log.messages()[0]);
  EXPECT_EQ(document->GetRoot().GetName(), "MsInfo");

  // The prefix stops inside an open quote, and each use below closes it with the item's name, the
  // bracket and /Value.
  const std::string summary = "/MsInfo/Category[@name='System Summary']/Data[Item='";
  EXPECT_EQ(reader.GetOSName(), Xpath(file, summary + "OS Name']/Value"));
  EXPECT_EQ(reader.GetOSName(), "Microsoft Windows 10 Pro");
  EXPECT_EQ(reader.GetBIOS(), Xpath(file, summary + "BIOS Version/Date']/Value"));
  EXPECT_EQ(reader.GetSecureBootState(), Xpath(file, summary + "Secure Boot State']/Value"));
  EXPECT_EQ(reader.GetMotherboard(), Xpath(file, "/MsInfo/Motherboard/Product"));
  EXPECT_EQ(reader.GetMotherboard(), "Vantrel Demo Board");
  // The size comes from the summary item, and the reader adds the channel count and the speed to
  // it.
  EXPECT_EQ(reader.GetMemorySize(), Xpath(file, summary + "Installed Physical Memory (RAM)']/Value") + ", 2 Channel, 3200 MHz");
  EXPECT_EQ(reader.GetTamperProtection(), Xpath(file, "/MsInfo/TamperProtection/State"));
  EXPECT_EQ(reader.GetWindowsSecurityCenter(), Xpath(file, "/MsInfo/WindowsSecurityCenter/State"));
  EXPECT_EQ(reader.GetDarkMode(), "Disabled/Disabled");
  // The report's disks and the WMI disks are the same disks, in one order.
  std::vector<std::string> drives;
  reader.GetDrives(&drives);
  EXPECT_EQ(drives.size(), document->SelectNodes("/MsInfo/DiskDrivePolicies/Disk").Count());
  // The reader's argument 0 and the Index attribute '0' name the same disk.
  EXPECT_EQ(reader.GetDriveWriteCaching(0), Xpath(file, "/MsInfo/DiskDrivePolicies/Disk[@Index='0']/UserWriteCacheSetting"));
}

}  // namespace
