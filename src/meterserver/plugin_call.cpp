/*
 * Wraps one plug-in call in an object: the caller enters the plug-in's folder, loads the library
 * and uses the driver while the object lives. Failing steps return without cleaning up, because
 * the destructor undoes whatever the members record, restoring the folder before unloading the
 * library.
 */
#include "meterserver/plugin_call.h"

#include <dlfcn.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <memory>

#include "platform/expand_path.h"
#include "platform/path_inside.h"

namespace meterserver {

PluginCall::~PluginCall() {
  // chdir and dlclose may overwrite errno, which still holds LoadDriver's reason when the object
  // goes out of scope.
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
  // Set only once both calls succeeded, so after 7 or 8 the destructor leaves the current folder
  // alone.
  entered_ = true;
  return 0;
}

std::string PluginCall::ResolveInsidePowerMetersFolder(const std::string& path) {
  std::string file = platform::ResolvePath(path);
  return platform::IsInsideFolder(file, platform::ExpandPath("%BENCHMARK_DIR%/PowerMeters")) ? file : std::string();
}

bool PluginCall::LoadDriver(const std::string& library_path) {
  // Load the very file that was checked, so a link changed in between
  // cannot lead outside the folder.
  std::string checked = ResolveInsidePowerMetersFolder(library_path);
  if (checked.empty()) {
    errno = EACCES;
    return false;
  }
  // dlopen need not set errno; clearing it first lets a zero afterwards mean no reason was given,
  // reported as ENOEXEC.
  errno = 0;
  library_ = ::dlopen(checked.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (library_ == nullptr) {
    if (errno == 0) errno = ENOEXEC;
    return false;
  }
  auto create = reinterpret_cast<platform::CreatePowerMeterFunction>(::dlsym(library_, platform::kCreatePowerMeterExport));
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
