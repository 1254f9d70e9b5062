#pragma once
// HeldEntry: a file or folder the program makes for a while (a document
// before it takes its name, a chart picture, a folder of pictures, a child's
// status file) and that must not outlive the program, even when the process
// is killed.
//
// Its owner removes it when done, but a process that ends without its
// clean-up cannot. So each one is held under an advisory lock on an open
// descriptor, which ends with its process, and is known as the program's in
// two ways: by the program's record of it (platform/entry_record.h), written
// before the entry is made and kept in the user's own folder, and, where the
// entry's file system offers extended attributes, by a mark on the entry
// naming it. Whoever finds an entry of the program's that nobody holds knows
// that nobody uses it, and RemoveUnheldEntries removes it. Whatever is known
// neither way is never touched, so a user's file of a similar name survives
// every sweep.
//
// The descriptor is not inherited by the programs the process starts, so a
// workload that outlives the program never holds an entry.

#include <string>

#include "platform/entry_record.h"

namespace platform {

class HeldEntry {
 public:
  // Makes, holds and marks a new file "<folder><prefix>XXXXXX<suffix>"
  // (mode 0600) or a new folder "<folder><prefix>XXXXXX" (mode 0700), the X
  // random; `folder` ends in "/". See path() and error().
  HeldEntry(EntryKind kind, const std::string& folder, const std::string& prefix, const std::string& suffix);
  // Lets it go; its owner removes it first. One its owner left goes with
  // the next sweep.
  ~HeldEntry();
  HeldEntry(const HeldEntry&) = delete;
  HeldEntry& operator=(const HeldEntry&) = delete;

  // The entry made; empty when none could be made (errno-based reason in
  // error()).
  const std::string& path() const { return path_; }
  const std::string& error() const { return error_; }
  // The descriptor that holds it (a file's is open for writing); -1 once
  // closed or when nothing was made.
  int fd() const { return fd_; }

  // Takes the mark and the record off while the entry is still held, before
  // it leaves for a name of its own: what it becomes is no longer a
  // sweeper's.
  void Unmark();
  // Lets the entry go now; false (errno set) when the close reports a
  // failure, which for a file means its bytes may not have arrived.
  bool Close();

 private:
  std::string path_;
  std::string error_;
  int fd_ = -1;
  EntryRecord record_;
};

// Removes the entries of that kind named "<prefix>XXXXXX<suffix>" in
// `folder` that the program's record names (the very entry it made, not a
// later one at its name), or that carry the program's mark
// for that very name, that belong to this user and that no process holds (a
// folder with what it holds). Links are never followed; everything else is
// left as it is.
void RemoveUnheldEntries(EntryKind kind, const std::string& folder, const std::string& prefix,
                         const std::string& suffix);

}  // namespace platform
