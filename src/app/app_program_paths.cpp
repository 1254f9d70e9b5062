/*
 * Finds the program's location from its first argument and the working folder, or from the
 * system's own link. An empty string means not found, and FolderPart hands an empty path from
 * FullPath on unchanged.
 */
#include "app/app_program_paths.h"

#include <limits.h>
#include <unistd.h>

#include "platform/files.h"

namespace app {
namespace {

// "/opt/run" gives "/opt"; "/run" gives "/", since an empty result would read as not found.
std::string FolderPart(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return std::string();
  return slash == 0 ? std::string("/") : path.substr(0, slash);
}

std::string FullPath(const std::string& argv0, const std::string& cwd) {
  if (argv0.empty()) return std::string();
  if (argv0[0] == '/') return argv0;
  if (cwd.empty()) return std::string();
  const std::string joined = (cwd.back() == '/' ? cwd : cwd + "/") + argv0;
  return platform::IsRegularFile(joined) ? joined : std::string();
}

}  // namespace

std::string ProgramFolderFrom(const std::string& argv0, const std::string& cwd) {
  return FolderPart(FullPath(argv0, cwd));
}

std::string ProgramFullPathFrom(const std::string& argv0, const std::string& cwd) {
  std::string argument = argv0;
  // Searching on from at + 1 passes the backslash just kept, so four in a row become two, not one.
  for (size_t at = argument.find("\\\\"); at != std::string::npos; at = argument.find("\\\\", at + 1)) {
    argument.erase(at, 1);
  }
  return FullPath(argument, cwd);
}

std::string RunningExecutablePath() {
  char buffer[PATH_MAX];
  // readlink writes no terminating zero, so the returned length sets the string's end.
  const ssize_t length = ::readlink("/proc/self/exe", buffer, sizeof(buffer) - 1);
  if (length <= 0) return std::string();
  return std::string(buffer, static_cast<size_t>(length));
}

}  // namespace app
