#include "platform/spawn_support.h"

#include <string.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>

#include "platform/files.h"
#include "platform/environment.h"
#include "platform/numbers.h"
#include "platform/process.h"
#include "platform/text.h"

extern char** environ;

namespace platform {
namespace {

constexpr char kStatusFilePrefix[] = "vantrel-status-";

// The folder of the status files, ending in "/".
std::string StatusFolder() {
  std::string folder = env::TempDir();
  if (folder.empty()) folder = "/tmp";
  if (folder.back() != '/') folder += '/';
  return folder;
}

}  // namespace

std::unique_ptr<HeldEntry> MakeStatusFile() {
  RemoveAbandonedStatusFiles();
  return std::make_unique<HeldEntry>(EntryKind::kFile, StatusFolder(), kStatusFilePrefix, "");
}

void RemoveAbandonedStatusFiles() {
  RemoveUnheldEntries(EntryKind::kFile, StatusFolder(), kStatusFilePrefix, "");
}

namespace {

// A whole decimal number with an optional sign, nothing else.
bool IsWholeNumber(const std::string& text) {
  size_t start = !text.empty() && (text[0] == '-' || text[0] == '+') ? 1 : 0;
  if (start == text.size() || text.size() - start > 10) return false;
  for (size_t i = start; i < text.size(); ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
  }
  return true;
}

}  // namespace

int ExitStatusOf(int wait_status, const std::string& status_path) {
  int status = -1;
  if (WIFEXITED(wait_status)) {
    status = WEXITSTATUS(wait_status);
    // The file only widens a failure the child reported itself: a child that
    // exits 0 succeeded, whatever a process it started left in the file, and
    // text that is not a non-zero number never turns a failure into success.
    std::string text;
    if (status != 0 && !status_path.empty() && ReadFile(status_path, &text).ok() && IsWholeNumber(Trim(text))) {
      int full = static_cast<int32_t>(static_cast<uint32_t>(ParseLeadingInt64(Trim(text))));
      if (full != 0) status = full;
    }
  }
  if (!status_path.empty()) unlink(status_path.c_str());
  return status;
}

std::vector<std::string> EnvironmentWithStatusFile(const std::string& status_path) {
  std::vector<std::string> env;
  std::string prefix = std::string(kStatusFileVariable) + "=";
  for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry) {
    if (strncmp(*entry, prefix.c_str(), prefix.size()) != 0) env.emplace_back(*entry);
  }
  if (!status_path.empty()) env.push_back(prefix + status_path);
  return env;
}

std::vector<char*> PointersTo(std::vector<std::string>& texts) {
  std::vector<char*> pointers;
  for (std::string& text : texts) pointers.push_back(text.data());
  pointers.push_back(nullptr);
  return pointers;
}

}  // namespace platform
