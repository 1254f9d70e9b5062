#pragma once
// Power of the emulated machine. Reboot, power-off and sleep are requests
// written to the power journal, "<machine root>/power/journal"; nothing here
// ever reboots, powers off or suspends the host. The machine tool
// (standins/machine) reads the journal and boots the machine again.
//
// Journal lines are appended and never rewritten: the machine's time as
// "%Y-%m-%d %H:%M:%S" (UTC), a tab, the request ("reboot", "off", "sleep",
// or "boot" from the machine tool), a tab, free details on one line.

#include <string>
#include <vector>

#include "platform/status.h"

namespace platform {

struct PowerJournalEntry {
  std::string time;
  std::string request;
  std::string details;
};

std::string PowerJournalPath();

// Appends one line, flushed to disk before it returns. Tabs and line breaks
// in `details` become blanks.
Status AppendPowerJournal(const std::string& request, const std::string& details);

// Every entry in order; an empty list when there is no journal yet.
Status ReadPowerJournal(std::vector<PowerJournalEntry>* entries);

// How many entries carry `request`.
int CountPowerRequests(const std::vector<PowerJournalEntry>& entries, const std::string& request);

// Journal the request, then end the process the way a power loss does
// (LosePower). They return only when the journal cannot be written, with
// that error.
Status RequestReboot(const std::string& details = std::string());
Status RequestPowerOff(const std::string& details = std::string());

// The two halves of RequestReboot, for a caller that must know that the
// machine will reboot before it answers for it: the journal line, then the
// end of the process.
Status JournalReboot(const std::string& details = std::string());
// Ends the process as a power loss does: immediately, no destructors, no
// atexit handlers. Only what the program has already written to its
// standard output and error is handed on first, whole lines included.
[[noreturn]] void LosePower();

// Whether the emulated machine offers sleep state S3: the identity profile's
// "sleep_s3" flag, true when the profile does not say.
bool IsSleepSupported();

// Puts the emulated machine to sleep: journals the request, then waits out
// the wake timer of `wake_after_seconds` through the scaled clock, and
// returns so that the caller can deliver the power broadcasts.
// NotFound when the machine has no S3 (nothing is journaled then).
Status Sleep(int wake_after_seconds);

}  // namespace platform
