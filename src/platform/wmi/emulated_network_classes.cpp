/*
 * Builds WMI adapter or configuration objects from the emulated machine's interface table. One
 * call lists the interfaces and makes one object for each, of the kind the flag selects. Both
 * kinds take their index from the interface's place in the list and their GUID from the interface,
 * so a caller can match an adapter to its configuration.
 */
#include "platform/wmi/emulated_network_classes.h"

#include "platform/network_interfaces.h"

namespace platform {
namespace {

// Windows' NetConnectionStatus values.
constexpr int kDisconnected = 0;
constexpr int kConnected = 2;
constexpr int kMediaDisconnected = 7;

// An empty list becomes null instead of an array without elements.
WmiValue ListOrNull(std::vector<std::string> items) {
  return items.empty() ? WmiValue::Null() : WmiValue::StringArray(std::move(items));
}

WmiObject Adapter(const NetworkInterface& nic, int index) {
  WmiObject o;
  o.Set("Name", WmiValue::String(nic.name));
  o.Set("NetConnectionID", WmiValue::String(nic.name));
  o.Set("Description", WmiValue::String(nic.name));
  o.Set("GUID", WmiValue::String("{" + nic.guid + "}"));
  o.Set("Index", WmiValue::Int32(index));
  o.Set("InterfaceIndex", WmiValue::Int32(index));
  o.Set("MACAddress", WmiValue::Null());
  o.Set("AdapterType", WmiValue::String("Ethernet 802.3"));
  o.Set("NetEnabled", WmiValue::Bool(nic.enabled));
  // Disabled wins over the link state: a disabled adapter gives 0 even if connected is set, an
  // enabled one gives 2 or 7.
  o.Set("NetConnectionStatus",
        WmiValue::Int32(!nic.enabled ? kDisconnected : nic.connected ? kConnected : kMediaDisconnected));
  o.Set("PhysicalAdapter", WmiValue::Bool(true));
  o.Set("Speed", WmiValue::Null());
  o.Set("ServiceName", WmiValue::Null());
  return o;
}

WmiObject Configuration(const NetworkInterface& nic, int index) {
  // A disabled adapter has no IP configuration in force.
  std::vector<std::string> addresses, masks;
  std::vector<std::string> gateways;
  if (nic.enabled) {
    for (const IpAddress& a : nic.CurrentAddresses()) {
      // Pushed in pairs, so that IPAddress[i] and IPSubnet[i] belong together.
      addresses.push_back(a.address);
      masks.push_back(a.mask);
    }
    gateways = nic.CurrentGateways();
  }
  WmiObject o;
  o.Set("Index", WmiValue::Int32(index));
  o.Set("InterfaceIndex", WmiValue::Int32(index));
  o.Set("Description", WmiValue::String(nic.name));
  o.Set("SettingID", WmiValue::String("{" + nic.guid + "}"));
  o.Set("MACAddress", WmiValue::Null());
  // False for a disabled adapter, and also for an enabled one that has no address at present.
  o.Set("IPEnabled", WmiValue::Bool(!addresses.empty()));
  o.Set("IPAddress", ListOrNull(addresses));
  o.Set("IPSubnet", ListOrNull(masks));
  o.Set("DefaultIPGateway", ListOrNull(gateways));
  o.Set("DHCPEnabled", WmiValue::Bool(nic.dhcp));
  return o;
}

}  // namespace

bool EmulatedNetworkObjects(const WmiSources& sources, bool configuration, std::vector<WmiObject>* objects) {
  // Both early returns come before anything is appended, so the caller can fill the same list from
  // another source.
  if (sources.machine_root.empty()) return false;
  std::vector<NetworkInterface> interfaces;
  if (!NetworkInterfaces(sources.machine_root).List(&interfaces).ok()) return false;
  for (size_t i = 0; i < interfaces.size(); ++i) {
    // Numbers start at 1: the first interface listed gets Index 1.
    const int index = static_cast<int>(i) + 1;
    objects->push_back(configuration ? Configuration(interfaces[i], index) : Adapter(interfaces[i], index));
  }
  // True even for a table without interfaces; the answer is then an empty list, and the host's
  // adapters stay out of it.
  return true;
}

}  // namespace platform
