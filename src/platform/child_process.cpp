#include "platform/child_process.h"

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <mutex>
#include <thread>

#include "platform/files.h"
#include "platform/numbers.h"
#include "platform/process.h"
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
};

namespace {

// Waits for the child's end without reaping it, so that a kill sent under
// the lock can never reach a reused id (the unreaped child keeps its id and
// the number of its group taken); ends what the child left in its group
// when asked to, then reaps and reports.
void WaitForEnd(std::shared_ptr<ChildProcess::Shared> shared) {
  siginfo_t info;
  while (waitid(P_PID, static_cast<id_t>(shared->pid), &info, WEXITED | WNOWAIT) != 0 && errno == EINTR) {
  }
  int wait_status = 0;
  {
    std::lock_guard<std::mutex> hold(shared->lock);
    if (shared->leftovers == ChildProcess::Leftovers::kEnd) kill(-shared->pid, SIGKILL);
    pid_t done;
    do {
      done = waitpid(shared->pid, &wait_status, 0);
    } while (done < 0 && errno == EINTR);
    if (done != shared->pid) wait_status = SIGKILL;  // collected elsewhere: report it as killed
    shared->reaped = true;
  }
  int exit_status = ExitStatusOf(wait_status, shared->status_path);
  shared->status_file.reset();
  std::lock_guard<std::mutex> hold(shared->lock);
  if (shared->on_end) shared->on_end(shared->pid, exit_status);
  shared->on_end = nullptr;
}

}  // namespace

ChildProcess::~ChildProcess() { Detach(); }

Status ChildProcess::Start(const std::vector<std::string>& argv, const std::string& working_dir, EndCallback on_end,
                           Leftovers leftovers) {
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
  if (error != 0) {
    if (!shared->status_path.empty()) unlink(shared->status_path.c_str());
    shared->status_file.reset();
    return Status::IOError("cannot start " + args[0] + ": " + strerror(error));
  }
  shared->pid = pid;
  shared_ = shared;
  pid_ = pid;
  std::thread(WaitForEnd, shared).detach();
  return Status::Ok();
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
  return Status::Ok();
}

}  // namespace platform
