/*
 * Answers WMI class queries from Linux facts, read through the paths in WmiSources, and from the
 * Windows identity profile. Both entry points find the class in one static table: one hands out
 * its property names, the other switches on its kind to the function that appends objects. The
 * network classes try the emulated machine's table first and read Linux only when that declines.
 * The objects set the property names the table lists, so a change on one side needs the same
 * change on the other.
 */
#include "platform/wmi/linux_wmi_classes.h"

#include "platform/files.h"
#include "platform/linux_facts/block_devices.h"
#include "platform/linux_facts/network_interfaces.h"
#include "platform/text.h"
#include "platform/wmi/emulated_network_classes.h"
#include "platform/windows_identity.h"

namespace platform {
namespace {

enum class LinuxClass { kNone, kDiskDrive, kVolume, kEncryptableVolume, kNetworkAdapter, kAdapterConfiguration, kOperatingSystem };

// One row ties a class in its namespace to the properties it has and the kind that selects its
// builder.
struct ClassEntry {
  const char* name_space;
  const char* name;
  LinuxClass kind;
  std::vector<std::string> schema;
};

// Built on the first call and kept for the life of the process, so pointers into it from FindClass
// stay valid.
const std::vector<ClassEntry>& Classes() {
  static const std::vector<ClassEntry> classes = {
      {kCimv2Namespace, "Win32_DiskDrive", LinuxClass::kDiskDrive,
       {"DeviceID", "Name", "Index", "Model", "Caption", "PNPDeviceID", "InterfaceType", "MediaType", "Manufacturer",
        "Size", "BytesPerSector"}},
      {kCimv2Namespace, "Win32_Volume", LinuxClass::kVolume,
       {"DeviceID", "Name", "Caption", "DriveLetter", "Label", "Capacity", "FreeSpace", "FileSystem", "BootVolume",
        "DriveType"}},
      {kVolumeEncryptionNamespace, "Win32_EncryptableVolume", LinuxClass::kEncryptableVolume,
       {"DeviceID", "DriveLetter", "ConversionStatus", "EncryptionMethod", "ProtectionStatus", "VolumeType"}},
      {kCimv2Namespace, "Win32_NetworkAdapter", LinuxClass::kNetworkAdapter,
       {"Name", "NetConnectionID", "Description", "GUID", "Index", "InterfaceIndex", "MACAddress", "AdapterType",
        "NetEnabled", "NetConnectionStatus", "PhysicalAdapter", "Speed", "ServiceName"}},
      {kCimv2Namespace, "Win32_NetworkAdapterConfiguration", LinuxClass::kAdapterConfiguration,
       {"Index", "InterfaceIndex", "Description", "SettingID", "MACAddress", "IPEnabled", "IPAddress", "IPSubnet",
        "DefaultIPGateway", "DHCPEnabled"}},
      {kCimv2Namespace, "Win32_OperatingSystem", LinuxClass::kOperatingSystem,
       {"Caption", "Version", "BuildNumber", "OSArchitecture", "MUILanguages", "OSLanguage"}},
  };
  return classes;
}

// Returns null for an unknown class. Both names must match, in any case, so a known class asked
// for in the wrong namespace is unknown too.
const ClassEntry* FindClass(const std::string& name_space, const std::string& class_name) {
  for (const ClassEntry& entry : Classes()) {
    if (EqualsIgnoringAsciiCase(entry.name_space, name_space) && EqualsIgnoringAsciiCase(entry.name, class_name))
      return &entry;
  }
  return nullptr;
}

WmiValue TextOrNull(const std::string& text) { return text.empty() ? WmiValue::Null() : WmiValue::String(text); }

void AddDisks(const WmiSources& sources, std::vector<WmiObject>* objects) {
  std::vector<LinuxDisk> disks;
  // A failed listing adds nothing: the class then looks like one without instances, and no error
  // reaches the caller.
  if (!ListLinuxDisks(sources.sys_root, &disks).ok()) return;
  for (size_t i = 0; i < disks.size(); ++i) {
    const LinuxDisk& disk = disks[i];
    // The number is the disk's place in the listing, the same as Index below, so the first disk is
    // \\.\PHYSICALDRIVE0. DeviceID and Name share the text.
    const std::string device = "\\\\.\\PHYSICALDRIVE" + std::to_string(i);
    WmiObject o;
    o.Set("DeviceID", WmiValue::String(device));
    o.Set("Name", WmiValue::String(device));
    o.Set("Index", WmiValue::Int32(static_cast<int64_t>(i)));
    o.Set("Model", WmiValue::String(disk.model));
    o.Set("Caption", WmiValue::String(disk.model));
    o.Set("PNPDeviceID", WmiValue::String(DiskDeviceInstanceId(disk)));
    o.Set("InterfaceType", WmiValue::String(disk.removable ? "USB" : "SCSI"));
    o.Set("MediaType", WmiValue::String(disk.removable ? "Removable Media" : "Fixed hard disk media"));
    o.Set("Manufacturer", WmiValue::String("(Standard disk drives)"));
    // WMI sends 64-bit numbers as text.
    o.Set("Size", WmiValue::String(std::to_string(disk.size_bytes)));
    o.Set("BytesPerSector", WmiValue::Int32(disk.logical_block_size));
    objects->push_back(std::move(o));
  }
}

// The volume that holds /boot: its own mount when it has one, else "/".
bool IsBootVolume(const LinuxVolume& volume, const std::vector<LinuxVolume>& all) {
  // Needs the complete list: a separate /boot anywhere in it means that "/" is not the boot
  // volume, even when "/" comes first.
  for (const LinuxVolume& v : all) {
    if (v.mount_point == "/boot") return volume.mount_point == "/boot";
  }
  return volume.is_root;
}

// Tells encryption by the device-mapper uuid, which for a dm-crypt device starts with "CRYPT-", as
// in "CRYPT-LUKS2-...". A plain partition has no dm/uuid file, so the failed read means not
// encrypted.
bool IsDmCrypt(const LinuxVolume& volume, const WmiSources& sources) {
  std::string uuid;
  if (!ReadFile(JoinPath(sources.sys_root, "dev/block/" + volume.device + "/dm/uuid"), &uuid).ok()) return false;
  return uuid.compare(0, 6, "CRYPT-") == 0;
}

// Serves both volume classes from one listing. The DeviceID is made the same way for both, so a
// caller can match a volume to its encryption state.
void AddVolumes(const WmiSources& sources, bool encryptable, std::vector<WmiObject>* objects) {
  std::vector<LinuxVolume> volumes;
  if (!ListLinuxVolumes(sources.mount_info, sources.sys_root, &volumes).ok()) return;
  for (const LinuxVolume& volume : volumes) {
    WmiObject o;
    o.Set("DeviceID", WmiValue::String(VolumeDeviceId(volume)));
    if (encryptable) {
      // Linux volumes carry no drive letters.
      o.Set("DriveLetter", WmiValue::Null());
      const bool encrypted = IsDmCrypt(volume, sources);
      // The three values move together: a dm-crypt volume reports 1, 7 and 1, any other reports 0
      // for each.
      o.Set("ConversionStatus", WmiValue::Int32(encrypted ? 1 : 0));
      o.Set("EncryptionMethod", WmiValue::Int32(encrypted ? 7 : 0));
      o.Set("ProtectionStatus", WmiValue::Int32(encrypted ? 1 : 0));
      // The root test comes first, so a root volume on a removable disk gives 0, not 2.
      o.Set("VolumeType", WmiValue::Int32(volume.is_root ? 0 : volume.on_removable_disk ? 2 : 1));
    } else {
      o.Set("Name", WmiValue::String(volume.mount_point));
      o.Set("Caption", WmiValue::String(volume.mount_point));
      o.Set("DriveLetter", WmiValue::Null());
      o.Set("Label", TextOrNull(volume.label));
      // Sizes go out as decimal text, as for the disks.
      o.Set("Capacity", WmiValue::String(std::to_string(volume.capacity_bytes)));
      o.Set("FreeSpace", WmiValue::String(std::to_string(volume.free_bytes)));
      o.Set("FileSystem", WmiValue::String(volume.file_system));
      o.Set("BootVolume", WmiValue::Bool(IsBootVolume(volume, volumes)));
      o.Set("DriveType", WmiValue::Int32(volume.on_removable_disk ? 2 : 3));
    }
    objects->push_back(std::move(o));
  }
}

void AddNetworkAdapters(const WmiSources& sources, bool configuration, std::vector<WmiObject>* objects) {
  // True means the emulated machine has answered, even with no adapters, so host interfaces are
  // never mixed in. On false nothing was added and the list is filled from Linux below.
  if (EmulatedNetworkObjects(sources, configuration, objects)) return;
  std::vector<LinuxNetworkInterface> interfaces;
  if (!ListLinuxNetworkInterfaces(sources.sys_root, &interfaces).ok()) return;
  for (const LinuxNetworkInterface& nic : interfaces) {
    WmiObject o;
    if (configuration) {
      o.Set("Index", WmiValue::Int32(nic.index));
      o.Set("InterfaceIndex", WmiValue::Int32(nic.index));
      o.Set("Description", WmiValue::String(nic.name));
      o.Set("SettingID", WmiValue::String(NetworkInterfaceGuid(nic)));
      o.Set("MACAddress", TextOrNull(nic.mac_address));
      // An address of either family is enough; the link state plays no part.
      o.Set("IPEnabled", WmiValue::Bool(!nic.ipv4.empty() || !nic.ipv6.empty()));
      // A copy, because the interface is const here; IPv4 addresses come first, then IPv6.
      std::vector<std::string> addresses = nic.ipv4;
      addresses.insert(addresses.end(), nic.ipv6.begin(), nic.ipv6.end());
      o.Set("IPAddress", addresses.empty() ? WmiValue::Null() : WmiValue::StringArray(addresses));
      // Masks exist here for IPv4 only: with one IPv4 and two IPv6 addresses, IPAddress has three
      // entries and IPSubnet takes none for the IPv6 ones.
      o.Set("IPSubnet", nic.ipv4_masks.empty() ? WmiValue::Null() : WmiValue::StringArray(nic.ipv4_masks));
      o.Set("DefaultIPGateway", WmiValue::Null());  // the host's routes are not read
      o.Set("DHCPEnabled", WmiValue::Bool(false));
    } else {
      o.Set("Name", WmiValue::String(nic.name));
      o.Set("NetConnectionID", WmiValue::String(nic.name));
      o.Set("Description", WmiValue::String(nic.name));
      o.Set("GUID", WmiValue::String(NetworkInterfaceGuid(nic)));
      o.Set("Index", WmiValue::Int32(nic.index));
      o.Set("InterfaceIndex", WmiValue::Int32(nic.index));
      o.Set("MACAddress", TextOrNull(nic.mac_address));
      o.Set("AdapterType", nic.link_type == 1 ? WmiValue::String("Ethernet 802.3") : WmiValue::Null());
      o.Set("NetEnabled", WmiValue::Bool(nic.up));
      // The same numbers as kConnected and kMediaDisconnected in emulated_network_classes.cpp. An
      // interface that is not up reports 7, as the disabled state is not told apart here.
      o.Set("NetConnectionStatus", WmiValue::Int32(nic.up ? 2 : 7));
      // An interface counts as physical when a driver is known for it; without one, ServiceName
      // below is null too.
      o.Set("PhysicalAdapter", WmiValue::Bool(!nic.driver.empty()));
      // Converted from megabits to bits per second. The LL suffix makes the product 64-bit: 10000
      // gives 10000000000, which does not fit in 32 bits. A speed of zero or less counts as
      // unknown and gives null.
      o.Set("Speed", nic.speed_mbps > 0 ? WmiValue::String(std::to_string(nic.speed_mbps * 1000000LL)) : WmiValue::Null());
      o.Set("ServiceName", TextOrNull(nic.driver));
    }
    objects->push_back(std::move(o));
  }
}

// Adds exactly one object, whether or not the profile can be read.
void AddOperatingSystem(const WmiSources& sources, std::vector<WmiObject>* objects) {
  WindowsIdentity identity;
  // The path is tested first, so an empty one is never opened. A profile that fails to load counts
  // as unknown as a whole.
  const bool known = !sources.identity_path.empty() && WindowsIdentity::LoadFrom(sources.identity_path, &identity).ok();
  WmiObject o;
  if (known) {
    // Major 10, minor 0 and build 19045 give "10.0.19045".
    const std::string version = std::to_string(identity.major_version()) + "." +
                                std::to_string(identity.minor_version()) + "." +
                                std::to_string(identity.build_number());
    o.Set("Caption", WmiValue::String("Microsoft " + identity.Get("product_name", "Windows")));
    o.Set("Version", WmiValue::String(version));
    o.Set("BuildNumber", WmiValue::String(std::to_string(identity.build_number())));
  } else {
    // Set to null instead of left out, so the object has the same properties in either case.
    for (const char* name : {"Caption", "Version", "BuildNumber"}) o.Set(name, WmiValue::Null());
  }
  o.Set("OSArchitecture", WmiValue::String("64-bit"));
  // An array even for the single language, and taken from the sources, not from the profile.
  o.Set("MUILanguages", WmiValue::StringArray({sources.language_tag}));
  o.Set("OSLanguage", WmiValue::Int32(sources.language_id));
  objects->push_back(std::move(o));
}

}  // namespace

// False means the class is unknown here and leaves the schema untouched. This is how a caller
// tells an unknown class from a known one without instances, since LinuxWmiObjects adds nothing
// for either.
bool LinuxWmiClassSchema(const std::string& name_space, const std::string& class_name, std::vector<std::string>* schema) {
  const ClassEntry* entry = FindClass(name_space, class_name);
  if (entry == nullptr) return false;
  *schema = entry->schema;
  return true;
}

// Appends to the list without clearing it, so whatever the caller already put there stays in
// front.
void LinuxWmiObjects(const std::string& name_space, const std::string& class_name, const WmiSources& sources,
                     std::vector<WmiObject>* objects) {
  const ClassEntry* entry = FindClass(name_space, class_name);
  // A class that was not found is mapped to kNone, so the null entry is never read and the switch
  // does nothing.
  switch (entry == nullptr ? LinuxClass::kNone : entry->kind) {
    case LinuxClass::kDiskDrive:
      AddDisks(sources, objects);
      break;
    case LinuxClass::kVolume:
      AddVolumes(sources, false, objects);
      break;
    case LinuxClass::kEncryptableVolume:
      AddVolumes(sources, true, objects);
      break;
    case LinuxClass::kNetworkAdapter:
      AddNetworkAdapters(sources, false, objects);
      break;
    case LinuxClass::kAdapterConfiguration:
      AddNetworkAdapters(sources, true, objects);
      break;
    case LinuxClass::kOperatingSystem:
      AddOperatingSystem(sources, objects);
      break;
    case LinuxClass::kNone:
      break;
  }
}

}  // namespace platform
