#pragma once
// The value that starts the program again when the (emulated) machine
// boots, so that a run goes on after a reboot: "StartVantrel" below the
// machine-wide "Run" key. A run start writes it; every end of a run removes
// it once the machine is put back (ResetRunState, run_owner.h), and a start
// that finds no run removes one left behind (PickUpRun).

#include <string>

namespace controller {

constexpr const char* kRunKey = "HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows\\CurrentVersion\\Run";
constexpr const char* kAutostartValueName = "StartVantrel";

// The command line of the value: the program's path in double quotes, so
// that a folder with blanks stays one argument. No arguments: a started
// program (the application or the run tool) finds the run in the database.
std::string AutostartCommand(const std::string& folder, const std::string& file);

// Writes the value (the key is made when missing). False when the machine's
// registry cannot be opened or written.
bool WriteAutostart(const std::string& command);

// Deletes the value; a missing machine, key or value is fine. False when
// the value may still be there: the machine's registry could not be read or
// written (a read-only disk, a hive another program holds).
bool RemoveAutostart();

// The value as stored; empty when there is none.
std::string ReadAutostart();

}  // namespace controller
