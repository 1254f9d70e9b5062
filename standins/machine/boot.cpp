#include "boot.h"

#include <errno.h>
#include <signal.h>
#include <spawn.h>
#include <string.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <thread>
#include <vector>

#include "autostart.h"
#include "platform/machine_power.h"
#include "platform/numbers.h"
#include "platform/process_session.h"
#include "platform/registry.h"

extern char** environ;

namespace machine {
namespace {

// One started autostart command; a power loss (the machine going down
// while it still runs) kills it with everything it started, and it is
// always reaped.
class StartedCommand {
 public:
  explicit StartedCommand(const AutostartCommand& command) {
    std::vector<std::string> args = command.argv;
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    // Each command leads a session of its own, so that the machine going
    // down ends whatever the command started as well, also what leads a
    // process group of its own (the program's workload scripts do).
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);
    int error = posix_spawnp(&pid_, argv[0], nullptr, &attributes, argv.data(), environ);
    posix_spawnattr_destroy(&attributes);
    if (error != 0) {
      std::printf("machine: cannot start %s: %s\n", command.command_line.c_str(), strerror(error));
      pid_ = -1;
    }
    group_ = pid_;
  }
  ~StartedCommand() {
    if (pid_ > 0) PowerLoss();
  }
  StartedCommand(const StartedCommand&) = delete;
  StartedCommand& operator=(const StartedCommand&) = delete;

  // True once the command has ended. It is left unreaped until PowerLoss, so
  // that its process id, and with it the number of its session, cannot
  // pass to an unrelated process before the group is killed.
  bool Ended() {
    if (pid_ <= 0 || ended_) return true;
    siginfo_t info{};
    if (waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED | WNOHANG | WNOWAIT) == 0) {
      ended_ = info.si_pid == pid_;
    } else if (errno != EINTR) {
      ended_ = true;
    }
    return ended_;
  }

  // Ends the command's whole session, also when the command itself has
  // already ended but left processes behind, then reaps the command.
  void PowerLoss() {
    if (pid_ <= 0) return;
    kill(-group_, SIGKILL);
    platform::KillSession(group_);
    int status = 0;
    while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
    pid_ = -1;
  }

 private:
  pid_t pid_ = -1;
  pid_t group_ = -1;
  bool ended_ = false;
};

struct PowerCounts {
  int reboots = 0;
  int offs = 0;
};

bool ReadCounts(PowerCounts* counts) {
  std::vector<platform::PowerJournalEntry> entries;
  if (!platform::ReadPowerJournal(&entries).ok()) return false;
  counts->reboots = platform::CountPowerRequests(entries, "reboot");
  counts->offs = platform::CountPowerRequests(entries, "off");
  return true;
}

enum class BootEnd { kIdle, kReboot, kOff, kFailed };

// Starts the autostart commands and waits until they have all ended or one
// of them asked for a reboot or power-off, which ends the others as the
// machine goes down.
BootEnd RunOneBoot(int boot, const PowerCounts& before) {
  platform::Registry registry;
  if (!platform::Registry::OpenDefault(&registry).ok()) return BootEnd::kFailed;
  std::vector<AutostartCommand> commands = ReadAutostartCommands(registry);
  std::printf("machine: boot %d, %zu autostart command(s)\n", boot, commands.size());
  std::vector<std::unique_ptr<StartedCommand>> started;
  for (const AutostartCommand& command : commands) {
    std::printf("machine: starting %s = %s\n", command.name.c_str(), command.command_line.c_str());
    std::fflush(stdout);
    started.push_back(std::make_unique<StartedCommand>(command));
  }
  for (;;) {
    bool all_ended = true;
    for (auto& command : started) all_ended = command->Ended() && all_ended;
    PowerCounts now;
    if (!ReadCounts(&now)) return BootEnd::kFailed;
    bool off = now.offs > before.offs;
    if (off || now.reboots > before.reboots) {
      for (auto& command : started) command->PowerLoss();
      return off ? BootEnd::kOff : BootEnd::kReboot;
    }
    if (all_ended) return BootEnd::kIdle;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

}  // namespace

BootOutcome BootMachine(int max_boots) {
  for (int boot = 1; boot <= max_boots; ++boot) {
    PowerCounts before;
    if (!ReadCounts(&before)) return BootOutcome::kFailed;
    if (!platform::AppendPowerJournal("boot", "boot " + platform::FormatInt(boot)).ok()) return BootOutcome::kFailed;
    BootEnd end = RunOneBoot(boot, before);
    std::fflush(stdout);
    switch (end) {
      case BootEnd::kIdle:
        std::printf("machine: every autostart command ended; the machine stays up\n");
        return BootOutcome::kIdle;
      case BootEnd::kOff:
        std::printf("machine: powered off\n");
        return BootOutcome::kPoweredOff;
      case BootEnd::kFailed:
        return BootOutcome::kFailed;
      case BootEnd::kReboot:
        std::printf("machine: reboot requested\n");
        break;
    }
  }
  std::printf("machine: boot limit of %d reached\n", max_boots);
  return BootOutcome::kLimitReached;
}

}  // namespace machine
