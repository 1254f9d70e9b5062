#pragma once
// AsideFile: a finished document reaches its name whole or not at all.
//
// The bytes go into a new hidden file in the target's folder (named
// ".vantrel-aside-XXXXXX", a name no user gives), every write, the sync and
// the close are checked, and only then is the file moved to the target's
// name, which it never takes from an existing file or link; the folder is
// synced after the move, so that a power loss cannot undo it. On any failure
// the aside file is removed.
//
// While it is written the aside file is held and marked as the program's
// (platform/held_entry.h): a marked aside file nobody holds is what a killed
// process left, and RemoveAbandonedAsideFiles removes it. The mark comes off
// once the file has the target's name.

#include <string>

#include "platform/held_entry.h"

namespace kits::pdf {

class AsideFile {
 public:
  // Creates the aside file of `target`; see ok().
  explicit AsideFile(const std::string& target);
  ~AsideFile();
  AsideFile(const AsideFile&) = delete;
  AsideFile& operator=(const AsideFile&) = delete;

  // False when no aside file could be made; error() then says why.
  bool ok() const { return held_.fd() >= 0; }
  const std::string& error() const { return error_; }
  const std::string& path() const { return held_.path(); }

  // Writes all of `bytes` with the file's mode `mode`, syncs and closes the
  // file and moves it to the target's name, then syncs the folder. False,
  // with the aside file removed and the reason in `error`, when any step
  // fails, also when a file or link already has the target's name.
  bool Place(const std::string& bytes, int mode, std::string* error);

 private:
  bool Fail(const std::string& what, int error_number, std::string* error);

  std::string target_;
  platform::HeldEntry held_;
  std::string error_;
};

// Removes the aside files in `target`'s folder that no process holds: what
// a process killed while it wrote them left behind. Only regular files of
// this user named ".vantrel-aside-XXXXXX" that carry the program's mark go;
// a user's file, whatever its name, stays.
void RemoveAbandonedAsideFiles(const std::string& target);

}  // namespace kits::pdf
