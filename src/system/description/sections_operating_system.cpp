// The description's operating-system sections: keyboard and system language,
// .NET, build number, processor scheduling and the internet proxy.
#include "platform/internet_options.h"
#include "system/description/registry_reads.h"
#include "system/description/sys_des_controller.h"
#include "system/wmi/wmi.h"

namespace sys {
namespace {

// Two bits of a field: both set, the high one, the low one, neither.
std::string BitField(uint32_t value, uint32_t high, uint32_t low, const char* high_name, const char* low_name) {
  // This test must come first: with both bits set, either of the later ones would also succeed and
  // name just one of them.
  if ((value & (high | low)) == (high | low)) return "Undetermined";
  if (value & high) return high_name;
  if (value & low) return low_name;
  return "Default";
}

}  // namespace

// Goes from the first preloaded layout to a language name through a second registry table. Either
// read may fail, and the keyboard element then stays in the document without a language child.
void SysDesController::AddKeyboard() {
  core::Xml2Node section = AddSection("keyboard");
  if (!section.IsOk()) return;
  std::string layout;
  if (!ReadRegistryText("HKEY_CURRENT_USER\\Keyboard Layout\\Preload", "1", &layout) || layout.empty()) return;
  // The language id is the layout's last four digits (all of a shorter text).
  const std::string id = layout.size() > 4 ? layout.substr(layout.size() - 4) : layout;
  std::string language;
  if (!ReadRegistryText("HKEY_LOCAL_MACHINE\\SOFTWARE\\Classes\\MIME\\Database\\Rfc1766", id, &language)) return;
  // A value that exists but is empty is reported as "unknown", unlike a missing one, which adds
  // nothing.
  section.AddTextChild("language", language.empty() ? "unknown" : language);
}

void SysDesController::AddOSLanguage() {
  core::Xml2Node section = AddSection("OSLanguage");
  if (!section.IsOk()) return;
  WMI wmi(platform::kCimv2Namespace);
  wmi.ExecQuery("SELECT * FROM Win32_OperatingSystem");
  // Both texts come from the same query and are passed on as WMI returns them; the LCID is not
  // converted to a number or a name.
  const std::string languages = wmi.GetValue("MUILanguages");
  const std::string lcid = wmi.GetValue("OSLanguage");
  section.AddTextChild("Lang", languages);
  section.AddTextChild("LCID", lcid);
}

void SysDesController::AddDotNet() {
  core::Xml2Node section = AddSection("DotNet");
  if (!section.IsOk()) return;
  std::vector<std::string> subkeys;
  if (!ListRegistrySubkeys("HKEY_LOCAL_MACHINE\\Software\\Microsoft\\.NETFramework\\Policy", &subkeys)) return;
  for (const std::string& name : subkeys) {
    // The Policy key also has subkeys that are no versions, so only names starting with v in
    // either case are taken: "v4.0" gives "Version: v4.0". Each match adds a version element of
    // its own to the one section.
    if (!name.empty() && (name[0] == 'v' || name[0] == 'V')) section.AddTextChild("version", "Version: " + name);
  }
}

void SysDesController::AddOSInformation() {
  const std::string key = "HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion";
  // The key is checked before the section is opened, so a missing key leaves no OSInformation
  // element. A key without a readable UBR leaves an empty one.
  if (!SectionParent().IsOk() || !RegistryKeyExists(key)) return;
  core::Xml2Node section = AddSection("OSInformation");
  uint32_t ubr = 0;
  if (ReadRegistryNumber(key, "UBR", &ubr)) section.AddTextChild("OSBuildNumber", std::to_string(ubr));
}

// Splits one registry number into three independent two-bit fields. All three elements are written
// whether or not the number could be read, so a consumer can count on them once the section
// exists.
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
  // For example, 0x26 has the bits 0x20, 0x04 and 0x02 and gives "Long", "Variable" and "High";
  // 0x02 alone gives "Default", "Default" and "High".
  section.AddTextChild("QuantumDuration", BitField(value, 0x20, 0x10, "Long", "Short"));
  section.AddTextChild("QuantumVariation", BitField(value, 0x08, 0x04, "Fixed", "Variable"));
  section.AddTextChild("ForegroundBoostPriority", BitField(value, 0x02, 0x01, "High", "Medium"));
}

// Reports the three proxy modes as separate flag bits, so more than one can be "Enabled" at once.
// If the options cannot be queried, the section stays empty rather than claiming that everything
// is off.
void SysDesController::AddInternetProxy() {
  core::Xml2Node section = AddSection("InternetProxy");
  if (!section.IsOk()) return;
  platform::InternetProxyOptions options;
  if (!platform::QueryInternetProxyOptions(&options).ok()) return;
  const bool auto_proxy = options.flags & platform::kProxyTypeAutoProxyUrl;
  const bool proxy = options.flags & platform::kProxyTypeProxy;
  section.AddTextChild("AutoDetect", (options.flags & platform::kProxyTypeAutoDetect) ? "Enabled" : "Disabled");
  section.AddTextChild("AutoProxy", auto_proxy ? "Enabled" : "Disabled");
  // An address is written only while its mode is on, since one may still be stored after the mode
  // was switched off. An enabled mode without an address gets no settings element; the proxy
  // server below follows the same rule.
  if (auto_proxy && !options.autoconfig_url.empty())
    section.AddChild("AutoProxySettings").AddTextChild("Address", options.autoconfig_url);
  section.AddTextChild("ProxyServer", proxy ? "Enabled" : "Disabled");
  if (proxy && !options.proxy_server.empty())
    section.AddChild("ProxyServerSettings").AddTextChild("Address", options.proxy_server);
}

}  // namespace sys
