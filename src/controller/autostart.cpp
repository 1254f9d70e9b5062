/*
 * Writes, reads and removes the one registry value that starts the program at boot, and tells
 * whether that value names a program of this installation. Every function that touches the
 * registry opens it afresh and keeps nothing between calls, so the stored value is the only shared
 * state. A registry that can't be opened means nothing to do for the two removers and
 * KeepAutostart, which return true, but a failure for WriteAutostart. RemoveAutostart deletes
 * without asking whose the value is; RemoveLeftAutostart asks OwnerOfAutostartCommand first.
 */
#include "controller/autostart.h"

#include <wx/log.h>

#include <filesystem>
#include <system_error>
#include <vector>

#include "platform/files.h"
#include "platform/process.h"
#include "platform/program_folder.h"
#include "platform/registry.h"
#include "platform/text.h"
#include "platform/try_again.h"

namespace controller {

// OwnerOfAutostartCommand must split this text back into exactly one argument. Anything added
// after the closing quote would make it take this installation's own value for another's.
std::string AutostartCommand(const std::string& folder, const std::string& file) {
  return "\"" + platform::JoinPath(folder, file) + "\"";
}

AutostartOwner OwnerOfAutostartCommand(const std::string& command, const std::string& program_folder) {
  namespace fs = std::filesystem;
  // Without a folder to compare with, no command can be judged, so the answer is "unknown" and not
  // "another's": RemoveLeftAutostart then reports the value instead of passing over it.
  if (program_folder.empty()) return AutostartOwner::kUnknown;
  // This installation writes one program path and nothing after it.
  const std::vector<std::string> argv = platform::SplitCommandLine(command);
  // A quoted path followed by an option splits into two arguments and counts as another's. So does
  // a relative path, whose meaning depends on the current directory.
  if (argv.size() != 1 || !fs::path(argv[0]).is_absolute()) return AutostartOwner::kAnother;
  std::error_code error;
  // Links are resolved on both sides before the comparison, or one folder reached by two routes
  // would look like two. weakly_canonical also accepts a path whose last parts no longer exist, so
  // a value naming a deleted program can still be judged.
  const fs::path program = fs::weakly_canonical(argv[0], error);
  if (error) return AutostartOwner::kUnknown;
  const fs::path folder = fs::weakly_canonical(program_folder, error);
  if (error) return AutostartOwner::kUnknown;
  // Only a program directly in the folder matches; one in a subfolder is another's.
  return program.parent_path() == folder ? AutostartOwner::kThisInstallation : AutostartOwner::kAnother;
}

// SetValue runs only after a successful open, so the message stored is that of the first step that
// failed.
bool WriteAutostart(const std::string& command, std::string* why_not) {
  platform::Registry registry;
  platform::Status status = platform::Registry::OpenDefault(&registry);
  if (status.ok()) status = registry.SetValue(kRunKey, kAutostartValueName, platform::RegValue::String(command));
  if (!status.ok() && why_not != nullptr) *why_not = status.message();
  return status.ok();
}

bool RemoveAutostart() {
  platform::Registry registry;
  // Without a machine there is no registry to hold the value.
  if (!platform::Registry::OpenDefault(&registry).ok()) return true;
  // Nothing to remove needs no write: a registry that takes none is fine then.
  platform::RegValue value;
  if (registry.GetValue(kRunKey, kAutostartValueName, &value).IsNotFound()) return true;
  // A value that vanished between the read above and this delete is as good as deleted.
  const platform::Status deleted = registry.DeleteValue(kRunKey, kAutostartValueName);
  return deleted.ok() || deleted.IsNotFound();
}

bool RemoveLeftAutostart(std::string* why_kept) {
  static const char* const kTag = "controller::RemoveLeftAutostart";
  // Stores the reason, if the caller wants one, and yields the false that each failing path
  // returns.
  const auto kept = [why_kept](const std::string& why) {
    if (why_kept != nullptr) *why_kept = why;
    return false;
  };
  platform::Registry registry;
  if (!platform::Registry::OpenDefault(&registry).ok()) return true;
  platform::RegValue value;
  const platform::Status read = registry.GetValue(kRunKey, kAutostartValueName, &value);
  if (read.IsNotFound()) return true;
  if (!read.ok()) return kept("the machine's registry could not be read");
  // This installation writes a text value: any other type is someone else's.
  const AutostartOwner owner = value.type == platform::RegType::kSz
                                   ? OwnerOfAutostartCommand(value.text, platform::ProgramFolder())
                                   : AutostartOwner::kAnother;
  // True although the value stays: nothing of this installation is left behind, which is what the
  // result tells.
  if (owner == AutostartOwner::kAnother) {
    wxLogInfo("%s: the value %s starts another installation's program (%s); it stays for that one's run", kTag,
              kAutostartValueName, platform::FromUtf8(value.text));
    return true;
  }
  if (owner == AutostartOwner::kUnknown) {
    wxLogError("%s: whether the value %s (%s) is this installation's cannot be told; it stays", kTag,
               kAutostartValueName, platform::FromUtf8(value.text));
    return kept("left in place: whether " + value.text + " starts this installation's program could not be told");
  }
  const platform::Status deleted = registry.DeleteValue(kRunKey, kAutostartValueName);
  if (deleted.ok() || deleted.IsNotFound()) return true;
  return kept("the machine's registry could not be written");
}

// `why_not` must point to a string here: the failing paths write to it without a null check.
bool KeepAutostart(const std::string& command, std::string* why_not) {
  platform::Registry registry;
  // Without a machine there is no registry, and no boot to start anything.
  if (!platform::Registry::OpenDefault(&registry).ok()) return true;
  platform::Status status;
  platform::RegValue value;
  // Found and not found both count as an answer, so only a real read failure is a reason for
  // another try. `status` and `value` are captured by reference and hold the outcome of the last
  // read.
  platform::TryAgainOnce([&] {
    status = registry.GetValue(kRunKey, kAutostartValueName, &value);
    return status.ok() || status.IsNotFound();
  });
  if (status.ok()) return true;
  if (!status.IsNotFound()) {
    *why_not = "the machine's registry could not be read (" + status.message() + ")";
    return false;
  }
  // Nothing to write it with: the caller starts no program at a boot.
  if (command.empty()) return true;
  status = registry.SetValue(kRunKey, kAutostartValueName, platform::RegValue::String(command));
  if (!status.ok()) {
    *why_not = "the machine's registry could not be written (" + status.message() + ")";
    return false;
  }
  return true;
}

// A registry that can't be opened and a value that can't be read both look like a missing value to
// the caller.
std::string ReadAutostart() {
  platform::Registry registry;
  platform::RegValue value;
  if (!platform::Registry::OpenDefault(&registry).ok() ||
      !registry.GetValue(kRunKey, kAutostartValueName, &value).ok()) {
    return std::string();
  }
  return value.text;
}

}  // namespace controller
