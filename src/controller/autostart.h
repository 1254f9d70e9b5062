#pragma once
// The value that starts the program again when the (emulated) machine
// boots, so that a run goes on after a reboot: "StartVantrel" below the
// machine-wide "Run" key. A run start writes it; every end of a run removes
// it once the machine is put back (ResetRunState, run_owner.h), but for a
// run kept for the next start, which keeps it (KeepAutostart), and a start
// or an end that finds no run removes one left behind (PickUpRun,
// ResetRunState). The name is shared by every installation on the machine:
// a value left behind is removed only when its command starts a program of
// this installation.

#include <string>

namespace controller {

constexpr const char* kRunKey = "HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows\\CurrentVersion\\Run";
constexpr const char* kAutostartValueName = "StartVantrel";

// The command line of the value: the program's path in double quotes, so
// that a folder with blanks stays one argument. No arguments: a started
// program (the application or the run tool) finds the run in the database.
std::string AutostartCommand(const std::string& folder, const std::string& file);

// Whose a value's command is. An installation's programs (the application
// and the run tool) lie in one folder, so a command is this installation's
// when it is one absolute program path in `program_folder`, links followed
// (a program started through a link writes the link's path).
enum class AutostartOwner { kThisInstallation, kAnother, kUnknown };
AutostartOwner OwnerOfAutostartCommand(const std::string& command, const std::string& program_folder);

// Writes the value (the key is made when missing). False when the machine's
// registry cannot be opened, read or written; `*why_not` (when given) then
// says why.
bool WriteAutostart(const std::string& command, std::string* why_not = nullptr);

// Deletes the value; a missing machine, key or value is fine. For the end
// of this installation's run: the value is the one its start wrote.
// False when the value may still be there: the machine's registry could not
// be read or written (a read-only disk, a hive another program holds).
bool RemoveAutostart();

// Deletes a value left behind with no run, only when its command is this
// installation's (a program of the running program's folder,
// platform::ProgramFolder): another installation's value stays, so that its
// run resumes at the next boot. False when a value of this installation may
// still be there: the registry could not be read or written, or whose the
// value is cannot be told; `why_kept` (when given) then says which.
bool RemoveLeftAutostart(std::string* why_kept = nullptr);

// Keeps the value for a run kept for the next start, so that the machine's
// next boot is that start: a value there stays as it is (it may be another
// installation's, which is not replaced); a missing one is written with
// `command` (none when it is empty: the caller is no program a boot
// starts). True without a machine. False when the registry cannot be read,
// or the missing value cannot be written; `*why_not` then says which.
bool KeepAutostart(const std::string& command, std::string* why_not);

// The value as stored; empty when there is none.
std::string ReadAutostart();

}  // namespace controller
