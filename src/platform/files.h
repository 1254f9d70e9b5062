#pragma once
// Small file helpers shared by every stand-in that keeps state on disk.

#include <string>

#include "platform/status.h"

namespace platform {

// Joins two path pieces with exactly one '/'.
std::string JoinPath(const std::string& base, const std::string& leaf);

// Reads a whole regular file. A folder or a missing file is an error.
Status ReadFile(const std::string& path, std::string* contents);

// Replaces the file's contents so that a reader, or a process killed half
// way, sees either the old or the new contents: write a temporary file in
// the same folder, flush it to disk, rename it over the old one, flush the
// folder. Every step's answer is read, the closes' too: any refusal fails
// the write, and the temporary file goes.
Status WriteFileAtomically(const std::string& path, const std::string& contents, int mode = 0644);

// Creates the folder and its parents, each one asked for up to three times
// when the disk refuses it.
Status MakeDirectories(const std::string& path);

// Removes the empty folder, asked for up to three times when the disk
// refuses it; a folder already gone is no failure.
Status RemoveEmptyFolder(const std::string& path);

// What lies at a path, as the disk tells it.
enum class PathKind { kMissing, kRegularFile, kDirectory, kOther };

// Asks the disk what lies at `path` (following links). Only "no such file"
// (ENOENT, ENOTDIR) is kMissing; any other refused stat is tried once more
// and then is an IOError, never a missing file: a caller that would write
// back, delete or take as absent what it cannot see must not act on it.
Status StatPath(const std::string& path, PathKind* kind);
// The same for the name itself: a link is not followed (kOther).
Status StatName(const std::string& path, PathKind* kind);

// True only when the disk says the path is a regular file (a folder). A
// refused stat reads as false, so these serve only callers for which a file
// they cannot see and a missing one lead to the same safe answer (a picture
// not drawn, a search that goes on); callers that act on absence use StatPath.
bool IsRegularFile(const std::string& path);
bool IsDirectory(const std::string& path);

// WriteFileAtomically, made again up to three times when the disk refuses
// it: for a file whose one refused write must not decide how a run goes on.
Status WriteFileAtomicallyWithTries(const std::string& path, const std::string& contents, int mode = 0644);

// Writes the whole file under its own name (the file made, or cut to
// nothing and written again), up to three times when the disk refuses an
// open, a write or the close: for a file whose very inode is known to
// someone (a held entry, a file another program made for the writer), which
// a rename would replace. Not flushed: for files that need not survive a
// power loss.
Status WriteFileInPlaceWithTries(const std::string& path, const std::string& contents, int mode = 0644);

// An exclusive advisory lock on a lock file, held while the object lives.
// Other processes block until it is released; a process that dies releases it.
class FileLock {
 public:
  static Status Acquire(const std::string& lock_path, FileLock* lock);
  FileLock() = default;
  ~FileLock();
  FileLock(FileLock&& other) noexcept;
  FileLock& operator=(FileLock&& other) noexcept;
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;

 private:
  int fd_ = -1;
};

}  // namespace platform
