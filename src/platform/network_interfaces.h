#pragma once
// Network interfaces of the emulated machine: name, GUID, whether the
// adapter is enabled and connected, whether it is wireless, and its IPv4
// configuration (DHCP or static addresses with masks, gateways, DNS servers).
// A DHCP interface answers the addresses of its lease. Stored in
// "<machine root>/network/interfaces", seeded by the installation. The
// host's interfaces are never read or changed.

#include <string>
#include <vector>

#include "platform/status.h"

namespace platform {

struct IpAddress {
  std::string address;
  std::string mask;
  bool operator==(const IpAddress& o) const { return address == o.address && mask == o.mask; }
};

struct NetworkInterface {
  std::string name;
  std::string guid;  // without braces, upper case as Windows lists it
  bool enabled = true;
  bool connected = true;
  bool wireless = false;
  bool dhcp = true;
  std::vector<IpAddress> addresses;   // static ones; the lease's under DHCP
  std::vector<std::string> gateways;
  std::vector<std::string> dns;
  std::vector<IpAddress> lease_addresses;  // what the DHCP server hands out
  std::vector<std::string> lease_gateways;

  // What the interface uses now: the lease under DHCP, else the static set.
  const std::vector<IpAddress>& CurrentAddresses() const { return dhcp ? lease_addresses : addresses; }
  const std::vector<std::string>& CurrentGateways() const { return dhcp ? lease_gateways : gateways; }
};

// Dotted-quad IPv4 text with four parts of 0..255 and no leading zeros.
bool IsIpv4Address(const std::string& text);
// IPv4 or IPv6 text in the forms Windows prints.
bool IsIpAddress(const std::string& text);
// A dotted-quad mask whose one-bits are contiguous.
bool IsIpv4Mask(const std::string& text);
// "a.b.c.d" of a prefix length, and the prefix length of a mask.
std::string MaskOfPrefix(int bits);
int PrefixOfMask(const std::string& mask);

class NetworkInterfaces {
 public:
  NetworkInterfaces();  // the machine named by VANTREL_MACHINE
  explicit NetworkInterfaces(std::string machine_root);

  Status List(std::vector<NetworkInterface>* interfaces) const;
  // Names compare without regard to case, as Windows does. NotFound when
  // there is no such interface.
  Status Find(const std::string& name, NetworkInterface* found) const;
  // Static configuration; every address, mask and gateway must be valid
  // (InvalidArgument otherwise, and nothing changes). No gateway given
  // clears the gateways, as netsh does.
  Status SetStatic(const std::string& name, const std::vector<IpAddress>& addresses,
                   const std::vector<std::string>& gateways);
  Status SetDhcp(const std::string& name);

 private:
  std::string path_;
};

}  // namespace platform
