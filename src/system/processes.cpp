#include "system/processes.h"

#include <dirent.h>
#include <signal.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <functional>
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

// The parent's id from /proc/<pid>/stat; 0 when unreadable. The command
// name in parentheses may itself hold blanks and parentheses, so the
// fields are read after the last ')'.
int ParentId(int pid) {
  std::string stat;
  if (!platform::ReadFile("/proc/" + std::to_string(pid) + "/stat", &stat).ok()) return 0;
  size_t close = stat.rfind(')');
  if (close == std::string::npos) return 0;
  char state = 0;
  int parent = 0;
  if (std::sscanf(stat.c_str() + close + 1, " %c %d", &state, &parent) != 2) return 0;
  return parent;
}

bool IsOwnDescendant(int pid) {
  const int self = static_cast<int>(getpid());
  // The chain up to init is short; the bound only guards against a cycle
  // seen through processes that end and are replaced while we walk.
  for (int hops = 0; pid > 1 && hops < 4096; ++hops) {
    pid = ParentId(pid);
    if (pid == self) return true;
  }
  return false;
}

// The first running process of that executable name that `accept`s its id.
int FirstProcess(const std::string& name, const std::function<bool(int)>& accept) {
  std::unique_ptr<DIR, DirCloser> proc(opendir("/proc"));
  if (!proc) return 0;
  while (dirent* entry = readdir(proc.get())) {
    const char* id = entry->d_name;
    if (!std::isdigit(static_cast<unsigned char>(id[0]))) continue;
    const int pid = std::atoi(id);
    if (ExecutableName(platform::JoinPath("/proc", id)) == name && accept(pid)) return pid;
  }
  return 0;
}

}  // namespace

int FindOwnProcessId(const std::string& name) {
  return FirstProcess(name, [](int pid) { return IsOwnDescendant(pid); });
}

bool KillOwnProcess(int pid) {
  if (pid <= 1 || !IsOwnDescendant(pid)) return false;
  return ::kill(pid, SIGKILL) == 0;
}

int FindProcessId(const std::string& name) {
  return FirstProcess(name, [](int) { return true; });
}

}  // namespace sys
