#include "child_session.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "interleaved_runs.h"

extern char** environ;

namespace bench {
namespace {

// Only system calls from here to the end of KillSession: it also runs in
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

// Sends SIGKILL to every process of `session` but this one; how many.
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

// The sessions started and not yet ended, for the handler of a signal that
// ends the benchmark (a time limit around it): they end with it.
constexpr int kMaxSessions = 16;
volatile pid_t g_sessions[kMaxSessions] = {};

void EndSessions() {
  for (int i = 0; i < kMaxSessions; ++i) {
    const pid_t session = g_sessions[i];
    for (int pass = 0; session > 0 && pass < 20 && KillSession(session) > 0; ++pass) {
    }
  }
}

void EndSessionsAndDie(int signal_number) {
  EndSessions();
  ::signal(signal_number, SIG_DFL);
  raise(signal_number);
}

void Remember(pid_t session) {
  static bool handlers_installed = false;
  if (!handlers_installed) {
    for (int signal_number : {SIGTERM, SIGINT, SIGHUP}) ::signal(signal_number, EndSessionsAndDie);
    // A failed Check ends the benchmark through exit(), past destructors.
    std::atexit(EndSessions);
    handlers_installed = true;
  }
  for (int i = 0; i < kMaxSessions; ++i) {
    if (g_sessions[i] == 0) {
      g_sessions[i] = session;
      return;
    }
  }
}

void Forget(pid_t session) {
  for (int i = 0; i < kMaxSessions; ++i) {
    if (g_sessions[i] == session) g_sessions[i] = 0;
  }
}

}  // namespace

ChildSession::ChildSession(const std::vector<std::string>& argv, const std::vector<std::string>& extra,
                           bool quiet_output) {
  Check(!argv.empty(), "nothing to start");
  std::vector<std::string> args = argv;
  std::vector<std::string> variables = extra;
  for (char** entry = environ; *entry != nullptr; ++entry) variables.push_back(*entry);
  std::vector<char*> arg_pointers, variable_pointers;
  for (std::string& arg : args) arg_pointers.push_back(arg.data());
  arg_pointers.push_back(nullptr);
  for (std::string& variable : variables) variable_pointers.push_back(variable.data());
  variable_pointers.push_back(nullptr);

  posix_spawn_file_actions_t files;
  posix_spawn_file_actions_init(&files);
  if (quiet_output) posix_spawn_file_actions_addopen(&files, 1, "/dev/null", O_WRONLY, 0);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);
  const int error =
      posix_spawn(&pid_, arg_pointers[0], &files, &attributes, arg_pointers.data(), variable_pointers.data());
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&files);
  if (error != 0) pid_ = -1;
  Check(error == 0, "cannot start " + argv[0] + ": " + std::strerror(error));
  Remember(pid_);
}

ChildSession::~ChildSession() { EndAll(); }

bool ChildSession::Ended() {
  if (pid_ <= 0 || reaped_) return true;
  // Left unreaped (WNOWAIT) until EndAll, so that its number, which names
  // the session, cannot pass to another process meanwhile.
  siginfo_t info{};
  if (waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED | WNOHANG | WNOWAIT) != 0) return errno != EINTR;
  if (info.si_pid != pid_) return false;
  status_ = info.si_code == CLD_EXITED ? info.si_status : -1;
  return true;
}

int ChildSession::WaitForExit(double limit_seconds, const std::string& what) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(limit_seconds);
  while (!Ended()) {
    if (std::chrono::steady_clock::now() >= deadline) {
      EndAll();
      char seconds[32];
      std::snprintf(seconds, sizeof seconds, "%.0f", limit_seconds);
      Check(false, what + " did not end within " + seconds + " s; it was killed with everything it started");
    }
    usleep(2000);
  }
  return status_;
}

void ChildSession::EndAll() {
  if (pid_ <= 0 || reaped_) return;
  // Processes may still be starting others while the first go: kill until
  // a pass finds none left.
  for (int pass = 0; pass < 100 && KillSession(pid_) > 0; ++pass) usleep(5000);
  int status = 0;
  pid_t reaped = -1;
  while ((reaped = waitpid(pid_, &status, 0)) < 0 && errno == EINTR) {
  }
  if (reaped == pid_) status_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  reaped_ = true;
  Forget(pid_);
}

}  // namespace bench
