// vantrel-machine: the emulated Windows machine's power button.
//
//   vantrel-machine boot [--max-boots N]   boot, and boot again on each
//                                          reboot request (default 5 boots)
//   vantrel-machine journal                print the power journal
//
// The machine is the folder named by VANTREL_MACHINE. Exit status: 0 when
// the machine stayed up or was powered off, 1 for a failure (the boot limit
// reached, the journal unreadable; said why), 2 for a wrong call.

#include <cstdio>
#include <string>
#include <vector>

#include "boot.h"
#include "platform/machine_power.h"
#include "platform/machine_root.h"
#include "platform/numbers.h"

namespace {

constexpr int kFailed = 1;
constexpr int kBadCall = 2;
constexpr int kDefaultMaxBoots = 5;

int Usage(FILE* stream, int status) {
  std::fprintf(stream,
               "usage: vantrel-machine boot [--max-boots N]\n"
               "           boots the emulated machine: starts what the registry's Run key holds,\n"
               "           as Windows does at log-on, and boots again whenever one of them asks\n"
               "           for a reboot, at most N times (default %d)\n"
               "       vantrel-machine journal\n"
               "           prints the power journal: each boot, reboot, power-off and sleep\n"
               "           asked for, with its time\n"
               "       vantrel-machine --help\n"
               "           shows this text\n"
               "The machine is the folder named by VANTREL_MACHINE. Exit status: 0 when the\n"
               "machine stayed up or was powered off, 1 for a failure (the boot limit reached,\n"
               "the journal unreadable), 2 for a wrong call.\n",
               kDefaultMaxBoots);
  return status;
}

// "boot" alone or with "--max-boots N", N at least 1.
bool ParseBootOptions(const std::vector<std::string>& args, int* max_boots) {
  if (args.size() == 1) return true;
  if (args.size() != 3 || args[1] != "--max-boots") return false;
  *max_boots = platform::ParseLeadingInt(args[2]);
  return *max_boots >= 1;
}

int PrintJournal() {
  std::vector<platform::PowerJournalEntry> entries;
  platform::Status status = platform::ReadPowerJournal(&entries);
  if (!status.ok()) {
    std::fprintf(stderr, "vantrel-machine: %s\n", status.ToString().c_str());
    return kFailed;
  }
  for (const auto& entry : entries) {
    std::printf("%s\t%s\t%s\n", entry.time.c_str(), entry.request.c_str(), entry.details.c_str());
  }
  return 0;
}

int Boot(int max_boots) {
  switch (machine::BootMachine(max_boots)) {
    case machine::BootOutcome::kIdle:
    case machine::BootOutcome::kPoweredOff:
      return 0;
    case machine::BootOutcome::kLimitReached:
      std::fprintf(stderr, "vantrel-machine: still asked to reboot after %d boot(s); stopped\n", max_boots);
      return kFailed;
    case machine::BootOutcome::kFailed:
      break;
  }
  std::fprintf(stderr, "vantrel-machine: the power journal cannot be read or written\n");
  return kFailed;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  // The call is checked before the machine is looked for: the usage needs none.
  if (args.size() == 1 && (args[0] == "--help" || args[0] == "-h")) return Usage(stdout, 0);
  int max_boots = kDefaultMaxBoots;
  const bool journal = args.size() == 1 && args[0] == "journal";
  const bool boot = !args.empty() && args[0] == "boot" && ParseBootOptions(args, &max_boots);
  if (!journal && !boot) return Usage(stderr, kBadCall);
  std::string root;
  platform::Status status = platform::GetMachineRoot(&root);
  if (!status.ok()) {
    std::fprintf(stderr, "vantrel-machine: %s\n", status.ToString().c_str());
    return kFailed;
  }
  return journal ? PrintJournal() : Boot(max_boots);
}
