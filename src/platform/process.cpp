/*
 * Runs a child program to its end and hands back its exit status and, when asked, its output.
 * RunCommand resolves the command, creates a status file whose path travels in the child's
 * environment, and spawns the child with its input and output redirected. ReadWhileWaiting then
 * drains the pipe and reaps the child, and ExitStatusOf works out the result from the wait status
 * and the status file. Reading has to go on while the child runs, since a full pipe would block
 * it.
 */
#include "platform/process.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>

#include "platform/files.h"
#include "platform/numbers.h"
#include "platform/spawn_support.h"
#include "platform/text.h"
#include "platform/windows_programs.h"

extern char** environ;

namespace platform {
namespace {

// Closes a descriptor when it goes out of scope.
class FileDescriptor {
 public:
  explicit FileDescriptor(int fd = -1) : fd_(fd) {}
  ~FileDescriptor() { Reset(); }
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  int get() const { return fd_; }
  // Closes the descriptor held so far before taking the new one. Copying is deleted because two
  // owners would close the same number twice.
  void Reset(int fd = -1) {
    if (fd_ >= 0) close(fd_);
    fd_ = fd;
  }

 private:
  int fd_;
};

class SpawnActions {
 public:
  SpawnActions() { posix_spawn_file_actions_init(&actions_); }
  ~SpawnActions() { posix_spawn_file_actions_destroy(&actions_); }
  SpawnActions(const SpawnActions&) = delete;
  SpawnActions& operator=(const SpawnActions&) = delete;
  posix_spawn_file_actions_t* get() { return &actions_; }

 private:
  posix_spawn_file_actions_t actions_;
};

// Output beyond the limit is dropped while the caller goes on reading. With a limit of 100 and 90
// bytes kept, 10 of the next 30 are added. The inner min keeps the subtraction from wrapping when
// the output is already longer than the limit.
void Keep(const char* data, size_t size, const RunOptions& options, std::string* output) {
  size_t room = options.output_limit - std::min(options.output_limit, output->size());
  output->append(data, std::min(size, room));
}

// Reads the child's output while it runs, until the child has ended and the
// pipe holds nothing more. A grandchild that keeps the pipe open does not
// hold us past the child's end.
int ReadWhileWaiting(pid_t pid, int fd, const RunOptions& options, std::string* output) {
  char buffer[4096];
  // Without capture fd is -1, and the loop goes straight to the blocking waitpid.
  bool open = fd >= 0;
  int wait_status = 0;
  for (;;) {
    if (open) {
      pollfd pfd{fd, POLLIN, 0};
      // The wait ends after 50 ms so that the child's end is noticed even when a grandchild holds
      // the pipe open and writes nothing.
      int ready = poll(&pfd, 1, 50);
      if (ready > 0) {
        ssize_t n = read(fd, buffer, sizeof buffer);
        if (n > 0) Keep(buffer, static_cast<size_t>(n), options, output);
        // End of file does not mean that the child has ended, as it may close its output and run
        // on. The loop then changes over to the blocking wait.
        if (n == 0 || (n < 0 && errno != EINTR && errno != EAGAIN)) open = false;
      }
    } else {
      pid_t done = waitpid(pid, &wait_status, 0);
      if (done == pid || (done < 0 && errno != EINTR)) break;
      continue;
    }
    pid_t done = waitpid(pid, &wait_status, WNOHANG);
    if (done == pid || (done < 0 && errno != EINTR)) {
      // Ended: take what is already in the pipe (at most a pipe's worth, as a
      // process it left behind may go on writing), without waiting for more.
      if (open && fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK) == 0) {
        ssize_t n;
        // In non-blocking mode an empty pipe makes read fail instead of waiting for a remaining
        // writer. The cap of 64 reads, at most 262144 bytes, ends the loop even if that writer
        // never pauses.
        for (int reads = 0; reads < 64 && (n = read(fd, buffer, sizeof buffer)) > 0; ++reads) {
          Keep(buffer, static_cast<size_t>(n), options, output);
        }
      }
      break;
    }
  }
  return wait_status;
}

}  // namespace

bool IsBatchFile(const std::string& path) {
  return path.size() >= 4 && AsciiLower(path.substr(path.size() - 4)) == ".bat";
}

// A batch file becomes an argument of the shell: {"a.bat", "x"} turns into {"/bin/sh", "a.bat",
// "x"}. Other commands go through ResolveWindowsProgram.
std::vector<std::string> ResolveBatchFile(const std::vector<std::string>& argv) {
  if (argv.empty()) return argv;
  if (!IsBatchFile(argv[0])) return ResolveWindowsProgram(argv);
  std::vector<std::string> resolved{"/bin/sh"};
  resolved.insert(resolved.end(), argv.begin(), argv.end());
  return resolved;
}

// Quotes switch blank-splitting off and on and are dropped themselves, so "a b"c is the one word a
// bc. in_word tells an empty quoted argument, which is kept, from mere blanks between words. A
// quote left open runs to the end of the text, and a backslash is an ordinary character.
std::vector<std::string> SplitCommandLine(const std::string& command_line) {
  std::vector<std::string> argv;
  std::string current;
  bool in_word = false;
  bool quoted = false;
  for (char c : command_line) {
    if (c == '"') {
      quoted = !quoted;
      in_word = true;
    } else if (!quoted && (c == ' ' || c == '\t' || c == '\n' || c == '\r')) {
      if (in_word) argv.push_back(current);
      current.clear();
      in_word = false;
    } else {
      current += c;
      in_word = true;
    }
  }
  if (in_word) argv.push_back(current);
  return argv;
}

Status RunCommand(const std::vector<std::string>& argv, const RunOptions& options, RunResult* result) {
  // Set first, so that every early return leaves -1 and no output from an earlier run.
  result->exit_status = -1;
  result->output.clear();
  if (argv.empty() || argv[0].empty()) return Status::InvalidArgument("no command to run");

  std::vector<std::string> args = ResolveBatchFile(argv);
  const std::unique_ptr<HeldEntry> status_file = MakeStatusFile();
  std::string status_path = status_file->path();
  // ExitStatusOf removes the file when the child has ended; an early return
  // removes it here, before it is let go.
  struct RemoveOnReturn {
    // A reference, so that clearing status_path after ExitStatusOf turns the removal off. Being
    // declared later, this object is destroyed before the string it refers to.
    const std::string& path;
    ~RemoveOnReturn() {
      if (!path.empty()) unlink(path.c_str());
    }
  } remove_status_file{status_path};
  std::vector<std::string> env = EnvironmentWithStatusFile(status_path);
  std::vector<char*> arg_pointers = PointersTo(args);
  std::vector<char*> env_pointers = PointersTo(env);

  FileDescriptor read_end, write_end;
  SpawnActions actions;
  // A child that reads its input meets end of file at once instead of taking the caller's input.
  posix_spawn_file_actions_addopen(actions.get(), 0, "/dev/null", O_RDONLY, 0);
  if (options.capture_output) {
    int fds[2];
    // Close-on-exec keeps both pipe ends out of the child; only the duplicate made as descriptor 1
    // stays open there. Standard error is not redirected.
    if (pipe2(fds, O_CLOEXEC) != 0) return Status::IOError(std::string("pipe: ") + strerror(errno));
    read_end.Reset(fds[0]);
    write_end.Reset(fds[1]);
    posix_spawn_file_actions_adddup2(actions.get(), write_end.get(), 1);
  }
  // The directory changes before the program is executed, so a relative program path containing a
  // slash is looked up from working_dir.
  if (!options.working_dir.empty()) posix_spawn_file_actions_addchdir_np(actions.get(), options.working_dir.c_str());

  pid_t pid = 0;
  int error = posix_spawnp(&pid, args[0].c_str(), actions.get(), nullptr, arg_pointers.data(), env_pointers.data());
  // The parent's copy of the write end must go before reading starts, or the pipe would never
  // report end of file.
  write_end.Reset();
  // posix_spawnp returns the error number itself, so errno is not consulted here.
  if (error != 0) return Status::IOError("cannot start " + args[0] + ": " + strerror(error));

  int wait_status = ReadWhileWaiting(pid, read_end.get(), options, &result->output);
  result->exit_status = ExitStatusOf(wait_status, status_path);
  status_path.clear();  // already removed
  return Status::Ok();
}

}  // namespace platform
