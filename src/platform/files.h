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
// the same folder, flush it to disk, rename it over the old one.
Status WriteFileAtomically(const std::string& path, const std::string& contents, int mode = 0644);

// Creates the folder and its parents.
Status MakeDirectories(const std::string& path);

bool IsRegularFile(const std::string& path);
bool IsDirectory(const std::string& path);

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
