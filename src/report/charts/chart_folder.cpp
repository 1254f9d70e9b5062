#include "report/charts/chart_folder.h"

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <system_error>
#include <vector>

#include "system/folders_and_text.h"

namespace report {
namespace {

// The folder that chart pictures go to now (GUI thread only).
const ChartFolder* g_current = nullptr;

}  // namespace

ChartFolder::ChartFolder() : outer_(g_current) {
  std::string pattern = sys::GetTempDirectory() + "vantrel-charts-XXXXXX";
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  if (mkdtemp(name.data()) != nullptr) path_ = name.data();  // mkdtemp makes it 0700
  g_current = this;
}

ChartFolder::~ChartFolder() {
  if (!path_.empty()) {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  g_current = outer_;
}

std::string ChartFolder::NewPictureFile() const {
  if (path_.empty()) return std::string();
  std::string pattern = path_ + "/chart-XXXXXX.png";
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  // mkstemps creates the file exclusively, readable and writable by its owner only.
  int fd = mkstemps(name.data(), 4);
  if (fd < 0) return std::string();
  close(fd);
  return name.data();
}

const ChartFolder* ChartFolder::Current() { return g_current; }

}  // namespace report
