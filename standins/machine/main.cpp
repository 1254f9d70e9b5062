// vantrel-machine: the emulated Windows machine's power button.
//
//   vantrel-machine boot [--max-boots N]   boot, and boot again on each
//                                          reboot request (default 5 boots)
//   vantrel-machine journal                print the power journal
//
// The machine is the folder named by VANTREL_MACHINE. Exit status: 0 when
// the machine stayed up or was powered off, 3 at the boot limit, 2 for a
// usage error, 1 for any other failure.

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "boot.h"
#include "platform/machine_power.h"
#include "platform/machine_root.h"
#include "platform/numbers.h"

namespace {

int Usage() {
  std::fprintf(stderr, "usage: vantrel-machine boot [--max-boots N] | journal\n");
  return 2;
}

int PrintJournal() {
  std::vector<platform::PowerJournalEntry> entries;
  platform::Status status = platform::ReadPowerJournal(&entries);
  if (!status.ok()) {
    std::fprintf(stderr, "vantrel-machine: %s\n", status.ToString().c_str());
    return 1;
  }
  for (const auto& entry : entries) {
    std::printf("%s\t%s\t%s\n", entry.time.c_str(), entry.request.c_str(), entry.details.c_str());
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return Usage();
  std::string root;
  platform::Status status = platform::GetMachineRoot(&root);
  if (!status.ok()) {
    std::fprintf(stderr, "vantrel-machine: %s\n", status.ToString().c_str());
    return 1;
  }
  std::string command = argv[1];
  if (command == "journal" && argc == 2) return PrintJournal();
  if (command != "boot") return Usage();
  int max_boots = 5;
  if (argc == 4 && std::strcmp(argv[2], "--max-boots") == 0) {
    max_boots = platform::ParseLeadingInt(argv[3]);
    if (max_boots < 1) return Usage();
  } else if (argc != 2) {
    return Usage();
  }
  switch (machine::BootMachine(max_boots)) {
    case machine::BootOutcome::kIdle:
    case machine::BootOutcome::kPoweredOff:
      return 0;
    case machine::BootOutcome::kLimitReached:
      return 3;
    case machine::BootOutcome::kFailed:
      break;
  }
  std::fprintf(stderr, "vantrel-machine: the power journal cannot be read or written\n");
  return 1;
}
