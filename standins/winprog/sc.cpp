// sc: "query <service>" and "config <service> start= <type>" over the
// emulated services, in Windows' output form.

#include "platform/services.h"
#include "platform/text.h"
#include "programs.h"

namespace winprog {
namespace {

// A value outside the seven listed states prints as UNKNOWN, so the STATE line in Query has a word
// after its number whatever comes back.
const char* StateName(int state) {
  switch (state) {
    case platform::kServiceStopped: return "STOPPED";
    case platform::kServiceStartPending: return "START_PENDING";
    case platform::kServiceStopPending: return "STOP_PENDING";
    case platform::kServiceRunning: return "RUNNING";
    case platform::kServiceContinuePending: return "CONTINUE_PENDING";
    case platform::kServicePausePending: return "PAUSE_PENDING";
    case platform::kServicePaused: return "PAUSED";
    default: return "UNKNOWN";
  }
}

// Returns the same 1060 it prints, so that Query and Config can hand its result straight on as
// their own.
int NoSuchService(const char* operation, std::string* out) {
  Line(out, std::string("[SC] ") + operation + " FAILED 1060:");
  Line(out);
  Line(out, "The specified service does not exist as an installed service.");
  Line(out);
  return 1060;
}

int Query(const std::string& name, std::string* out) {
  platform::ServiceInfo info;
  if (!platform::Services().Query(name, &info).ok()) return NoSuchService("EnumQueryServicesStatus:OpenService", out);
  // Only a running service prints STOPPABLE; paused and pending ones print NOT_STOPPABLE.
  const bool running = info.state == platform::kServiceRunning;
  Line(out);
  Line(out, "SERVICE_NAME: " + info.name);
  Line(out, "        TYPE               : 20  WIN32_SHARE_PROCESS");
  Line(out, "        STATE              : " + std::to_string(info.state) + "  " + StateName(info.state));
  Line(out, std::string("                                (") + (running ? "STOPPABLE" : "NOT_STOPPABLE") +
                ", NOT_PAUSABLE, IGNORES_SHUTDOWN)");
  Line(out, "        WIN32_EXIT_CODE    : 0  (0x0)");
  Line(out, "        SERVICE_EXIT_CODE  : 0  (0x0)");
  Line(out, "        CHECKPOINT         : 0x0");
  Line(out, "        WAIT_HINT          : 0x0");
  return 0;
}

// Reads args[1] unchecked, relying on RunSc to have seen at least two arguments.
int Config(const Args& args, std::string* out) {
  int start_type = -1;
  // The keyword and its type are separate arguments: for config, wuauserv, start=, demand the
  // match is at i = 2 and gives 3. A start= in last place has no value and is not looked at; of
  // several pairs the last one wins.
  for (size_t i = 2; i + 1 < args.size(); ++i) {
    if (!platform::EqualsIgnoringAsciiCase(args[i], "start=")) continue;
    const std::string v = platform::AsciiLower(args[i + 1]);
    // Both auto and delayed-auto become 2, so the delay is not kept. The value -2 marks an unknown
    // word, apart from the initial -1, which means that no pair was found.
    start_type = v == "boot" ? 0 : v == "system" ? 1 : v == "auto" || v == "delayed-auto" ? 2 : v == "demand" ? 3
               : v == "disabled" ? 4 : -2;
  }
  // Comes before the service is touched, so an unknown type gives 87 even when the service does
  // not exist.
  if (start_type == -2) {
    Line(out, "[SC] ChangeServiceConfig FAILED 87:");
    Line(out);
    Line(out, "The parameter is incorrect.");
    Line(out);
    return 87;
  }
  platform::Status s = platform::Services().ChangeStartType(args[1], start_type);
  // Must precede the general check, which returns 1 without printing anything.
  if (s.IsNotFound()) return NoSuchService("OpenService", out);
  if (!s.ok()) return 1;
  Line(out, "[SC] ChangeServiceConfig SUCCESS");
  return 0;
}

}  // namespace

// The subcommand is args[0], with no program name before it. A subcommand without a service name
// falls through to the description and returns 1, as an unknown one does.
int RunSc(const Args& args, std::string* out) {
  if (args.size() >= 2 && platform::EqualsIgnoringAsciiCase(args[0], "query")) return Query(args[1], out);
  if (args.size() >= 2 && platform::EqualsIgnoringAsciiCase(args[0], "config")) return Config(args, out);
  Line(out, "DESCRIPTION:");
  Line(out, "        SC is a command line program used for communicating with the");
  Line(out, "        Service Control Manager and services.");
  return 1;
}

}  // namespace winprog
