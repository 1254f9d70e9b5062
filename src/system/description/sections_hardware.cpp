// The description's hardware sections: memory, motherboard, the disks' write
// caches and the volumes with their encryption.
#include <wx/log.h>

#include <map>

#include "system/description/hardware_collectors.h"
#include "system/description/registry_reads.h"
#include "system/description/sys_des_controller.h"
#include "system/wmi/wmi.h"

namespace sys {
namespace {

// In these four tables the position of a name is the number WMI reports for it, so entries must
// not be reordered or left out; a new one goes at the end.
const char* const kConversionStatus[] = {"FullyDecrypted",       "FullyEncrypted",   "EncryptionInProgress",
                                         "DecryptionInProgress", "EncryptionPaused", "DecryptionPaused"};
const char* const kEncryptionMethod[] = {"None",    "AES_128_WITH_DIFFUSER", "AES_256_WITH_DIFFUSER", "AES_128",
                                         "AES_256", "HARDWARE_ENCRYPTION",   "XTS_AES_128",           "XTS_AES_256"};
const char* const kProtectionStatus[] = {"Protection Off", "Protection On", "Unknown"};
const char* const kVolumeType[] = {"OS Volume", "FixedDataVolume", "PortableDataVolume"};

// A BitLocker property: its text read as a base-10 number (a text that is no
// number counts as 0), named by the table, "UnKnown" past its end.
template <size_t N>
std::string BitLockerText(const char* const (&table)[N], const std::string& text) {
  // With the six conversion names, "1" gives "FullyEncrypted" and "6" gives "UnKnown". A negative
  // number is caught before the cast to size_t, and one too large for long is clamped by strtol
  // and so also falls past the end. At returns empty text for a missing element, which reads as
  // entry 0 here.
  char* end = nullptr;
  long value = std::strtol(text.c_str(), &end, 10);
  if (end == text.c_str()) value = 0;
  return value >= 0 && static_cast<size_t>(value) < N ? table[value] : "UnKnown";
}

// Index i of a list, or the empty text past its end.
std::string At(const std::vector<std::string>& list, size_t i) { return i < list.size() ? list[i] : std::string(); }

// The unit is added only to a speed that is there, so "3200" becomes "3200 MHz" and a missing one
// does not become a bare " MHz".
std::string SpeedText(const std::string& speed) { return speed.empty() ? "Unknown" : speed + " MHz"; }

// Keeps "not set" apart from "set to 0": a value that is missing or not a number gives "Default",
// 0 gives "Disabled", and any other number "Enabled".
std::string CacheSetting(const std::string& key, const char* name) {
  uint32_t value = 0;
  if (!ReadRegistryNumber(key, name, &value)) return "Default";
  return value != 0 ? "Enabled" : "Disabled";
}

}  // namespace

// Joins three WMI columns by position, one Channel element per memory module. The capacities alone
// decide how many there are.
void SysDesController::AddMemoryInfo() {
  core::Xml2Node section = AddSection("MemoryInfo");
  if (!section.IsOk()) return;
  WMI wmi(platform::kCimv2Namespace);
  wmi.ExecQuery("SELECT Capacity, Speed, ConfiguredClockSpeed FROM Win32_PhysicalMemory");
  const std::vector<std::string> capacities = wmi.GetValues("Capacity");
  const std::vector<std::string> speeds = wmi.GetValues("Speed");
  const std::vector<std::string> clocks = wmi.GetValues("ConfiguredClockSpeed");
  section.AddTextChild("Channels", std::to_string(capacities.size()));
  // The speed lists may be shorter than the capacities, so they are read through At: two
  // capacities with one speed give the second channel the speed "Unknown". Ids count from 1, not
  // from 0.
  for (size_t i = 0; i < capacities.size(); ++i) {
    core::Xml2Node channel = section.AddChild("Channel");
    channel.SetAttribute("Id", std::to_string(i + 1));
    channel.AddTextChild("Speed", SpeedText(At(speeds, i)));
    channel.AddTextChild("ConfiguredClockSpeed", SpeedText(At(clocks, i)));
    channel.AddTextChild("Capacity", capacities[i]);
  }
}

void SysDesController::AddMotherboard() {
  core::Xml2Node section = AddSection("Motherboard");
  if (!section.IsOk()) return;
  WMI wmi(platform::kCimv2Namespace);
  wmi.ExecQuery("SELECT * FROM Win32_BaseBoard");
  // The property names double as element names, so a name added here is both read and written. The
  // query asks for all properties and need not change with the list.
  for (const char* name : {"Product", "Manufacturer", "SerialNumber", "Version"})
    section.AddTextChild(name, wmi.GetValue(name));
}

// Lists the write-cache settings Windows keeps per disk under the device's own registry key. When
// collecting fails there is no section at all, while a successful collection without disks leaves
// an empty one.
void SysDesController::AddDiskDrivePolicies() {
  if (!SectionParent().IsOk()) return;
  HardDiskInfo disks;
  disks.Query();
  if (!disks.IsCollected()) return;
  core::Xml2Node section = AddSection("DiskDrivePolicies");
  for (int i = 0; i < disks.GetCount(); ++i) {
    const std::string id = disks.GetPNPDeviceID(i);
    // The id is part of the registry path; without it the key would not point to a disk, so such a
    // disk is left out whole.
    if (id.empty()) continue;
    core::Xml2Node disk = section.AddChild("Disk");
    disk.SetAttribute("Name", disks.GetName(i));
    disk.SetAttribute("Index", disks.GetIndex(i));
    disk.SetAttribute("Model", disks.GetModel(i));
    const std::string key =
        "HKEY_LOCAL_MACHINE\\SYSTEM\\CurrentControlSet\\Enum\\" + id + "\\Device Parameters\\Disk";
    disk.AddTextChild("UserWriteCacheSetting", CacheSetting(key, "UserWriteCacheSetting"));
    disk.AddTextChild("CacheIsPowerProtected", CacheSetting(key, "CacheIsPowerProtected"));
  }
}

// Joins two WMI classes from different namespaces by device id. The first pass makes a record per
// volume, the second adds the encryption state, and only records that the second pass reached are
// written. If the encryption query fails, no VolumeInfo section appears.
void SysDesController::AddVolumesInfo() {
  if (!SectionParent().IsOk()) return;
  // Ordered by plain comparison of the device ids.
  std::map<std::string, VolumeRecord> volumes;
  WMI wmi(platform::kCimv2Namespace);
  if (wmi.ExecQuery("select * from win32_volume")) {
    const auto names = wmi.GetValues("Name");
    const auto ids = wmi.GetValues("DeviceID");
    const auto capacities = wmi.GetValues("Capacity");
    const auto letters = wmi.GetValues("DriveLetter");
    const auto labels = wmi.GetValues("Label");
    const auto boot = wmi.GetValues("BootVolume");
    for (size_t i = 0; i < names.size(); ++i) {
      VolumeRecord record;
      record.device_id = At(ids, i);
      record.capacity = At(capacities, i);
      // A volume without a drive letter is shown under its Name instead.
      record.letter_or_name = At(letters, i).empty() ? names[i] : At(letters, i);
      // Label and boot flag are assigned only when WMI has a text for them, so that the defaults
      // of VolumeRecord are not overwritten with nothing.
      if (!At(labels, i).empty()) record.label = At(labels, i);
      if (!At(boot, i).empty()) record.boot_volume = At(boot, i);
      // Should an id occur twice, the later row replaces the earlier one.
      volumes[At(ids, i)] = record;
    }
  }
  WMI encryption(platform::kVolumeEncryptionNamespace);
  if (encryption.ExecQuery("select * from win32_Encryptablevolume")) {
    const auto ids = encryption.GetValues("DeviceID");
    const auto conversion = encryption.GetValues("ConversionStatus");
    const auto method = encryption.GetValues("EncryptionMethod");
    const auto protection = encryption.GetValues("ProtectionStatus");
    const auto type = encryption.GetValues("VolumeType");
    for (size_t i = 0; i < ids.size(); ++i) {
      // Uses find rather than the index operator, which would insert a blank record for an unknown
      // id. The ids must match character for character; a volume with no partner is logged and
      // skipped, and the rest go on.
      auto it = volumes.find(ids[i]);
      if (it == volumes.end()) {
        wxLogStatus("%s: wmic volume description returned invalid results", "SysDesController::AddVolumesInfo");
        continue;
      }
      // This has to be a reference: the values are written into the map's own record, which the
      // last loop reads.
      VolumeRecord& record = it->second;
      record.bitlocker_seen = true;
      record.conversion_status = BitLockerText(kConversionStatus, At(conversion, i));
      record.encryption_method = BitLockerText(kEncryptionMethod, At(method, i));
      record.protection_status = BitLockerText(kProtectionStatus, At(protection, i));
      record.volume_type = BitLockerText(kVolumeType, At(type, i));
    }
  }
  for (const auto& entry : volumes) {
    if (entry.second.bitlocker_seen) AddVolumeInfo(entry.second);
  }
}

// Writes one VolumeInfo section per call, so the parent holds several of the same name, in the
// order of the map.
void SysDesController::AddVolumeInfo(const VolumeRecord& record) {
  core::Xml2Node section = AddSection("VolumeInfo");
  if (!section.IsOk()) return;
  section.SetAttribute("VolumeLetter", record.letter_or_name);
  section.SetAttribute("VolumeUse", record.label);
  section.SetAttribute("VolumeType", record.volume_type);
  section.SetAttribute("BootVolume", record.boot_volume);
  // The pairs point into the record instead of copying its texts, which is fine because the record
  // outlives this function's loop.
  const std::pair<const char*, const std::string*> items[] = {
      {"Size", &record.capacity},
      {"Conversion Status", &record.conversion_status},
      {"Encryption Method", &record.encryption_method},
      {"Protection Status", &record.protection_status},
  };
  for (const auto& item : items) {
    core::Xml2Node element = section.AddChild("Item");
    element.SetAttribute("Name", item.first);
    element.SetAttribute("Value", *item.second);
  }
}

}  // namespace sys
