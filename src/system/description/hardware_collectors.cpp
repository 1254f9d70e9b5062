/*
 * Fills three independent hardware lists from DXGI, the device enumerator and WMI. The graphics
 * and disk collectors keep parallel vectors that grow together, so one index means the same device
 * in each of them. Entries are appended without clearing, so a second call on the same object
 * would list the devices again.
 */
#include "system/description/hardware_collectors.h"

#include <wx/log.h>

#include "platform/windows_devices.h"
#include "platform/windows_identity.h"

namespace sys {

void GraphicsInfo::Get() {
  platform::WindowsIdentity identity;
  if (!platform::WindowsIdentity::Load(&identity).ok()) return;
  // A major version of 10, as Windows 10 and 11 have, leaves the lists empty and IsOk false.
  if (identity.major_version() == 6) Vista_Get();
}

void GraphicsInfo::Vista_Get() {
  std::vector<platform::DxgiAdapterDesc> adapters;
  platform::Status s = platform::EnumerateDxgiAdapters(&adapters);
  if (s.IsNotFound()) {
    wxLogVerbose("%s: problem in loading library dxgi.dll", "GraphicsInfo::Vista_Get");
    return;
  }
  if (!s.ok()) {
    wxLogVerbose("%s: error in reading dxgi interface function", "GraphicsInfo::Vista_Get");
    return;
  }
  for (const platform::DxgiAdapterDesc& adapter : adapters) {
    // Skipping the adapter before the first push keeps the vectors aligned; ok_ needs at least one
    // readable adapter.
    if (adapter.desc_fails) continue;
    ok_ = true;
    description_.push_back(adapter.description);
    // Shifting by 20 turns bytes into whole mebibytes, rounding down: 4294967296 becomes 4096.
    dedicated_video_.push_back(static_cast<int32_t>(adapter.dedicated_video_memory >> 20));
    dedicated_system_.push_back(static_cast<int32_t>(adapter.dedicated_system_memory >> 20));
    shared_system_.push_back(static_cast<int32_t>(adapter.shared_system_memory >> 20));
    // Tested on the byte counts, so an adapter with less than one mebibyte of its own still counts
    // as discrete.
    discrete_.push_back(adapter.dedicated_system_memory == 0 && adapter.dedicated_video_memory > 0);
  }
}

void HDVideoCaptureInfo::Get() {
  std::vector<platform::DeviceMoniker> devices;
  if (!platform::EnumerateDeviceCategory(platform::kBdaNetworkTunerCategory, &devices).ok()) {
    wxLogVerbose("%s: failed to create instance", "HDVideoCaptureInfo::Get");
    return;
  }
  // An empty category answers S_FALSE, which ends the walk like a failure.
  if (devices.empty()) {
    wxLogVerbose("%s: failed to create class enumerator for BDA_NETWORK_TUNER", "HDVideoCaptureInfo::Get");
    return;
  }
  for (const platform::DeviceMoniker& device : devices) {
    if (device.bind_fails) continue;
    // A nameless tuner still takes a place, so the count covers each device that binds.
    names_.push_back(device.has_friendly_name ? device.friendly_name : "UnspecifiedName");
  }
}

HardDiskInfo::HardDiskInfo() : WMIBase(platform::kCimv2Namespace) {}

HardDiskInfo::~HardDiskInfo() {
  pnp_device_ids_.clear();
  names_.clear();
  indexes_.clear();
  models_.clear();
}

void HardDiskInfo::Query() {
  if (!Connect()) {
    Disconnect();
    return;
  }
  if (!ExecQuery("SELECT * from Win32_DiskDrive")) {
    Disconnect();
    return;
  }
  if (Collect()) {
    // Also set when the query yields no drives, so IsCollected can be true with a count of 0.
    collected_ = true;
  } else {
    wxLogVerbose("Error while collecting HardDiskInfo via WMI");
  }
}

bool HardDiskInfo::Collect() {
  const platform::WmiObject* object = nullptr;
  while (NextObject(&object)) {
    pnp_device_ids_.push_back(GetPropertyString(*object, "PNPDeviceID"));
    names_.push_back(GetPropertyString(*object, "Name"));
    indexes_.push_back(GetPropertyString(*object, "Index"));
    models_.push_back(GetPropertyString(*object, "Model"));
  }
  return true;
}

}  // namespace sys
