#include "sysconfig/restore_choice.h"

#include <wx/log.h>

#include <string>

#include "core/database/row_callbacks.h"
#include "core/tables/settings.h"

namespace sysconfig {

bool RestoresAtRunEnd(int project_id) {
  std::string value;
  switch (core::Settings::Find("restore_sysconfig", project_id, &value)) {
    case core::Settings::Found::kValue:
      return core::TextToBool(value);
    case core::Settings::Found::kMissing:
      wxLogWarning("The project's setting restore_sysconfig is missing: the system configuration is put back");
      return true;
    case core::Settings::Found::kFailed:
      break;
  }
  wxLogWarning("The project's setting restore_sysconfig could not be read: the system configuration is put back");
  return true;
}

}  // namespace sysconfig
