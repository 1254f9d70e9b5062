#pragma once
// Other programs' windows on the test's display, seen through xdotool: the
// independent eye on which window exists and which one has the focus.

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/machine_load.h"
#include "support/process.h"

extern char** environ;

namespace app_test {

// The main window's title on the test installation.
constexpr const char* kMainWindowTitle = "Corvane Vantrel 25 25.0";

// A program started in the background and killed (it is ours) and reaped
// when the object goes; its standard error goes to `errors_file` when one
// is named.
class BackgroundProcess {
 public:
  explicit BackgroundProcess(const std::vector<std::string>& argv, const std::string& errors_file = "") {
    std::vector<std::string> args = argv;
    std::vector<char*> pointers;
    for (std::string& arg : args) pointers.push_back(arg.data());
    pointers.push_back(nullptr);
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    if (!errors_file.empty()) {
      posix_spawn_file_actions_addopen(&files, 2, errors_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    }
    if (posix_spawnp(&pid_, pointers[0], &files, nullptr, pointers.data(), environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&files);
  }
  ~BackgroundProcess() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGKILL);
    int status = 0;
    ::waitpid(pid_, &status, 0);
  }
  BackgroundProcess(const BackgroundProcess&) = delete;
  BackgroundProcess& operator=(const BackgroundProcess&) = delete;
  bool started() const { return pid_ > 0; }
  // Its exit status once it has ended, within `timeout_ms`; -1 when it was
  // ended by a signal or had to be killed at the bound (then `signal`, when
  // given, says which: SIGKILL at the bound).
  int WaitForExit(int timeout_ms, int* signal = nullptr) {
    if (pid_ <= 0) return -1;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    int status = 0;
    while (::waitpid(pid_, &status, WNOHANG) != pid_) {
      if (std::chrono::steady_clock::now() >= deadline) {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, &status, 0);
        pid_ = -1;
        if (signal != nullptr) *signal = SIGKILL;
        return -1;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    pid_ = -1;
    if (signal != nullptr) *signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  // Sends it `signal_number`; false when it cannot be reached.
  bool Signal(int signal_number) { return pid_ > 0 && ::kill(pid_, signal_number) == 0; }
  // True while it has not ended.
  bool Running() {
    int status = 0;
    return pid_ > 0 && ::waitpid(pid_, &status, WNOHANG) == 0;
  }

 private:
  pid_t pid_ = -1;
};

inline std::string Trimmed(std::string text) {
  while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
  return text;
}

// The id (decimal, as xdotool prints it) of the one window named exactly
// `title`; empty when none appears within `timeout_ms` (by default twenty
// seconds, stretched on a busy machine).
inline std::string WaitForWindow(const std::string& title,
                                 int timeout_ms = testing_support::LoadScaledSeconds(20) * 1000) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  std::string pattern = "^";
  for (char c : title) {
    if (std::string("\\^$.|?*+()[]{}").find(c) != std::string::npos) pattern += '\\';
    pattern += c;
  }
  pattern += "$";
  while (std::chrono::steady_clock::now() < deadline) {
    testing_support::ProcessResult found =
        testing_support::RunProcess({"xdotool", "search", "--onlyvisible", "--name", pattern});
    const std::string id = Trimmed(found.output);
    if (found.exit_code == 0 && !id.empty() && id.find('\n') == std::string::npos) return id;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return std::string();
}

inline std::string FocusedWindow() {
  return Trimmed(testing_support::RunProcess({"xdotool", "getwindowfocus"}).output);
}

inline bool FocusWindow(const std::string& id) {
  return testing_support::RunProcess({"xdotool", "windowfocus", "--sync", id}).exit_code == 0;
}

// A click (real X events) at a point of the window `id`'s client area, where
// xwininfo finds the window; false when xdotool could not click.
inline bool ClickInWindow(const std::string& id, int x, int y) {
  const auto info = testing_support::RunProcess({"xwininfo", "-id", id});
  std::istringstream in(info.output);
  int left = 0, top = 0;
  for (std::string line; std::getline(in, line);) {
    if (line.find("Absolute upper-left X:") != std::string::npos) left = std::stoi(line.substr(line.find(':') + 1));
    if (line.find("Absolute upper-left Y:") != std::string::npos) top = std::stoi(line.substr(line.find(':') + 1));
  }
  return testing_support::RunProcess({"xdotool", "mousemove", "--sync", std::to_string(left + x),
                                      std::to_string(top + y), "click", "1"})
             .exit_code == 0;
}

}  // namespace app_test
