#include "harness/actions/script_failure.h"

#include "core/texts/error_message_table.h"
#include "platform/disk_probe.h"

namespace harness {

std::string ScriptFailureText(const std::string& name, const std::string& file, int status) {
  const core::ErrorMessageTable table;
  const std::string disk = platform::RunDiskRefusal();
  const bool known = table.Has(status);
  if (known && disk.empty()) return std::string();
  std::string text = known ? table.GetText(status) + ": the script " + name + " (" + file + ") ended with it"
                           : "The script " + name + " (" + file + ") ended with status " + std::to_string(status) +
                                 ", which names no failure the benchmark knows";
  if (!disk.empty()) text += "; " + disk;
  return text;
}

}  // namespace harness
