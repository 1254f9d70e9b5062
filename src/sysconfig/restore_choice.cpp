#include "sysconfig/restore_choice.h"

#include <strings.h>
#include <wx/log.h>

#include <string>

#include "core/tables/settings.h"
#include "platform/text.h"

namespace sysconfig {

namespace {

// The spellings of a choice. The command line stores "1" and "0"; the
// table's boolean reading also takes "TRUE", whose counterpart "FALSE" (in
// any letter case, as "true") says the same.
bool SaysTrue(const std::string& value) { return value == "1" || ::strcasecmp(value.c_str(), "true") == 0; }
bool SaysFalse(const std::string& value) { return value == "0" || ::strcasecmp(value.c_str(), "false") == 0; }

}  // namespace

bool RestoresAtRunEnd(int project_id) {
  std::string value;
  switch (core::Settings::Find("restore_sysconfig", project_id, &value)) {
    case core::Settings::Found::kValue:
      if (SaysFalse(value)) return false;
      if (!SaysTrue(value)) {
        // Keeping the machine changed is a choice only an explicit "no" makes.
        wxLogWarning("The project's setting restore_sysconfig holds \"%s\", which is neither true nor false: the "
                     "system configuration is put back",
                     platform::FromUtf8(value));
      }
      return true;
    case core::Settings::Found::kMissing:
      wxLogWarning("The project's setting restore_sysconfig is missing or NULL: the system configuration is put back");
      return true;
    case core::Settings::Found::kFailed:
      break;
  }
  wxLogWarning("The project's setting restore_sysconfig could not be read: the system configuration is put back");
  return true;
}

}  // namespace sysconfig
