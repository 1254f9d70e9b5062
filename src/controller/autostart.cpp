#include "controller/autostart.h"

#include "platform/files.h"
#include "platform/registry.h"

namespace controller {

std::string AutostartCommand(const std::string& folder, const std::string& file) {
  return "\"" + platform::JoinPath(folder, file) + "\"";
}

bool WriteAutostart(const std::string& command) {
  platform::Registry registry;
  if (!platform::Registry::OpenDefault(&registry).ok()) return false;
  return registry.SetValue(kRunKey, kAutostartValueName, platform::RegValue::String(command)).ok();
}

bool RemoveAutostart() {
  platform::Registry registry;
  // Without a machine there is no registry to hold the value.
  if (!platform::Registry::OpenDefault(&registry).ok()) return true;
  // Nothing to remove needs no write: a registry that takes none is fine then.
  platform::RegValue value;
  if (registry.GetValue(kRunKey, kAutostartValueName, &value).IsNotFound()) return true;
  const platform::Status deleted = registry.DeleteValue(kRunKey, kAutostartValueName);
  return deleted.ok() || deleted.IsNotFound();
}

std::string ReadAutostart() {
  platform::Registry registry;
  platform::RegValue value;
  if (!platform::Registry::OpenDefault(&registry).ok() ||
      !registry.GetValue(kRunKey, kAutostartValueName, &value).ok()) {
    return std::string();
  }
  return value.text;
}

}  // namespace controller
