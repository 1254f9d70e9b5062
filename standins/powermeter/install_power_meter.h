#pragma once
// Places the built stand-in power meter (the plug-in and its sampler) into an
// installation's "PowerMeters" folder, where the program's search and Ampwell
// look for plug-ins. For tests and the demo's installation step.

#include <string>

#include "platform/status.h"

namespace powermeter {

constexpr const char* kPluginFileName = "VantrelPowerMeter.so";

// Copies `bin_dir`/VantrelPowerMeter.so and the sampler program into
// `benchmark_dir`/PowerMeters, creating the folder. The path of the
// installed plug-in goes to `plugin_path` when given.
platform::Status InstallPowerMeter(const std::string& bin_dir, const std::string& benchmark_dir,
                                   std::string* plugin_path = nullptr);

}  // namespace powermeter
