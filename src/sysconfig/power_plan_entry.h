#pragma once
// A power-plan entry (table "sysconfig_powerplan"): one value index of the
// active power scheme, on mains (power_source "AC") or on battery.

#include <string>

#include "sysconfig/entry.h"

namespace sysconfig {

class SystemConfigItemPowerPlan : public SystemConfigEntry {
 public:
  void SetField(const std::string& column, const std::string& value) override;
  int Save() override;
  int Set() override;
  int Restore() override;
  const char* KindName() const override { return "PowerPlan configuration"; }

  const std::string& orig_value() const { return orig_value_; }

 private:
  bool IsAc() const { return power_source_ == "AC"; }

  std::string sysconfig_name_, powerplan_desc_, power_source_, setting_guid_, subsetting_guid_, new_value_,
      orig_power_scheme_, orig_value_, mode_;
};

}  // namespace sysconfig
