#pragma once
// Stand-ins for the Windows device lists the system description reads: the
// graphics adapters DXGI enumerates and the devices of a category of the
// system device enumerator (broadcast tuners). Both come from fixtures in the
// machine root, in the typed-object form of wmi/typed_object_file.h:
//
//   "<machine root>/windows/dxgi"      [DXGI Adapter] objects: Description,
//       DedicatedVideoMemory, DedicatedSystemMemory, SharedSystemMemory
//       (i8, bytes), optional GetDescFails (bool)
//   "<machine root>/windows/devices"   [<category> Device] objects: optional
//       FriendlyName (string), optional BindFails (bool)
//
// A machine without the dxgi file has no DXGI library; one without devices
// of a category answers the category as empty.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/status.h"

namespace platform {

constexpr const char* kBdaNetworkTunerCategory = "KSCATEGORY_BDA_NETWORK_TUNER";

struct DxgiAdapterDesc {
  std::string description;
  uint64_t dedicated_video_memory = 0;
  uint64_t dedicated_system_memory = 0;
  uint64_t shared_system_memory = 0;
  bool desc_fails = false;
};

// NotFound when the machine has no DXGI library; Corrupt when its factory
// cannot be made (a fixture that does not parse).
Status EnumerateDxgiAdapters(std::vector<DxgiAdapterDesc>* adapters);

struct DeviceMoniker {
  bool bind_fails = false;
  bool has_friendly_name = false;
  std::string friendly_name;
};

// The devices of the category, in enumeration order; an error when the
// device list does not parse.
Status EnumerateDeviceCategory(const std::string& category, std::vector<DeviceMoniker>* devices);

}  // namespace platform
