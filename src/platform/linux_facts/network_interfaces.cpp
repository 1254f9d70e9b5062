/*
 * Lists the network interfaces found in sysfs and adds the addresses the running kernel reports
 * for them. The sysfs pass builds one entry per interface, the list is sorted by index, and the
 * address pass then matches its results to those entries by name, so it must come last. The GUID
 * is derived from an entry's index and MAC address alone.
 */
#include "platform/linux_facts/network_interfaces.h"

#include <arpa/inet.h>
#include <dirent.h>
#include <ifaddrs.h>
#include <limits.h>
#include <netinet/in.h>
#include <stdlib.h>

#include <algorithm>
#include <cctype>
#include <cstdio>

#include "platform/files.h"
#include "platform/linux_facts/sysfs_text.h"
#include "platform/numbers.h"
#include "platform/text.h"

namespace platform {
namespace {

std::string AddressText(const sockaddr* address) {
  // Zeroed so that an address of another family yields an empty string.
  char text[INET6_ADDRSTRLEN] = {0};
  if (address->sa_family == AF_INET) {
    ::inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in*>(address)->sin_addr, text, sizeof text);
  } else if (address->sa_family == AF_INET6) {
    ::inet_ntop(AF_INET6, &reinterpret_cast<const sockaddr_in6*>(address)->sin6_addr, text, sizeof text);
  }
  return text;
}

// When the kernel's list cannot be had, the interfaces simply stay without addresses.
void AddAddresses(std::vector<LinuxNetworkInterface>* interfaces) {
  ifaddrs* list = nullptr;
  if (::getifaddrs(&list) != 0) return;
  for (ifaddrs* entry = list; entry != nullptr; entry = entry->ifa_next) {
    if (entry->ifa_addr == nullptr || entry->ifa_name == nullptr) continue;
    for (LinuxNetworkInterface& interface : *interfaces) {
      if (interface.name != entry->ifa_name) continue;
      if (entry->ifa_addr->sa_family == AF_INET) {
        interface.ipv4.push_back(AddressText(entry->ifa_addr));
        // An empty mask is stored rather than skipped, so that ipv4 and ipv4_masks stay in step
        // index by index.
        interface.ipv4_masks.push_back(entry->ifa_netmask != nullptr ? AddressText(entry->ifa_netmask) : "");
      } else if (entry->ifa_addr->sa_family == AF_INET6) {
        interface.ipv6.push_back(AddressText(entry->ifa_addr));
      }
    }
  }
  ::freeifaddrs(list);
}

}  // namespace

Status ListLinuxNetworkInterfaces(const std::string& sys_root, std::vector<LinuxNetworkInterface>* interfaces) {
  const std::string net = JoinPath(sys_root, "class/net");
  DIR* dir = ::opendir(net.c_str());
  if (dir == nullptr) return Status::NotFound("cannot read " + net);
  interfaces->clear();
  while (dirent* entry = ::readdir(dir)) {
    std::string name = entry->d_name;
    if (name == "." || name == "..") continue;
    const std::string folder = JoinPath(net, name);
    LinuxNetworkInterface interface;
    interface.name = name;
    interface.index = ParseLeadingInt(ReadTrimmedText(JoinPath(folder, "ifindex")));
    interface.link_type = ParseLeadingInt(ReadTrimmedText(JoinPath(folder, "type")));
    std::string mac = AsciiUpper(ReadTrimmedText(JoinPath(folder, "address")));
    // The loopback interface reports all zeros, which counts as having no MAC address.
    interface.mac_address = mac == "00:00:00:00:00:00" ? std::string() : mac;
    // Any other state counts as not up, including the "unknown" that loopback usually reports.
    interface.up = ReadTrimmedText(JoinPath(folder, "operstate")) == "up";
    std::string speed = ReadTrimmedText(JoinPath(folder, "speed"));
    // -1 stands for a speed that could not be read, as with an interface that is down.
    interface.speed_mbps = speed.empty() ? -1 : ParseLeadingInt64(speed);
    char resolved[PATH_MAX];
    if (::realpath(JoinPath(folder, "device/driver").c_str(), resolved) != nullptr) {
      std::string driver = resolved;
      interface.driver = driver.substr(driver.find_last_of('/') + 1);
    }
    interfaces->push_back(std::move(interface));
  }
  ::closedir(dir);
  std::sort(interfaces->begin(), interfaces->end(),
            [](const LinuxNetworkInterface& a, const LinuxNetworkInterface& b) { return a.index < b.index; });
  // getifaddrs asks the live kernel whatever sys_root says, so another tree must not be mixed with
  // the host's addresses.
  if (sys_root == "/sys") AddAddresses(interfaces);
  return Status::Ok();
}

std::string NetworkInterfaceGuid(const LinuxNetworkInterface& interface) {
  unsigned long long mac = 0;
  for (char c : interface.mac_address) {
    // Skips the colons and shifts in four bits per hex digit. Index 2 with 52:54:00:12:34:56 gives
    // "{00000002-0000-4000-8000-525400123456}"; without a MAC address the last group is zeros and
    // the index alone tells interfaces apart.
    if (std::isxdigit(static_cast<unsigned char>(c))) mac = (mac << 4) | std::stoul(std::string(1, c), nullptr, 16);
  }
  char guid[64];
  std::snprintf(guid, sizeof guid, "{%08X-0000-4000-8000-%012llX}", static_cast<unsigned>(interface.index), mac);
  return guid;
}

}  // namespace platform
