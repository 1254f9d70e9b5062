#include "exit_cleanup.h"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "interleaved_runs.h"

namespace bench {
namespace {

// Only system calls from here to the end of the handlers: they also run in
// the handler of a terminating signal.

long ParseNumber(const char** text) {
  while (**text == ' ') ++*text;
  long value = 0;
  bool negative = **text == '-';
  if (negative) ++*text;
  while (**text >= '0' && **text <= '9') value = value * 10 + (*(*text)++ - '0');
  return negative ? -value : value;
}

// The session of a live process from /proc/<pid>/stat; -1 once it is gone
// or only its exit status is left (a zombie cannot be killed again). The
// command name may hold spaces and parentheses: the fields after it start
// past its last ')'.
pid_t SessionOf(const char* pid_name) {
  char path[64] = "/proc/";
  size_t length = 6;
  for (const char* c = pid_name; *c != '\0' && length < sizeof path - 6; ++c) path[length++] = *c;
  for (const char* c = "/stat"; *c != '\0'; ++c) path[length++] = *c;
  path[length] = '\0';
  const int fd = open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return -1;
  char text[1024];
  const ssize_t got = read(fd, text, sizeof text - 1);
  close(fd);
  if (got <= 0) return -1;
  text[got] = '\0';
  const char* end = nullptr;
  for (const char* c = text; *c != '\0'; ++c) {
    if (*c == ')') end = c;
  }
  if (end == nullptr || end[1] != ' ' || end[2] == 'Z') return -1;
  const char* fields = end + 3;  // past ") <state>"
  ParseNumber(&fields);          // parent
  ParseNumber(&fields);          // process group
  return static_cast<pid_t>(ParseNumber(&fields));
}

bool IsDotOrDotDot(const char* name) {
  return name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'));
}

// Deep enough for any installation; a deeper tree is left in part.
constexpr int kMaxDepth = 32;

// Removes the entry `name` of the folder `parent` (a descriptor, or
// AT_FDCWD) and, for a folder, everything in it first.
void RemoveEntry(int parent, const char* name, int depth) {
  if (unlinkat(parent, name, 0) == 0 || (errno != EISDIR && errno != EPERM)) return;
  const int folder = openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (folder < 0) return;
  // Entries are removed while the folder is read: read it again from its
  // start until a pass finds nothing (a few passes at most).
  char buffer[2048];
  for (int pass = 0; depth < kMaxDepth && pass < 8 && lseek(folder, 0, SEEK_SET) == 0; ++pass) {
    bool found = false;
    for (long got; (got = syscall(SYS_getdents64, folder, buffer, sizeof buffer)) > 0;) {
      for (long at = 0; at < got;) {
        const auto* entry = reinterpret_cast<const dirent64*>(buffer + at);
        at += entry->d_reclen;
        if (IsDotOrDotDot(entry->d_name)) continue;
        RemoveEntry(folder, entry->d_name, depth + 1);
        found = true;
      }
    }
    if (!found) break;
  }
  close(folder);
  unlinkat(parent, name, AT_REMOVEDIR);
}

constexpr int kMaxSessions = 16;
volatile pid_t g_sessions[kMaxSessions] = {};

constexpr int kMaxFolders = 8;
char g_folders[kMaxFolders][PATH_MAX] = {};
volatile sig_atomic_t g_folder_used[kMaxFolders] = {};

void CleanUp() {
  for (int i = 0; i < kMaxSessions; ++i) {
    const pid_t session = g_sessions[i];
    for (int pass = 0; session > 0 && pass < 20 && KillSession(session) > 0; ++pass) {
    }
  }
  for (int i = 0; i < kMaxFolders; ++i) {
    if (g_folder_used[i]) RemoveTree(g_folders[i]);
  }
}

void CleanUpAndDie(int signal_number) {
  CleanUp();
  ::signal(signal_number, SIG_DFL);
  raise(signal_number);
}

void InstallHandlers() {
  static bool installed = false;
  if (installed) return;
  for (int signal_number : {SIGTERM, SIGINT, SIGHUP}) ::signal(signal_number, CleanUpAndDie);
  // A failed Check ends the benchmark through exit(), past destructors.
  std::atexit(CleanUp);
  installed = true;
}

}  // namespace

int KillSession(pid_t session) {
  const int proc = open("/proc", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (proc < 0) return 0;
  int killed = 0;
  char buffer[8192];
  for (;;) {
    const long got = syscall(SYS_getdents64, proc, buffer, sizeof buffer);
    if (got <= 0) break;
    for (long at = 0; at < got;) {
      const auto* entry = reinterpret_cast<const dirent64*>(buffer + at);
      at += entry->d_reclen;
      const char* name = entry->d_name;
      if (*name < '0' || *name > '9') continue;
      const char* digits = name;
      const pid_t pid = static_cast<pid_t>(ParseNumber(&digits));
      if (pid == getpid() || SessionOf(name) != session) continue;
      if (kill(pid, SIGKILL) == 0) ++killed;
    }
  }
  close(proc);
  return killed;
}

void RemoveTree(const char* path) { RemoveEntry(AT_FDCWD, path, 0); }

void RememberSession(pid_t session) {
  InstallHandlers();
  for (int i = 0; i < kMaxSessions; ++i) {
    if (g_sessions[i] == 0) {
      g_sessions[i] = session;
      return;
    }
  }
}

void ForgetSession(pid_t session) {
  for (int i = 0; i < kMaxSessions; ++i) {
    if (g_sessions[i] == session) g_sessions[i] = 0;
  }
}

void RememberFolder(const std::string& path) {
  Check(path.size() < PATH_MAX, "the folder's path is too long: " + path);
  InstallHandlers();
  for (int i = 0; i < kMaxFolders; ++i) {
    if (g_folder_used[i]) continue;
    std::memcpy(g_folders[i], path.c_str(), path.size() + 1);
    g_folder_used[i] = 1;  // only once the path is whole
    return;
  }
  Check(false, "more than 8 temporary folders at a time");
}

void ForgetFolder(const std::string& path) {
  for (int i = 0; i < kMaxFolders; ++i) {
    if (g_folder_used[i] && path == g_folders[i]) g_folder_used[i] = 0;
  }
}

}  // namespace bench
