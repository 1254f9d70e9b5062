/*
 * Moves one power setting's value between the machine and the entry's row. Save reads it from the
 * active scheme and stores it together with that scheme, Set writes the new value, and Restore
 * writes the stored one back. A filled orig_power_scheme_ marks the entry as saved: Save then
 * leaves it alone, and Restore does nothing without it. Values travel as decimal text, which
 * ParseValue turns back into 32 bits.
 */
#include "sysconfig/power_plan_entry.h"

#include <cstdio>

#include "platform/emulated_power_schemes.h"
#include "platform/numbers.h"
#include "sysconfig/config_row.h"
#include "sysconfig/tables.h"

namespace sysconfig {
namespace {

// A value index as decimal text: digits with an optional sign, within 32 bits.
bool ParseValue(const std::string& text, uint32_t* value) {
  // The longest number allowed, "-2147483648", has 11 characters.
  if (text.empty() || text.size() > 11) return false;
  size_t i = text[0] == '-' ? 1 : 0;
  if (i == text.size() || text.find_first_not_of("0123456789", i) != std::string::npos) return false;
  const long long n = platform::ParseLeadingInt64(text);
  // Both signed and unsigned spellings pass: "-1" and "4294967295" give the same 32 bits.
  if (n < -2147483648LL || n > 4294967295LL) return false;
  *value = static_cast<uint32_t>(n);
  return true;
}

}  // namespace

void SystemConfigItemPowerPlan::SetField(const std::string& column, const std::string& value) {
  using Entry = SystemConfigItemPowerPlan;
  static const ConfigColumn<Entry> kColumns[] = {
      {"sysconfig_id", &Entry::sysconfig_id_},
      {"sysconfig_name", &Entry::sysconfig_name_},
      {"powerplan_desc", &Entry::powerplan_desc_},
      {"power_source", &Entry::power_source_},
      {"setting_guid", &Entry::setting_guid_},
      {"subsetting_guid", &Entry::subsetting_guid_},
      {"new_value", &Entry::new_value_},
      {"orig_power_scheme", &Entry::orig_power_scheme_},
      {"orig_value", &Entry::orig_value_},
      {"mode", &Entry::mode_},
  };
  ReadConfigColumn(kColumns, column, value, this);
}

int SystemConfigItemPowerPlan::Save() {
  if (!orig_power_scheme_.empty()) {
    std::printf("PowerPlan %s already saved: %s\n", subsetting_guid_.c_str(), orig_value_.c_str());
    return 0;
  }
  uint32_t check = 0;
  // A value that Set could not parse fails here, in the pass that runs before the machine is
  // changed.
  if (mode_ == "write_new" && !ParseValue(new_value_, &check)) {
    std::printf("PowerPlan %s: new value is no number: '%s'\n", subsetting_guid_.c_str(), new_value_.c_str());
    return 1;
  }
  platform::EmulatedPowerSchemes schemes;
  std::string active;
  uint32_t value = 0;
  if (!schemes.GetActive(&active).ok() ||
      !schemes.ReadValue(active, setting_guid_, subsetting_guid_, IsAc(), &value).ok()) {
    return 1;
  }
  // Stored signed, so a value of 4294967295 becomes "-1", which ParseValue turns back into the
  // same bits.
  orig_value_ = platform::FormatInt(static_cast<int32_t>(value));
  orig_power_scheme_ = active;
  if (Sysconfig::SavePowerPlanOriginal(sysconfig_id_, power_source_, setting_guid_, subsetting_guid_,
                                       orig_power_scheme_, orig_value_) != 0) {
    // Not saved: a save asked again must not find it held.
    orig_power_scheme_.clear();
    orig_value_.clear();
    return -1;
  }
  return 0;
}

int SystemConfigItemPowerPlan::Set() {
  uint32_t value = 0;
  // Any mode but "write_new" writes the original, which Save has filled with the value it read.
  if (!ParseValue(mode_ == "write_new" ? new_value_ : orig_value_, &value)) return 1;
  platform::EmulatedPowerSchemes schemes;
  std::string active;
  if (!schemes.GetActive(&active).ok()) return 1;
  return schemes.WriteValue(active, setting_guid_, subsetting_guid_, IsAc(), value).ok() ? 0 : 1;
}

int SystemConfigItemPowerPlan::Restore() {
  uint32_t value = 0;
  if (orig_power_scheme_.empty() || !ParseValue(orig_value_, &value)) {
    std::printf("PowerPlan %s was never saved; nothing to restore\n", subsetting_guid_.c_str());
    return 0;
  }
  // The value goes back into the scheme it was read from, whichever scheme
  // is active now.
  platform::EmulatedPowerSchemes schemes;
  std::string target = orig_power_scheme_;
  std::string name;
  // Reading the name tests whether the saved scheme can still be found; if not, the value goes to
  // the active scheme, and with neither the restore fails.
  if (!schemes.ReadFriendlyName(target, &name).ok() && !schemes.GetActive(&target).ok()) return 1;
  return schemes.WriteValue(target, setting_guid_, subsetting_guid_, IsAc(), value).ok() ? 0 : 1;
}

}  // namespace sysconfig
