/*
 * Looks up and records program paths in the machine's key-value list of programs. Lookup writes
 * the result only when the entry passes its checks. Registration reads the whole list, changes one
 * entry and writes everything back, so other programs keep theirs.
 */
#include "platform/windows_program_paths.h"

#include "platform/files.h"
#include "platform/key_value_file.h"
#include "platform/machine_root.h"

namespace platform {

Status WindowsProgramPath(const std::string& name, std::string* path) {
  const std::string profile = MachinePath("windows/programs");
  if (profile.empty()) return Status::NotFound("no machine root");
  KeyValues programs;
  Status s = ReadKeyValueFile(profile, &programs);
  if (!s.ok()) return s;
  auto it = programs.find(name);
  if (it == programs.end()) return Status::NotFound("the machine has no program " + name);
  // The empty test comes first, so that the first character exists when it is compared.
  if (it->second.empty() || it->second[0] != '/') return Status::InvalidArgument(name + " is not an absolute path");
  *path = it->second;
  return Status::Ok();
}

Status RegisterWindowsProgram(const std::string& machine_root, const std::string& name, const std::string& path) {
  const std::string profile = JoinPath(machine_root, "windows/programs");
  KeyValues programs;
  // A list the disk will not show is an error, never an empty list this
  // one program is then written over.
  Status read = ReadKeyValueFile(profile, &programs);
  // NotFound is let through: the first registration starts from an empty list.
  if (!read.ok() && !read.IsNotFound()) return read;
  programs[name] = path;
  // The folder may not exist yet on a new machine root, and the write below needs it.
  Status s = MakeDirectories(JoinPath(machine_root, "windows"));
  if (!s.ok()) return s;
  return WriteFileAtomically(profile, FormatKeyValues(programs));
}

}  // namespace platform
