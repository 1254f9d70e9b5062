#pragma once
// Network interfaces as Linux knows them: /sys/class/net for the links and
// getifaddrs for the addresses.

#include <string>
#include <vector>

#include "platform/status.h"

namespace platform {

struct LinuxNetworkInterface {
  std::string name;         // "eth0"
  int index = 0;            // ifindex
  int link_type = 0;        // ARPHRD_* (1 = Ethernet, 772 = loopback)
  std::string mac_address;  // "52:54:00:12:34:56", upper case; empty when none
  bool up = false;
  long speed_mbps = -1;     // -1 when unknown
  std::string driver;       // device/driver name, empty for virtual links
  std::vector<std::string> ipv4;         // addresses
  std::vector<std::string> ipv4_masks;   // in step with ipv4
  std::vector<std::string> ipv6;
};

// Interfaces below <sys_root>/class/net in ifindex order. Addresses come from
// getifaddrs, which only knows the host's: with another root they stay empty.
Status ListLinuxNetworkInterfaces(const std::string& sys_root, std::vector<LinuxNetworkInterface>* interfaces);

// The interface's id in Windows' form, "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}",
// stable for a given index and MAC address.
std::string NetworkInterfaceGuid(const LinuxNetworkInterface& interface);

}  // namespace platform
