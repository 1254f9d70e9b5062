/*
 * Copies the plug-in and then its sampler into the installation, each read whole and written
 * atomically, and stops at the first step that fails. Both land in one folder because the plug-in
 * starts the sampler from beside itself.
 */
#include "install_power_meter.h"

#include <sys/stat.h>

#include "platform/files.h"
#include "session.h"

namespace powermeter {
namespace {

platform::Status CopyExecutable(const std::string& from, const std::string& to) {
  std::string bytes;
  platform::Status s = platform::ReadFile(from, &bytes);
  if (!s.ok()) return s;
  // Only the content is copied, so the mode is set here; the sampler must be executable to be
  // spawned.
  return platform::WriteFileAtomically(to, bytes, 0755);
}

}  // namespace

platform::Status InstallPowerMeter(const std::string& bin_dir, const std::string& benchmark_dir,
                                   std::string* plugin_path) {
  std::string folder = platform::JoinPath(benchmark_dir, "PowerMeters");
  platform::Status s = platform::MakeDirectories(folder);
  if (!s.ok()) return s;
  std::string plugin = platform::JoinPath(folder, kPluginFileName);
  s = CopyExecutable(platform::JoinPath(bin_dir, kPluginFileName), plugin);
  if (s.ok()) {
    s = CopyExecutable(platform::JoinPath(bin_dir, kSamplerProgram), platform::JoinPath(folder, kSamplerProgram));
  }
  if (s.ok() && plugin_path != nullptr) *plugin_path = plugin;
  return s;
}

}  // namespace powermeter
