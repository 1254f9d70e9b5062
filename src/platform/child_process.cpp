#include "platform/child_process.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <thread>

#include "platform/files.h"
#include "platform/numbers.h"
#include "platform/process.h"
#include "platform/process_session.h"
#include "platform/spawn_support.h"
#include "platform/text.h"

extern char** environ;

namespace platform {

struct ChildProcess::Shared {
  std::mutex lock;
  pid_t pid = -1;
  bool reaped = false;
  EndCallback on_end;
  std::string status_path;
  // Holds the status file until the child's end has been read.
  std::unique_ptr<HeldEntry> status_file;
  Leftovers leftovers = Leftovers::kKeep;
  // The child's group was sent SIGKILL (Kill, or its leftovers ended).
  bool group_killed = false;
  // The standard error's reader, when its tail is kept, and the tail
  // (guarded by lock).
  std::thread error_reader;
  std::atomic<bool> child_gone{false};
  std::string error_tail;
};

namespace {

constexpr size_t kErrorTailBytes = 4096;

// Hands on what the child writes to its standard error, as if it wrote
// there itself, and keeps the last of it. Reads until every writer has
// closed the pipe, or, once the child's group has ended, until nothing more
// comes for a moment (a process that left the group may keep it open).
void ReadErrors(std::shared_ptr<ChildProcess::Shared> shared, int fd) {
  char buffer[4096];
  for (;;) {
    pollfd ready{fd, POLLIN, 0};
    const int count = poll(&ready, 1, 50);
    if (count < 0 && errno == EINTR) continue;
    if (count == 0) {
      if (shared->child_gone) break;
      continue;
    }
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    for (ssize_t done = 0; done < n;) {
      const ssize_t written = write(STDERR_FILENO, buffer + done, static_cast<size_t>(n - done));
      if (written < 0 && errno == EINTR) continue;
      if (written <= 0) break;
      done += written;
    }
    std::lock_guard<std::mutex> hold(shared->lock);
    shared->error_tail.append(buffer, static_cast<size_t>(n));
    if (shared->error_tail.size() > kErrorTailBytes) {
      shared->error_tail.erase(0, shared->error_tail.size() - kErrorTailBytes);
    }
  }
  close(fd);
}

// A killed process dies a moment after the signal; what it holds is let go
// only then. Waited for in short steps, for at most this long of real time:
// the time scale speeds the system's own timers, never a real process's
// end, and a busy machine schedules the ends late.
constexpr auto kGroupEndTimeout = std::chrono::seconds(10);
constexpr auto kGroupEndCheckInterval = std::chrono::milliseconds(1);

// A tool of the killed group that was running a command of its own (a
// workload's timing tool) held a status file it could not remove: once the
// group is gone it is nobody's, and goes now rather than with the next
// command, which may never come.
void RemoveWhatTheKilledGroupLeft(pid_t group) {
  const auto deadline = std::chrono::steady_clock::now() + kGroupEndTimeout;
  while (GroupHasLivingMembers(group) && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(kGroupEndCheckInterval);
  }
  RemoveAbandonedStatusFiles();
}

// Waits for the child's end without reaping it, so that a kill sent under
// the lock can never reach a reused id (the unreaped child keeps its id and
// the number of its group taken); ends what the child left in its group
// when asked to, then reaps and reports.
void WaitForEnd(std::shared_ptr<ChildProcess::Shared> shared) {
  siginfo_t info;
  while (waitid(P_PID, static_cast<id_t>(shared->pid), &info, WEXITED | WNOWAIT) != 0 && errno == EINTR) {
  }
  int wait_status = 0;
  bool group_killed = false;
  {
    std::lock_guard<std::mutex> hold(shared->lock);
    if (shared->leftovers == ChildProcess::Leftovers::kEnd && kill(-shared->pid, SIGKILL) == 0) {
      shared->group_killed = true;
    }
    pid_t done;
    do {
      done = waitpid(shared->pid, &wait_status, 0);
    } while (done < 0 && errno == EINTR);
    if (done != shared->pid) wait_status = SIGKILL;  // collected elsewhere: report it as killed
    shared->reaped = true;
    group_killed = shared->group_killed;
  }
  int exit_status = ExitStatusOf(wait_status, shared->status_path);
  shared->status_file.reset();
  if (group_killed) RemoveWhatTheKilledGroupLeft(shared->pid);
  // The tail is whole before the end is told.
  shared->child_gone = true;
  if (shared->error_reader.joinable()) shared->error_reader.join();
  std::lock_guard<std::mutex> hold(shared->lock);
  if (shared->on_end) shared->on_end(shared->pid, exit_status);
  shared->on_end = nullptr;
}

}  // namespace

ChildProcess::~ChildProcess() { Detach(); }

Status ChildProcess::Start(const std::vector<std::string>& argv, const std::string& working_dir, EndCallback on_end,
                           Leftovers leftovers, ErrorTail error_tail) {
  if (shared_) return Status::InvalidArgument("this process object already started a child");
  if (argv.empty() || argv[0].empty()) return Status::InvalidArgument("no command to run");

  auto shared = std::make_shared<Shared>();
  shared->status_file = MakeStatusFile();
  shared->status_path = shared->status_file->path();
  shared->on_end = std::move(on_end);
  shared->leftovers = leftovers;
  std::vector<std::string> args = argv;
  std::vector<std::string> env = EnvironmentWithStatusFile(shared->status_path);
  std::vector<char*> arg_pointers = PointersTo(args);
  std::vector<char*> env_pointers = PointersTo(env);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  if (!working_dir.empty()) posix_spawn_file_actions_addchdir_np(&actions, working_dir.c_str());
  int errors[2] = {-1, -1};
  if (error_tail == ErrorTail::kKeep && pipe2(errors, O_CLOEXEC) == 0) {
    posix_spawn_file_actions_adddup2(&actions, errors[1], STDERR_FILENO);
  }
  // The child leads a process group of its own, which everything it starts
  // joins unless it leaves on purpose.
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
  posix_spawnattr_setpgroup(&attributes, 0);
  pid_t pid = -1;
  int error = posix_spawnp(&pid, args[0].c_str(), &actions, &attributes, arg_pointers.data(), env_pointers.data());
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  if (errors[1] >= 0) close(errors[1]);
  if (error != 0) {
    if (errors[0] >= 0) close(errors[0]);
    if (!shared->status_path.empty()) unlink(shared->status_path.c_str());
    shared->status_file.reset();
    return Status::IOError("cannot start " + args[0] + ": " + strerror(error));
  }
  shared->pid = pid;
  shared_ = shared;
  pid_ = pid;
  if (errors[0] >= 0) shared->error_reader = std::thread(ReadErrors, shared, errors[0]);
  std::thread(WaitForEnd, shared).detach();
  return Status::Ok();
}

std::string ChildProcess::ErrorTailText() const {
  if (!shared_) return std::string();
  std::lock_guard<std::mutex> hold(shared_->lock);
  return shared_->error_tail;
}

bool ChildProcess::HasEnded() const {
  if (!shared_) return false;
  std::lock_guard<std::mutex> hold(shared_->lock);
  return shared_->reaped;
}

void ChildProcess::Detach() {
  if (!shared_) return;
  std::lock_guard<std::mutex> hold(shared_->lock);
  shared_->on_end = nullptr;
}

Status ChildProcess::Kill() {
  if (!shared_) return Status::Ok();
  std::lock_guard<std::mutex> hold(shared_->lock);
  if (shared_->reaped) return Status::Ok();
  if (kill(-shared_->pid, SIGKILL) != 0 && errno != ESRCH) {
    return Status::IOError("cannot kill process " + FormatInt(shared_->pid) + ": " + strerror(errno));
  }
  shared_->group_killed = true;
  return Status::Ok();
}

}  // namespace platform
