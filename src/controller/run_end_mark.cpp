#include "controller/run_end_mark.h"

#include <dirent.h>
#include <fcntl.h>
#include <openssl/crypto.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <sstream>

#include "core/crypto/digests.h"
#include "platform/expand_path.h"
#include "platform/files.h"
#include "platform/numbers.h"
#include "platform/secrets.h"

namespace controller {
namespace {

constexpr char kMarkName[] = "run_end_not_stored";
// The file's size, whatever the note: written in place, it takes no more
// room on a disk that filled since the run was made.
constexpr size_t kMarkSize = 4096;
// Room for the failure's text: the rest is the numbers and the digest.
constexpr size_t kMaxTextBytes = 3072;

std::string ConfigFolder() { return platform::ExpandPath("%BENCHMARK_DIR%/Config"); }
std::string MarkPath() { return platform::JoinPath(ConfigFolder(), kMarkName); }

// What an earlier way of writing the note left when a kill cut it short:
// "run_end_not_stored.tmp.<pid>", a regular file (never a link's target).
void RemoveLeftTemporaryNotes() {
  const std::string folder = ConfigFolder();
  DIR* dir = ::opendir(folder.c_str());
  if (dir == nullptr) return;
  const std::string prefix = std::string(kMarkName) + ".tmp.";
  while (const dirent* entry = ::readdir(dir)) {
    const std::string name = entry->d_name;
    if (name.compare(0, prefix.size(), prefix) != 0 || name.size() == prefix.size()) continue;
    if (name.find_first_not_of("0123456789", prefix.size()) != std::string::npos) continue;
    struct stat info {};
    if (::fstatat(::dirfd(dir), name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(info.st_mode)) {
      ::unlinkat(::dirfd(dir), name.c_str(), 0);
    }
  }
  ::closedir(dir);
}

// The failure's text on one line, cut (at a character's start) to its room.
std::string OneLine(const std::string& text) {
  std::string line = text;
  for (char& c : line) {
    if (c == '\n' || c == '\r') c = ' ';
  }
  if (line.size() > kMaxTextBytes) {
    size_t cut = kMaxTextBytes;
    while (cut > 0 && (static_cast<unsigned char>(line[cut]) & 0xC0) == 0x80) --cut;
    line.resize(cut);
  }
  return line;
}

// Lines: the project, the failure's number, its text.
std::string Body(const RunEndMark& mark) {
  return std::to_string(mark.project_id) + "\n" + std::to_string(mark.error_number) + "\n" + OneLine(mark.error_text) +
         "\n";
}

// The body's keyed digest. False when the installation's key cannot be read.
bool Digest(const std::string& body, std::string* digest) {
  std::string key;
  if (!platform::Secrets::Read(platform::secret::kSigningKey, &key).ok()) return false;
  return core::GetHmacSha256Hex(digest, key, std::string(kMarkName) + "\n" + body);
}

// Writes `contents` (kMarkSize bytes) over the file's start, in place, and
// makes it durable. The file is made when it is not there.
bool WriteInPlace(const std::string& contents) {
  const std::string path = MarkPath();
  // Only whether the folder is synced hangs on this: a stat the disk
  // refuses reads as a new file, and the folder is synced all the same.
  const bool existed = platform::IsRegularFile(path);
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  bool written = true;
  size_t done = 0;
  while (written && done < contents.size()) {
    const ssize_t n = ::pwrite(fd, contents.data() + done, contents.size() - done, static_cast<off_t>(done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) written = false;
    if (n > 0) done += static_cast<size_t>(n);
  }
  // A longer file (made by hand) loses what lies beyond the note.
  if (written && ::ftruncate(fd, static_cast<off_t>(contents.size())) != 0) written = false;
  if (written && ::fsync(fd) != 0) written = false;
  if (::close(fd) != 0) written = false;
  if (written && !existed) {
    const int folder = ::open(ConfigFolder().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0) {
      ::fsync(folder);
      ::close(folder);
    }
  }
  return written;
}

// A whole number and nothing else.
bool ParseNumber(const std::string& text, int* value) {
  if (text.empty() || text.size() > 9) return false;
  const size_t digits_from = text[0] == '-' ? 1 : 0;
  if (digits_from == text.size() || text.find_first_not_of("0123456789", digits_from) != std::string::npos) {
    return false;
  }
  *value = platform::ParseLeadingInt(text);
  return true;
}

}  // namespace

bool ReserveRunEndMark() {
  RemoveLeftTemporaryNotes();
  return WriteInPlace(std::string(kMarkSize, '\n'));
}

bool WriteRunEndMark(const RunEndMark& mark) {
  const std::string body = Body(mark);
  std::string digest;
  if (!Digest(body, &digest)) return false;
  std::string contents = body + digest + "\n";
  contents.resize(kMarkSize, '\n');
  RemoveLeftTemporaryNotes();
  return WriteInPlace(contents);
}

MarkFound ReadRunEndMark(RunEndMark* mark) {
  *mark = RunEndMark();
  std::string contents;
  const platform::Status read = platform::ReadFile(MarkPath(), &contents);
  if (read.IsNotFound()) return MarkFound::kNone;
  if (read.code() == platform::Status::Code::kInvalidArgument) return MarkFound::kRefused;  // a folder
  if (!read.ok()) return MarkFound::kFailed;
  // The file's room beyond the note is blank.
  const size_t end = contents.find_last_not_of(std::string("\n\0 ", 3));
  if (end == std::string::npos) return MarkFound::kNone;
  contents.resize(end + 1);
  std::istringstream lines(contents);
  std::string project;
  std::string error;
  std::string text;
  std::string digest;
  std::string more;
  if (!std::getline(lines, project) || !std::getline(lines, error) || !std::getline(lines, text) ||
      !std::getline(lines, digest) || std::getline(lines, more)) {
    return MarkFound::kRefused;
  }
  std::string expected;
  if (!Digest(project + "\n" + error + "\n" + text + "\n", &expected)) {
    return MarkFound::kFailed;
  }
  if (digest.size() != expected.size() || CRYPTO_memcmp(digest.data(), expected.data(), digest.size()) != 0) {
    return MarkFound::kRefused;
  }
  RunEndMark parsed;
  parsed.error_text = text;
  if (!ParseNumber(project, &parsed.project_id) || !ParseNumber(error, &parsed.error_number) ||
      parsed.project_id <= 0 || parsed.error_number < 0) {
    return MarkFound::kRefused;
  }
  *mark = parsed;
  return MarkFound::kFound;
}

bool RemoveRunEndMark() {
  RemoveLeftTemporaryNotes();
  // Never a folder of that name: only the note's own file goes.
  return ::unlink(MarkPath().c_str()) == 0 || errno == ENOENT;
}

}  // namespace controller
