#pragma once
// MSInfo32: the reader of a stored system description, whose first part is
// the system information tool's report and whose later part is the sections
// the program gathered itself (sys_des_controller.h). Its constructor builds
// the table of lookup paths once (Parse); every answer evaluates the paths
// it needs against the document as it is at that moment.
//
// The device records group the flat run of items of the report's Display,
// Disks and network Adapter categories into one record per device: an item
// with the record's start name begins a record, later items fill its fields.

#include <string>
#include <vector>

#include "system/description/sys_des_parse.h"

namespace core {
class Xml2Node;
}

namespace sys {

struct DisplayRecord {
  std::string name, pnp_device_id, adapter_type, adapter_description, adapter_memory, installed_drivers,
      driver_version, inf_file, color_planes, resolution;
};

struct DriveRecord {
  std::string maker, model, media_type, size;
};

struct NetworkRecord {
  std::string name, adapter_type, product_type, installed, pnp_device_id, index, service_name, ip_address, ip_subnet,
      default_gateway, dhcp_enabled, dhcp_server, mac_address, driver;
};

class MSInfo32 : public SysDesParse {
 public:
  explicit MSInfo32(core::Xml2Document* document);

  std::string GetActivePowerPlan() override;
  int GetTotalPhysicalMemoryMB() override;
  std::string GetPowerSliderPosition() override;
  std::string GetMemoryIntegrity() override;
  std::string GetMemorySize() override;
  std::string GetAvailablePhysicalMemory() override;
  std::string GetProcessor() override;
  std::vector<std::string> GetProcessors() override;
  std::string GetBaseBoardManufacturer() override;
  std::string GetMotherboard() override;
  bool GetDrives(std::vector<std::string>* drives) override;
  std::string GetDriveWriteCaching(int disk_index) override;
  std::string GetDrivePowerProtected(int disk_index) override;
  bool GetDisplayAdapters(std::vector<std::string>* names) override;
  bool GetDisplayDriverVersions(std::vector<std::string>* versions) override;
  bool HasHDVideoCapture() override;
  std::string GetOSName() override;
  std::string GetOSVersion() override;
  std::string GetOSLanguage() override;
  std::string GetSecureBootState() override;
  std::string GetBitLocker() override;
  std::string GetScreenResolution() override;
  std::string GetBIOS() override;
  std::string GetVirtualization() override;
  bool GetNetworkAdapters(std::vector<std::string>* names, std::vector<std::string>* addresses) override;
  std::string GetVirtualMemory() override;
  std::string GetVisualFXSetting() override;
  std::string GetDesktopComposition() override;
  bool GetReservedFlag() override { return false; }
  int GetReservedNumber() override { return -1; }
  void AddGraphicsFromDisplay() override;
  std::string GetNotAvailableText() override { return lookups_.not_available; }
  std::string GetHardwareAbstractionLayer() override;
  std::string GetPowerSource() override;
  std::string GetTamperProtection() override;
  std::string GetDarkMode() override;
  std::string GetVirtualizationBasedSecurity() override;
  std::string GetWindowsDefenderAntivirus() override;
  std::string GetWindowsSecurityCenter() override;

  // True when every fact the run needs is present; otherwise logs (info
  // level) the first one missing and answers false.
  bool HasValidMinimumSystemInformation();

  // The device records, appended in document order; always true.
  bool GetDisplayRecords(std::vector<DisplayRecord>* records);
  bool GetDrives(std::vector<DriveRecord>* records);
  bool GetNetworkRecords(std::vector<NetworkRecord>* records);

 private:
  struct Lookups {
    std::string bios, hyper_v_firmware, hypervisor_present, total_physical_memory, processor_entries, first_processor,
        installed_memory, available_memory, secure_boot_entry, os_volume_protection, os_volume, disk_entries,
        drive_write_caching, drive_power_protection, display_entries, screen_resolution, video_capture, os_name,
        os_version, hardware_abstraction_layer, os_build_number, os_language, base_board_maker, motherboard,
        section_root, network_adapter_entries, total_virtual_memory, available_virtual_memory, visual_effects,
        desktop_composition, active_power_plan, overlay_power_scheme, tamper_protection, antivirus, security_center,
        dark_mode, virtualization_based_security, not_available;
  };

  // Builds the lookup table; run once by the constructor.
  void Parse();
  // The whole text of the first node the path finds; empty when none.
  std::string Text(const std::string& path) const;
  bool Exists(const std::string& path) const;
  std::string DiskSetting(const std::string& path, int disk_index) const;

  Lookups lookups_;
};

}  // namespace sys
