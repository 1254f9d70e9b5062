// The description's power sections: the active power plan, the plan mode
// with the power slider, and the power source.
#include <string>
#include <utility>

#include "platform/windows_identity.h"
#include "system/battery_info.h"
#include "system/description/active_power_scheme_facts.h"
#include "system/description/registry_reads.h"
#include "system/description/sys_des_controller.h"

namespace sys {
namespace {

// Windows 11 still reports major version 10, so the build number has to tell the two apart: 19045
// gives false, 22631 gives true. An identity that cannot be loaded also gives false, and the
// callers then use the older names.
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
  // The comparison is exact, so the registry text must be in lower case and without braces. The
  // same scheme can have another name by release: the one starting with 961cc777 is "Best power
  // efficiency" on Windows 11 and "Better Battery" before it. An unlisted scheme leaves the
  // caller's fallback in place.
  if (overlay == "ded574b5-45a0-4f42-8737-46345c09c238") return "Best Performance";
  if (overlay == "00000000-0000-0000-0000-000000000000") return windows11 ? "Balanced" : "Better Performance";
  if (overlay == "961cc777-2547-4f9d-8174-7d86181b8a7a") return windows11 ? "Best power efficiency" : "Better Battery";
  return position;
}

}  // namespace

// Writes the active plan's name and its PCI Express link-state settings for mains (AC) and battery
// (DC).
void SysDesController::AddPowerPolicy() {
  core::Xml2Node section = AddSection("PowerPolicy");
  if (!section.IsOk()) return;
  const ActivePowerSchemeFacts scheme = ReadActivePowerSchemeFacts();
  section.AddTextChild("Active", scheme.friendly_name);
  core::Xml2Node pci = section.AddChild("PCIExpress");
  // A value that cannot be read stays empty rather than made up.
  pci.AddTextChild("LinkStatePowerManagementAC", scheme.has_link_state_ac ? std::to_string(scheme.link_state_ac) : "");
  // The has_ flags keep a setting of 0 apart from one that was not read: the first gives "0", the
  // second an empty element.
  pci.AddTextChild("LinkStatePowerManagementDC", scheme.has_link_state_dc ? std::to_string(scheme.link_state_dc) : "");
}

// Works out plan mode and slider position first and leaves the writing to
// AddActiveOverlayPowerScheme. The battery state is taken once into three flags, so that the
// slider and the reported power type rest on the same reading.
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
  // The flyout key has values named by these scheme ids, and the mode is the one whose value holds
  // the active scheme's id. Without an active id nothing is looked up, and the first match ends
  // the search; otherwise the mode stays "Unknown".
  for (const auto& mode : modes) {
    std::string value;
    if (!guid.empty() && ReadRegistryText(flyout, mode.first, &value) && value == guid) {
      plan_mode = mode.second;
      break;
    }
  }
  const bool windows11 = IsWindows11();
  std::string slider = "Not Applicable";
  // Only the balanced plan gets a slider position; any other plan, "Unknown" included, keeps "Not
  // Applicable".
  if (plan_mode == "Balanced") {
    if (on_ac) {
      slider = OverlayPosition("ActiveOverlayAcPowerScheme", windows11, slider);
    } else if (has_battery && !saver) {
      // The fallback differs from that on mains: with an unreadable or unlisted overlay, a machine
      // on battery gets "Better Performance", one on mains "Not Applicable".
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

void SysDesController::AddPowerSource() {
  core::Xml2Node section = AddSection("PowerSource");
  if (!section.IsOk()) return;
  // Any line state other than kOnline is written as "DC". The status is asked for anew here and
  // not shared with AddPowerScheme.
  const bool online = GetSystemPowerStatus().ac_line == SystemPowerStatus::AcLine::kOnline;
  section.AddTextChild("Status", online ? "AC" : "DC");
}

}  // namespace sys
