#include "system/processes.h"

#include <dirent.h>

#include <cctype>
#include <memory>

#include "platform/files.h"

namespace sys {
namespace {

struct DirCloser {
  void operator()(DIR* dir) const { closedir(dir); }
};

// The executable file name of a running process: the last part of the
// first word of its command, else the kernel's name for it.
std::string ExecutableName(const std::string& proc_dir) {
  std::string command;
  if (platform::ReadFile(platform::JoinPath(proc_dir, "cmdline"), &command).ok() && !command.empty()) {
    std::string first = command.substr(0, command.find('\0'));
    size_t slash = first.find_last_of('/');
    if (!first.empty()) return slash == std::string::npos ? first : first.substr(slash + 1);
  }
  std::string comm;
  if (!platform::ReadFile(platform::JoinPath(proc_dir, "comm"), &comm).ok()) return std::string();
  if (!comm.empty() && comm.back() == '\n') comm.pop_back();
  return comm;
}

}  // namespace

int FindProcessId(const std::string& name) {
  std::unique_ptr<DIR, DirCloser> proc(opendir("/proc"));
  if (!proc) return 0;
  while (dirent* entry = readdir(proc.get())) {
    const char* id = entry->d_name;
    if (!std::isdigit(static_cast<unsigned char>(id[0]))) continue;
    if (ExecutableName(platform::JoinPath("/proc", id)) == name) return std::atoi(id);
  }
  return 0;
}

}  // namespace sys
