/*
 * Answers questions about a system description by running XPath lookups on its XML document. The
 * constructor only builds the path strings, so the getters see the document as it is when they are
 * called. Single facts mostly go through Text, which gives empty text when nothing matches. Device
 * lists take a longer route: Entries flattens a category into item and value pairs, GroupRecords
 * cuts that run into records at each start item, and the public list getters pick fields out of
 * the records.
 */
#include "system/description/msinfo32.h"

#include <wx/log.h>

#include <cerrno>
#include <cstdlib>

#include "core/xml/xml2_document.h"

namespace sys {
namespace {

constexpr const char* kRoot = "/MsInfo";
// Matched by its exact English name, so in a report written in another language the paths built on
// it would find nothing.
constexpr const char* kSummary = "/MsInfo/Category[@name=\"System Summary\"]";
constexpr const char* kComponents = "/Category[@name=\"Components\"]";

// Selects the Data rows whose Item child has exactly this text; SummaryValue goes on to their
// Value child. The item is placed between double quotes as it is, so it must not contain one.
std::string SummaryEntry(const std::string& item) { return std::string(kSummary) + "/Data[Item/text()=\"" + item + "\"]"; }
std::string SummaryValue(const std::string& item) { return SummaryEntry(item) + "/Value"; }

struct Entry {
  std::string item;
  std::string value;
};

// Gives one pair for each selected node, with empty text where Item or Value is missing, so the
// order of the rows is kept for GroupRecords.
std::vector<Entry> Entries(const core::Xml2Document& document, const std::string& path) {
  std::vector<Entry> entries;
  core::Xml2NodeArray nodes = document.SelectNodes(path);
  for (size_t i = 0; i < nodes.Count(); ++i) {
    entries.push_back({document.XPath(nodes[i], "Item[1]").GetContent(), document.XPath(nodes[i], "Value[1]").GetContent()});
  }
  return entries;
}

// Ties an item name to the string member it fills, so that one grouping routine serves displays,
// drives and network adapters. The order of a table matters in one place: its first row is the
// item that starts a record.
template <typename Record>
struct Field {
  const char* item;
  std::string Record::*member;
};

// Groups entries into records: the start item ends the record in progress
// (kept when it passes the filter) and begins a new one; other known items
// fill their field; unknown items and those before the first start are
// passed over. A record begun by the very last entry is not kept.
template <typename Record, typename Keep, size_t N>
void GroupRecords(const std::vector<Entry>& entries, size_t start, const Field<Record> (&fields)[N], Keep keep,
                  std::vector<Record>* records) {
  // False until the first start item turns up; together with last_was_start it decides after the
  // loop whether the final record is kept.
  bool in_progress = false;
  bool last_was_start = false;
  Record record;
  for (size_t i = start; i < entries.size(); ++i) {
    const Entry& entry = entries[i];
    last_was_start = entry.item == fields[0].item;
    if (last_was_start) {
      // For displays, the run Name=A, Driver Version=1, Name=B, Driver Version=2 stores A when B's
      // Name arrives, and B only after the loop.
      if (in_progress && keep(record)) records->push_back(record);
      // Starting from an empty record keeps a device that lacks an item from inheriting the
      // previous device's value.
      record = Record();
      record.*(fields[0].member) = entry.value;
      in_progress = true;
      continue;
    }
    if (!in_progress) continue;
    // An item repeated within one record overwrites the earlier value, so the last one wins.
    for (const Field<Record>& field : fields) {
      if (entry.item == field.item) record.*(field.member) = entry.value;
    }
  }
  // No later start item closes the final record, so it goes through the filter here.
  if (in_progress && !last_was_start && keep(record)) records->push_back(record);
}

// Name has to stay first, since GroupRecords starts a new adapter at the item in row 0.
const Field<DisplayRecord> kDisplayFields[] = {
    {"Name", &DisplayRecord::name},
    {"PNP Device ID", &DisplayRecord::pnp_device_id},
    {"Adapter Type", &DisplayRecord::adapter_type},
    {"Adapter Description", &DisplayRecord::adapter_description},
    {"Adapter RAM", &DisplayRecord::adapter_memory},
    {"Installed Drivers", &DisplayRecord::installed_drivers},
    {"Driver Version", &DisplayRecord::driver_version},
    {"INF File", &DisplayRecord::inf_file},
    {"Color Planes", &DisplayRecord::color_planes},
    {"Resolution", &DisplayRecord::resolution},
};

// "Manufacturer" also lands in the maker field, after "Description".
const Field<DriveRecord> kDriveFields[] = {
    {"Description", &DriveRecord::maker}, {"Manufacturer", &DriveRecord::maker}, {"Model", &DriveRecord::model},
    {"Media Type", &DriveRecord::media_type}, {"Size", &DriveRecord::size},
};

// Name starts a record here too. The Adapter Type row has to stay, because GetNetworkRecords
// filters on the member it fills.
const Field<NetworkRecord> kNetworkFields[] = {
    {"Name", &NetworkRecord::name},
    {"Adapter Type", &NetworkRecord::adapter_type},
    {"Product Type", &NetworkRecord::product_type},
    {"Installed", &NetworkRecord::installed},
    {"PNP Device ID", &NetworkRecord::pnp_device_id},
    {"Index", &NetworkRecord::index},
    {"Service Name", &NetworkRecord::service_name},
    {"IP Address", &NetworkRecord::ip_address},
    {"IP Subnet", &NetworkRecord::ip_subnet},
    {"Default IP Gateway", &NetworkRecord::default_gateway},
    {"DHCP Enabled", &NetworkRecord::dhcp_enabled},
    {"DHCP Server", &NetworkRecord::dhcp_server},
    {"MAC Address", &NetworkRecord::mac_address},
    {"Driver", &NetworkRecord::driver},
};

// The megabytes of a text such as "15.8 GB" or "4096 MB", from its decimal
// digits (no binary rounding: "8.04 GB" is 8040); -1 without a known unit.
int MegabytesOf(const std::string& text) {
  struct Unit {
    const char* name;
    int scale;
  };
  // The first unit in this order that occurs anywhere in the text decides, and only what stands
  // before it is parsed. A GB counts as 1000 MB here, so "16.0 GB" gives 16000 and not 16384.
  for (const Unit& unit : {Unit{" MBytes", 1}, Unit{" MB", 1}, Unit{" GB", 1000}}) {
    size_t at = text.find(unit.name);
    if (at == std::string::npos) continue;
    const std::string number = text.substr(0, at);
    size_t i = 0;
    while (i < number.size() && (number[i] == ' ' || number[i] == '\t')) ++i;
    long long whole = 0;
    while (i < number.size() && number[i] >= '0' && number[i] <= '9' && whole < 100000000) whole = whole * 10 + (number[i++] - '0');
    long long fraction = 0;
    int scale = unit.scale;
    if (i < number.size() && number[i] == '.') {
      ++i;
      while (i < number.size() && number[i] >= '0' && number[i] <= '9') {
        // Each decimal is worth a tenth of the one before: for "15.8 GB" the scale drops from 1000
        // to 100 and the 8 adds 800, giving 15800. Once the scale is 1, further digits are passed
        // over, so a GB text counts three decimals and an MB text none.
        if (scale > 1) {
          scale /= 10;
          fraction += (number[i] - '0') * scale;
        }
        ++i;
      }
    }
    // A known unit without digits in front gives 0, not -1.
    return static_cast<int>(whole * unit.scale + fraction);
  }
  return -1;
}

// A base-10 number that fills the whole text.
bool ReadsAsNumber(const std::string& text, long* value) {
  // For empty text strtol would leave end at the terminator, which passes the test below, so it is
  // refused first.
  if (text.empty()) return false;
  // strtol sets errno when the number is out of range but does not clear it on success, so an old
  // error would otherwise fail a good number.
  errno = 0;
  char* end = nullptr;
  *value = std::strtol(text.c_str(), &end, 10);
  // strtol skips leading blanks and accepts a sign, so " 7" and "-1" pass, while "7 " and "1a"
  // leave text over and fail.
  return errno == 0 && *end == '\0';
}

}  // namespace

// Parse fills lookups_ from constants without touching the document, so sections added after
// construction are still found.
MSInfo32::MSInfo32(core::Xml2Document* document) : SysDesParse(document) { Parse(); }

void MSInfo32::Parse() {
  const std::string root = kRoot;
  const std::string components = std::string(kSummary) + kComponents;
  Lookups& l = lookups_;
  l.bios = SummaryValue("BIOS Version/Date");
  l.hyper_v_firmware = SummaryValue("Hyper-V - Virtualization Enabled in Firmware");
  // GetVirtualization tests only whether this entry exists; its value is not read.
  l.hypervisor_present =
      SummaryValue("A hypervisor has been detected. Features required for Hyper-V will not be displayed.");
  l.total_physical_memory = SummaryValue("Total Physical Memory");
  // This path selects whole rows, from which GetProcessors takes each Value, while first_processor
  // goes straight to the Value and serves the single answer of GetProcessor.
  l.processor_entries = SummaryEntry("Processor");
  l.first_processor = SummaryValue("Processor");
  l.installed_memory = SummaryValue("Installed Physical Memory (RAM)");
  l.available_memory = SummaryValue("Available Physical Memory");
  l.secure_boot_entry = SummaryEntry("Secure Boot State");
  l.os_volume_protection = root + "/VolumeInfo[@VolumeType=\"OS Volume\"]/Item[@Name=\"Protection Status\"]";
  l.os_volume = root + "/VolumeInfo[@VolumeType=\"OS Volume\"]";
  l.disk_entries = components + "/Category[@name=\"Storage\"]/Category[@name=\"Disks\"]/Data";
  // This path and the next end one level below Disk, which is why DiskSetting climbs to the parent
  // for the disk's index.
  l.drive_write_caching = root + "/DiskDrivePolicies/Disk/UserWriteCacheSetting";
  l.drive_power_protection = root + "/DiskDrivePolicies/Disk/CacheIsPowerProtected";
  l.display_entries = components + "/Category[@name=\"Display\"]/Data";
  l.screen_resolution = root + "/ScreenResolution";
  l.video_capture = root + "/HDVideoCapture";
  l.os_name = SummaryValue("OS Name");
  l.os_version = SummaryValue("Version");
  l.hardware_abstraction_layer = SummaryValue("Hardware Abstraction Layer");
  l.os_build_number = root + "/OSInformation/OSBuildNumber";
  l.os_language = root + "/OSLanguage/Lang";
  l.base_board_maker = SummaryValue("BaseBoard Manufacturer");
  l.motherboard = root + "/Motherboard";
  l.section_root = root;
  l.network_adapter_entries = components + "/Category[@name=\"Network\"]/Category[@name=\"Adapter\"]/Data";
  l.total_virtual_memory = SummaryValue("Total Virtual Memory");
  l.available_virtual_memory = SummaryValue("Available Virtual Memory");
  l.visual_effects = root + "/VisualEffects/VisualFXSetting";
  l.desktop_composition = root + "/VisualEffects/EnableDesktopComposition";
  l.active_power_plan = root + "/PowerPolicy/Active";
  l.overlay_power_scheme = root + "/ActiveOverlayPowerScheme";
  l.tamper_protection = root + "/TamperProtection/State";
  l.antivirus = root + "/WindowsDefenderAntivirus/State";
  l.security_center = root + "/WindowsSecurityCenter/State";
  l.dark_mode = root + "/DarkMode/State";
  l.virtualization_based_security = SummaryValue("Virtualization-based security");
  // Not a path but a text: GetScreenResolution compares against it and GetNotAvailableText hands
  // it out.
  l.not_available = "Not Available";
}

std::string MSInfo32::Text(const std::string& path) const { return document()->XPath(path).GetContent(); }
// Tells a missing node from one that is present but empty; Text answers both with an empty string.
bool MSInfo32::Exists(const std::string& path) const { return document()->XPath(path).IsOk(); }

std::string MSInfo32::GetActivePowerPlan() { return Text(lookups_.active_power_plan); }
std::string MSInfo32::GetPowerSliderPosition() { return Text(lookups_.overlay_power_scheme + "/PowerSliderPosition"); }
std::string MSInfo32::GetMemoryIntegrity() { return Text(lookups_.section_root + "/MemoryIntegrity/Enabled"); }
std::string MSInfo32::GetAvailablePhysicalMemory() { return Text(lookups_.available_memory); }
std::string MSInfo32::GetProcessor() { return Text(lookups_.first_processor); }
std::string MSInfo32::GetBaseBoardManufacturer() { return Text(lookups_.base_board_maker); }
std::string MSInfo32::GetMotherboard() { return Text(lookups_.motherboard + "/Product"); }
std::string MSInfo32::GetOSName() { return Text(lookups_.os_name); }
std::string MSInfo32::GetOSLanguage() { return Text(lookups_.os_language); }
std::string MSInfo32::GetBIOS() { return Text(lookups_.bios); }
std::string MSInfo32::GetVisualFXSetting() { return Text(lookups_.visual_effects); }
std::string MSInfo32::GetDesktopComposition() { return Text(lookups_.desktop_composition); }
std::string MSInfo32::GetHardwareAbstractionLayer() { return Text(lookups_.hardware_abstraction_layer); }
std::string MSInfo32::GetPowerSource() { return Text(lookups_.section_root + "/PowerSource/Status"); }
std::string MSInfo32::GetTamperProtection() { return Text(lookups_.tamper_protection); }
std::string MSInfo32::GetDarkMode() { return Text(lookups_.dark_mode); }
std::string MSInfo32::GetWindowsDefenderAntivirus() { return Text(lookups_.antivirus); }
std::string MSInfo32::GetWindowsSecurityCenter() { return Text(lookups_.security_center); }

// The value of the item, which the report shows to users: "On", not the
// entry's whole text "Secure Boot StateOn".
std::string MSInfo32::GetSecureBootState() {
  core::Xml2Node entry = document()->XPath(lookups_.secure_boot_entry);
  return entry.IsOk() ? document()->XPath(entry, "Value[1]").GetContent() : std::string();
}

// Gives -1 both when the entry is missing and when its text has no known unit, so callers must not
// read a negative number as a size.
int MSInfo32::GetTotalPhysicalMemoryMB() {
  core::Xml2Node node = document()->XPath(lookups_.total_physical_memory);
  return node.IsOk() ? MegabytesOf(node.GetContent()) : -1;
}

// Only a missing installed size empties the whole answer; a missing channel count or speed just
// leaves its place blank. The speed is that of the channel with Id 1. Values of "16.0 GB", "2" and
// "3200 MHz" give "16.0 GB, 2 Channel, 3200 MHz".
std::string MSInfo32::GetMemorySize() {
  core::Xml2Node installed = document()->XPath(lookups_.installed_memory);
  if (!installed.IsOk()) return std::string();
  const std::string channels = Text(lookups_.section_root + "/MemoryInfo/Channels");
  const std::string speed = Text(lookups_.section_root + "/MemoryInfo/Channel[@Id=\"1\"]/ConfiguredClockSpeed");
  return installed.GetContent() + ", " + channels + " Channel, " + speed;
}

// Gives one string per processor row, so a machine with two equal processors yields the same name
// twice; a row without a Value is passed over.
std::vector<std::string> MSInfo32::GetProcessors() {
  std::vector<std::string> processors;
  core::Xml2NodeArray entries = document()->SelectNodes(lookups_.processor_entries);
  for (size_t i = 0; i < entries.Count(); ++i) {
    core::Xml2Node value = document()->XPath(entries[i], "Value");
    if (value.IsOk()) processors.push_back(value.GetContent());
  }
  return processors;
}

// Joins size and model of each record into one string and appends it to what the vector already
// holds. The inner call picks the overload for DriveRecord by its argument type, and that one has
// already dropped removable media.
bool MSInfo32::GetDrives(std::vector<std::string>* drives) {
  std::vector<DriveRecord> records;
  GetDrives(&records);
  for (const DriveRecord& record : records) drives->push_back(record.size + " " + record.model);
  return true;
}

// Finds one disk's setting by comparing the Index attribute of each setting's parent element with
// the wanted number. The first match wins, and no match gives "Unknown" rather than empty text.
std::string MSInfo32::DiskSetting(const std::string& path, int disk_index) const {
  core::Xml2NodeArray nodes = document()->SelectNodes(path);
  for (size_t i = 0; i < nodes.Count(); ++i) {
    long index = 0;
    // An index that does not read as a number must be refused here: strtol turns such text into 0,
    // which would match disk 0.
    if (ReadsAsNumber(nodes[i].GetParent().GetAttribute("Index"), &index) && index == disk_index)
      return nodes[i].GetContent();
  }
  return "Unknown";
}

std::string MSInfo32::GetDriveWriteCaching(int disk_index) { return DiskSetting(lookups_.drive_write_caching, disk_index); }
std::string MSInfo32::GetDrivePowerProtected(int disk_index) {
  return DiskSetting(lookups_.drive_power_protection, disk_index);
}

bool MSInfo32::GetDisplayAdapters(std::vector<std::string>* names) {
  std::vector<DisplayRecord> records;
  GetDisplayRecords(&records);
  for (const DisplayRecord& record : records) names->push_back(record.name);
  return true;
}

// Works from the same unfiltered records as GetDisplayAdapters, so with two vectors that start
// empty, entry i of both belongs to the same adapter.
bool MSInfo32::GetDisplayDriverVersions(std::vector<std::string>* versions) {
  std::vector<DisplayRecord> records;
  GetDisplayRecords(&records);
  for (const DisplayRecord& record : records) versions->push_back(record.driver_version);
  return true;
}

// The section may exist without a tuner in it, so an empty one answers false.
bool MSInfo32::HasHDVideoCapture() {
  core::Xml2Node node = document()->XPath(lookups_.video_capture);
  return node.IsOk() && node.GetChildCount() > 0;
}

std::string MSInfo32::GetOSVersion() {
  core::Xml2Node version = document()->XPath(lookups_.os_version);
  if (!version.IsOk()) return std::string();
  std::string text = version.GetContent();
  // Cuts the text at the first space; without a space find gives npos and the whole text stays. If
  // the version reads "10.0.19045 Build 19045" and OSBuildNumber holds "3803", the answer is
  // "10.0.19045.3803".
  text = text.substr(0, text.find(' '));
  core::Xml2Node build = document()->XPath(lookups_.os_build_number);
  if (build.IsOk()) text += "." + build.GetContent();
  return text;
}

// Takes the drive letter from the volume element and the status from an Item below it: "C:" and
// "On" give "Volume C: On". Without an OS volume the answer is empty.
std::string MSInfo32::GetBitLocker() {
  core::Xml2Node volume = document()->XPath(lookups_.os_volume);
  if (!volume.IsOk()) return std::string();
  core::Xml2Node protection = document()->XPath(lookups_.os_volume_protection);
  return "Volume " + volume.GetAttribute("VolumeLetter") + " " + protection.GetAttribute("Value");
}

// Takes the first resolution that is a real one, so a leading "Not Available" does not hide a
// later screen. Empty text means there is no such element at all, while "Not Available" means that
// each one said so.
std::string MSInfo32::GetScreenResolution() {
  core::Xml2NodeArray nodes = document()->SelectNodes(lookups_.screen_resolution);
  if (nodes.IsEmpty()) return std::string();
  for (size_t i = 0; i < nodes.Count(); ++i) {
    std::string text = nodes[i].GetContent();
    if (text != lookups_.not_available) return text;
  }
  return lookups_.not_available;
}

// The hypervisor entry is tested first because, as its own item text says, the Hyper-V features
// are not displayed once it is there. Otherwise a firmware value of "Yes" means enabled and any
// other value disabled; with neither entry the answer is empty.
std::string MSInfo32::GetVirtualization() {
  if (Exists(lookups_.hypervisor_present)) return "Enabled in hardware";
  core::Xml2Node firmware = document()->XPath(lookups_.hyper_v_firmware);
  if (firmware.IsOk()) return firmware.GetContent() == "Yes" ? "Enabled in firmware" : "Disabled";
  return std::string();
}

// Both vectors grow by one for each adapter, so a name and its address share an index if the
// vectors start at equal length. An adapter without an address adds empty text to keep that
// pairing.
bool MSInfo32::GetNetworkAdapters(std::vector<std::string>* names, std::vector<std::string>* addresses) {
  std::vector<NetworkRecord> records;
  GetNetworkRecords(&records);
  for (const NetworkRecord& record : records) {
    names->push_back(record.name);
    addresses->push_back(record.ip_address);
  }
  return true;
}

std::string MSInfo32::GetVirtualMemory() {
  core::Xml2Node total = document()->XPath(lookups_.total_virtual_memory);
  core::Xml2Node available = document()->XPath(lookups_.available_virtual_memory);
  // One missing half empties the answer, so a caller gets both numbers or none.
  if (!total.IsOk() || !available.IsOk()) return std::string();
  return total.GetContent() + " Total, " + available.GetContent() + " Free";
}

// Just the two texts "Not enabled" and "Off" count as disabled; any other value, "Running" for
// example, reads as enabled, and a missing entry gives empty text.
std::string MSInfo32::GetVirtualizationBasedSecurity() {
  core::Xml2Node node = document()->XPath(lookups_.virtualization_based_security);
  if (!node.IsOk()) return std::string();
  const std::string text = node.GetContent();
  return text == "Not enabled" || text == "Off" ? "Disabled" : "Enabled";
}

// Adds a graphics section under the root, built from the display rows. XPath yields a single node,
// so the children of the first Data row are the ones walked. The section is added before they are
// looked at, so it is there even when none of them matches.
void MSInfo32::AddGraphicsFromDisplay() {
  core::Xml2Node display = document()->XPath(lookups_.display_entries);
  if (!display.IsOk()) return;
  core::Xml2Node root = document()->XPath(lookups_.section_root);
  core::Xml2Node graphics = root.AddChild("graphics");
  for (core::Xml2Node child = display.GetFirstChild(); child.IsOk(); child = child.GetNext()) {
    // An XML tree can hold text nodes, such as line breaks, between the elements, so the node type
    // is tested before the attributes are read.
    if (!child.IsElement() || !child.HasAttribute("Property") || child.GetAttribute("Property") != "Display Adapter")
      continue;
    core::Xml2Node item = graphics.AddChild("item");
    item.AddTextChild("Description", child.GetAttribute("Value"));
    // The row supplies no values for these four, so they are filled with "Unknown" and an item
    // still has each of the children.
    for (const char* name : {"Discrete", "DedicatedVideoMemory", "DedicatedSystemMemory", "SharedSystemMemory"})
      item.AddTextChild(name, "Unknown");
  }
}

// Tests presence and not content, so an entry with empty text passes. Either virtualization entry
// is enough, matching the two that GetVirtualization can answer from.
bool MSInfo32::HasValidMinimumSystemInformation() {
  const Lookups& l = lookups_;
  struct Check {
    bool present;
    // Used as a format string with the method's name as its one argument, so a new row needs
    // exactly one %s.
    const char* message;
  } const checks[] = {
      {Exists(l.bios), "%s: BIOS Information not found"},
      {Exists(l.motherboard + "/Product"), "%s: Motherboard type Information not found"},
      {Exists(l.processor_entries), "%s: CPU Count Information not found"},
      {Exists(l.installed_memory), "%s: Memory Size Information not found"},
      {Exists(l.total_virtual_memory), "%s: Total Virtual Memory Information not found"},
      {Exists(l.available_virtual_memory), "%s: Free Virtual Memory Information not found"},
      {Exists(l.hyper_v_firmware) || Exists(l.hypervisor_present), "%s: Virtualization Information not found"},
      {Exists(l.secure_boot_entry), "%s: Secure Boot Information not found"},
      {Exists(l.screen_resolution), "%s: Resolution List Information not found"},
      {Exists(l.disk_entries), "%s: Drive List Information not found"},
      {Exists(l.drive_write_caching), "%s: Drive User Write List Information not found"},
      {Exists(l.drive_power_protection), "%s: Drive Power Protected List Information not found"},
      {Exists(l.os_name), "%s: OS Type Information not found"},
      {Exists(l.os_version), "%s: OS Version Information not found"},
      {Exists(l.tamper_protection), "%s: Tamper Protection Information not found"},
      {Exists(l.security_center), "%s: Windows Security Center Information not found"},
  };
  // All the lookups have already run while the table was built; this loop only picks the first
  // gap, so the order of the rows decides which message is logged.
  for (const Check& check : checks) {
    if (!check.present) {
      wxLogInfo(check.message, "MSInfo32::HasValidMinimumSystemInformation");
      return false;
    }
  }
  return true;
}

// The filter accepts each adapter, so one with empty fields still gets its record and the lists
// made from it stay complete.
bool MSInfo32::GetDisplayRecords(std::vector<DisplayRecord>* records) {
  GroupRecords(Entries(*document(), lookups_.display_entries), 0, kDisplayFields,
               [](const DisplayRecord&) { return true; }, records);
  return true;
}

bool MSInfo32::GetDrives(std::vector<DriveRecord>* records) {
  const std::vector<Entry> entries = Entries(*document(), lookups_.disk_entries);
  // Grouping starts at the last "Description" before the first "Media Type".
  size_t start = 0;
  // With the items Description, Description, Model, Media Type, start becomes 1 and the first
  // Description opens no record. Without a Media Type the scan runs to the end, and grouping
  // starts at the last Description.
  for (size_t i = 0; i < entries.size() && entries[i].item != "Media Type"; ++i) {
    if (entries[i].item == "Description") start = i;
  }
  // A drive with no Media Type row has empty text there and is kept; only the exact text
  // "Removable media" drops one.
  GroupRecords(entries, start, kDriveFields, [](const DriveRecord& r) { return r.media_type != "Removable media"; },
               records);
  return true;
}

// Works the other way round from the drive filter: an adapter is kept only when its type is
// exactly "Ethernet 802.3", so one without an Adapter Type row is dropped.
bool MSInfo32::GetNetworkRecords(std::vector<NetworkRecord>* records) {
  GroupRecords(Entries(*document(), lookups_.network_adapter_entries), 0, kNetworkFields,
               [](const NetworkRecord& r) { return r.adapter_type == "Ethernet 802.3"; }, records);
  return true;
}

}  // namespace sys
