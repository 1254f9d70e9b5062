/*
 * Checks that the tool exists in the given folder, then records its path with the emulated
 * machine.
 */
#include "install_msinfo.h"

#include "platform/files.h"
#include "platform/windows_program_paths.h"

namespace msinfo {

platform::Status RegisterSystemInformationTool(const std::string& bin_dir, const std::string& machine_root) {
  const std::string tool = platform::JoinPath(bin_dir, kToolFileName);
  // A relative path is refused, since its meaning would change with the working directory.
  if (tool.empty() || tool[0] != '/' || !platform::IsRegularFile(tool))
    return platform::Status::NotFound("no system information tool at " + tool);
  return platform::RegisterWindowsProgram(machine_root, platform::kSystemInformationProgram, tool);
}

}  // namespace msinfo
