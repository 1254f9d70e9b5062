/*
 * Turns error numbers into the system's own words, but only for the four errors that speak of the
 * disk itself. One path tries a real write in a folder; the other searches a program's error
 * output for the same words.
 */
#include "platform/disk_probe.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/environment.h"

namespace platform {
namespace {

// What the disk itself refuses; any other error tells nothing of it.
bool IsDiskRefusal(int error) { return error == ENOSPC || error == EROFS || error == EIO || error == EDQUOT; }

std::string ReasonOf(int error) { return IsDiskRefusal(error) ? std::strerror(error) : std::string(); }

}  // namespace

std::string DiskRefusal(const std::string& folder) {
  int fd = -1;
  do {
    fd = ::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return ReasonOf(errno);
  int error = 0;
  ssize_t written = -1;
  do {
    written = ::write(fd, "", 1);
  } while (written < 0 && errno == EINTR);
  // A write that takes 0 bytes without an error counts as a full disk.
  if (written != 1) error = written < 0 ? errno : ENOSPC;
  // fsync brings out refusals that a write into the page cache can hide. The first error met is
  // the one reported.
  if (error == 0 && ::fsync(fd) != 0) error = errno;
  if (::close(fd) != 0 && error == 0) error = errno;
  return ReasonOf(error);
}

std::string DiskRefusalLine(const std::string& errors, const std::vector<std::string>& more_words) {
  std::vector<std::string> words = more_words;
  for (const int error : {ENOSPC, EROFS, EDQUOT, EIO}) words.emplace_back(strerrordesc_np(error));
  // Walks back line by line: for "a\nb", end 3 gives "b", then end 1 gives "a".
  size_t end = errors.size();
  while (end > 0) {
    const size_t start = errors.rfind('\n', end - 1);
    const size_t from = start == std::string::npos ? 0 : start + 1;
    const std::string line = errors.substr(from, end - from);
    for (const std::string& word : words) {
      // An empty word would match any line.
      if (!word.empty() && line.find(word) != std::string::npos) return line;
    }
    if (start == std::string::npos) break;
    end = start;
  }
  return std::string();
}

std::string RunDiskRefusal() {
  std::string temp = env::TempDir();
  if (temp.empty()) temp = "/tmp";
  for (const std::string& folder : {env::BenchmarkDir(), temp}) {
    if (folder.empty()) continue;
    const std::string reason = DiskRefusal(folder);
    if (!reason.empty()) return "the disk of " + folder + " refused a write (" + reason + ")";
  }
  return std::string();
}

}  // namespace platform
