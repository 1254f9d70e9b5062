#pragma once
// A program a benchmark starts, in a session of its own, so that everything
// it starts in turn (a machine tool's program, that program's helpers) can
// be found and ended with it. A benchmark never leaves a process behind:
// whatever of the session still runs, or is stopped, when the object goes
// or its time runs out is killed and the started process reaped; so is it
// when the benchmark ends through a failed Check or a terminating signal (a
// time limit around the benchmark; exit_cleanup.h). Not thread-safe; one
// object per started program, at most 16 at a time.

#include <sys/types.h>

#include <string>
#include <vector>

namespace bench {

class ChildSession {
 public:
  // Starts `argv` (argv[0] an absolute path) with this process's
  // environment plus `extra` ("NAME=value", these first) and, when
  // `quiet_output`, its standard output sent to /dev/null. Check-fails
  // when it cannot start.
  ChildSession(const std::vector<std::string>& argv, const std::vector<std::string>& extra = {},
               bool quiet_output = false);
  ~ChildSession();
  ChildSession(const ChildSession&) = delete;
  ChildSession& operator=(const ChildSession&) = delete;

  pid_t pid() const { return pid_; }

  // Whether the started process has ended; reaps it then.
  bool Ended();

  // Waits for the started process to end, for at most `limit_seconds`. Its
  // exit status, or -1 when a signal ended it. When the time runs out the
  // whole session is killed and the benchmark fails with `what` named.
  int WaitForExit(double limit_seconds, const std::string& what);

  // Kills every process of the session that is left, and the started
  // process with them; reaps the started process.
  void EndAll();

 private:
  pid_t pid_ = -1;
  bool reaped_ = false;
  int status_ = 0;
};

}  // namespace bench
