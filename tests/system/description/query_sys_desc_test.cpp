// Gathering a whole description with the stand-in system information tool.
#include <dirent.h>
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>

#include "description_test_support.h"
#include "install_msinfo.h"
#include "platform/files.h"
#include "support/machine_load.h"
#include "support/test_environment.h"
#include "system/description/msinfo32.h"
#include "system/description/sys_des_controller.h"

namespace {

using description_test::CapturedLog;
using sys::SysDesController;
using testing_support::ScopedEnv;
using testing_support::TempDir;
using testing_support::WriteTextFile;

// The report files in a folder.
std::vector<std::string> ReportFiles(const std::string& folder) {
  std::vector<std::string> names;
  DIR* dir = ::opendir(folder.c_str());
  if (dir == nullptr) return names;
  while (dirent* entry = ::readdir(dir)) {
    std::string name = entry->d_name;
    if (name.compare(0, 4, "DEMO") == 0) names.push_back(name);
  }
  ::closedir(dir);
  return names;
}

class QuerySysDescTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::MakeDirectories(machine_.File("windows"));
    WriteTextFile(machine_.File("windows/identity"),
                  "product_name=Windows 10 Pro\nmajor_version=10\nminor_version=0\nbuild_number=19045\n");
    WriteTextFile(machine_.File("windows/wmi"), "");
    ASSERT_TRUE(msinfo::RegisterSystemInformationTool(testing_support::BinDir(), machine_.path()).ok());
    platform::MakeDirectories(temp_.path() + "/with blank");
  }
  void SetToolMode(const std::string& settings) { WriteTextFile(machine_.File("windows/msinfo_test"), settings); }

  // A sleeper that waits only a little of each second (of the wait for the
  // tool, as much as a busy machine needs) and counts the reload waits;
  // `on_reload` runs at each of them.
  SysDesController::Sleeper CountingSleeper(int* reloads, std::function<void(int)> on_reload = nullptr) {
    const std::chrono::milliseconds tool_wait_second = description_test::ToolWaitSecond();
    return [=](int seconds) {
      if (seconds == 5) {
        ++*reloads;
        if (on_reload) on_reload(*reloads);
      }
      std::this_thread::sleep_for(seconds == 1 ? tool_wait_second : std::chrono::milliseconds(2 * seconds));
    };
  }

  std::string TempFolder() const { return temp_.path() + "/with blank"; }

  // Waits until `done` holds, polling, for at most 30 seconds of an idle
  // machine stretched with the machine's load: the stand-in tool is a
  // process of its own that a busy machine may start late.
  static void WaitUntil(const std::function<bool()>& done) {
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::seconds(testing_support::LoadScaledSeconds(30));
    while (!done() && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }

  TempDir machine_;
  TempDir temp_;
  ScopedEnv machine_env_{"VANTREL_MACHINE", machine_.path()};
  ScopedEnv tmpdir_env_{"TMPDIR", temp_.path() + "/with blank"};
};

TEST_F(QuerySysDescTest, ValidAtOnceInAFolderWithABlank) {
  SysDesController controller;
  int reloads = 0;
  controller.SetSleeper(CountingSleeper(&reloads));
  CapturedLog log;
  ASSERT_TRUE(controller.QuerySysDesc(true));
  EXPECT_EQ(reloads, 0);
  EXPECT_TRUE(log.Contains("SysDesController::QuerySysDesc: system description complete"));
  EXPECT_EQ(controller.version(), "8.0");
  ASSERT_NE(dynamic_cast<sys::MSInfo32*>(controller.reader()), nullptr);
  EXPECT_EQ(controller.reader()->GetOSName(), "Microsoft Windows 10 Pro");
  EXPECT_EQ(controller.reader()->GetOSVersion(), "10.0.19045");
  // The machine's inventory does not stay behind in the temporary folder.
  EXPECT_TRUE(ReportFiles(TempFolder()).empty());
  // The 22 sections follow the report, in their order.
  const char* const order[] = {"HDVideoCapture", "keyboard", "DirectX", "DotNet", "ScreenResolution", "VisualEffects",
                               "ProcessorScheduling", "DiskDrivePolicies", "InternetProxy", "OSLanguage", "MemoryInfo",
                               "Motherboard"};
  core::Xml2Node node = controller.document()->XPath("/MsInfo/HDVideoCapture");
  for (const char* name : order) {
    ASSERT_TRUE(node.IsOk()) << name;
    EXPECT_EQ(node.GetName(), name);
    node = node.GetNext();
  }
}

TEST_F(QuerySysDescTest, ValidAtTheThirdReload) {
  SetToolMode("mode=never_valid\n");
  const std::string folder = TempFolder();
  SysDesController controller;
  int reloads = 0;
  controller.SetSleeper(CountingSleeper(&reloads, [&](int reload) {
    if (reload != 3) return;
    for (const std::string& name : ReportFiles(folder))
      WriteTextFile(folder + "/" + name,
                    "<MsInfo><Metadata><Version>8.0</Version></Metadata><Category name=\"System Summary\"/></MsInfo>");
  }));
  EXPECT_TRUE(controller.QuerySysDesc(true));
  EXPECT_EQ(reloads, 3);
  EXPECT_TRUE(ReportFiles(folder).empty());
}

TEST_F(QuerySysDescTest, BadReportsAnswerFalseWithALogLineAndLeaveNoFile) {
  const char* const modes[] = {"mode=never_valid\n", "mode=not_xml\n", "mode=no_file\n",
                               "mode=huge\nhuge_bytes=33554432\n"};
  for (const char* mode : modes) {
    SCOPED_TRACE(mode);
    SetToolMode(mode);
    SysDesController controller;
    int reloads = 0;
    controller.SetSleeper(CountingSleeper(&reloads));
    CapturedLog log;
    EXPECT_FALSE(controller.QuerySysDesc(true));
    // One load and 24 reloads, 5 seconds apart.
    EXPECT_EQ(reloads, 24);
    EXPECT_TRUE(log.Contains("SysDesController::QuerySysDesc: system description returned invalid results"));
    EXPECT_EQ(controller.GetXml(), "");
    EXPECT_EQ(controller.reader(), nullptr);
    EXPECT_TRUE(ReportFiles(TempFolder()).empty());
  }
}

TEST_F(QuerySysDescTest, AMachineWithoutTheToolAnswersFalse) {
  WriteTextFile(machine_.File("windows/programs"), "");
  SysDesController controller;
  int reloads = 0;
  controller.SetSleeper(CountingSleeper(&reloads));
  CapturedLog log;
  EXPECT_FALSE(controller.QuerySysDesc(true));
  EXPECT_TRUE(log.Contains("cannot run the system information tool"));
  EXPECT_TRUE(ReportFiles(TempFolder()).empty());
}

TEST_F(QuerySysDescTest, ASlowToolIsWaitedForAndALingeringOneEnded) {
  {
    SetToolMode("mode=delay\ndelay_ms=300\n");
    SysDesController controller;
    int reloads = 0;
    controller.SetSleeper(CountingSleeper(&reloads));
    EXPECT_TRUE(controller.QuerySysDesc(true));
    EXPECT_EQ(reloads, 0);
  }
  {
    // The tool writes its report and then keeps running: the wait ends at
    // its bound, the tool is ended, and the report is read.
    SetToolMode("mode=linger\ndelay_ms=600000\n");
    SysDesController controller;
    // The first second of waiting lasts until the tool has written its
    // report, however slow the machine; the others pass at once.
    bool written = false;
    const std::string folder = TempFolder();
    controller.SetSleeper([&](int) {
      WaitUntil([&] {
        for (const std::string& name : ReportFiles(folder)) {
          if (testing_support::ReadTextFile(folder + "/" + name).find("</MsInfo>") != std::string::npos) written = true;
        }
        return written;
      });
    });
    CapturedLog log;
    EXPECT_TRUE(controller.QuerySysDesc(true));
    EXPECT_TRUE(log.Contains("the system information tool still runs after 600 seconds; ending it"));
  }
  {
    // A report finished by what the tool left behind, found by reloading:
    // the process left behind writes it once told to, during the first wait.
    SetToolMode("mode=invalid_then_valid\n");
    const std::string go = machine_.File("windows/msinfo_go");
    SysDesController controller;
    int reloads = 0;
    controller.SetSleeper(CountingSleeper(&reloads, [&](int reload) {
      if (reload != 1) return;
      WriteTextFile(go, "");
      WaitUntil([&] { return !platform::IsRegularFile(go); });
    }));
    EXPECT_TRUE(controller.QuerySysDesc(true));
    EXPECT_EQ(reloads, 1);
  }
  EXPECT_TRUE(ReportFiles(TempFolder()).empty());
}

TEST_F(QuerySysDescTest, EmptyModeStartsNothing) {
  WriteTextFile(machine_.File("windows/programs"), "");
  SysDesController controller;
  int sleeps = 0;
  controller.SetSleeper([&](int) { ++sleeps; });
  CapturedLog log;
  ASSERT_TRUE(controller.QuerySysDesc(false));
  EXPECT_EQ(sleeps, 0);
  EXPECT_EQ(controller.GetXml(), "<?xml version=\"1.0\"?>\n<MsInfo/>\n");
  EXPECT_EQ(controller.reader(), nullptr);
  EXPECT_TRUE(log.Contains("SysDesController::QuerySysDesc: system description complete (empty)"));
  // A reader chosen later over the stored copy finds no facts.
  auto stored = description_test::ParseText(controller.GetXml());
  SysDesController editing(stored->GetRoot());
  ASSERT_NE(dynamic_cast<sys::MSInfo32*>(editing.reader()), nullptr);
  EXPECT_FALSE(static_cast<sys::MSInfo32*>(editing.reader())->HasValidMinimumSystemInformation());
}

}  // namespace
