#pragma once
// The "PowerScheme" item: the run uses a power scheme generated for the
// benchmark (a copy of the active one, named "Zelko <benchmark name>"), and
// the scheme that was active before comes back afterwards, with the battery
// meter's Flyout values. What it saves lives in "sysconfig_state".

#include <string>

#include "sysconfig/item.h"

namespace sysconfig {

constexpr const char* kFlyoutKey =
    "HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Applets\\SysTray\\BattMeter\\Flyout";
constexpr const char* kGeneratedSchemeDescription = "Zelko System Configuration generated power scheme.";

class SystemConfigPowerScheme : public SystemConfigItem {
 public:
  int Set() override;
  int Save() override;
  // Activates the saved scheme, writes the Flyout values back and removes
  // the generated scheme, so that the machine keeps nothing of the run.
  int Restore() override;

  // "Zelko " and the benchmark's name.
  static std::string GeneratedSchemeName();
};

}  // namespace sysconfig
