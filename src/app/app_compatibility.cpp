#include "app/app_compatibility.h"

#include <vector>

namespace app {

bool HasCompatibilityLayer(const platform::Registry& registry, const std::string& full_path) {
  std::vector<std::string> names;
  if (full_path.empty() || !registry.ListValues(kCompatibilityLayersKey, &names).ok()) return false;
  // The registry compares names without regard to case; this check must not.
  for (const std::string& name : names) {
    if (name == full_path) return true;
  }
  return false;
}

}  // namespace app
