// vantrel-power-sampler --source <rapl|cpuload> --session <folder>
//
// Samples the machine's power once a second from the moment it starts until
// it receives SIGTERM, then writes the session's result and ends. It detaches
// from the process that started it (that process may end long before the
// measurement does): the first process waits until the sampler runs and ends
// with 0, or with 1 when the source cannot be read.
//
// A sampler whose session folder disappears, or that runs for a day, ends on
// its own, so a measurement that is never stopped leaves nothing running.

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/files.h"
#include "platform/numbers.h"
#include "power_source.h"
#include "session.h"

namespace {

constexpr const char* kProgram = "vantrel-power-sampler";
constexpr auto kSamplePeriod = std::chrono::seconds(1);
constexpr auto kLongestSession = std::chrono::hours(24);
// A last partial second shorter than this adds no sample of its own.
constexpr double kShortestTailSeconds = 0.05;

using Clock = std::chrono::steady_clock;

struct Samples {
  double joules = 0.0;
  std::string list;
  int count = 0;

  void Add(double joules_in_interval, double seconds) {
    joules += joules_in_interval;
    if (!list.empty()) list += ";";
    list += platform::FormatReal(seconds > 0 ? joules_in_interval / seconds : 0.0, 2);
    ++count;
  }
};

// Waits for SIGTERM (blocked) until `deadline`; true when it came.
bool StopRequested(Clock::time_point deadline) {
  auto left = deadline - Clock::now();
  if (left < Clock::duration::zero()) left = Clock::duration::zero();
  auto nanos = std::chrono::duration_cast<std::chrono::nanoseconds>(left).count();
  struct timespec timeout = {static_cast<time_t>(nanos / 1000000000), static_cast<long>(nanos % 1000000000)};
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGTERM);
  for (;;) {
    int sig = sigtimedwait(&set, nullptr, &timeout);
    if (sig == SIGTERM) return true;
    if (sig < 0 && errno == EINTR) continue;
    return false;
  }
}

int Sample(powermeter::PowerSource* source, const std::string& session) {
  Samples samples;
  Clock::time_point start = Clock::now();
  Clock::time_point next = start + kSamplePeriod;
  for (;;) {
    bool stop = StopRequested(next);
    double joules = 0.0, seconds = 0.0;
    if (!source->Next(&joules, &seconds)) return 1;
    if (stop) {
      if (seconds >= kShortestTailSeconds || samples.count == 0) {
        samples.Add(joules, seconds);
      } else {
        samples.joules += joules;
      }
      break;
    }
    samples.Add(joules, seconds);
    next += kSamplePeriod;
    // Only a session folder the disk says is gone ends the sampling: one it
    // refuses to show once is still there (the longest session bounds it).
    platform::PathKind folder = platform::PathKind::kDirectory;
    const bool gone = platform::StatPath(session, &folder).ok() && folder != platform::PathKind::kDirectory;
    if (gone || Clock::now() - start > kLongestSession) return 0;
  }
  powermeter::SessionResult result;
  result.energy_wh = samples.joules / 3600.0;
  result.power_list = samples.list;
  // The measurement's only record: one refused write must not lose it.
  return platform::WriteFileAtomicallyWithTries(powermeter::SessionResultFile(session),
                                                powermeter::FormatSessionResult(result), 0600)
                 .ok()
             ? 0
             : 1;
}


int Usage(FILE* stream, int status) {
  std::fprintf(stream,
               "usage: %s --source <rapl|cpuload> --session <folder>\n"
               "           samples the machine's power once a second until SIGTERM, then writes\n"
               "           the session's result into the folder; the power meter plug-in starts it\n"
               "       %s --help\n"
               "           shows this text\n"
               "Exit status: 0 once the sampler runs, 1 when the source cannot be read or the\n"
               "sampler cannot start, 2 for a wrong call.\n",
               kProgram, kProgram);
  return status;
}

// What went wrong before the sampler detached, said on stderr.
int Failed(const std::string& what) {
  std::fprintf(stderr, "%s: %s\n", kProgram, what.c_str());
  return 1;
}

// "--source" and "--session", each once, in either order; nothing else.
bool ParseArguments(int argc, char** argv, std::string* source_name, std::string* session) {
  if (argc != 5) return false;
  for (int i = 1; i + 1 < argc; i += 2) {
    std::string* value = std::strcmp(argv[i], "--source") == 0    ? source_name
                         : std::strcmp(argv[i], "--session") == 0 ? session
                                                                  : nullptr;
    if (value == nullptr || !value->empty()) return false;
    *value = argv[i + 1];
  }
  return !session->empty();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && std::strcmp(argv[1], "--help") == 0) return Usage(stdout, 0);
  std::string source_name, session;
  powermeter::SourceKind kind;
  if (!ParseArguments(argc, argv, &source_name, &session) || !powermeter::ParseSourceName(source_name, &kind)) {
    return Usage(stderr, 2);
  }
  powermeter::PowerSource source(kind);
  if (!source.Begin()) return Failed("cannot read the power source " + source_name);

  // SIGTERM is taken by sigtimedwait only.
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGTERM);
  sigprocmask(SIG_BLOCK, &set, nullptr);

  int ready[2];
  if (::pipe(ready) != 0) return Failed(std::string("cannot make a pipe: ") + std::strerror(errno));
  pid_t child = ::fork();
  if (child < 0) return Failed(std::string("cannot start the sampler: ") + std::strerror(errno));
  if (child > 0) {
    ::close(ready[1]);
    char byte = 0;
    bool started = ::read(ready[0], &byte, 1) == 1;
    return started ? 0 : Failed("the sampler did not start in " + session);
  }
  ::close(ready[0]);
  ::setsid();
  std::string pid_text = platform::FormatInt(::getpid());
  // Without it no stop finds the sampler: one refused write must not fail the start.
  if (!platform::WriteFileAtomicallyWithTries(powermeter::SessionPidFile(session), pid_text, 0600).ok()) return 1;
  if (::write(ready[1], "1", 1) != 1) return 1;
  ::close(ready[1]);
  // Hold nothing of the starter's: a pipe it reads to its end must not wait
  // for the whole measurement.
  ::close_range(3, ~0U, 0);
  return Sample(&source, session);
}
