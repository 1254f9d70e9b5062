/*
 * Looks up the active scheme first, because the later reads are keyed by its GUID; without one the
 * struct goes back with its defaults.
 */
#include "system/description/active_power_scheme_facts.h"

#include "platform/emulated_power_schemes.h"

namespace sys {
namespace {

constexpr const char* kPciExpressSubgroup = "501a4d13-42af-4429-9fd1-a8218c268e20";
constexpr const char* kLinkStateSetting = "ee12f906-d277-404b-b6da-e5fa1a576df5";

}  // namespace

ActivePowerSchemeFacts ReadActivePowerSchemeFacts() {
  ActivePowerSchemeFacts facts;
  platform::EmulatedPowerSchemes schemes;
  std::string guid;
  if (!schemes.GetActive(&guid).ok() || guid.empty()) return facts;
  facts.guid = guid;
  schemes.ReadFriendlyName(guid, &facts.friendly_name);
  uint32_t value = 0;
  // The true and false arguments pick the AC and the DC value. Each read can fail alone, so a flag
  // tells a real 0 from the default 0.
  if ((facts.has_link_state_ac = schemes.ReadValue(guid, kPciExpressSubgroup, kLinkStateSetting, true, &value).ok()))
    facts.link_state_ac = value;
  if ((facts.has_link_state_dc = schemes.ReadValue(guid, kPciExpressSubgroup, kLinkStateSetting, false, &value).ok()))
    facts.link_state_dc = value;
  return facts;
}

}  // namespace sys
