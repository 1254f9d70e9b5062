// The machine root's text files: "name=value" files (secrets, the Windows
// identity) and the typed object files the WMI stand-in enumerates.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "platform/key_value_file.h"
#include "platform/wmi/typed_object_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  platform::KeyValues values;
  if (platform::ParseKeyValues(text, "fuzz", &values).ok()) {
    platform::KeyValues again;
    const bool parsed = platform::ParseKeyValues(platform::FormatKeyValues(values), "again", &again).ok();
    // A value with a line break cannot be written as one line; anything else
    // must read back as it was.
    bool single_lines = true;
    for (const auto& entry : values) single_lines = single_lines && entry.second.find('\n') == std::string::npos;
    if (single_lines) fuzz::Check(parsed && again == values, "name=value files read back what they wrote");
  }
  std::vector<platform::TypedObject> objects;
  platform::ParseTypedObjects(text, "fuzz", &objects);
  return 0;
}
