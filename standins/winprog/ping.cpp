// ping <address>: four echo requests, answered when the address is a
// loopback address, an address of a connected emulated interface or the
// gateway of one. Host names are not resolved.

#include "platform/machine_settings.h"
#include "platform/network_interfaces.h"
#include "platform/text.h"
#include "programs.h"

namespace winprog {
namespace {

bool Answers(const std::string& address) {
  if (address.rfind("127.", 0) == 0 || address == "::1") return true;
  std::vector<platform::NetworkInterface> all;
  platform::NetworkInterfaces().List(&all);
  for (const platform::NetworkInterface& n : all) {
    // An interface that is disabled or disconnected answers neither for its own addresses nor for
    // its gateways.
    if (!n.enabled || !n.connected) continue;
    for (const platform::IpAddress& a : n.CurrentAddresses()) {
      // Compared as text, so the address must be spelled as the interface holds it.
      if (a.address == address) return true;
    }
    for (const std::string& g : n.CurrentGateways()) {
      if (g == address) return true;
    }
  }
  return false;
}

}  // namespace

int RunPing(const Args& args, std::string* out) {
  std::string target;
  for (const std::string& a : args) {
    if (!a.empty() && a[0] != '-' && a[0] != '/') target = a;
  }
  if (!platform::IsIpAddress(target)) {
    Line(out, "Ping request could not find host " + target + ". Please check the name and try again.");
    return 1;
  }
  // Asked once, so the four reply lines, the statistics and the exit code cannot contradict each
  // other.
  const bool answers = Answers(target);
  Line(out);
  Line(out, "Pinging " + target + " with 32 bytes of data:");
  for (int i = 0; i < 4; ++i) {
    Line(out, answers ? "Reply from " + target + ": bytes=32 time<1ms TTL=128" : "Request timed out.");
  }
  Line(out);
  Line(out, "Ping statistics for " + target + ":");
  Line(out, answers ? "    Packets: Sent = 4, Received = 4, Lost = 0 (0% loss),"
                    : "    Packets: Sent = 4, Received = 0, Lost = 4 (100% loss),");
  if (answers) {
    Line(out, "Approximate round trip times in milli-seconds:");
    Line(out, "    Minimum = 0ms, Maximum = 0ms, Average = 0ms");
  }
  return answers ? 0 : 1;
}

int RunRundll32(const Args& args, std::string* out) {
  (void)out;
  // Library and function must come as one argument, joined by the comma. Anything else ends with 1
  // and prints nothing.
  if (args.size() == 1 && platform::EqualsIgnoringAsciiCase(args[0], "advapi32.dll,ProcessIdleTasks")) {
    int run = 0;
    // Only success decides the exit code; what is left in `run` is not used.
    return platform::RunPendingIdleTasks(&run).ok() ? 0 : 1;
  }
  return 1;
}

}  // namespace winprog
