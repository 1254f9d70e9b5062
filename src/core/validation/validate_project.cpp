#include "core/validation/validate_project.h"

#include <string>

#include "core/database/database.h"
#include "core/database/row_callbacks.h"
#include "core/database/sql_text.h"
#include "core/tables/project.h"
#include "core/tables/scenario.h"
#include "core/tables/scores.h"
#include "core/tables/settings.h"
#include "core/texts/message_codes.h"
#include "core/translation/language.h"
#include "core/utilities/database_utilities.h"

namespace core {
namespace {

bool RecordedNoError(int project_id) {
  int error_number = 0;
  int rc = ExecuteSql(WithTable("SELECT error_number FROM '%s' WHERE id = ?1", Project::kTable),
                      {SqlArg::Int(project_id)}, IntRowCallback, &error_number);
  return rc == 0 && error_number == 0;
}

bool AllOverallScenariosEnabled() {
  for (const std::string& abbr : Scenario::GetOverallAbbrs()) {
    int id = Scenario::GetIdByAbbr(abbr);
    if (id < 0 || !Scenario::IsEnabled(id, 0)) return false;
  }
  return true;
}

// The reason the project is invalid, in English; empty when it is valid.
// `stored` turns false when a status it records is not kept.
const char* FindInvalidReason(int project_id, bool* stored) {
  if (!RecordedNoError(project_id)) return "Error occurred";
  if (IsDatabaseModified()) return "Modified database";
  if (Settings::GetBool("no_system_information", project_id)) return "No system information";
  if (!(Scores::GetOverallPerformance(project_id) > 0.0)) return "Invalid overall performance score";
  if (!AllOverallScenariosEnabled()) return "Not all scenarios enabled";
  if (Settings::GetBool("no_reboot", project_id)) return "No reboots enabled";
  if (!Settings::GetBool("sysinfo_valid", project_id)) {
    if (Project::SetError(project_id, status::kMinimumSystemInformation, "") != 0) *stored = false;
    return "Error occurred";
  }
  return nullptr;
}

}  // namespace

bool ValidateProject(int project_id, bool* stored) {
  bool kept = true;
  const char* reason = FindInvalidReason(project_id, &kept);
  // Nothing more is written after a write that failed: a full journal may
  // have rolled the caller's transaction back, and a later write would be
  // kept on its own.
  if (kept && reason == nullptr) {
    kept = Project::SetValid(project_id, true) == 0;
  } else if (kept) {
    const std::string translated = Language::Translate(reason, Language::kEnglish, Language::GetLanguage());
    kept = Project::SetValid(project_id, false) == 0 && Project::SetValidDesc(project_id, translated) == 0;
  }
  if (stored != nullptr) *stored = kept;
  return reason == nullptr;
}

}  // namespace core
