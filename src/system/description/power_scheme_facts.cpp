/*
 * Reads the active power scheme from registry values: first its GUID, then the name and link-state
 * numbers from keys built on it. Without a GUID the struct keeps its defaults.
 */
#include "system/description/power_scheme_facts.h"

#include "platform/text.h"
#include "system/description/registry_reads.h"

namespace sys {
namespace {

constexpr const char* kSchemes = "HKEY_LOCAL_MACHINE\\SYSTEM\\CurrentControlSet\\Control\\Power\\User\\PowerSchemes";
constexpr const char* kPciExpressSubgroup = "501a4d13-42af-4429-9fd1-a8218c268e20";
constexpr const char* kLinkStateSetting = "ee12f906-d277-404b-b6da-e5fa1a576df5";

}  // namespace

ActivePowerSchemeFacts ReadActivePowerSchemeFacts() {
  ActivePowerSchemeFacts facts;
  std::string guid;
  if (!ReadRegistryText(kSchemes, "ActivePowerScheme", &guid)) return facts;
  // A braced GUID has 38 characters, and cutting 36 from position 1 removes just the braces, since
  // the key path below uses the bare form.
  if (guid.size() == 38 && guid.front() == '{' && guid.back() == '}') guid = guid.substr(1, 36);
  facts.guid = platform::AsciiLower(guid);
  const std::string scheme = std::string(kSchemes) + "\\" + facts.guid;
  ReadRegistryText(scheme, "FriendlyName", &facts.friendly_name);
  const std::string setting = scheme + "\\" + kPciExpressSubgroup + "\\" + kLinkStateSetting;
  uint32_t value = 0;
  // Each flag records its own read, so one setting can be known without the other.
  if ((facts.has_link_state_ac = ReadRegistryNumber(setting, "ACSettingIndex", &value))) facts.link_state_ac = value;
  if ((facts.has_link_state_dc = ReadRegistryNumber(setting, "DCSettingIndex", &value))) facts.link_state_dc = value;
  return facts;
}

}  // namespace sys
