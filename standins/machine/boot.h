#pragma once
// Boots the emulated machine until it stays up, powers off or the boot limit
// is reached. Each boot is journaled ("boot") and printed.

#include <string>

namespace machine {

enum class BootOutcome {
  kIdle,          // every autostart command ended without asking for power
  kPoweredOff,    // a command asked for power-off
  kLimitReached,  // still asking for reboots after the last allowed boot
  kFailed,        // no machine root or journal
};

BootOutcome BootMachine(int max_boots);

}  // namespace machine
