#include "meterserver/plugin_call.h"

#include <dlfcn.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <memory>

#include "platform/expand_path.h"

namespace meterserver {
namespace {

std::string RealPath(const std::string& path) {
  std::unique_ptr<char, decltype(&std::free)> resolved(::realpath(path.c_str(), nullptr), &std::free);
  return resolved ? std::string(resolved.get()) : std::string();
}

}  // namespace

PluginCall::~PluginCall() {
  int saved_errno = errno;
  if (entered_) {
    if (::chdir(saved_folder_.c_str()) != 0) {
      // Nothing better to do: the caller's folder went away meanwhile.
    }
  }
  if (library_ != nullptr) ::dlclose(library_);
  errno = saved_errno;
}

int PluginCall::EnterFolder(const std::string& folder) {
  std::unique_ptr<char, decltype(&std::free)> current(::getcwd(nullptr, 0), &std::free);
  if (!current) return 7;
  if (::chdir(folder.c_str()) != 0) return 8;
  saved_folder_ = current.get();
  entered_ = true;
  return 0;
}

std::string PluginCall::ResolveInsidePowerMetersFolder(const std::string& path) {
  std::string folder = RealPath(platform::ExpandPath("%BENCHMARK_DIR%/PowerMeters"));
  std::string file = RealPath(path);
  bool inside = !folder.empty() && !file.empty() && file.size() > folder.size() + 1 &&
                file.compare(0, folder.size() + 1, folder + "/") == 0;
  return inside ? file : std::string();
}

bool PluginCall::LoadDriver(const std::string& library_path) {
  // Load the very file that was checked, so a link changed in between
  // cannot lead outside the folder.
  std::string checked = ResolveInsidePowerMetersFolder(library_path);
  if (checked.empty()) {
    errno = EACCES;
    return false;
  }
  errno = 0;
  library_ = ::dlopen(checked.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (library_ == nullptr) {
    if (errno == 0) errno = ENOEXEC;
    return false;
  }
  auto create = reinterpret_cast<sys::CreatePowerMeterFunction>(::dlsym(library_, sys::kCreatePowerMeterExport));
  if (create == nullptr) {
    errno = ENOSYS;
    return false;
  }
  driver_ = create();
  if (driver_ == nullptr) {
    if (errno == 0) errno = ENODEV;
    return false;
  }
  return true;
}

}  // namespace meterserver
