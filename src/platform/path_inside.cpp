#include "platform/path_inside.h"

#include <cstdlib>
#include <memory>

namespace platform {

std::string ResolvePath(const std::string& path) {
  if (path.empty()) return std::string();
  std::unique_ptr<char, decltype(&std::free)> resolved(::realpath(path.c_str(), nullptr), &std::free);
  return resolved ? std::string(resolved.get()) : std::string();
}

bool IsInsideFolder(const std::string& path, const std::string& folder) {
  std::string resolved_folder = ResolvePath(folder);
  std::string resolved_path = ResolvePath(path);
  if (resolved_folder.empty() || resolved_path.empty()) return false;
  // "/" already ends in the separator; every other folder gets one, so that
  // "/a/bc" is not taken to lie inside "/a/b".
  std::string prefix = resolved_folder.back() == '/' ? resolved_folder : resolved_folder + "/";
  return resolved_path.size() > prefix.size() && resolved_path.compare(0, prefix.size(), prefix) == 0;
}

}  // namespace platform
