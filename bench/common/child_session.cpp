/*
 * Starts a program as the leader of a new session, so that its pid is also the session's number,
 * and registers that number for the clean-up at exit. Ended only looks at the process and notes
 * its status; WaitForExit polls it. EndAll kills the session, reaps the leader and drops the
 * registration, in that order, and does nothing when called again.
 */
#include "child_session.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>

#include "exit_cleanup.h"
#include "interleaved_runs.h"

extern char** environ;

namespace bench {

ChildSession::ChildSession(const std::vector<std::string>& argv, const std::vector<std::string>& extra,
                           bool quiet_output) {
  Check(!argv.empty(), "nothing to start");
  std::vector<std::string> args = argv;
  std::vector<std::string> variables = extra;
  // The inherited variables come after `extra`, so a lookup from the front, as getenv does, finds
  // the value from `extra` first.
  for (char** entry = environ; *entry != nullptr; ++entry) variables.push_back(*entry);
  std::vector<char*> arg_pointers, variable_pointers;
  // Pointers are taken only now that both string vectors are full: a later push_back could move
  // the strings and leave the pointers dangling.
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
  // posix_spawn returns its error number instead of setting errno, so `error` itself is turned
  // into text.
  Check(error == 0, "cannot start " + argv[0] + ": " + std::strerror(error));
  RememberSession(pid_);
}

ChildSession::~ChildSession() { EndAll(); }

bool ChildSession::Ended() {
  if (pid_ <= 0 || reaped_) return true;
  // Left unreaped (WNOWAIT) until EndAll, so that its number, which names
  // the session, cannot pass to another process meanwhile.
  siginfo_t info{};
  if (waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED | WNOHANG | WNOWAIT) != 0) return errno != EINTR;
  // With WNOHANG, waitid also succeeds when nothing has ended yet; si_pid then stays 0.
  if (info.si_pid != pid_) return false;
  status_ = info.si_code == CLD_EXITED ? info.si_status : -1;
  return true;
}

int ChildSession::WaitForExit(double limit_seconds, const std::string& what) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(limit_seconds);
  while (!Ended()) {
    if (std::chrono::steady_clock::now() >= deadline) {
      // Check does not return, so the session is ended first.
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
  // A signal may interrupt the wait; without the retry the leader would stay a zombie although
  // marked as reaped.
  while ((reaped = waitpid(pid_, &status, 0)) < 0 && errno == EINTR) {
  }
  if (reaped == pid_) status_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  reaped_ = true;
  // Once reaped, the number may be given to a new process, which the clean-up at exit must not
  // kill.
  ForgetSession(pid_);
}

}  // namespace bench
