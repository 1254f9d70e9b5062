/*
 * Copies run state, settings and status events into the heads-up display. Both entry points load
 * the run state afresh on each call, so iteration and retry count are those of that moment.
 */
#include "harness/hud_feed.h"

#include "core/run_state/run_state.h"
#include "core/tables/settings.h"
#include "core/translation/language.h"
#include "platform/text.h"

namespace harness {

void ShowRunStart(ui::HUD* hud, const wxString& project_name) {
  const core::RunState run = core::RunState::Load();
  hud->SetProject(project_name);
  hud->SetScenario(" ");
  // The stored fraction becomes thousandths, cut off rather than rounded: 0.25 gives 250 and
  // 0.9996 gives 999.
  hud->SetProgress(static_cast<int>(run.project_progress * 1000));
  const std::string starting =
      core::Language::Translate("Starting test", core::Language::kEnglish, core::Language::GetLanguage());
  hud->SetStatus(wxString::Format("%s...", platform::FromUtf8(starting)));
  hud->SetIteration(run.current_iteration, core::Settings::GetInt("iteration_count", run.project_id));
  hud->Update();
  hud->Show(true);
}

void ShowStatusEvent(ui::HUD* hud, const protocol::StatusEvent& event, int project_id) {
  const core::RunState run = core::RunState::Load();
  // A field whose flag is not set leaves the display's earlier text or value in place.
  if (event.IsProgressValid()) hud->SetProgress(event.GetProgress());
  if (event.IsStatusMessageValid()) hud->SetStatus(event.GetStatusMessage());
  if (event.IsProjectValid()) hud->SetProject(event.GetProject());
  if (event.IsScenarioValid()) {
    hud->SetScenario(platform::FromUtf8(ScenarioWithRetries(platform::ToUtf8(event.GetScenario()), run.retry_count)));
  }
  hud->SetIteration(run.current_iteration, core::Settings::GetInt("iteration_count", project_id));
}

// "Boot" with 1 gives "Boot (1 retry)", with 3 "Boot (3 retries)", and with 0 stays "Boot".
std::string ScenarioWithRetries(const std::string& scenario, int retry_count) {
  if (retry_count <= 0) return scenario;
  return scenario + " (" + std::to_string(retry_count) + " " + (retry_count == 1 ? "retry" : "retries") + ")";
}

}  // namespace harness
