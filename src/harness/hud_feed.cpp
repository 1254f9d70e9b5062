#include "harness/hud_feed.h"

#include "core/tables/settings.h"
#include "core/tables/state.h"
#include "core/translation/language.h"
#include "platform/text.h"

namespace harness {
namespace {

void ShowIteration(HUD* hud) {
  const int project_id = core::State::GetInt("project_id");
  hud->SetIteration(core::State::GetInt("current_iteration"), core::Settings::GetInt("iteration_count", project_id));
}

}  // namespace

void ShowRunStart(HUD* hud, const wxString& project_name) {
  hud->SetProject(project_name);
  hud->SetScenario(" ");
  hud->SetProgress(static_cast<int>(core::State::GetDouble("project_progress") * 1000));
  const std::string starting =
      core::Language::Translate("Starting test", core::Language::kEnglish, core::Language::GetLanguage());
  hud->SetStatus(wxString::Format("%s...", platform::FromUtf8(starting)));
  ShowIteration(hud);
  hud->Update();
  hud->Show(true);
}

void ShowStatusEvent(HUD* hud, const protocol::StatusEvent& event) {
  if (event.IsProgressValid()) hud->SetProgress(event.GetProgress());
  if (event.IsStatusMessageValid()) hud->SetStatus(event.GetStatusMessage());
  if (event.IsProjectValid()) hud->SetProject(event.GetProject());
  if (event.IsScenarioValid()) {
    wxString scenario = event.GetScenario();
    const int retries = core::State::GetInt("retry_count");
    if (retries > 0) scenario += wxString::Format(" (%d %s)", retries, retries == 1 ? "retry" : "retries");
    hud->SetScenario(scenario);
  }
  ShowIteration(hud);
}

}  // namespace harness
