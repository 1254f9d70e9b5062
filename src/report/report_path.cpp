#include "report/report_path.h"

#include <cstdio>

#include "platform/files.h"
#include "system/folders_and_text.h"

namespace report {

std::string ResultsFolder() {
  const std::string desktop = sys::GetDesktopDirectory();
  return desktop.empty() ? std::string() : platform::JoinPath(desktop, "Results");
}

std::string ReportBaseName(const std::string& project_name) { return sys::RemoveForbiddenFileNameChars(project_name); }

std::string ReportFileName(const std::string& project_name, int copy) {
  std::string name = ReportBaseName(project_name);
  if (copy > 0) {
    char suffix[16];
    std::snprintf(suffix, sizeof suffix, "_%02d", copy);
    name += suffix;
  }
  return name + ".pdf";
}

std::string ReportPath(const std::string& project_name) {
  const std::string folder = ResultsFolder();
  return folder.empty() ? std::string() : platform::JoinPath(folder, ReportFileName(project_name));
}

}  // namespace report
