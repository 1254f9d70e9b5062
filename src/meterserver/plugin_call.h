#pragma once
// One use of the power-meter plug-in: the plug-in's folder is the current
// folder while it runs, the library is loaded for this call only and a fresh
// driver object is asked for. Everything is undone when the object goes, so
// nothing but the handle text ties a measurement's end to its start.

#include <string>

#include "platform/power_meter_interface.h"

namespace meterserver {

class PluginCall {
 public:
  PluginCall() = default;
  ~PluginCall();
  PluginCall(const PluginCall&) = delete;
  PluginCall& operator=(const PluginCall&) = delete;

  // Makes `folder` the current folder, remembering the old one.
  // 0, 7 (the current folder cannot be read) or 8 (`folder` cannot be entered).
  int EnterFolder(const std::string& folder);

  // Loads the plug-in and asks it for a driver. Only libraries inside the
  // installation's "PowerMeters" folder are loaded: the path comes from a
  // block other processes write. False with errno set on any failure.
  bool LoadDriver(const std::string& library_path);
  platform::PowerMeterDriver* driver() const { return driver_; }

  // The resolved path of `path` when it names a file inside
  // "%BENCHMARK_DIR%/PowerMeters"; empty otherwise.
  static std::string ResolveInsidePowerMetersFolder(const std::string& path);

 private:
  std::string saved_folder_;
  bool entered_ = false;
  void* library_ = nullptr;
  platform::PowerMeterDriver* driver_ = nullptr;
};

}  // namespace meterserver
