/*
 * Reads the registry for callers that only need to know whether a usable value is there. Each call
 * opens the default registry afresh, so no state is kept between calls. The three typed readers
 * share ReadValue, check the stored type, and write to the caller's output only on success, so a
 * default set beforehand survives a failure.
 */
#include "system/description/registry_reads.h"

#include "platform/registry.h"

namespace sys {
namespace {

bool ReadValue(const std::string& key, const std::string& name, platform::RegValue* value) {
  platform::Registry registry;
  return platform::Registry::OpenDefault(&registry).ok() && registry.GetValue(key, name, value).ok();
}

}  // namespace

bool ReadRegistryNumber(const std::string& key, const std::string& name, uint32_t* value) {
  platform::RegValue v;
  if (!ReadValue(key, name, &v) || v.type != platform::RegType::kDword) return false;
  *value = static_cast<uint32_t>(v.number);
  return true;
}

bool ReadRegistryText(const std::string& key, const std::string& name, std::string* value) {
  platform::RegValue v;
  // Expandable text is accepted like plain text; no expansion of variables takes place here.
  if (!ReadValue(key, name, &v) || (v.type != platform::RegType::kSz && v.type != platform::RegType::kExpandSz))
    return false;
  *value = v.text;
  return true;
}

bool ReadRegistryBytes(const std::string& key, const std::string& name, std::string* value) {
  platform::RegValue v;
  if (!ReadValue(key, name, &v) || v.type != platform::RegType::kBinary) return false;
  *value = v.bytes;
  return true;
}

bool RegistryKeyExists(const std::string& key) {
  platform::Registry registry;
  return platform::Registry::OpenDefault(&registry).ok() && registry.KeyExists(key);
}

bool ListRegistrySubkeys(const std::string& key, std::vector<std::string>* names) {
  platform::Registry registry;
  return platform::Registry::OpenDefault(&registry).ok() && registry.ListSubkeys(key, names).ok();
}

}  // namespace sys
