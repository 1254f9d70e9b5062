// The emulated registry's hive files: whatever a file holds, parsing fails
// cleanly or gives a hive whose own text parses to the same hive.

#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_support.h"
#include "platform/registry_hive.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  platform::RegistryHive hive;
  if (!hive.Parse(std::string(reinterpret_cast<const char*>(data), size), "fuzz").ok()) return 0;
  const std::string text = hive.Serialize();
  platform::RegistryHive again;
  fuzz::Check(again.Parse(text, "again").ok(), "a hive's own text parses");
  fuzz::Check(again.Serialize() == text, "a hive's own text gives the same hive");
  return 0;
}
