// Gathered sections 1 to 10: graphics, capture devices, keyboard, DirectX,
// .NET, screen, visual effects, processor scheduling, disk policies, proxy.
#include <wx/app.h>
#include <wx/display.h>

#include <cstdio>

#include "platform/internet_options.h"
#include "system/description/hardware_collectors.h"
#include "system/description/registry_reads.h"
#include "system/description/sys_des_controller.h"

namespace sys {
namespace {

std::string Decimal(long long value) { return std::to_string(value); }

// 0 and 1 name two states; anything else, or nothing, is "Unknown".
std::string TwoStates(bool readable, uint32_t value, const char* zero, const char* one) {
  if (!readable) return "Unknown";
  return value == 0 ? zero : value == 1 ? one : "Unknown";
}

// Two bits of a field: both set, the high one, the low one, neither.
std::string BitField(uint32_t value, uint32_t high, uint32_t low, const char* high_name, const char* low_name) {
  if ((value & (high | low)) == (high | low)) return "Undetermined";
  if (value & high) return high_name;
  if (value & low) return low_name;
  return "Default";
}

std::string CacheSetting(const std::string& key, const char* name) {
  uint32_t value = 0;
  if (!ReadRegistryNumber(key, name, &value)) return "Default";
  return value != 0 ? "Enabled" : "Disabled";
}

}  // namespace

void SysDesController::AddGraphics() {
  if (!SectionParent().IsOk()) return;
  GraphicsInfo graphics;
  graphics.Get();
  if (graphics.GetCount() == 0) {
    if (reader_) reader_->AddGraphicsFromDisplay();
    return;
  }
  core::Xml2Node section = AddSection("graphics");
  for (int i = 0; i < graphics.GetCount(); ++i) {
    core::Xml2Node item = section.AddChild("item");
    item.AddTextChild("Description", graphics.GetDescription(i));
    item.AddTextChild("Discrete", graphics.IsDiscrete(i) ? "true" : "false");
    item.AddTextChild("DedicatedVideoMemory", Decimal(graphics.GetDedicatedVideoMemory(i)));
    item.AddTextChild("DedicatedSystemMemory", Decimal(graphics.GetDedicatedSystemMemory(i)));
    item.AddTextChild("SharedSystemMemory", Decimal(graphics.GetSharedSystemMemory(i)));
  }
}

void SysDesController::AddHDVideoCapture() {
  core::Xml2Node section = AddSection("HDVideoCapture");
  if (!section.IsOk()) return;
  HDVideoCaptureInfo capture;
  capture.Get();
  for (int i = 0; i < capture.GetCount(); ++i) section.AddChild("item").AddTextChild("Name", capture.GetName(i));
}

void SysDesController::AddKeyboard() {
  core::Xml2Node section = AddSection("keyboard");
  if (!section.IsOk()) return;
  std::string layout;
  if (!ReadRegistryText("HKEY_CURRENT_USER\\Keyboard Layout\\Preload", "1", &layout) || layout.empty()) return;
  // The language id is the layout's last four digits (all of a shorter text).
  const std::string id = layout.size() > 4 ? layout.substr(layout.size() - 4) : layout;
  std::string language;
  if (!ReadRegistryText("HKEY_LOCAL_MACHINE\\SOFTWARE\\Classes\\MIME\\Database\\Rfc1766", id, &language)) return;
  section.AddTextChild("language", language.empty() ? "unknown" : language);
}

void SysDesController::AddDirectX() {
  core::Xml2Node section = AddSection("DirectX");
  if (!section.IsOk()) return;
  std::string version;
  ReadRegistryText("HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\DirectX", "Version", &version);
  struct Name {
    const char* version;
    const char* name;
  } const names[] = {
      {"6.01.7600.16385", "DirectX 11"}, {"6.00.6001.18000", "DirectX 10"}, {"6.00.6000.16386", "DirectX 10"},
      {"4.09.00.0904", "DirectX 9.0c"},  {"4.09.00.0903", "DirectX 9.0c"},  {"4.09.00.0902", "DirectX 9.0b"},
      {"4.09.00.0900", "DirectX 9.0"},   {"4.08.02.0134", "DirectX 8.2"},   {"4.08.01.0901", "DirectX 8.1a/b"},
      {"4.08.01.0881", "DirectX 8.1"},   {"4.08.01.0880", "DirectX 8.1"},   {"0x00040007", "DirectX 7.0"},
      {"0x00040006", "DirectX 6.0"},     {"0x00040005", "DirectX 5.0"},
  };
  std::string text = "unknown";
  for (const Name& name : names) {
    if (version == name.version) text = name.name;
  }
  section.AddTextChild("version", text);
}

void SysDesController::AddDotNet() {
  core::Xml2Node section = AddSection("DotNet");
  if (!section.IsOk()) return;
  std::vector<std::string> subkeys;
  if (!ListRegistrySubkeys("HKEY_LOCAL_MACHINE\\Software\\Microsoft\\.NETFramework\\Policy", &subkeys)) return;
  for (const std::string& name : subkeys) {
    if (!name.empty() && (name[0] == 'v' || name[0] == 'V')) section.AddTextChild("version", "Version: " + name);
  }
}

void SysDesController::AddScreenResolution() {
  core::Xml2Node section = AddSection("ScreenResolution");
  if (!section.IsOk()) return;
  int width = 0, height = 0, refresh = 0;
  // Only a process whose toolkit runs with a display can ask the screen.
  if (wxTheApp != nullptr && wxTheApp->IsGUI() && wxDisplay::GetCount() > 0) {
    wxDisplay primary(0u);
    const wxRect geometry = primary.GetGeometry();
    width = geometry.width;
    height = geometry.height;
    refresh = primary.GetCurrentMode().refresh;
  }
  char text[96];
  std::snprintf(text, sizeof text, "%d x %d x %d hertz", width, height, refresh);
  section.AddText(text);
}

void SysDesController::AddVisualEffects() {
  core::Xml2Node section = AddSection("VisualEffects");
  if (!section.IsOk()) return;
  const std::string dwm = "HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\DWM";
  uint32_t value = 0;
  bool readable =
      ReadRegistryNumber("HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\VisualEffects",
                         "VisualFXSetting", &value);
  const char* fx = "Unknown";
  if (!readable || value == 0) fx = "Let Windows choose what's best for my computer";
  if (readable && value == 1) fx = "Adjust for best appearance";
  if (readable && value == 2) fx = "Adjust for best performance";
  if (readable && value == 3) fx = "Custom";
  section.AddTextChild("VisualFXSetting", fx);

  readable = ReadRegistryNumber(dwm, "EnableAeroPeek", &value);
  section.AddTextChild("EnableAeroPeek", TwoStates(readable, value, "Disabled", "Enabled"));

  // The desktop window manager of the emulated machine always composes.
  section.AddTextChild("EnableDesktopComposition", "Enabled");

  readable = ReadRegistryNumber(dwm, "ColorizationOpaqueBlend", &value);
  section.AddTextChild("EnableTransparentGlass", TwoStates(readable, value, "Enabled", "Disabled"));

  std::string mask;
  std::string styles = "Unknown";
  if (ReadRegistryBytes("HKEY_CURRENT_USER\\Control Panel\\Desktop", "UserPreferencesMask", &mask) && mask.size() >= 4) {
    const uint32_t bits = static_cast<uint8_t>(mask[0]) | static_cast<uint8_t>(mask[1]) << 8 |
                          static_cast<uint8_t>(mask[2]) << 16 | static_cast<uint32_t>(static_cast<uint8_t>(mask[3])) << 24;
    styles = (bits & 0x20000) ? "Enabled" : "Disabled";
  }
  section.AddTextChild("EnableVisualStyles", styles);

  // A text value read as a decimal number.
  std::string theme;
  const bool theme_is_number =
      ReadRegistryText("HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\ThemeManager", "ThemeActive",
                       &theme) &&
      !theme.empty() && theme.size() < 10 && theme.find_first_not_of("0123456789") == std::string::npos;
  section.AddTextChild("ThemeActive", TwoStates(theme_is_number, theme_is_number ? std::stoul(theme) : 0,
                                                "Disabled", "Enabled"));
}

void SysDesController::AddProcessorScheduling() {
  core::Xml2Node section = AddSection("ProcessorScheduling");
  if (!section.IsOk()) return;
  uint32_t value = 0;
  if (!ReadRegistryNumber("HKEY_LOCAL_MACHINE\\SYSTEM\\CurrentControlSet\\Control\\PriorityControl",
                          "Win32PrioritySeparation", &value)) {
    // Nothing to decode: say so rather than decode a number never read.
    for (const char* name : {"QuantumDuration", "QuantumVariation", "ForegroundBoostPriority"})
      section.AddTextChild(name, "Unknown");
    return;
  }
  section.AddTextChild("QuantumDuration", BitField(value, 0x20, 0x10, "Long", "Short"));
  section.AddTextChild("QuantumVariation", BitField(value, 0x08, 0x04, "Fixed", "Variable"));
  section.AddTextChild("ForegroundBoostPriority", BitField(value, 0x02, 0x01, "High", "Medium"));
}

void SysDesController::AddDiskDrivePolicies() {
  if (!SectionParent().IsOk()) return;
  HardDiskInfo disks;
  disks.Query();
  if (!disks.IsCollected()) return;
  core::Xml2Node section = AddSection("DiskDrivePolicies");
  for (int i = 0; i < disks.GetCount(); ++i) {
    const std::string id = disks.GetPNPDeviceID(i);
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

void SysDesController::AddInternetProxy() {
  core::Xml2Node section = AddSection("InternetProxy");
  if (!section.IsOk()) return;
  platform::InternetProxyOptions options;
  if (!platform::QueryInternetProxyOptions(&options).ok()) return;
  const bool auto_proxy = options.flags & platform::kProxyTypeAutoProxyUrl;
  const bool proxy = options.flags & platform::kProxyTypeProxy;
  section.AddTextChild("AutoDetect", (options.flags & platform::kProxyTypeAutoDetect) ? "Enabled" : "Disabled");
  section.AddTextChild("AutoProxy", auto_proxy ? "Enabled" : "Disabled");
  if (auto_proxy && !options.autoconfig_url.empty())
    section.AddChild("AutoProxySettings").AddTextChild("Address", options.autoconfig_url);
  section.AddTextChild("ProxyServer", proxy ? "Enabled" : "Disabled");
  if (proxy && !options.proxy_server.empty())
    section.AddChild("ProxyServerSettings").AddTextChild("Address", options.proxy_server);
}

}  // namespace sys
