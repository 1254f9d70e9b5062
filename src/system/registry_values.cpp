/*
 * Reads and writes single registry values, opening the default registry anew on each call, so no
 * handle is kept between calls. Both readers go through one helper and turn a failure into an
 * empty text, which a caller cannot tell from a stored empty string. Writes go to the one key
 * built from the benchmark table and count as done when the value reads back unchanged.
 */
#include "system/registry_values.h"

#include "core/tables/benchmark.h"
#include "platform/expand_path.h"
#include "platform/numbers.h"
#include "platform/registry.h"

namespace sys {
namespace {

bool ReadValue(const std::string& key, const std::string& name, platform::RegValue* value) {
  platform::Registry registry;
  if (!platform::Registry::OpenDefault(&registry).ok()) return false;
  return registry.GetValue(key, name, value).ok();
}

}  // namespace

std::string ReadRegistryString(const std::string& key, const std::string& name) {
  platform::RegValue value;
  if (!ReadValue(key, name, &value)) return std::string();
  if (value.type == platform::RegType::kExpandSz) return platform::ExpandPath(value.text);
  if (value.type == platform::RegType::kSz) return value.text;
  return std::string();
}

std::string ReadRegistryDword(const std::string& key, const std::string& name) {
  platform::RegValue value;
  if (!ReadValue(key, name, &value) || value.type != platform::RegType::kDword) return std::string();
  // The two casts give the 32 bits their signed reading: 0xFFFFFFFF comes back as "-1", while 4
  // stays "4".
  return platform::FormatInt(static_cast<int32_t>(static_cast<uint32_t>(value.number)));
}

std::string ComponentKey() {
  return "HKEY_LOCAL_MACHINE\\SOFTWARE\\" + core::Benchmark::GetValue("company") + "\\" +
         core::Benchmark::GetValue("benchmark_name_ns") + "\\Component";
}

bool WriteComponentValue(const std::string& name, const std::string& text) {
  platform::Registry registry;
  if (!platform::Registry::OpenDefault(&registry).ok()) return false;
  std::string key = ComponentKey();
  // The key belongs to the installation; a missing one is never created.
  if (!registry.KeyExists(key)) return false;
  if (!registry.SetValue(key, name, platform::RegValue::String(text)).ok()) return false;
  platform::RegValue back;
  // Success needs both the type and the text to match, so a value stored in another form answers
  // false.
  return registry.GetValue(key, name, &back).ok() && back.type == platform::RegType::kSz && back.text == text;
}

bool ClearPowerMeterTestFlag() { return WriteComponentValue(kPowerMeterTestEnabled, platform::FormatInt(0)); }

}  // namespace sys
