// The description's display sections: graphics adapters, capture devices,
// DirectX, the screen, visual effects and dark mode.
#include <wx/app.h>
#include <wx/display.h>

#include <cstdio>

#include "system/description/hardware_collectors.h"
#include "system/description/registry_reads.h"
#include "system/description/sys_des_controller.h"

namespace sys {
namespace {

std::string Decimal(long long value) { return std::to_string(value); }

// 0 and 1 name two states; anything else, or nothing, is "Unknown".
std::string TwoStates(bool readable, uint32_t value, const char* zero, const char* one) {
  // The value is not looked at when the read failed, so callers may pass whatever their variable
  // still holds.
  if (!readable) return "Unknown";
  return value == 0 ? zero : value == 1 ? one : "Unknown";
}

}  // namespace

// Collects the adapters before opening a section, so that the empty case can be left to the reader
// without a stray "graphics" element. The parent is tested first because the hardware need not be
// asked when there is nowhere to write.
void SysDesController::AddGraphics() {
  if (!SectionParent().IsOk()) return;
  GraphicsInfo graphics;
  graphics.Get();
  if (graphics.GetCount() == 0) {
    if (reader_) reader_->AddGraphicsFromDisplay();
    return;
  }
  core::Xml2Node section = AddSection("graphics");
  // All five getters take the same index, so one item describes one adapter. The three memory
  // sizes are written as plain decimal numbers, without a unit.
  for (int i = 0; i < graphics.GetCount(); ++i) {
    core::Xml2Node item = section.AddChild("item");
    item.AddTextChild("Description", graphics.GetDescription(i));
    item.AddTextChild("Discrete", graphics.IsDiscrete(i) ? "true" : "false");
    item.AddTextChild("DedicatedVideoMemory", Decimal(graphics.GetDedicatedVideoMemory(i)));
    item.AddTextChild("DedicatedSystemMemory", Decimal(graphics.GetDedicatedSystemMemory(i)));
    item.AddTextChild("SharedSystemMemory", Decimal(graphics.GetSharedSystemMemory(i)));
  }
}

// Opens the section before collecting, unlike AddGraphics: with no capture device the document
// still gets an empty HDVideoCapture element.
void SysDesController::AddHDVideoCapture() {
  core::Xml2Node section = AddSection("HDVideoCapture");
  if (!section.IsOk()) return;
  HDVideoCaptureInfo capture;
  capture.Get();
  for (int i = 0; i < capture.GetCount(); ++i) section.AddChild("item").AddTextChild("Name", capture.GetName(i));
}

// Translates the registry's version text to a product name by exact comparison with a fixed table.
// The result of the read is not tested: on failure the version stays empty, matches no entry and
// ends as "unknown", as does a version the table lacks.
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
  // The loop has no break and needs none, since the version texts in the table are distinct. For
  // example, "4.09.00.0904" gives "DirectX 9.0c".
  for (const Name& name : names) {
    if (version == name.version) text = name.name;
  }
  section.AddTextChild("version", text);
}

void SysDesController::AddScreenResolution() {
  core::Xml2Node section = AddSection("ScreenResolution");
  if (!section.IsOk()) return;
  // These zeros are what gets written when there is no screen to ask: "0 x 0 x 0 hertz".
  int width = 0, height = 0, refresh = 0;
  // Only a process whose toolkit runs with a display can ask the screen.
  if (wxTheApp != nullptr && wxTheApp->IsGUI() && wxDisplay::GetCount() > 0) {
    wxDisplay primary(0u);
    const wxRect geometry = primary.GetGeometry();
    width = geometry.width;
    height = geometry.height;
    refresh = primary.GetCurrentMode().refresh;
  }
  // Three ints of at most 11 characters each plus the fixed text need 46 bytes with the
  // terminator, so 96 cannot truncate. A typical result is "1920 x 1080 x 60 hertz".
  char text[96];
  std::snprintf(text, sizeof text, "%d x %d x %d hertz", width, height, refresh);
  section.AddText(text);
}

// Writes six settings, each with its own fallback, so that one unreadable value does not hold back
// the others. The variables readable and value are reused from setting to setting and must be
// taken as a pair.
void SysDesController::AddVisualEffects() {
  core::Xml2Node section = AddSection("VisualEffects");
  if (!section.IsOk()) return;
  const std::string dwm = "HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\DWM";
  uint32_t value = 0;
  bool readable =
      ReadRegistryNumber("HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\VisualEffects",
                         "VisualFXSetting", &value);
  const char* fx = "Unknown";
  // A missing setting counts as 0, the choice left to Windows. A number above 3 matches none of
  // these lines and stays "Unknown".
  if (!readable || value == 0) fx = "Let Windows choose what's best for my computer";
  if (readable && value == 1) fx = "Adjust for best appearance";
  if (readable && value == 2) fx = "Adjust for best performance";
  if (readable && value == 3) fx = "Custom";
  section.AddTextChild("VisualFXSetting", fx);

  // A failed read leaves the previous setting's number in value, which is why readable has to go
  // to TwoStates along with it.
  readable = ReadRegistryNumber(dwm, "EnableAeroPeek", &value);
  section.AddTextChild("EnableAeroPeek", TwoStates(readable, value, "Disabled", "Enabled"));

  // The desktop window manager of the emulated machine always composes.
  section.AddTextChild("EnableDesktopComposition", "Enabled");

  readable = ReadRegistryNumber(dwm, "ColorizationOpaqueBlend", &value);
  // The names are swapped against EnableAeroPeek because the registry value speaks of an opaque
  // blend: 0 means not opaque, so transparency is "Enabled".
  section.AddTextChild("EnableTransparentGlass", TwoStates(readable, value, "Enabled", "Disabled"));

  std::string mask;
  std::string styles = "Unknown";
  if (ReadRegistryBytes("HKEY_CURRENT_USER\\Control Panel\\Desktop", "UserPreferencesMask", &mask) && mask.size() >= 4) {
    // Joins the first four bytes with the lowest first. The casts to uint8_t stop a byte of 0x80
    // or more from being sign-extended over the others, and the last one is widened to uint32_t so
    // that the shift by 24 cannot run into the sign bit of an int.
    const uint32_t bits = static_cast<uint8_t>(mask[0]) | static_cast<uint8_t>(mask[1]) << 8 |
                          static_cast<uint8_t>(mask[2]) << 16 | static_cast<uint32_t>(static_cast<uint8_t>(mask[3])) << 24;
    // Bit 0x20000 is bit 0x02 of the third byte: a mask whose third byte is 0x07 gives "Enabled",
    // one with 0x05 gives "Disabled".
    styles = (bits & 0x20000) ? "Enabled" : "Disabled";
  }
  section.AddTextChild("EnableVisualStyles", styles);

  // A text value read as a decimal number.
  std::string theme;
  const bool theme_is_number =
      ReadRegistryText("HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\ThemeManager", "ThemeActive",
                       &theme) &&
      !theme.empty() && theme.size() < 10 && theme.find_first_not_of("0123456789") == std::string::npos;
  // The checks above let stoul run without throwing: digits only, and at most nine of them, so
  // 999999999 is the largest number and fits uint32_t. "1" gives "Enabled", while "2", "abc" or a
  // missing value gives "Unknown".
  section.AddTextChild("ThemeActive", TwoStates(theme_is_number, theme_is_number ? std::stoul(theme) : 0,
                                                "Disabled", "Enabled"));
}

// Takes its findings from the caller as text. Only the exact text "True" counts as dark; "true",
// "1" or an empty text counts as light.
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
    // Reached when the two modes differ, so both are spelled out. Dark windows with light apps
    // give the status followed by "/Custom; Windows Mode: Dark; App Mode: Light".
    state = status + "/Custom; Windows Mode: " + (windows ? "Dark" : "Light") + "; App Mode: " + (apps ? "Dark" : "Light");
  }
  section.AddTextChild("State", state);
  section.AddTextChild("AcrobatUsesDarkTheme", acrobat_dark);
  section.AddTextChild("OfficeUsesDarkTheme", office_dark);
}

}  // namespace sys
