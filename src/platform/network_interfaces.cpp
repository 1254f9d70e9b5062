/*
 * Reads and edits the machine's interface table and checks the address texts that go into it.
 * Reading turns complete "interface" records into NetworkInterface values and splits their list
 * fields. SetStatic validates all its input before it calls ModifyRecords; both setters then find
 * the record by name and overwrite only its DHCP flag, static addresses and gateways, so the DNS
 * and lease fields survive a switch in either direction. An object holds nothing but the path of
 * the table.
 */
#include "platform/network_interfaces.h"

#include <arpa/inet.h>

#include "platform/files.h"
#include "platform/machine_root.h"
#include "platform/numbers.h"
#include "platform/record_file.h"
#include "platform/text.h"

namespace platform {
namespace {

constexpr const char* kHeader = "vantrel-network 1";
// Records: {"interface", name, guid, enabled, connected, wireless, dhcp,
// addresses, gateways, dns, lease addresses, lease gateways}; flags "1"/"0",
// lists comma-separated, addresses as "address/mask".
constexpr size_t kFields = 12;

std::vector<std::string> SplitList(const std::string& text) {
  std::vector<std::string> items;
  size_t start = 0;
  while (start < text.size()) {
    size_t comma = text.find(',', start);
    std::string item = Trim(text.substr(start, comma - start));
    if (!item.empty()) items.push_back(item);
    // Without a further comma the substr above has already taken the rest of the text. Going on
    // would wrap npos + 1 to 0 and start over without end.
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  return items;
}

std::string JoinList(const std::vector<std::string>& items) {
  std::string text;
  for (const std::string& item : items) text += (text.empty() ? "" : ",") + item;
  return text;
}

// An item without a slash becomes an address with an empty mask; nothing is validated here.
std::vector<IpAddress> ParseAddresses(const std::string& text) {
  std::vector<IpAddress> out;
  for (const std::string& item : SplitList(text)) {
    size_t slash = item.find('/');
    out.push_back(IpAddress{item.substr(0, slash), slash == std::string::npos ? "" : item.substr(slash + 1)});
  }
  return out;
}

std::string FormatAddresses(const std::vector<IpAddress>& addresses) {
  std::vector<std::string> items;
  for (const IpAddress& a : addresses) items.push_back(a.address + "/" + a.mask);
  return JoinList(items);
}

// The record must have at least kFields fields, which both callers make sure of, as the indexes go
// up to 11. A flag text other than "1" counts as false.
NetworkInterface ToInterface(const Record& r) {
  NetworkInterface n;
  n.name = r[1];
  n.guid = r[2];
  n.enabled = r[3] == "1";
  n.connected = r[4] == "1";
  n.wireless = r[5] == "1";
  n.dhcp = r[6] == "1";
  n.addresses = ParseAddresses(r[7]);
  n.gateways = SplitList(r[8]);
  n.dns = SplitList(r[9]);
  n.lease_addresses = ParseAddresses(r[10]);
  n.lease_gateways = SplitList(r[11]);
  return n;
}

// The first match wins. The size check lets callers index every field up to kFields - 1. The
// pointer leads into *records and is good only while that vector is not resized.
Record* Find(std::vector<Record>* records, const std::string& name) {
  for (Record& r : *records) {
    if (r.size() >= kFields && r[0] == "interface" && EqualsIgnoringAsciiCase(r[1], name)) return &r;
  }
  return nullptr;
}

Status Missing(const std::string& name) { return Status::NotFound("the machine has no interface " + name); }

}  // namespace

bool IsIpv4Address(const std::string& text) {
  int parts = 0;
  size_t start = 0;
  for (;;) {
    size_t dot = text.find('.', start);
    std::string part = text.substr(start, dot - start);
    // An empty part turns down "1..2.3" and a trailing dot. The limit of three characters, with
    // the digit check below, also keeps std::stoi from throwing.
    if (part.empty() || part.size() > 3 || (part.size() > 1 && part[0] == '0')) return false;
    for (char c : part) {
      if (c < '0' || c > '9') return false;
    }
    if (std::stoi(part) > 255) return false;
    ++parts;
    if (dot == std::string::npos) break;
    start = dot + 1;
  }
  return parts == 4;
}

bool IsIpAddress(const std::string& text) {
  if (IsIpv4Address(text)) return true;
  // "fe80::1%12" is checked as "fe80::1"; text without a '%' is checked whole. A zone index alone
  // leaves nothing and is refused.
  std::string plain = text.substr(0, text.find('%'));  // a zone index ("%12") is allowed
  unsigned char buffer[16];
  return !plain.empty() && inet_pton(AF_INET6, plain.c_str(), buffer) == 1;
}

std::string MaskOfPrefix(int bits) {
  if (bits < 0) bits = 0;
  if (bits > 32) bits = 32;
  uint32_t mask = bits == 0 ? 0 : 0xffffffffu << (32 - bits);
  return FormatInt(mask >> 24) + "." + FormatInt((mask >> 16) & 255) + "." + FormatInt((mask >> 8) & 255) + "." +
         FormatInt(mask & 255);
}

int PrefixOfMask(const std::string& mask) {
  for (int bits = 0; bits <= 32; ++bits) {
    if (MaskOfPrefix(bits) == mask) return bits;
  }
  return -1;
}

bool IsIpv4Mask(const std::string& text) { return IsIpv4Address(text) && PrefixOfMask(text) >= 0; }

// The path is settled at construction: a later change of the machine root does not reach an
// existing object.
NetworkInterfaces::NetworkInterfaces() : path_(MachinePath("network/interfaces")) {}
NetworkInterfaces::NetworkInterfaces(std::string machine_root)
    : path_(JoinPath(machine_root, "network/interfaces")) {}

Status NetworkInterfaces::List(std::vector<NetworkInterface>* interfaces) const {
  std::vector<Record> records;
  Status s = ReadRecords(path_, kHeader, &records);
  if (!s.ok()) return s;
  // Cleared only after a successful read, so on an error the caller's list stays as it was.
  interfaces->clear();
  for (const Record& r : records) {
    if (r.size() >= kFields && r[0] == "interface") interfaces->push_back(ToInterface(r));
  }
  return Status::Ok();
}

Status NetworkInterfaces::Find(const std::string& name, NetworkInterface* found) const {
  std::vector<Record> records;
  Status s = ReadRecords(path_, kHeader, &records);
  if (!s.ok()) return s;
  // The qualifier is needed: inside the class a plain Find means the member function and hides the
  // helper.
  Record* r = platform::Find(&records, name);
  if (r == nullptr) return Missing(name);
  *found = ToInterface(*r);
  return Status::Ok();
}

Status NetworkInterfaces::SetStatic(const std::string& name, const std::vector<IpAddress>& addresses,
                                    const std::vector<std::string>& gateways) {
  if (addresses.empty()) return Status::InvalidArgument("a static configuration needs an address");
  for (const IpAddress& a : addresses) {
    if (!IsIpv4Address(a.address) || !IsIpv4Mask(a.mask)) {
      return Status::InvalidArgument("not an IPv4 address and mask: " + a.address + " " + a.mask);
    }
  }
  for (const std::string& g : gateways) {
    if (!IsIpv4Address(g)) return Status::InvalidArgument("not an IPv4 gateway: " + g);
  }
  return ModifyRecords(path_, kHeader, false, [&](std::vector<Record>* records, bool* changed) {
    Record* r = platform::Find(records, name);
    // Returns before any field or *changed is touched.
    if (r == nullptr) return Missing(name);
    (*r)[6] = "0";
    (*r)[7] = FormatAddresses(addresses);
    (*r)[8] = JoinList(gateways);
    *changed = true;
    return Status::Ok();
  });
}

Status NetworkInterfaces::SetDhcp(const std::string& name) {
  return ModifyRecords(path_, kHeader, false, [&](std::vector<Record>* records, bool* changed) {
    Record* r = platform::Find(records, name);
    if (r == nullptr) return Missing(name);
    // Windows forgets the static addresses when an interface goes to DHCP.
    (*r)[6] = "1";
    (*r)[7].clear();
    (*r)[8].clear();
    *changed = true;
    return Status::Ok();
  });
}

}  // namespace platform
