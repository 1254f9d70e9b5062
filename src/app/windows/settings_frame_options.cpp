// The settings window's run options: iterations, conditioning pass, idle
// tasks, energy measurement and the project name, and LoadSettings, which
// shows what is stored.

#include <wx/bmpbuttn.h>
#include <wx/slider.h>
#include <wx/textctrl.h>

#include <algorithm>
#include <set>

#include "app/widgets/static_text_transparent.h"
#include "app/windows/settings_colours.h"
#include "app/windows/settings_frame.h"
#include "core/tables/project.h"
#include "core/tables/settings.h"
#include "platform/numbers.h"
#include "platform/text.h"
#include "sysconfig/tables.h"
#include "system/dark_mode.h"
#include "system/power_meter_library.h"
#include "system/windows_version.h"

namespace app {
namespace {

constexpr int kMaxSuggestedProject = 999;

wxString FormatCount(int value) { return platform::FromUtf8(platform::FormatInt(value)); }

}  // namespace

void SettingsFrame::OnIterationsText(wxCommandEvent&) {
  const int count = platform::ParseLeadingInt(platform::ToUtf8(iterations_field_->GetValue()));
  iterations_slider_->SetValue(std::clamp(count, kIterationsMin, kIterationsMax));
  core::Settings::SetInt("iteration_count", count, 0);
}

void SettingsFrame::OnIterationsSlider(wxCommandEvent&) {
  const int count = iterations_slider_->GetValue();
  iterations_field_->SetValue(FormatCount(count));
  core::Settings::SetInt("iteration_count", count, 0);
}

void SettingsFrame::OnConditioningRun(wxCommandEvent&) {
  conditioning_ = !conditioning_;
  ShowChoice(conditioning_button_, conditioning_);
  core::Settings::SetBool("conditioning_run", conditioning_, 0);
}

void SettingsFrame::OnProcessIdleTasks(wxCommandEvent&) {
  idle_tasks_ = !idle_tasks_;
  ShowChoice(idle_tasks_button_, idle_tasks_);
  core::Settings::SetBool("process_idle_task", idle_tasks_, 0);
}

void SettingsFrame::ShowMeterState() {
  const wxColour& colour = meter_found_ ? colours::kOption : colours::kNoMeter;
  energy_label_->SetForegroundColour(colour);
  energy_label_->Refresh();
  meter_text_->SetForegroundColour(colour);
  meter_text_->SetValue(meter_found_ ? platform::FromUtf8(meter_name_) : Translate("Power Meter Not Available"));
}

void SettingsFrame::OnMeasureEnergy(wxCommandEvent&) {
  meter_found_ = sys::FindPowerMeterLibrary(&meter_path_, &meter_name_, &meter_handle_);
  if (!meter_found_) {
    // Without a meter there is nothing to measure with: the choice stays off
    // and nothing is stored.
    power_test_ = false;
    ShowCheck(energy_button_, check_not_available_);
    ShowMeterState();
    return;
  }
  ShowMeterState();
  power_test_ = !power_test_;
  ShowChoice(energy_button_, power_test_);
  core::Settings::SetInt("power_test", power_test_ ? 1 : 0, 0);
}

std::string SettingsFrame::SuggestProjectName() const {
  const std::vector<std::string> names = core::Project::GetNames();
  const std::set<std::string> taken(names.begin(), names.end());
  std::string candidate;
  for (int n = 1; n <= kMaxSuggestedProject; ++n) {
    candidate = wxString::Format("Project%03d", n).utf8_string();
    if (taken.count(candidate) == 0) break;
  }
  return candidate;
}

void SettingsFrame::ShowStoredChoices(int project_id) {
  conditioning_ = core::Settings::GetBool("conditioning_run", project_id);
  const int iterations = core::Settings::GetInt("iteration_count", project_id);
  // Goes through OnIterationsText like a typed change.
  iterations_field_->SetValue(FormatCount(iterations));
  iterations_slider_->SetValue(std::clamp(iterations, kIterationsMin, kIterationsMax));
  idle_tasks_ = core::Settings::GetBool("process_idle_task", project_id);
  ShowChoice(conditioning_button_, conditioning_);
  ShowChoice(idle_tasks_button_, idle_tasks_);

  // The choice the next run copies: what is stored, and only with a meter
  // to measure with (a start, and the end of a run, store it on when a
  // meter is found).
  power_test_ = meter_found_ && core::Settings::GetBool("power_test", project_id);
  if (meter_found_) {
    ShowChoice(energy_button_, power_test_);
  } else {
    ShowCheck(energy_button_, check_not_available_);
  }
  ShowMeterState();
}

void SettingsFrame::LoadSettings(int project_id) {
  meter_found_ = sys::FindPowerMeterLibrary(&meter_path_, &meter_name_, &meter_handle_);
  ShowStoredChoices(project_id);

  project_name_->SetValue(platform::FromUtf8(SuggestProjectName()));

  if (MarkDarkMode()) {
    // The rows were read before the switch: show the stored state.
    SortItems();
    ShowItems();
  }
}

bool SettingsFrame::MarkDarkMode() {
  if (!sys::IsWindowsRelease1903OrLater() || !sys::IsWindowsDarkMode()) return false;
  sysconfig::Sysconfig::SetStatus(sysconfig::Sysconfig::GetId("EnableDarkMode"), true);
  return true;
}

}  // namespace app
