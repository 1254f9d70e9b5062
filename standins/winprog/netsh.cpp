// netsh: "interface show interface", "interface ip show config [name]",
// "interface ip set address ..." and "wlan show interfaces" over the
// emulated network interfaces, in the English output of Windows.

#include <cstdio>
#include <cstdlib>

#include "platform/network_interfaces.h"
#include "platform/text.h"
#include "programs.h"

namespace winprog {
namespace {

using platform::IpAddress;
using platform::NetworkInterface;

bool Is(const std::string& a, const char* b) { return platform::EqualsIgnoringAsciiCase(a, b); }

// Text that fills or overruns its column still gets one blank, so neighbouring columns never run
// together: "Enabled" in 15 gets 8 blanks, a text of 20 gets one and shifts the rest of its line.
std::string Pad(const std::string& text, size_t width) {
  return text.size() >= width ? text + " " : text + std::string(width - text.size(), ' ');
}

// "    Label:" padded so that values start in one column.
void Field(std::string* out, const std::string& label, const std::string& value) {
  // The width counts the colon. The longest label used here, "WINS servers configured through
  // DHCP:", has 37 characters and so still fits in 38 with a blank after it.
  Line(out, "    " + Pad(label + ":", 38) + value);
}

std::string NetworkOf(const IpAddress& a) {
  unsigned parts[4] = {}, mask[4] = {};
  std::sscanf(a.address.c_str(), "%u.%u.%u.%u", &parts[0], &parts[1], &parts[2], &parts[3]);
  std::sscanf(a.mask.c_str(), "%u.%u.%u.%u", &mask[0], &mask[1], &mask[2], &mask[3]);
  std::string text;
  for (int i = 0; i < 4; ++i) text += (i ? "." : "") + std::to_string(parts[i] & mask[i]);
  return text;
}

int ShowInterfaces(std::string* out) {
  std::vector<NetworkInterface> all;
  platform::NetworkInterfaces().List(&all);
  Line(out);
  Line(out, "Admin State    State          Type             Interface Name");
  Line(out, std::string(73, '-'));
  for (const NetworkInterface& n : all) {
    Line(out, Pad(n.enabled ? "Enabled" : "Disabled", 15) + Pad(n.connected ? "Connected" : "Disconnected", 15) +
                  Pad("Dedicated", 17) + n.name);
  }
  Line(out);
  return 0;
}

void ShowConfig(const NetworkInterface& n, std::string* out) {
  Line(out);
  Line(out, "Configuration for interface \"" + n.name + "\"");
  Field(out, "DHCP enabled", n.dhcp ? "Yes" : "No");
  for (const IpAddress& a : n.CurrentAddresses()) Field(out, "IP Address", a.address);
  // A second loop rather than one: with two addresses, both "IP Address" lines come before the
  // first "Subnet Prefix" line, and the two groups match by order.
  for (const IpAddress& a : n.CurrentAddresses()) {
    Field(out, "Subnet Prefix",
          NetworkOf(a) + "/" + std::to_string(platform::PrefixOfMask(a.mask)) + " (mask " + a.mask + ")");
  }
  for (const std::string& g : n.CurrentGateways()) Field(out, "Default Gateway", g);
  // Printed once, however many gateways there are, and left out when there is none.
  if (!n.CurrentGateways().empty()) Field(out, "Gateway Metric", "0");
  Field(out, "InterfaceMetric", n.wireless ? "35" : "25");
  // Only the first DNS server is shown, even when the interface has more.
  const std::string dns = n.dns.empty() ? "None" : n.dns.front();
  Field(out, n.dhcp ? "DNS servers configured through DHCP" : "Statically Configured DNS Servers", dns);
  Field(out, "Register with which suffix", "Primary only");
  Field(out, n.dhcp ? "WINS servers configured through DHCP" : "Statically Configured WINS Servers", "None");
  Line(out);
}

// An empty name shows every interface. The error answer depends on whether anything was shown, so
// a machine without interfaces gets it for an empty name too.
int ShowConfigs(const std::string& name, std::string* out) {
  std::vector<NetworkInterface> all;
  platform::NetworkInterfaces().List(&all);
  bool shown = false;
  for (const NetworkInterface& n : all) {
    if (name.empty() || Is(n.name, name.c_str())) {
      ShowConfig(n, out);
      shown = true;
    }
  }
  if (!shown) {
    Line(out, "The filename, directory name, or volume label syntax is incorrect.");
    Line(out);
    return 1;
  }
  return 0;
}

// Classful mask for an address given without one.
std::string DefaultMask(const std::string& address) {
  int first = std::atoi(address.c_str());
  return first < 128 ? "255.0.0.0" : first < 192 ? "255.255.0.0" : "255.255.255.0";
}

// Takes off one pair of quotes. The length check keeps a lone quote, which is both front and back,
// from being cut as a pair.
std::string Strip(std::string text) {
  if (text.size() >= 2 && text.front() == '"' && text.back() == '"') text = text.substr(1, text.size() - 2);
  return text;
}

// set address [name=]<name> [source=]dhcp | [source=]static [addr=]a [mask=]m [gateway=]g ...
int SetAddress(const Args& args, std::string* out) {
  std::string name, source;
  std::vector<IpAddress> addresses;
  std::vector<std::string> gateways;
  std::vector<std::string> positional;
  // Arguments with a "key=" go straight to their place; those without one are kept in order and
  // can only be assigned after the loop, when it is known which places are still free.
  for (const std::string& raw : args) {
    const size_t eq = raw.find('=');
    const std::string key = eq == std::string::npos ? "" : platform::AsciiLower(raw.substr(0, eq));
    const std::string value = Strip(eq == std::string::npos ? raw : raw.substr(eq + 1));
    if (key == "name") name = value;
    else if (key == "source") source = platform::AsciiLower(value);
    else if (key == "address" || key == "addr") addresses.push_back(IpAddress{value, ""});
    else if (key == "mask") {
      // Masks pair with the addresses in order.
      bool placed = false;
      // The first address without a mask takes this one, and `placed` keeps the later ones free
      // for the next masks: with two addresses, the second "mask=" goes to the second address.
      for (IpAddress& a : addresses) {
        if (!placed && a.mask.empty()) {
          a.mask = value;
          placed = true;
        }
      }
      if (!placed) addresses.push_back(IpAddress{"", value});
    } else if (key == "gateway") gateways.push_back(value);
    else if (key == "gwmetric") {
    } else if (!key.empty()) {
      // An unknown key ends the call before the network is touched, so nothing is half changed.
      Line(out, "The parameter is incorrect.");
      return 1;
    } else positional.push_back(value);
  }
  size_t next = 0;
  if (name.empty() && next < positional.size()) name = positional[next++];
  if (source.empty() && next < positional.size()) source = platform::AsciiLower(positional[next++]);
  if (addresses.empty() && next < positional.size()) addresses.push_back(IpAddress{positional[next++], ""});
  if (!addresses.empty() && addresses.back().mask.empty() && next < positional.size()) addresses.back().mask = positional[next++];
  if (gateways.empty() && next < positional.size()) gateways.push_back(positional[next++]);

  platform::NetworkInterfaces network;
  NetworkInterface found;
  // Checked before the source, so an unknown interface is reported as such even when the source is
  // wrong as well.
  if (name.empty() || !network.Find(name, &found).ok()) {
    Line(out, "The filename, directory name, or volume label syntax is incorrect.");
    Line(out);
    return 1;
  }
  platform::Status s;
  if (source == "dhcp") {
    s = network.SetDhcp(found.name);
  } else if (source == "static") {
    // Default masks are filled in only now: up to here an empty mask marks an address that can
    // still take one from the arguments.
    for (IpAddress& a : addresses) {
      if (a.mask.empty()) a.mask = DefaultMask(a.address);
    }
    s = network.SetStatic(found.name, addresses, gateways);
  } else {
    // A missing or unknown source shares the error answer of a change that the network refuses.
    s = platform::Status::InvalidArgument("no source");
  }
  if (!s.ok()) {
    Line(out, "The parameter is incorrect.");
    Line(out);
    return 1;
  }
  Line(out);
  return 0;
}

int ShowWlanInterfaces(std::string* out) {
  std::vector<NetworkInterface> all, wireless;
  platform::NetworkInterfaces().List(&all);
  for (const NetworkInterface& n : all) {
    if (n.wireless) wireless.push_back(n);
  }
  Line(out);
  // Having no wireless interface is a normal answer with exit code 0, not a failure.
  if (wireless.empty()) {
    Line(out, "There is no wireless interface on the system.");
    return 0;
  }
  Line(out, "There is " + std::to_string(wireless.size()) + " interface" + (wireless.size() > 1 ? "s" : "") +
                " on the system:");
  for (const NetworkInterface& n : wireless) {
    Line(out);
    Line(out, "    Name                   : " + n.name);
    Line(out, "    Description            : Emulated Wireless Network Adapter");
    Line(out, "    GUID                   : " + platform::AsciiLower(n.guid));
    Line(out, "    State                  : " + std::string(n.connected ? "connected" : "disconnected"));
    Line(out, "    Radio status           : Hardware On");
    Line(out, std::string("                             Software ") + (n.enabled ? "On" : "Off"));
  }
  Line(out);
  return 0;
}

}  // namespace

int RunNetsh(const Args& args, std::string* out) {
  // False past the end of the arguments, so a call that is too short matches no command and falls
  // through to the "not found" answer.
  auto at = [&](size_t i, const char* word) { return i < args.size() && Is(args[i], word); };
  if (at(0, "interface") && at(1, "show") && at(2, "interface")) return ShowInterfaces(out);
  if (at(0, "interface") && (at(1, "ip") || at(1, "ipv4"))) {
    if (at(2, "show") && (at(3, "config") || at(3, "addresses"))) {
      return ShowConfigs(args.size() > 4 ? Strip(args[4]) : std::string(), out);
    }
    // at(3, ...) has matched, so there are at least four arguments and begin() + 4 is valid, at
    // most the end.
    if (at(2, "set") && at(3, "address")) return SetAddress(Args(args.begin() + 4, args.end()), out);
  }
  if (at(0, "wlan") && at(1, "show") && at(2, "interfaces")) return ShowWlanInterfaces(out);
  // Repeats the words as given: "wlan show" is answered with "The following command was not found:
  // wlan show."
  Line(out, "The following command was not found: " + [&] {
    std::string line;
    for (const std::string& a : args) line += (line.empty() ? "" : " ") + a;
    return line;
  }() + ".");
  return 1;
}

}  // namespace winprog
