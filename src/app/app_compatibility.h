#pragma once
// Whether the user has asked the system to run the program in a
// compatibility mode: a value named after the program's full path below
// the current user's "AppCompatFlags\Layers" key of the (emulated)
// registry. The program refuses to run that way.

#include <string>

#include "platform/registry.h"

namespace app {

constexpr const char* kCompatibilityLayersKey =
    "HKEY_CURRENT_USER\\Software\\Microsoft\\Windows NT\\CurrentVersion\\AppCompatFlags\\Layers";

// True when the key holds a value whose name equals `full_path` exactly
// (letter case included); false when it holds none or the key is missing.
bool HasCompatibilityLayer(const platform::Registry& registry, const std::string& full_path);

}  // namespace app
