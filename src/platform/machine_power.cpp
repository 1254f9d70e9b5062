#include "platform/machine_power.h"

#include <errno.h>
#include <fcntl.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

#include "platform/clock.h"
#include "platform/files.h"
#include "platform/machine_root.h"
#include "platform/numbers.h"
#include "platform/try_again.h"
#include "platform/windows_identity.h"

namespace platform {
namespace {

constexpr const char* kJournalFolder = "power";
constexpr const char* kJournalFile = "power/journal";

std::string OneLine(std::string text) {
  for (char& c : text) {
    if (c == '\t' || c == '\n' || c == '\r') c = ' ';
  }
  return text;
}

std::string MachineTimeText() {
  MachineTime t = GetMachineTime();
  char text[64];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", t.year, t.month, t.day, t.hour, t.minute, t.second);
  return text;
}

}  // namespace

void LosePower() {
  // A reader of the program's output (a log, a terminal) gets what it was
  // told, not a line cut off in the buffer.
  std::fflush(nullptr);
  _exit(0);
}

std::string PowerJournalPath() { return MachinePath(kJournalFile); }

namespace {

// One line added whole or not at all: a write the disk refused, cut short or
// could not sync is taken back to where the journal ended, so that a try
// made again adds the line once.
Status AppendLineOnce(const std::string& path, std::string line) {
  int fd = open(path.c_str(), O_RDWR | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) return Status::IOError(path + ": " + strerror(errno));
  Status status = Status::Ok();
  struct stat st;
  char last = '\n';
  if (fstat(fd, &st) != 0) {
    status = Status::IOError(path + ": " + strerror(errno));
  } else if (st.st_size > 0 && pread(fd, &last, 1, st.st_size - 1) != 1) {
    // Unread, the last byte might end a line cut off by a power loss, which
    // would swallow the start of this one.
    status = Status::IOError(path + ": " + strerror(errno));
  } else {
    if (last != '\n') line.insert(line.begin(), '\n');
    const ssize_t written = write(fd, line.data(), line.size());
    if (written != static_cast<ssize_t>(line.size()) || fsync(fd) != 0) {
      if (ftruncate(fd, st.st_size) != 0) {
        // Left as it is: the next try starts its line on a line of its own.
      }
      status = Status::IOError(path + ": write failed");
    }
  }
  close(fd);
  return status;
}

}  // namespace

Status AppendPowerJournal(const std::string& request, const std::string& details) {
  std::string root;
  Status status = GetMachineRoot(&root);
  if (!status.ok()) return status;
  const std::string path = JoinPath(root, kJournalFile);
  const std::string line = MachineTimeText() + "\t" + OneLine(request) + "\t" + OneLine(details) + "\n";
  // A reboot the disk refused once is asked again: one passing refusal must
  // not end a run that only waited for its boot.
  TryUpToThreeTimes([&] {
    status = MakeDirectories(JoinPath(root, kJournalFolder));
    if (status.ok()) {
      // Several processes of the machine may append; the lock keeps lines whole.
      FileLock lock;
      status = FileLock::Acquire(path + ".lock", &lock);
      if (status.ok()) status = AppendLineOnce(path, line);
    }
    return status.code() != Status::Code::kIOError;
  });
  return status;
}

Status ReadPowerJournal(std::vector<PowerJournalEntry>* entries) {
  entries->clear();
  std::string path = PowerJournalPath();
  if (path.empty()) return Status::NotFound("no machine root");
  std::string text;
  Status status = ReadFile(path, &text);
  if (status.IsNotFound()) return Status::Ok();  // nothing asked yet
  if (!status.ok()) return status;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) break;  // a line cut off by a power loss
    std::string line = text.substr(start, end - start);
    start = end + 1;
    size_t tab1 = line.find('\t');
    size_t tab2 = tab1 == std::string::npos ? std::string::npos : line.find('\t', tab1 + 1);
    if (tab2 == std::string::npos) continue;
    entries->push_back({line.substr(0, tab1), line.substr(tab1 + 1, tab2 - tab1 - 1), line.substr(tab2 + 1)});
  }
  return Status::Ok();
}

int CountPowerRequests(const std::vector<PowerJournalEntry>& entries, const std::string& request) {
  int count = 0;
  for (const PowerJournalEntry& entry : entries) count += entry.request == request ? 1 : 0;
  return count;
}

Status JournalReboot(const std::string& details) { return AppendPowerJournal("reboot", details); }

Status RequestReboot(const std::string& details) {
  Status status = JournalReboot(details);
  if (!status.ok()) return status;
  LosePower();
}

Status RequestPowerOff(const std::string& details) {
  Status status = AppendPowerJournal("off", details);
  if (!status.ok()) return status;
  LosePower();
}

bool IsSleepSupported() {
  WindowsIdentity identity;
  if (!WindowsIdentity::Load(&identity).ok()) return true;
  return identity.GetFlag("sleep_s3", true);
}

Status Sleep(int wake_after_seconds) {
  if (!IsSleepSupported()) return Status::NotFound("sleep state S3 is not supported");
  if (wake_after_seconds < 0) wake_after_seconds = 0;
  Status status = AppendPowerJournal("sleep", "wake after " + FormatInt(wake_after_seconds) + " s");
  if (!status.ok()) return status;
  // Seconds beyond what an int of milliseconds holds are capped; the scaled
  // wait of such a timer is far beyond any run anyway.
  long long ms = static_cast<long long>(wake_after_seconds) * 1000;
  SleepScaled(ms > 2147483647LL ? 2147483647 : static_cast<int>(ms));
  return Status::Ok();
}

}  // namespace platform
