/*
 * Turns typed-object fixtures below the machine root into device lists. Both functions read a
 * whole file, keep the objects whose scope matches without regard to case, and take missing
 * properties as defaults. They differ when the file or the machine root is missing: the adapter
 * list reports NotFound, the category list succeeds empty.
 */
#include "platform/windows_devices.h"

#include "platform/machine_root.h"
#include "platform/text.h"
#include "platform/wmi/typed_object_file.h"

namespace platform {
namespace {

// A missing, zero or negative value gives 0, so a negative number never wraps to a huge unsigned
// size.
uint64_t Bytes(const WmiObject& object, const char* name) {
  const WmiValue* value = object.Find(name);
  return value != nullptr && value->integer > 0 ? static_cast<uint64_t>(value->integer) : 0;
}

bool Flag(const WmiObject& object, const char* name) {
  const WmiValue* value = object.Find(name);
  return value != nullptr && value->type == WmiType::kBool && value->flag;
}

}  // namespace

Status EnumerateDxgiAdapters(std::vector<DxgiAdapterDesc>* adapters) {
  std::vector<TypedObject> objects;
  const std::string path = MachinePath("windows/dxgi");
  Status s = path.empty() ? Status::NotFound("no machine root") : ReadTypedObjectFile(path, &objects);
  if (!s.ok()) return s;
  // Cleared only after a good read, so on failure the caller's list keeps its old content.
  adapters->clear();
  for (const TypedObject& object : objects) {
    if (!EqualsIgnoringAsciiCase(object.scope, "DXGI")) continue;
    DxgiAdapterDesc desc;
    const WmiValue* description = object.object.Find("Description");
    if (description != nullptr) desc.description = description->text;
    desc.dedicated_video_memory = Bytes(object.object, "DedicatedVideoMemory");
    desc.dedicated_system_memory = Bytes(object.object, "DedicatedSystemMemory");
    desc.shared_system_memory = Bytes(object.object, "SharedSystemMemory");
    desc.desc_fails = Flag(object.object, "GetDescFails");
    adapters->push_back(std::move(desc));
  }
  return Status::Ok();
}

Status EnumerateDeviceCategory(const std::string& category, std::vector<DeviceMoniker>* devices) {
  // Cleared before the read, so the caller gets an empty list on errors too.
  devices->clear();
  std::vector<TypedObject> objects;
  const std::string path = MachinePath("windows/devices");
  Status s = path.empty() ? Status::NotFound("no machine root") : ReadTypedObjectFile(path, &objects);
  // Covers an empty machine root as well, since that was turned into NotFound above.
  if (s.IsNotFound()) return Status::Ok();
  if (!s.ok()) return s;
  for (const TypedObject& object : objects) {
    if (!EqualsIgnoringAsciiCase(object.scope, category)) continue;
    DeviceMoniker device;
    device.bind_fails = Flag(object.object, "BindFails");
    const WmiValue* name = object.object.Find("FriendlyName");
    // A name of another type counts as absent; an empty string still counts as a name.
    device.has_friendly_name = name != nullptr && name->type == WmiType::kString;
    if (device.has_friendly_name) device.friendly_name = name->text;
    devices->push_back(std::move(device));
  }
  return Status::Ok();
}

}  // namespace platform
