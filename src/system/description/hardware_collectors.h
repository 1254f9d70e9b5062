#pragma once
// Three small collectors of hardware lists for the system description:
// graphics adapters (DXGI, only on Windows major version 6), broadcast
// tuners (the system device enumerator) and disk drives (WMI). Each is made
// on the stack of one section writer, filled by one call and read by index
// (an index must be below the count). Failures end the collection with what
// was gathered and a verbose log line.

#include <cstdint>
#include <string>
#include <vector>

#include "system/wmi/wmi.h"

namespace sys {

class GraphicsInfo {
 public:
  // Fills the lists on Windows major version 6 only.
  void Get();
  // The DXGI enumeration itself.
  void Vista_Get();

  bool IsOk() const { return ok_; }
  int GetCount() const { return static_cast<int>(discrete_.size()); }
  std::string GetDescription(int i) const { return description_[i]; }
  bool IsDiscrete(int i) const { return discrete_[i]; }
  // Mebibytes.
  int32_t GetDedicatedVideoMemory(int i) const { return dedicated_video_[i]; }
  int32_t GetDedicatedSystemMemory(int i) const { return dedicated_system_[i]; }
  int32_t GetSharedSystemMemory(int i) const { return shared_system_[i]; }

 private:
  bool ok_ = false;
  std::vector<bool> discrete_;
  std::vector<int32_t> dedicated_video_, dedicated_system_, shared_system_;
  std::vector<std::string> description_;
};

class HDVideoCaptureInfo {
 public:
  void Get();
  int GetCount() const { return static_cast<int>(names_.size()); }
  std::string GetName(int i) const { return names_[i]; }

 private:
  std::vector<std::string> names_;
};

class HardDiskInfo : public WMIBase {
 public:
  HardDiskInfo();
  ~HardDiskInfo() override;

  // Connects, runs the query and collects; the connection stays open.
  void Query();
  bool Collect() override;

  bool IsCollected() const { return collected_; }
  int GetCount() const { return static_cast<int>(pnp_device_ids_.size()); }
  std::string GetPNPDeviceID(int i) const { return pnp_device_ids_[i]; }
  std::string GetName(int i) const { return names_[i]; }
  std::string GetIndex(int i) const { return indexes_[i]; }
  std::string GetModel(int i) const { return models_[i]; }

 private:
  bool collected_ = false;
  std::vector<std::string> pnp_device_ids_, names_, indexes_, models_;
};

}  // namespace sys
