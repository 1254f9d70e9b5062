#pragma once
// What the description reads of the active power scheme: its GUID, friendly
// name and the PCI Express link-state setting, from the emulated machine's
// power schemes (platform/emulated_power_schemes.h), the one store the power-scheme
// code reads and changes, so the description shows the plan that is in force.

#include <string>

namespace sys {

struct ActivePowerSchemeFacts {
  std::string guid;           // lower case, no braces; empty when unknown
  std::string friendly_name;  // UTF-8, whole
  bool has_link_state_ac = false;
  bool has_link_state_dc = false;
  long link_state_ac = 0;
  long link_state_dc = 0;
};

ActivePowerSchemeFacts ReadActivePowerSchemeFacts();

}  // namespace sys
