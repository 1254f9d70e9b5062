/*
 * Builds the tree of categories and facts that the report is written from. SummaryFacts fills the
 * root's own facts, while Display, Disks and Adapters each build one leaf category, and
 * GatherSystemSummary hangs these below "Components". Unreadable memory, processor or identity
 * data does not end the gathering: memory sizes become 0, processor lines are left out, and the
 * identity shows as "Not Available". The functions keep no state between calls, so each call reads
 * its sources afresh.
 */
#include "report_facts.h"

#include <dirent.h>
#include <limits.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <map>
#include <sstream>

#include "platform/files.h"
#include "platform/linux_facts/sysfs_text.h"
#include "platform/linux_facts/block_devices.h"
#include "platform/linux_facts/network_interfaces.h"
#include "platform/numbers.h"
#include "platform/text.h"
#include "platform/windows_identity.h"

namespace msinfo {
namespace {

using platform::JoinPath;
using platform::ReadTrimmedText;

// Used as the item of a fact whose value stays empty, so the whole sentence stands in the name
// column.
constexpr const char* kHypervisorItem =
    "A hypervisor has been detected. Features required for Hyper-V will not be displayed.";
// The efivars file system names a file after the variable, a dash and the GUID of its namespace.
constexpr const char* kSecureBootVariable =
    "/sys/firmware/efi/efivars/SecureBoot-8be4df61-93ca-11d2-aa0d-00e098032b8c";

Category Named(const std::string& name) {
  Category category;
  category.name = name;
  return category;
}

std::string OrNotAvailable(const std::string& text) { return text.empty() ? kNotAvailable : text; }

// Divides by 1024 twice, so the units are binary: 8388608 KiB counts as 8 GB.
std::string Gigabytes(unsigned long long kib) {
  return platform::FormatReal(static_cast<double>(kib) / (1024.0 * 1024.0), 2) + " GB";
}

// "/proc/meminfo" in KiB by name.
std::map<std::string, unsigned long long> MemInfo() {
  std::map<std::string, unsigned long long> values;
  std::string text;
  if (!platform::ReadFile("/proc/meminfo", &text).ok()) return values;
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) {
    size_t colon = line.find(':');
    // The number is read up to the unit, so "MemTotal:   2048 kB" is stored as 2048 under
    // "MemTotal". Lines without a colon are skipped.
    if (colon != std::string::npos) values[line.substr(0, colon)] = platform::ParseLeadingInt64(line.substr(colon + 1));
  }
  return values;
}

// What "/proc/cpuinfo" tells about the whole machine. The two flags are set as soon as one logical
// processor lists them, and they stay false when the file cannot be read.
struct Processors {
  std::vector<std::string> entries;  // one per physical package
  bool hypervisor = false;
  bool virtualization = false;  // vmx or svm
};

// Collects the lines of one block at a time and merges the blocks by their "physical id". Two
// packages of 4 cores with 2 threads each give 16 blocks, but 2 entries, each with 4 cores and 8
// logical processors. The map sorts ids as text, so package "10" is listed before "2".
Processors ReadProcessors() {
  Processors result;
  std::string text;
  if (!platform::ReadFile("/proc/cpuinfo", &text).ok()) return result;
  struct Package {
    std::string model;
    int mhz = 0;
    int cores = 0;
    int logical = 0;
  };
  // One block per logical processor, blocks separated by blank lines.
  std::map<std::string, Package> packages;
  std::istringstream blocks(text);
  std::string line;
  Package block;
  std::string package_id = "0";
  bool in_block = false;
  auto finish_block = [&]() {
    // Several blank lines in a row, or blank lines at the end, must not count as another
    // processor.
    if (!in_block) return;
    Package& package = packages[package_id];
    // A count of 0 means the map has just made this package, so its first block supplies the
    // model, speed and core count. Later blocks only raise the count; their own speeds are
    // dropped.
    if (package.logical == 0) package = block;
    package.logical += 1;
    block = Package();
    // A block that names no "physical id" belongs to package "0", so a system without these lines
    // reports one package. Without the reset it would inherit the previous block's id.
    package_id = "0";
    in_block = false;
  };
  while (std::getline(blocks, line)) {
    if (platform::Trim(line).empty()) {
      finish_block();
      continue;
    }
    size_t colon = line.find(':');
    if (colon == std::string::npos) continue;
    in_block = true;
    const std::string key = platform::Trim(line.substr(0, colon));
    const std::string value = platform::Trim(line.substr(colon + 1));
    if (key == "model name") block.model = value;
    // Adding 0.5 before the cut to int rounds to the nearest whole number: 2399.998 becomes 2400.
    if (key == "cpu MHz") block.mhz = static_cast<int>(platform::ParseLeadingReal(value) + 0.5);
    if (key == "cpu cores") block.cores = platform::ParseLeadingInt(value);
    if (key == "physical id") package_id = value;
    if (key == "flags") {
      std::istringstream flags(value);
      std::string flag;
      while (flags >> flag) {
        if (flag == "hypervisor") result.hypervisor = true;
        // "vmx" is Intel's flag for hardware virtualization, "svm" is AMD's.
        if (flag == "vmx" || flag == "svm") result.virtualization = true;
      }
    }
  }
  // The last block may end with the file and not with a blank line; without this call it would be
  // lost.
  finish_block();
  for (const auto& entry : packages) {
    const Package& package = entry.second;
    // Where "cpu cores" is missing or 0, each logical processor is counted as a core.
    const int cores = package.cores > 0 ? package.cores : package.logical;
    result.entries.push_back(OrNotAvailable(package.model) + ", " + std::to_string(package.mhz) + " Mhz, " +
                             std::to_string(cores) + " Core(s), " + std::to_string(package.logical) +
                             " Logical Processor(s)");
  }
  return result;
}

std::string SecureBootState() {
  std::string bytes;
  // An efivars file starts with 4 bytes of attributes, so the variable's value is the byte at
  // index 4 and a usable read has at least 5 bytes.
  if (platform::ReadFile(kSecureBootVariable, &bytes).ok() && bytes.size() >= 5) return bytes[4] == 1 ? "On" : "Off";
  // Only shown in the report: sysfs lives in memory, and an unseen folder
  // reads as no firmware interface.
  return platform::IsDirectory("/sys/firmware/efi") ? "Off" : "Unsupported";
}

std::string Dmi(const char* name) { return ReadTrimmedText(JoinPath("/sys/class/dmi/id", name)); }

std::string BiosVersionDate() {
  const std::string vendor = Dmi("bios_vendor"), version = Dmi("bios_version"), date = Dmi("bios_date");
  // A date alone is not reported. With only one of vendor and version present, Trim removes the
  // blank that would have joined them.
  if (vendor.empty() && version.empty()) return kNotAvailable;
  return platform::Trim(vendor + " " + version) + (date.empty() ? "" : ", " + date);
}

std::string HostName() {
  // The zeroed array is one byte longer than the size passed on, so the name is terminated even if
  // it was cut to fit.
  char name[HOST_NAME_MAX + 1] = {0};
  return ::gethostname(name, sizeof name - 1) == 0 ? platform::AsciiUpper(name) : kNotAvailable;
}

std::vector<Fact> SummaryFacts() {
  std::vector<Fact> facts;
  platform::WindowsIdentity identity;
  // Without an identity the "Hardware Abstraction Layer" line is left out, while name and version
  // stay as "Not Available".
  if (platform::WindowsIdentity::Load(&identity).ok()) {
    const std::string build = std::to_string(identity.build_number());
    const std::string version =
        std::to_string(identity.major_version()) + "." + std::to_string(identity.minor_version()) + "." + build;
    facts.push_back({"OS Name", "Microsoft " + identity.Get("product_name", "Windows")});
    facts.push_back({"Version", version + " Build " + build});
    facts.push_back({"Hardware Abstraction Layer", "Version = \"" + version + "\""});
  } else {
    facts.push_back({"OS Name", kNotAvailable});
    facts.push_back({"Version", kNotAvailable});
  }
  facts.push_back({"OS Manufacturer", "Microsoft Corporation"});
  facts.push_back({"System Name", HostName()});
  facts.push_back({"System Manufacturer", OrNotAvailable(Dmi("sys_vendor"))});
  facts.push_back({"System Model", OrNotAvailable(Dmi("product_name"))});
  facts.push_back({"System Type", "x64-based PC"});
  const Processors processors = ReadProcessors();
  // The item name repeats, once for each physical package.
  for (const std::string& entry : processors.entries) facts.push_back({"Processor", entry});
  facts.push_back({"BIOS Version/Date", BiosVersionDate()});
  facts.push_back({"BaseBoard Manufacturer", OrNotAvailable(Dmi("board_vendor"))});
  facts.push_back({"BaseBoard Product", OrNotAvailable(Dmi("board_name"))});
  facts.push_back({"Secure Boot State", SecureBootState()});
  // Not const, because operator[] adds a missing name with the value 0; a system that lists no
  // "SwapTotal" thus counts as having no swap.
  auto memory = MemInfo();
  facts.push_back({"Installed Physical Memory (RAM)", Gigabytes(memory["MemTotal"])});
  facts.push_back({"Total Physical Memory", Gigabytes(memory["MemTotal"])});
  facts.push_back({"Available Physical Memory", Gigabytes(memory["MemAvailable"])});
  facts.push_back({"Total Virtual Memory", Gigabytes(memory["MemTotal"] + memory["SwapTotal"])});
  facts.push_back({"Available Virtual Memory", Gigabytes(memory["MemAvailable"] + memory["SwapFree"])});
  facts.push_back({"Virtualization-based security", "Not enabled"});
  // The two facts exclude each other: the processor's virtualization flag is reported only if no
  // hypervisor was seen.
  if (processors.hypervisor) {
    facts.push_back({kHypervisorItem, ""});
  } else {
    facts.push_back({"Hyper-V - Virtualization Enabled in Firmware", processors.virtualization ? "Yes" : "No"});
  }
  return facts;
}

Category Display() {
  Category display = Named("Display");
  DIR* dir = ::opendir("/sys/class/drm");
  if (dir == nullptr) return display;
  std::vector<std::string> cards;
  while (dirent* entry = ::readdir(dir)) {
    std::string name = entry->d_name;
    // Names such as "card0-HDMI-A-1" are connectors of a card, not cards, and the dash tells them
    // apart.
    if (name.compare(0, 4, "card") == 0 && name.find('-') == std::string::npos) cards.push_back(name);
  }
  ::closedir(dir);
  // readdir promises no order; sorting keeps the report the same from run to run. The order is
  // that of text, so "card10" precedes "card2".
  std::sort(cards.begin(), cards.end());
  for (const std::string& card : cards) {
    const std::string device = JoinPath("/sys/class/drm", card + "/device");
    char resolved[PATH_MAX];
    std::string driver;
    // "driver" is a link to the driver's folder, whose last path part is the driver's name. If it
    // does not resolve, the name stays empty and the card's own name is shown.
    if (::realpath(JoinPath(device, "driver").c_str(), resolved) != nullptr) {
      driver = resolved;
      driver = driver.substr(driver.find_last_of('/') + 1);
    }
    std::string vendor = ReadTrimmedText(JoinPath(device, "vendor")), product = ReadTrimmedText(JoinPath(device, "device"));
    const std::string name = (driver.empty() ? card : driver) + " display adapter";
    display.facts.push_back({"Name", name});
    display.facts.push_back({"PNP Device ID", vendor.empty() ? kNotAvailable
                                                             : "PCI\\VEN_" + platform::AsciiUpper(vendor.substr(2)) +
                                                                   "&DEV_" + platform::AsciiUpper(product.substr(2))});
    display.facts.push_back({"Adapter Type", OrNotAvailable(driver)});
    display.facts.push_back({"Adapter Description", name});
    display.facts.push_back({"Driver Version", kNotAvailable});
    display.facts.push_back({"Resolution", kNotAvailable});
  }
  return display;
}

// The disks share one flat list, so a new disk is recognized only by "Description" coming round
// again. Keep the facts of one disk together and that item first.
Category Disks() {
  Category disks = Named("Disks");
  std::vector<platform::LinuxDisk> list;
  platform::ListLinuxDisks(platform::kDefaultSysRoot, &list);
  for (const platform::LinuxDisk& disk : list) {
    disks.facts.push_back({"Description", "Disk drive"});
    disks.facts.push_back({"Manufacturer", "(Standard disk drives)"});
    disks.facts.push_back({"Model", disk.model});
    disks.facts.push_back({"Bytes/Sector", std::to_string(disk.logical_block_size)});
    disks.facts.push_back({"Media Type", disk.removable ? "Removable media" : "Fixed hard disk media"});
    disks.facts.push_back({"Size", platform::FormatDiskSize(disk.size_bytes)});
    disks.facts.push_back({"PNP Device ID", platform::DiskDeviceInstanceId(disk)});
  }
  return disks;
}

// An empty list gives "Not Available", and "a" with "b" gives "a, b".
std::string Joined(const std::vector<std::string>& parts) {
  std::string out;
  for (const std::string& part : parts) out += (out.empty() ? "" : ", ") + part;
  return OrNotAvailable(out);
}

Category Adapters() {
  Category adapters = Named("Adapter");
  std::vector<platform::LinuxNetworkInterface> list;
  platform::ListLinuxNetworkInterfaces(platform::kDefaultSysRoot, &list);
  for (const platform::LinuxNetworkInterface& nic : list) {
    // IPv4 addresses come before IPv6 ones. The subnet fact below holds IPv4 masks only, so it can
    // have fewer parts than the address fact.
    std::vector<std::string> addresses = nic.ipv4;
    addresses.insert(addresses.end(), nic.ipv6.begin(), nic.ipv6.end());
    adapters.facts.push_back({"Name", nic.name});
    adapters.facts.push_back({"Adapter Type", nic.link_type == 1 ? "Ethernet 802.3" : kNotAvailable});
    adapters.facts.push_back({"Product Type", nic.name});
    adapters.facts.push_back({"Installed", "Yes"});
    adapters.facts.push_back({"Index", std::to_string(nic.index)});
    adapters.facts.push_back({"Service Name", OrNotAvailable(nic.driver)});
    adapters.facts.push_back({"IP Address", Joined(addresses)});
    adapters.facts.push_back({"IP Subnet", Joined(nic.ipv4_masks)});
    adapters.facts.push_back({"DHCP Enabled", "No"});
    adapters.facts.push_back({"MAC Address", OrNotAvailable(nic.mac_address)});
    adapters.facts.push_back({"Driver", OrNotAvailable(nic.driver)});
  }
  return adapters;
}

}  // namespace

Category GatherSystemSummary() {
  Category summary = Named("System Summary");
  summary.facts = SummaryFacts();
  Category components = Named("Components");
  components.children.push_back(Display());
  Category storage = Named("Storage");
  storage.children.push_back(Disks());
  // push_back stores a copy, so a category must have its children before it is attached; anything
  // added to "storage" after this line would not reach the report.
  components.children.push_back(storage);
  Category network = Named("Network");
  network.children.push_back(Adapters());
  components.children.push_back(network);
  summary.children.push_back(components);
  return summary;
}

}  // namespace msinfo
