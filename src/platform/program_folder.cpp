/*
 * Finds the folder that holds the program's companion files, taking the environment's override
 * first and otherwise the folder part of the /proc/self/exe link.
 */
#include "platform/program_folder.h"

#include <limits.h>
#include <stdlib.h>
#include <unistd.h>

#include "platform/environment.h"
#include "platform/files.h"

namespace platform {

std::string ProgramFolder() {
  std::string override_folder = env::ProgramDir();
  if (!override_folder.empty()) return override_folder;
  char path[PATH_MAX];
  // readlink adds no terminating NUL, so the text is built from the returned length.
  ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
  if (length <= 0) return std::string();
  std::string executable(path, static_cast<size_t>(length));
  size_t slash = executable.rfind('/');
  if (slash == std::string::npos) return std::string();
  // For "/x" the slash is at 0, and substr(0, 0) would give the empty text that means unknown.
  return slash == 0 ? "/" : executable.substr(0, slash);
}

std::string ProgramLibraryPath(const std::string& file_name) {
  std::string folder = ProgramFolder();
  return folder.empty() ? std::string() : JoinPath(folder, file_name);
}

void ExportProgramFolder() { env::SetProgramDirUnlessSet(ProgramFolder()); }

}  // namespace platform
