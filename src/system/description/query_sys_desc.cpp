// Running the system information tool and loading its report.
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <wx/log.h>

#include "platform/child_process.h"
#include "platform/try_again.h"
#include "platform/windows_program_paths.h"
#include "system/description/sys_des_controller.h"
#include "system/folders_and_text.h"

namespace sys {
namespace {

constexpr const char* kTag = "SysDesController::QuerySysDesc";

// A new, empty file of a unique name in the temporary folder (mode 0600),
// which the tool then overwrites; empty when none can be made.
// One the disk refuses is asked for again, under a new name.
std::string MakeReportFile() {
  std::string made;
  platform::TryUpToThreeTimes([&made] {
    std::string name = GetTempDirectory() + "DEMOXXXXXX.tmp";
    const int fd = ::mkstemps(&name[0], 4);
    if (fd < 0) return false;
    if (::close(fd) != 0) {
      ::unlink(name.c_str());
      return false;
    }
    made = name;
    return true;
  });
  return made;
}

}  // namespace

// Runs the tool on the report file and waits, bounded, for that process
// alone; a tool still running at the bound, or when a stop is asked for, is
// ended.
void SysDesController::RunTool(const std::string& report) {
  std::string tool;
  platform::Status s = platform::WindowsProgramPath(platform::kSystemInformationProgram, &tool);
  if (!s.ok()) {
    wxLogStatus("%s: cannot run the system information tool: %s", kTag, s.ToString());
    return;
  }
  tool_ = std::make_unique<platform::ChildProcess>();
  s = tool_->Start({tool, "/nfo", report}, std::string(), [](int, int) {});
  if (!s.ok()) {
    wxLogStatus("%s: cannot run the system information tool: %s", kTag, s.ToString());
    tool_.reset();
    return;
  }
  int waited = 0;
  while (!tool_->HasEnded() && waited < kToolWaitLimitSeconds && !stop_requested_) {
    Sleep(1);
    ++waited;
  }
  if (!tool_->HasEnded() && !stop_requested_) {
    wxLogStatus("%s: the system information tool still runs after %d seconds; ending it", kTag, waited);
    tool_->Kill();
  }
  tool_.reset();
}

bool SysDesController::StopTool(int* pid) {
  stop_requested_ = true;
  if (!tool_ || tool_->HasEnded()) return true;
  if (tool_->Kill().ok()) return true;
  *pid = tool_->pid();
  return false;
}

bool SysDesController::LoadReport(const std::string& path) {
  struct stat st;
  if (!path.empty() && ::stat(path.c_str(), &st) == 0 && st.st_size > kReportSizeLimit) {
    wxLogVerbose("%s: report of %lld bytes refused", kTag, static_cast<long long>(st.st_size));
    // Like a report that does not parse, it leaves no usable document.
    return document_->Parse(std::string(), false);
  }
  return document_->Load(path, false);
}

bool SysDesController::QuerySysDesc(bool full) {
  // A reader never outlives the document it reads.
  reader_.reset();
  version_.clear();
  document_ = std::make_unique<core::Xml2Document>();
  if (!full) {
    document_->SetVersion("1.0");
    core::Xml2Node root(*document_, "MsInfo");
    document_->SetRoot(root);
    wxLogStatus("%s: system description complete (empty)", kTag);
    return true;
  }

  stop_requested_ = false;
  const std::string report = MakeReportFile();
  RunTool(report);
  document_->SetEncoding("utf-8");
  // A stopped tool leaves no report worth reading.
  bool loaded = !stop_requested_ && LoadReport(report);
  // Reload while the report does not parse, 5 seconds apart, for up to 120
  // waited seconds.
  for (int waited = 0; !loaded && !stop_requested_ && waited < 120; waited += 5) {
    Sleep(5);
    loaded = !stop_requested_ && LoadReport(report);
  }
  // The report holds the machine's whole inventory: it does not stay behind.
  if (!report.empty()) ::unlink(report.c_str());
  if (stop_requested_) {
    wxLogStatus("%s: stopped before the report was read", kTag);
    return false;
  }
  if (!loaded) {
    wxLogStatus("%s: system description returned invalid results", kTag);
    return false;
  }

  SelectParser();
  AddGraphics();
  AddHDVideoCapture();
  AddKeyboard();
  AddDirectX();
  AddDotNet();
  AddScreenResolution();
  AddVisualEffects();
  AddProcessorScheduling();
  AddDiskDrivePolicies();
  AddInternetProxy();
  AddOSLanguage();
  AddMemoryInfo();
  AddMotherboard();
  AddVolumesInfo();
  AddPowerPolicy();
  AddOSInformation();
  AddPowerScheme();
  AddTamperProtection();
  AddWindowsDefenderAntivirus();
  AddWindowsSecurityCenter();
  AddPowerSource();
  AddMemoryIntegrity();
  wxLogStatus("%s: system description complete", kTag);
  return true;
}

}  // namespace sys
