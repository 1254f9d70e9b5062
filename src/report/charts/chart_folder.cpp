#include "report/charts/chart_folder.h"

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <system_error>
#include <vector>

#include "platform/held_entry.h"
#include "platform/try_again.h"
#include "system/folders_and_text.h"

namespace report {
namespace {

constexpr char kFolderPrefix[] = "vantrel-charts-";

// The folder that chart pictures go to now (GUI thread only).
const ChartFolder* g_current = nullptr;

}  // namespace

ChartFolder::ChartFolder() : outer_(g_current) {
  const std::string temp = sys::GetTempDirectory();
  RemoveAbandoned();
  held_ = std::make_unique<platform::HeldEntry>(platform::EntryKind::kFolder, temp, kFolderPrefix, "");
  path_ = held_->path();
  g_current = this;
}

ChartFolder::~ChartFolder() {
  if (!path_.empty()) {
    // A listing or a removal the disk refuses once would leave the folder
    // and its pictures behind: the removal is made again.
    platform::TryUpToThreeTimes([this] {
      std::error_code error;
      std::filesystem::remove_all(path_, error);
      return !error;
    });
  }
  g_current = outer_;
}

std::string ChartFolder::NewPictureFile() const {
  if (path_.empty()) return std::string();
  const std::string pattern = path_ + "/chart-XXXXXX.png";
  std::string made;
  // mkstemps creates the file exclusively, readable and writable by its
  // owner only; one the disk refuses is asked for again, under a new name.
  platform::TryUpToThreeTimes([&] {
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    const int fd = mkstemps(name.data(), 4);
    if (fd < 0) return false;
    if (close(fd) != 0) {
      ::unlink(name.data());
      return false;
    }
    made = name.data();
    return true;
  });
  return made;
}

void ChartFolder::NoteFailure(const std::string& what) const {
  if (failure_.empty()) failure_ = what;
}

const ChartFolder* ChartFolder::Current() { return g_current; }

void ChartFolder::RemoveAbandoned() {
  // What reports of processes that died while they were made left behind.
  platform::RemoveUnheldEntries(platform::EntryKind::kFolder, sys::GetTempDirectory(), kFolderPrefix, "");
}

}  // namespace report
