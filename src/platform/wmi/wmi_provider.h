#pragma once
// The emulated machine's WMI service: it answers the WQL the system sends
// (wql.h) in the namespaces the machine has, with objects of two sources:
//   - the machine root's fixture "<machine root>/windows/wmi"
//     (typed_object_file.h; the scope of each object is its namespace);
//   - honest Linux facts for the classes Linux knows: disks
//     (Win32_DiskDrive), volumes (Win32_Volume, Win32_EncryptableVolume),
//     network adapters (Win32_NetworkAdapter,
//     Win32_NetworkAdapterConfiguration; the emulated machine's interfaces
//     instead when it has them, see emulated_network_classes.h) and the
//     operating system
//     (Win32_OperatingSystem: the Windows identity profile and the language).
// A class that the fixture names is answered by the fixture alone, so a
// machine root can pin any class down; a class neither source has does not
// exist. Results are computed at each query; nothing is cached or shared,
// and the provider never changes anything.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/wmi/wmi_value.h"

namespace platform {

// WMI's result codes, as the client prints them (signed).
constexpr int32_t kWbemNoError = 0;
constexpr int32_t kWbemFalse = 1;
constexpr int32_t kWbemFailed = static_cast<int32_t>(0x80041001);
constexpr int32_t kWbemNotFound = static_cast<int32_t>(0x80041002);
constexpr int32_t kWbemInvalidNamespace = static_cast<int32_t>(0x8004100E);
constexpr int32_t kWbemInvalidClass = static_cast<int32_t>(0x80041010);
constexpr int32_t kWbemInvalidQuery = static_cast<int32_t>(0x80041017);

constexpr const char* kCimv2Namespace = "ROOT\\CIMV2";
constexpr const char* kVolumeEncryptionNamespace = "ROOT\\CIMV2\\SECURITY\\MICROSOFTVOLUMEENCRYPTION";

// Where the provider's answers come from.
struct WmiSources {
  std::string fixture_path;  // empty: no fixture
  std::string identity_path; // the Windows identity profile; empty: none
  std::string machine_root;  // for its network interfaces; empty: none
  std::string sys_root = "/sys";
  std::string mount_info = "/proc/self/mountinfo";
  // The operating system's language: a tag such as "en-US" and its Windows id.
  std::string language_tag = "en-US";
  int language_id = 0x0409;

  // The fixture and profile of the machine named by VANTREL_MACHINE.
  static WmiSources ForMachine();
};

class WmiProvider {
 public:
  WmiProvider() = default;

  // Opens a namespace (compared without regard to case). kWbemNoError, or
  // kWbemInvalidNamespace for one the machine does not have, kWbemFailed for
  // a fixture that does not parse.
  int32_t Connect(const std::string& name_space, const WmiSources& sources);

  // Runs one query: kWbemNoError with the matching objects (possibly none),
  // kWbemInvalidQuery for a syntax error or an unknown property,
  // kWbemInvalidClass for an unknown class, kWbemFailed when not connected.
  int32_t ExecQuery(const std::string& wql, std::vector<WmiObject>* results) const;

 private:
  bool connected_ = false;
  std::string namespace_;
  WmiSources sources_;
};

}  // namespace platform
