#include "sysconfig/power_scheme_item.h"

#include <wx/log.h>

#include <vector>

#include "core/database/all_or_none.h"
#include "core/database/read_again.h"
#include "core/tables/benchmark.h"
#include "platform/emulated_power_schemes.h"
#include "platform/registry.h"
#include "platform/text.h"
#include "platform/try_again.h"
#include "sysconfig/tables.h"

namespace sysconfig {
namespace {

constexpr const char* kFlyoutValues[] = {platform::kBalancedScheme, platform::kHighPerformanceScheme,
                                         platform::kPowerSaverScheme};
constexpr const char* kSchemeKey = "power_scheme";
constexpr const char* kUpdated = "updated";
constexpr const char* kNotExist = "not_exist";
// The Flyout's unnamed value, which Set writes when no named value holds the
// active scheme.
constexpr const char* kDefaultValueName = "(Default)";

std::string StateKey(const std::string& value_name) { return std::string(kFlyoutKey) + "\\" + value_name; }

// The generated scheme's name, read again when the disk refused it once:
// named from an empty benchmark name, the scheme would be one the restore
// never finds. False when it cannot be read.
bool ReadGeneratedSchemeName(std::string* name) {
  return core::ReadAgainOnce([name] { *name = SystemConfigPowerScheme::GeneratedSchemeName(); });
}

// A saved value or status of the item, read again when the disk refused it
// once: read as empty, the original would be taken for one never saved.
bool ReadState(int id, const std::string& key, bool status, std::string* text) {
  return core::ReadAgainOnce(
      [&] { *text = status ? Sysconfig::GetStateStatus(id, key) : Sysconfig::GetStateValue(id, key); });
}

}  // namespace

std::string SystemConfigPowerScheme::GeneratedSchemeName() {
  return "Zelko " + core::Benchmark::GetValue("benchmark_name");
}

int SystemConfigPowerScheme::Save() {
  const int id = GetId();
  const int saved = Sysconfig::GetStateCount(id);
  if (saved < 0) return 1;  // unknown whether the originals are held: nothing may change
  if (saved > 0) return 0;  // the first save holds the originals
  // The originals are kept all or none: a scheme applied over originals the
  // database did not keep could never be put back. Only what the machine
  // says is not there is saved as absent: an original that cannot be read
  // fails the save, for the restore would delete it.
  platform::Status unread;
  const auto readable = [&unread](const platform::Status& read) {
    if (read.ok() || read.IsNotFound()) return true;
    unread = read;
    return false;
  };
  std::string reason;
  // Each try reads the originals again and keeps all of them or none, so a
  // refusal that passes fails no save.
  const bool kept = platform::TryUpToThreeTimes([&] {
    unread = platform::Status();
    return core::WriteAllOrNone(
        [id, &readable] {
          platform::EmulatedPowerSchemes schemes;
          std::string active;
          const platform::Status active_read = schemes.GetActive(&active);
          if (!readable(active_read)) return false;
          if (active_read.ok() && Sysconfig::AddState(id, kSchemeKey, "{" + active + "}", kUpdated) != 0) {
            return false;
          }
          platform::Registry registry;
          const platform::Status opened = platform::Registry::OpenDefault(&registry);
          if (!readable(opened)) return false;
          if (!opened.ok()) return true;
          const platform::Status key_seen = registry.CheckKey(kFlyoutKey);
          if (!readable(key_seen)) return false;
          if (key_seen.IsNotFound()) return true;
          for (const char* name : kFlyoutValues) {
            platform::RegValue value;
            const platform::Status read = registry.GetValue(kFlyoutKey, name, &value);
            if (!readable(read)) return false;
            if (read.ok() && Sysconfig::AddState(id, StateKey(name), value.text, kUpdated) != 0) return false;
          }
          platform::RegValue value;
          const platform::Status read = registry.GetValue(kFlyoutKey, "", &value);
          if (!readable(read)) return false;
          return read.ok() ? Sysconfig::AddState(id, StateKey(kDefaultValueName), value.text, kUpdated) == 0
                           : Sysconfig::AddState(id, StateKey(kDefaultValueName), "", kNotExist) == 0;
        },
        &reason);
  });
  if (!unread.ok()) {
    wxLogError("The original power scheme could not be read (%s): nothing is saved",
               platform::FromUtf8(unread.message()));
    return 1;
  }
  if (!kept) {
    wxLogError("The original power scheme could not be saved in the database (%s)", platform::FromUtf8(reason));
    return 1;
  }
  return 0;
}

int SystemConfigPowerScheme::Set() {
  platform::EmulatedPowerSchemes schemes;
  std::string active;
  if (!schemes.GetActive(&active).ok()) return 0;
  platform::Registry registry;
  const bool have_registry = platform::Registry::OpenDefault(&registry).ok();
  std::string remembered;
  for (const char* name : kFlyoutValues) {
    platform::RegValue value;
    if (have_registry && registry.GetValue(kFlyoutKey, name, &value).ok() &&
        platform::EqualsIgnoringAsciiCase(platform::Trim(value.text), active)) {
      remembered = name;
      break;
    }
  }
  std::string generated;
  if (!ReadGeneratedSchemeName(&generated)) {
    wxLogError("The benchmark's name could not be read from the database: its power scheme is not made");
    return 1;
  }
  std::vector<std::string> all;
  schemes.List(&all);
  for (const std::string& guid : all) {
    std::string name;
    if (!schemes.ReadFriendlyName(guid, &name).ok() || name != generated) continue;
    if (guid == "00000000-0000-0000-0000-000000000000") continue;
    if (guid == active) return 0;  // already in use
    schemes.Delete(guid);          // a leftover of an earlier run
  }
  std::string copy;
  if (!schemes.Duplicate(active, &copy).ok()) return 0;
  schemes.WriteFriendlyName(copy, generated);
  schemes.WriteDescription(copy, kGeneratedSchemeDescription);
  schemes.SetActive(copy);
  if (have_registry && registry.KeyExists(kFlyoutKey)) {
    registry.SetValue(kFlyoutKey, remembered, platform::RegValue::ExpandString(copy));
  }
  return 0;
}

int SystemConfigPowerScheme::Restore() {
  const int id = GetId();
  const int saved_values = Sysconfig::GetStateCount(id);
  // Unreadable saved values are not "nothing saved".
  if (saved_values < 0) return 1;
  if (saved_values == 0) return 0;
  platform::EmulatedPowerSchemes schemes;
  std::string saved;
  int failures = 0;
  std::string scheme;
  if (!ReadState(id, kSchemeKey, false, &scheme)) {
    ++failures;
  } else if (platform::NormalizeGuid(scheme, &saved)) {
    if (!schemes.SetActive(saved).ok()) ++failures;
  }
  platform::Registry registry;
  if (platform::Registry::OpenDefault(&registry).ok() && registry.KeyExists(kFlyoutKey)) {
    for (const char* name : kFlyoutValues) {
      std::string status, text;
      if (!ReadState(id, StateKey(name), true, &status)) {
        ++failures;
        continue;
      }
      if (status.empty()) continue;
      if (!ReadState(id, StateKey(name), false, &text) ||
          !registry.SetValue(kFlyoutKey, name, platform::RegValue::ExpandString(text)).ok()) {
        ++failures;
      }
    }
    std::string default_status, default_text;
    if (!ReadState(id, StateKey(kDefaultValueName), true, &default_status)) {
      ++failures;
    } else if (default_status == kNotExist) {
      registry.DeleteValue(kFlyoutKey, "");
    } else if (!default_status.empty()) {
      if (!ReadState(id, StateKey(kDefaultValueName), false, &default_text)) {
        ++failures;
      } else {
        registry.SetValue(kFlyoutKey, "", platform::RegValue::ExpandString(default_text));
      }
    }
  }
  // The generated scheme goes once it is no longer active.
  std::string active;
  schemes.GetActive(&active);
  std::string generated;
  if (!ReadGeneratedSchemeName(&generated)) return 1;
  std::vector<std::string> all;
  schemes.List(&all);
  for (const std::string& guid : all) {
    std::string name;
    if (guid != active && schemes.ReadFriendlyName(guid, &name).ok() && name == generated) schemes.Delete(guid);
  }
  return failures == 0 ? 0 : 1;
}

}  // namespace sysconfig
