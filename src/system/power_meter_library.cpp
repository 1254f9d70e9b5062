#include "system/power_meter_library.h"

#include <dirent.h>
#include <dlfcn.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "platform/expand_path.h"
#include "platform/files.h"

namespace sys {
namespace {

constexpr int kBufferSize = 256;

// A loaded plug-in, released when the object goes.
class LoadedLibrary {
 public:
  explicit LoadedLibrary(const std::string& path) : handle_(dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL)) {}
  ~LoadedLibrary() {
    if (handle_ != nullptr) dlclose(handle_);
  }
  LoadedLibrary(const LoadedLibrary&) = delete;
  LoadedLibrary& operator=(const LoadedLibrary&) = delete;
  bool loaded() const { return handle_ != nullptr; }
  void* Find(const char* name) const { return handle_ == nullptr ? nullptr : dlsym(handle_, name); }

 private:
  void* handle_;
};

struct DirCloser {
  void operator()(DIR* dir) const { closedir(dir); }
};

bool IsCandidate(const std::string& name) {
  return name.find("PowerMeter") != std::string::npos && name.find(".so") != std::string::npos;
}

// The plug-in candidates of `folder`, in the order the file system lists
// them; none when the folder is missing or cannot be listed.
std::vector<std::string> Candidates(const std::string& folder) {
  std::vector<std::string> names;
  std::unique_ptr<DIR, DirCloser> dir(opendir(folder.c_str()));
  if (!dir) return names;
  while (dirent* entry = readdir(dir.get())) {
    if (IsCandidate(entry->d_name)) names.emplace_back(entry->d_name);
  }
  return names;
}

// Opens the plug-in's driver; true with the driver's name and handle when
// Open answers 0.
bool TryPlugin(const std::string& path, std::string* name, std::string* handle) {
  LoadedLibrary library(path);
  if (!library.loaded()) return false;
  auto create = reinterpret_cast<CreatePowerMeterFunction>(library.Find(kCreatePowerMeterExport));
  if (create == nullptr) return false;
  PowerMeterDriver* driver = create();
  if (driver == nullptr) return false;
  char name_buffer[kBufferSize] = {};
  char handle_buffer[kBufferSize] = {};
  if (driver->Open(name_buffer, handle_buffer, kBufferSize, nullptr) != 0) return false;
  // A plug-in that fills the whole buffer still gives a terminated text.
  name_buffer[kBufferSize - 1] = '\0';
  handle_buffer[kBufferSize - 1] = '\0';
  *name = name_buffer;
  *handle = handle_buffer;
  return true;
}

}  // namespace

std::string PowerMetersFolder() { return platform::ExpandPath("%BENCHMARK_DIR%/PowerMeters"); }

bool FindPowerMeterLibrary(std::string* path, std::string* name, std::string* handle) {
  std::string folder = PowerMetersFolder();
  // Only a folder below the installation: an unset BENCHMARK_DIR must not
  // send the search to a relative "PowerMeters".
  const std::vector<std::string> names =
      !folder.empty() && folder[0] == '/' ? Candidates(folder) : std::vector<std::string>();
  // The heading, then the object files the search tries, one a line.
  std::printf("Enumerating object files in current directory:\n");
  for (const std::string& entry : names) std::printf("  %s\n", entry.c_str());
  std::fflush(stdout);
  for (const std::string& entry : names) {
    std::string full_path = platform::JoinPath(folder, entry);
    std::string found_name, found_handle;
    if (!TryPlugin(full_path, &found_name, &found_handle)) continue;
    *path = full_path;
    *name = found_name;
    *handle = found_handle;
    return true;
  }
  return false;
}

bool IsEnergyMeasurementActive() { return false; }

}  // namespace sys
