#pragma once
// A child process that runs alongside its starter: Start returns at once and
// the child's end is reported later, once, to a callback. Commands are
// argument vectors and never pass through a shell.
//
// The child leads a process group of its own, which everything it starts
// joins, and Kill signals that whole group. What the child leaves running
// there when it ends by itself is ended with it when Start is asked to
// (a workload: nothing of it may outlive it), else left alone (a tool that
// hands its work to a helper and exits). A process that leaves the group on
// purpose, with a session or group of its own, is beyond reach.
//
// Like RunCommand, the child finds in VANTREL_STATUS_FILE (process.h) a file
// of its own where it may write its full 32-bit exit status; a child killed
// by a signal reports -1. Once a child's group has been killed, the status
// files its other processes could no longer remove go before its end is
// reported.
//
// Thread safety: the end is reported on a waiting thread of the object's
// own. Detach, Kill and the destructor may be called from any thread; once
// Detach (or the destructor) has returned, the callback is never called
// again. Kill reaches only this child, never a process that happens to reuse
// its id after it ended: the child is not reaped while a kill may be sent.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/status.h"

namespace platform {

class ChildProcess {
 public:
  // The child's process id and its exit status.
  using EndCallback = std::function<void(int pid, int exit_status)>;
  // What becomes of the processes the child leaves in its group when it
  // ends by itself.
  enum class Leftovers { kKeep, kEnd };
  // Whether the last of what the child writes to its standard error is
  // kept (it is handed on to the caller's standard error all the same):
  // what the system said of a failure, a disk's refusal among it.
  enum class ErrorTail { kNone, kKeep };

  ChildProcess() = default;
  // Detaches; a child still running is left running (its end is still
  // collected, so it never lingers as a zombie).
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  // Starts argv[0] (looked up on PATH when it holds no '/') in `working_dir`
  // (the caller's when empty), sharing the caller's standard output and
  // error; its standard input is empty (a process group of its own must not
  // read the terminal). An
  // error when argv is empty, the object already started a child, or the
  // program cannot be started; `on_end` is then never called.
  Status Start(const std::vector<std::string>& argv, const std::string& working_dir, EndCallback on_end,
               Leftovers leftovers = Leftovers::kKeep, ErrorTail error_tail = ErrorTail::kNone);

  // The last 4096 bytes the child and its group wrote to standard error,
  // whole once its end has been reported; empty when not kept.
  std::string ErrorTailText() const;

  // The child's id; -1 before a successful Start.
  int pid() const { return pid_; }
  bool HasEnded() const;

  // No further report of the child's end.
  void Detach();

  // Forced kill of the child and every process of its group (what it
  // started). Ok when it had already ended; an error when the signal could
  // not be sent.
  Status Kill();

  // Shared by the object and its waiting thread, so that either may go first.
  struct Shared;

 private:
  std::shared_ptr<Shared> shared_;
  int pid_ = -1;
};

}  // namespace platform
