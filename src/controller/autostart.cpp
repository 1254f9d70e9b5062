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

void RemoveAutostart() {
  platform::Registry registry;
  if (!platform::Registry::OpenDefault(&registry).ok() || !registry.KeyExists(kRunKey)) return;
  registry.DeleteValue(kRunKey, kAutostartValueName);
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
