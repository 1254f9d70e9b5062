#pragma once
// HeldEntry: a file or folder the program makes for a while (a document
// before it takes its name, a chart picture, a folder of pictures) and that
// must not outlive the program, even when the process is killed.
//
// Its owner removes it when done, but a process that ends without its
// clean-up cannot. So each one is held under an advisory lock on an open
// descriptor, which ends with its process, and carries the program's mark
// (an extended attribute naming the entry): whoever finds a marked entry
// nobody holds knows that the program made it and nobody uses it, and
// RemoveUnheldEntries removes it. Whatever lacks the mark is never touched,
// so a user's file of a similar name survives every sweep; on a file system
// without extended attributes nothing is marked and nothing is swept.
//
// The descriptor is not inherited by the programs the process starts, so a
// workload that outlives the program never holds an entry.

#include <string>

namespace platform {

enum class EntryKind { kFile, kFolder };

class HeldEntry {
 public:
  // Makes, holds and marks a new file "<folder><prefix>XXXXXX<suffix>"
  // (mode 0600) or a new folder "<folder><prefix>XXXXXX" (mode 0700), the X
  // random; `folder` ends in "/". See path() and error().
  HeldEntry(EntryKind kind, const std::string& folder, const std::string& prefix, const std::string& suffix);
  // Lets it go; its owner removes it first.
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

  // Takes the mark off while the entry is still held, before it leaves for
  // a name of its own: what it becomes is no longer a sweeper's.
  void Unmark();
  // Lets the entry go now; false (errno set) when the close reports a
  // failure, which for a file means its bytes may not have arrived.
  bool Close();

 private:
  std::string path_;
  std::string error_;
  int fd_ = -1;
};

// Removes the entries of that kind named "<prefix>XXXXXX<suffix>" in
// `folder` that carry the program's mark for that very name, belong to this
// user and that no process holds (a folder with what it holds). Links are
// never followed; everything else is left as it is.
void RemoveUnheldEntries(EntryKind kind, const std::string& folder, const std::string& prefix,
                         const std::string& suffix);

}  // namespace platform
