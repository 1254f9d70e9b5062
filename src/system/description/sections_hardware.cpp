// Gathered sections 11 to 22 and the dark-mode section: language, memory,
// board, volumes, power, security.
#include <wx/log.h>

#include <map>

#include "platform/windows_identity.h"
#include "system/battery_info.h"
#include "system/description/active_power_scheme_facts.h"
#include "system/description/registry_reads.h"
#include "system/description/sys_des_controller.h"
#include "system/security_state.h"
#include "system/windows_version.h"
#include "system/wmi/wmi.h"

namespace sys {
namespace {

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
  char* end = nullptr;
  long value = std::strtol(text.c_str(), &end, 10);
  if (end == text.c_str()) value = 0;
  return value >= 0 && static_cast<size_t>(value) < N ? table[value] : "UnKnown";
}

// Index i of a list, or the empty text past its end.
std::string At(const std::vector<std::string>& list, size_t i) { return i < list.size() ? list[i] : std::string(); }

std::string SpeedText(const std::string& speed) { return speed.empty() ? "Unknown" : speed + " MHz"; }

bool IsWindows11() {
  platform::WindowsIdentity identity;
  return platform::WindowsIdentity::Load(&identity).ok() && identity.major_version() == 10 &&
         identity.build_number() >= 22000;
}

// The overlay scheme's position name, or `position` unchanged.
std::string OverlayPosition(const char* value_name, bool windows11, const std::string& position) {
  std::string overlay;
  if (!ReadRegistryText("HKLM\\SYSTEM\\ControlSet001\\Control\\Power\\User\\PowerSchemes", value_name, &overlay))
    return position;
  if (overlay == "ded574b5-45a0-4f42-8737-46345c09c238") return "Best Performance";
  if (overlay == "00000000-0000-0000-0000-000000000000") return windows11 ? "Balanced" : "Better Performance";
  if (overlay == "961cc777-2547-4f9d-8174-7d86181b8a7a") return windows11 ? "Best power efficiency" : "Better Battery";
  return position;
}

}  // namespace

void SysDesController::AddOSLanguage() {
  core::Xml2Node section = AddSection("OSLanguage");
  if (!section.IsOk()) return;
  WMI wmi(platform::kCimv2Namespace);
  wmi.ExecQuery("SELECT * FROM Win32_OperatingSystem");
  const std::string languages = wmi.GetValue("MUILanguages");
  const std::string lcid = wmi.GetValue("OSLanguage");
  section.AddTextChild("Lang", languages);
  section.AddTextChild("LCID", lcid);
}

void SysDesController::AddMemoryInfo() {
  core::Xml2Node section = AddSection("MemoryInfo");
  if (!section.IsOk()) return;
  WMI wmi(platform::kCimv2Namespace);
  wmi.ExecQuery("SELECT Capacity, Speed, ConfiguredClockSpeed FROM Win32_PhysicalMemory");
  const std::vector<std::string> capacities = wmi.GetValues("Capacity");
  const std::vector<std::string> speeds = wmi.GetValues("Speed");
  const std::vector<std::string> clocks = wmi.GetValues("ConfiguredClockSpeed");
  section.AddTextChild("Channels", std::to_string(capacities.size()));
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
  for (const char* name : {"Product", "Manufacturer", "SerialNumber", "Version"})
    section.AddTextChild(name, wmi.GetValue(name));
}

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
      record.letter_or_name = At(letters, i).empty() ? names[i] : At(letters, i);
      if (!At(labels, i).empty()) record.label = At(labels, i);
      if (!At(boot, i).empty()) record.boot_volume = At(boot, i);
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
      auto it = volumes.find(ids[i]);
      if (it == volumes.end()) {
        wxLogStatus("%s: wmic volume description returned invalid results", "SysDesController::AddVolumesInfo");
        continue;
      }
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

void SysDesController::AddVolumeInfo(const VolumeRecord& record) {
  core::Xml2Node section = AddSection("VolumeInfo");
  if (!section.IsOk()) return;
  section.SetAttribute("VolumeLetter", record.letter_or_name);
  section.SetAttribute("VolumeUse", record.label);
  section.SetAttribute("VolumeType", record.volume_type);
  section.SetAttribute("BootVolume", record.boot_volume);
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

void SysDesController::AddPowerPolicy() {
  core::Xml2Node section = AddSection("PowerPolicy");
  if (!section.IsOk()) return;
  const ActivePowerSchemeFacts scheme = ReadActivePowerSchemeFacts();
  section.AddTextChild("Active", scheme.friendly_name);
  core::Xml2Node pci = section.AddChild("PCIExpress");
  // A value that cannot be read stays empty rather than made up.
  pci.AddTextChild("LinkStatePowerManagementAC", scheme.has_link_state_ac ? std::to_string(scheme.link_state_ac) : "");
  pci.AddTextChild("LinkStatePowerManagementDC", scheme.has_link_state_dc ? std::to_string(scheme.link_state_dc) : "");
}

void SysDesController::AddOSInformation() {
  const std::string key = "HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion";
  if (!SectionParent().IsOk() || !RegistryKeyExists(key)) return;
  core::Xml2Node section = AddSection("OSInformation");
  uint32_t ubr = 0;
  if (ReadRegistryNumber(key, "UBR", &ubr)) section.AddTextChild("OSBuildNumber", std::to_string(ubr));
}

void SysDesController::AddPowerScheme() {
  if (!SectionParent().IsOk()) return;
  const std::string guid = ReadActivePowerSchemeFacts().guid;
  BatteryInfo battery;
  battery.Enumerate();
  battery.Refresh();
  const bool has_battery = battery.HasBattery();
  const bool on_ac = battery.IsOnACPower();
  const bool saver = battery.IsBatterySaverOn();

  std::string plan_mode = "Unknown";
  const std::string flyout = "HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Applets\\SysTray\\BattMeter\\Flyout";
  const std::pair<const char*, const char*> modes[] = {
      {"381b4222-f694-41f0-9685-ff5bb260df2e", "Balanced"},
      {"8c5e7fda-e8bf-4a96-9a85-a6e23a8c635c", "High Performance"},
      {"a1841308-3541-4fab-bc81-f71556f20b4a", "Power Saver"},
  };
  for (const auto& mode : modes) {
    std::string value;
    if (!guid.empty() && ReadRegistryText(flyout, mode.first, &value) && value == guid) {
      plan_mode = mode.second;
      break;
    }
  }
  const bool windows11 = IsWindows11();
  std::string slider = "Not Applicable";
  if (plan_mode == "Balanced") {
    if (on_ac) {
      slider = OverlayPosition("ActiveOverlayAcPowerScheme", windows11, slider);
    } else if (has_battery && !saver) {
      slider = OverlayPosition("ActiveOverlayDcPowerScheme", windows11, "Better Performance");
    } else if (has_battery) {
      slider = windows11 ? "Not Applicable" : "Battery Saver";
    }
  }
  AddActiveOverlayPowerScheme(on_ac ? "AC" : "DC", slider, plan_mode);
}

void SysDesController::AddActiveOverlayPowerScheme(const std::string& power_type, const std::string& slider_position,
                                                   const std::string& plan_mode) {
  core::Xml2Node section = AddSection("ActiveOverlayPowerScheme");
  if (!section.IsOk()) return;
  section.AddTextChild("PowerType", power_type);
  section.AddChild("PowerPlanName");
  section.AddTextChild("PowerPlanMode", plan_mode);
  section.AddTextChild("PowerSliderPosition", slider_position);
}

void SysDesController::AddTamperProtection() {
  core::Xml2Node section = AddSection("TamperProtection");
  if (!section.IsOk()) return;
  std::string state = "Not Available";
  if (IsWindowsRelease1903OrLater()) state = IsTamperProtectionEnabled() ? "Enabled" : "Disabled";
  section.AddTextChild("State", state);
}

void SysDesController::AddWindowsDefenderAntivirus() {
  core::Xml2Node section = AddSection("WindowsDefenderAntivirus");
  if (section.IsOk()) section.AddTextChild("State", IsDefenderServiceRunning() ? "Enabled" : "Disabled");
}

void SysDesController::AddWindowsSecurityCenter() {
  core::Xml2Node section = AddSection("WindowsSecurityCenter");
  if (section.IsOk()) section.AddTextChild("State", IsSecurityCenterEnabled() ? "Enabled" : "Disabled");
}

void SysDesController::AddPowerSource() {
  core::Xml2Node section = AddSection("PowerSource");
  if (!section.IsOk()) return;
  const bool online = GetSystemPowerStatus().ac_line == SystemPowerStatus::AcLine::kOnline;
  section.AddTextChild("Status", online ? "AC" : "DC");
}

void SysDesController::AddMemoryIntegrity() {
  core::Xml2Node section = AddSection("MemoryIntegrity");
  if (!section.IsOk()) return;
  uint32_t enabled = 0;
  const bool on = ReadRegistryNumber(
                      "HKEY_LOCAL_MACHINE\\System\\CurrentControlSet\\Control\\DeviceGuard\\Scenarios\\"
                      "HypervisorEnforcedCodeIntegrity",
                      "Enabled", &enabled) &&
                  enabled == 1;
  section.AddTextChild("Enabled", on ? "Enabled" : "Disabled");
}

void SysDesController::AddDarkMode(const std::string& status, const std::string& windows_dark,
                                   const std::string& apps_dark, const std::string& acrobat_dark,
                                   const std::string& office_dark) {
  core::Xml2Node section = AddSection("DarkMode");
  if (!section.IsOk()) return;
  const bool windows = windows_dark == "True";
  const bool apps = apps_dark == "True";
  std::string state;
  if (windows && apps) {
    state = status + "/Enabled";
  } else if (!windows && !apps) {
    state = status + "/Disabled";
  } else {
    state = status + "/Custom; Windows Mode: " + (windows ? "Dark" : "Light") + "; App Mode: " + (apps ? "Dark" : "Light");
  }
  section.AddTextChild("State", state);
  section.AddTextChild("AcrobatUsesDarkTheme", acrobat_dark);
  section.AddTextChild("OfficeUsesDarkTheme", office_dark);
}

}  // namespace sys
