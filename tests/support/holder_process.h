#pragma once
// A child process that makes something (a held file, a folder) and holds it
// until it is killed: a live maker while it runs, a dead one after Kill().
// The path it made comes back through a pipe, so nothing waits on a clock.

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <functional>
#include <memory>
#include <string>

namespace testing_support {

// A thing made, and what holds it while it lives.
struct Made {
  std::shared_ptr<void> hold;
  std::string path;
};

class Holder {
 public:
  explicit Holder(const std::function<Made()>& make) {
    int pipe_fds[2];
    if (::pipe(pipe_fds) != 0) return;
    pid_ = ::fork();
    if (pid_ == 0) {
      ::close(pipe_fds[0]);
      static Made made;  // held until the process is killed
      made = make();
      const std::string line = made.path + "\n";
      if (::write(pipe_fds[1], line.data(), line.size()) != static_cast<ssize_t>(line.size())) ::_exit(1);
      for (;;) ::pause();
    }
    ::close(pipe_fds[1]);
    char c;
    while (pid_ > 0 && ::read(pipe_fds[0], &c, 1) == 1 && c != '\n') path_ += c;
    ::close(pipe_fds[0]);
  }
  ~Holder() { Kill(); }
  Holder(const Holder&) = delete;
  Holder& operator=(const Holder&) = delete;

  const std::string& path() const { return path_; }
  void Kill() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGKILL);
    while (::waitpid(pid_, nullptr, 0) < 0 && errno == EINTR) {
    }
    pid_ = -1;
  }

 private:
  pid_t pid_ = -1;
  std::string path_;
};

}  // namespace testing_support
