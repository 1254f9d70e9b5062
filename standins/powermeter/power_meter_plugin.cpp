// The stand-in power-meter plug-in. Open names the meter and hands out a
// handle that names a fresh session; Start launches the sampler process for
// that session; StopAndRead stops it (SIGTERM, and SIGKILL for one that has
// not ended 10 s later) and reads the energy (watt-hours) and the power
// samples (watts, one per second, ";" between them). A start or stop that
// fails ends the session's sampler, found by what it runs when its pid file
// tells nothing, and removes the session's folder. The driver
// keeps no state of its own: the plug-in is loaded for each call and a
// measurement may end in another process than the one that started it.
//
// Each operation appends a line to the log file it is given, creating its
// folder ("<plug-in folder>/Logs").

#include <dlfcn.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "core/database/local_timestamp.h"
#include "platform/files.h"
#include "platform/numbers.h"
#include "platform/power_meter_interface.h"
#include "platform/random_hex.h"
#include "platform/try_again.h"
#include "power_source.h"
#include "session.h"

extern char** environ;

namespace powermeter {
namespace {

constexpr const char* kHandlePrefix = "vantrel-";
constexpr auto kStopTimeout = std::chrono::seconds(10);
// SIGKILL cannot be refused; this only bounds how long a machine too busy to
// schedule the sampler's end is waited for.
constexpr auto kKillTimeout = std::chrono::seconds(10);

std::string PluginFolder() {
  Dl_info info;
  if (::dladdr(reinterpret_cast<void*>(&PluginFolder), &info) == 0 || info.dli_fname == nullptr) return ".";
  std::string path = info.dli_fname;
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? "." : path.substr(0, slash);
}

void Log(const char* log_path, const std::string& message) {
  if (log_path == nullptr || *log_path == '\0') return;
  std::string path = log_path;
  size_t slash = path.rfind('/');
  if (slash != std::string::npos) platform::MakeDirectories(path.substr(0, slash));
  std::FILE* file = std::fopen(log_path, "a");
  if (file == nullptr) return;
  std::fprintf(file, "%s %s\n", core::LocalTimestampNow().c_str(), message.c_str());
  std::fclose(file);
}

std::string NewSessionId() { return platform::RandomHexDigits(16); }

// "vantrel-<source>-<session id>".
bool ParseHandle(const char* handle, SourceKind* kind, std::string* session_id) {
  if (handle == nullptr) return false;
  std::string text = handle;
  if (text.rfind(kHandlePrefix, 0) != 0) return false;
  text = text.substr(std::strlen(kHandlePrefix));
  size_t dash = text.find('-');
  if (dash == std::string::npos) return false;
  *session_id = text.substr(dash + 1);
  if (session_id->size() != 16 || session_id->find_first_not_of("0123456789abcdef") != std::string::npos) return false;
  return ParseSourceName(text.substr(0, dash), kind);
}

std::string SessionFolder(const std::string& session_id) {
  return platform::JoinPath(platform::JoinPath(PluginFolder(), "Sessions"), session_id);
}

// Runs the sampler and waits for it to report that it samples.
bool LaunchSampler(SourceKind kind, const std::string& session) {
  std::string program = platform::JoinPath(PluginFolder(), kSamplerProgram);
  std::string source = SourceName(kind);
  const char* argv[] = {program.c_str(), "--source", source.c_str(), "--session", session.c_str(), nullptr};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  for (int fd = 0; fd < 3; ++fd) {
    posix_spawn_file_actions_addopen(&actions, fd, "/dev/null", fd == 0 ? O_RDONLY : O_WRONLY, 0);
  }
  pid_t pid = 0;
  int rc = posix_spawn(&pid, program.c_str(), &actions, nullptr, const_cast<char**>(argv), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) {
    errno = rc;
    return false;
  }
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return false;
  }
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// What /proc tells of process `pid`: its state letter, and when it started
// (clock ticks since boot), which a process that reuses the id does not
// share. False once the process is gone.
struct ProcessStat {
  char state = 0;
  unsigned long long start_time = 0;
};
bool ReadProcessStat(pid_t pid, ProcessStat* process) {
  std::string stat;
  if (!platform::ReadFile("/proc/" + std::to_string(pid) + "/stat", &stat).ok()) return false;
  // "pid (name) state ppid ... starttime ...": the name may hold anything,
  // and the start time is the 20th field after it.
  const size_t close = stat.rfind(')');
  return close != std::string::npos &&
         std::sscanf(stat.c_str() + close + 1,
                     " %c %*s %*s %*s %*s %*s %*s %*s %*s %*s %*s %*s %*s %*s %*s %*s %*s %*s %*s %llu",
                     &process->state, &process->start_time) == 2;
}

// A zombie (or a process on its very last step) holds nothing any more:
// its meter is let go.
bool HasEnded(const ProcessStat& process) { return process.state == 'Z' || process.state == 'X'; }

// Whether `pid` is still this installation's sampler of `session`: a
// process of this user, not yet ended, started as this plug-in's sampler
// program for exactly that session. A pid reused since, another
// installation's sampler or any other process never matches.
bool IsSampler(pid_t pid, const std::string& session) {
  const std::string proc = "/proc/" + std::to_string(pid);
  struct stat info {};
  if (::stat(proc.c_str(), &info) != 0 || info.st_uid != ::geteuid()) return false;
  ProcessStat process;
  if (!ReadProcessStat(pid, &process) || HasEnded(process)) return false;
  std::string command_line;
  if (!platform::ReadFile(proc + "/cmdline", &command_line).ok()) return false;
  std::vector<std::string> argv;
  for (size_t start = 0; start < command_line.size();) {
    const size_t end = command_line.find('\0', start);
    argv.push_back(command_line.substr(start, end == std::string::npos ? std::string::npos : end - start));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return argv.size() == 5 && argv[0] == platform::JoinPath(PluginFolder(), kSamplerProgram) &&
         argv[1] == "--source" && argv[3] == "--session" && argv[4] == session;
}

// Kills the session's sampler if it is still running after its stop was
// given its time (it did not take SIGTERM), and waits until it has ended:
// a sampler left behind would hold the meter for a day. Its parent, whoever
// adopted it once it detached, reaps it. True when there was one to kill.
// A killed process is no longer the sampler (its command line is gone)
// while it is still letting go of what it holds: only a zombie, or no
// process of its start time under its id, has ended.
bool EndSampler(pid_t pid, const std::string& session) {
  ProcessStat sampler;
  if (pid <= 0 || !ReadProcessStat(pid, &sampler) || !IsSampler(pid, session) || ::kill(pid, SIGKILL) != 0) {
    return false;
  }
  const auto deadline = std::chrono::steady_clock::now() + kKillTimeout;
  ProcessStat now;
  while (ReadProcessStat(pid, &now) && now.start_time == sampler.start_time && !HasEnded(now) &&
         std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

// Removes the session's folder and everything in it: the pid and result
// files, and a temporary one a killed writer left beside them. The folder
// is the plug-in's own (made by Start, owner-only).
// A listing the disk refuses once leaves the folder whole: it is emptied
// once more.
void RemoveSession(const std::string& session) {
  platform::TryAgainOnce([&session] {
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(session, error)) {
      std::filesystem::remove(entry.path(), error);
    }
    return ::rmdir(session.c_str()) == 0 || errno == ENOENT;
  });
}

// The processes that are the session's sampler, found by what they run (the
// checks of IsSampler) and not by its pid file: a session whose pid file
// cannot be read still has its sampler found.
std::vector<pid_t> SessionSamplers(const std::string& session) {
  std::vector<pid_t> samplers;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator("/proc", error)) {
    const std::string name = entry.path().filename().string();
    if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos) continue;
    const pid_t pid = platform::ParseLeadingInt(name);
    if (pid > 0 && pid != ::getpid() && IsSampler(pid, session)) samplers.push_back(pid);
  }
  return samplers;
}

// Ends a measurement that failed: the session's sampler, whatever its pid
// file says or whether it can be read, is killed, and its folder goes. True
// when a sampler was killed.
bool EndSession(const std::string& session) {
  bool killed = false;
  for (const pid_t pid : SessionSamplers(session)) killed = EndSampler(pid, session) || killed;
  RemoveSession(session);
  return killed;
}

// Keeps whole samples only: a cut list never ends in half a number.
std::string FitList(const std::string& list, size_t limit) {
  if (list.size() <= limit) return list;
  size_t cut = list.rfind(';', limit);
  return cut == std::string::npos ? std::string() : list.substr(0, cut);
}

class VantrelPowerMeter final : public platform::PowerMeterDriver {
 public:
  int Open(char* name, char* handle, int buffer_size, const char* log_path) override {
    if (handle == nullptr || buffer_size <= 0) return EINVAL;
    SourceKind kind = DetectSource();
    std::string id = NewSessionId();
    if (id.empty()) return EIO;
    std::string handle_text = kHandlePrefix + std::string(SourceName(kind)) + "-" + id;
    std::string meter_name = kind == SourceKind::kEnergyCounter ? "Vantrel power meter (RAPL energy counters)"
                                                                 : "Vantrel power meter (CPU load model)";
    if (handle_text.size() >= static_cast<size_t>(buffer_size)) return ERANGE;
    std::snprintf(handle, static_cast<size_t>(buffer_size), "%s", handle_text.c_str());
    if (name != nullptr) std::snprintf(name, static_cast<size_t>(buffer_size), "%s", meter_name.c_str());
    Log(log_path, "Open " + meter_name + " as " + handle_text);
    return 0;
  }

  int Start(const char* handle, const char* log_path) override {
    SourceKind kind;
    std::string id;
    if (!ParseHandle(handle, &kind, &id)) return EINVAL;
    std::string session = SessionFolder(id);
    // A session the disk will not show may be running: no second sampler.
    platform::PathKind existing = platform::PathKind::kMissing;
    if (!platform::StatPath(session, &existing).ok()) return EIO;
    if (existing == platform::PathKind::kDirectory) return EBUSY;
    // Made again when the disk refuses it once; refused for good, the
    // system's own reason is the answer.
    if (!platform::MakeDirectories(session).ok()) return errno != 0 ? errno : EIO;
    ::chmod(session.c_str(), 0700);
    if (!LaunchSampler(kind, session)) {
      // The sampler may have started before the start failed.
      EndSession(session);
      Log(log_path, std::string("Start failed for ") + handle);
      return ECHILD;
    }
    Log(log_path, std::string("Start ") + handle);
    return 0;
  }

  int StopAndRead(const char* handle, double* energy, char* power_list, int buffer_size,
                  const char* log_path) override {
    SourceKind kind;
    std::string id;
    if (energy == nullptr || power_list == nullptr || buffer_size < 0 || !ParseHandle(handle, &kind, &id)) {
      return EINVAL;
    }
    std::string session = SessionFolder(id);
    std::string pid_text;
    if (!platform::ReadFile(SessionPidFile(session), &pid_text).ok()) {
      // A pid file the disk refused hides a sampler that runs on: it is
      // ended all the same, and nothing of the session stays.
      if (EndSession(session)) Log(log_path, std::string("Stop failed for ") + handle + ": its sampler was killed");
      return ENOENT;
    }
    pid_t pid = platform::ParseLeadingInt(pid_text);
    if (pid > 0 && IsSampler(pid, session)) ::kill(pid, SIGTERM);
    auto deadline = std::chrono::steady_clock::now() + kStopTimeout;
    std::string text;
    while (!platform::ReadFile(SessionResultFile(session), &text).ok()) {
      if (pid <= 0 || !IsSampler(pid, session) || std::chrono::steady_clock::now() > deadline) {
        // Look once more: the sampler may have written and ended just now.
        if (platform::ReadFile(SessionResultFile(session), &text).ok()) break;
        const bool killed = EndSession(session);
        Log(log_path, std::string("Stop failed for ") + handle +
                          (killed ? ": the sampler did not end on its stop and was killed"
                                  : ": the sampler ended without a result"));
        return ECHILD;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    RemoveSession(session);
    SessionResult result;
    if (!ParseSessionResult(text, &result).ok()) return EIO;
    *energy = result.energy_wh;
    std::string list = FitList(result.power_list, static_cast<size_t>(buffer_size));
    std::memcpy(power_list, list.c_str(), list.size() + (list.size() < static_cast<size_t>(buffer_size) ? 1 : 0));
    Log(log_path, std::string("Stop ") + handle + ": " + platform::FormatReal(result.energy_wh) + " Wh");
    return 0;
  }
};

}  // namespace
}  // namespace powermeter

// The driver keeps no state, so every caller may share one object; callers
// never destroy it, and it goes with the library when that is unloaded.
extern "C" __attribute__((visibility("default"))) platform::PowerMeterDriver* CreatePowerMeterClassInstance() {
  static powermeter::VantrelPowerMeter driver;
  return &driver;
}
