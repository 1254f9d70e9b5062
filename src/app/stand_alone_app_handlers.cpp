// The application's event handlers: switching between the main and the
// settings window, closing, the about box, the latest report, and the
// controller's state and status in the tray tooltip and the heads-up
// display.

#include <wx/log.h>

#include "app/app_run_rules.h"
#include "app/prompter.h"
#include "app/stand_alone_app.h"
#include "app/widgets/window_stacking.h"
#include "controller/controller_events.h"
#include "core/tables/project.h"
#include "core/translation/language.h"
#include "harness/harness.h"
#include "harness/hud_feed.h"
#include "platform/files.h"
#include "protocol/status_event.h"
#include "report/report_path.h"
#include "report/save_results.h"
#include "ui/frame_place.h"
#include "ui/work_area.h"

namespace app {
namespace {

// Shown where the other window stood, as far as its whole frame stays in
// the work area (a taller window there could reach below the screen):
// placed first, so it opens there.
void ShowAt(wxTopLevelWindow* window, const wxPoint& position) {
  ui::MoveInsideWorkArea(window, position);
  window->Show();
  window->Raise();
  window->Update();
}

}  // namespace

void StandAloneApp::OnSettings(wxCommandEvent&) {
  if (!main_window_) return;
  const wxPoint position = ui::FrameRect(main_window_.get()).GetPosition();
  if (hud_) hud_->SlideOut();
  main_window_->Hide();
  SettingsFrame* settings = SettingsWindow();
  SetTopWindow(settings);
  // Opened from the main window, it stands where that one did but above
  // a window kept on top (the run's result), as a box opened there would.
  StandAboveKeptOnTopWindow(settings);
  ShowAt(settings, position);
}

void StandAloneApp::OnBackFromSettings(wxCommandEvent&) {
  if (!main_window_) return;
  const wxPoint position =
      ui::FrameRect(settings_window_ ? static_cast<wxTopLevelWindow*>(settings_window_.get()) : main_window_.get())
          .GetPosition();
  if (hud_) hud_->SlideOut();
  SetTopWindow(main_window_.get());
  // The next run's choice, as the settings window has just stored it.
  main_window_->ShowEnergyTest(0);
  // The main window is on its way back as the settings go: the keyboard
  // they took from it goes back to it.
  ShowAt(main_window_.get(), position);
  if (settings_window_) settings_window_->Hide();
}

void StandAloneApp::OnClose(wxCommandEvent&) {
  wxLogStatus("%s: standaloneapp is about to close", "StandAloneApp::OnClose");
  harness_.reset();
  // A run the last end kept is the next start's to end, as its window said.
  if (!run_kept_) ResetRunState();
  if (hud_) hud_->Close();
  if (settings_window_) settings_window_->Close();
  if (main_window_) main_window_->CloseWindow();
  wxLogStatus("%s: standaloneframe has closed", "StandAloneApp::OnClose");
}

void StandAloneApp::OnAbout(wxCommandEvent& event) {
  if (main_window_) main_window_->OnAbout(event);
}

void StandAloneApp::ViewResultsPdf(wxCommandEvent&) {
  // A run kept for the next start has no end stored yet: any report of it
  // made now would lack its scores, and that start writes the one report.
  if (RefuseOverAKeptRun(OverAKeptRun::kReport)) return;
  const int id = core::Project::GetMaxId();
  if (id <= 0) {
    Prompter::Current().MessageBox("No project available", "Error", wxOK | wxCENTRE, nullptr);
    return;
  }
  // The report the run wrote, under whatever name it took.
  std::string pdf = report::StoredReportPath(id);
  platform::PathKind pdf_kind = platform::PathKind::kMissing;
  const platform::Status pdf_seen = pdf.empty() ? platform::Status::Ok() : platform::StatPath(pdf, &pdf_kind);
  if (!pdf_seen.ok()) {
    // The report may well be there: none is made over it.
    const std::string failure = "The report " + pdf + " could not be read (" + pdf_seen.message() + ")";
    wxLogError("StandAloneApp::ViewResultsPdf: %s", wxString::FromUTF8(failure));
    Prompter::Current().MessageBox(wxString::FromUTF8(failure), "Error", wxOK | wxICON_ERROR, nullptr);
    return;
  }
  if (pdf.empty() || pdf_kind != platform::PathKind::kRegularFile) {
    std::string written;
    std::string failure;
    report::SaveResults(id, core::Language::GetLanguage(), &written, &failure);
    if (written.empty()) {
      wxLogError("StandAloneApp::ViewResultsPdf: %s", wxString::FromUTF8(failure));
      Prompter::Current().MessageBox(wxString::FromUTF8(failure), "Error", wxOK | wxICON_ERROR, nullptr);
      return;
    }
    report::StoreReportPath(id, written);
    pdf = written;
  }
  Prompter::Current().Launch(pdf);
}

void StandAloneApp::UploadResults(wxCommandEvent&) {
  // The upload makes the report when it is missing: as for View PDF.
  if (RefuseOverAKeptRun(OverAKeptRun::kReport)) return;
  upload_.UploadResults(main_window_.get());
}

void StandAloneApp::ShowUploadFailure(const wxString& text) { upload_.ShowUploadFailure(text); }

void StandAloneApp::OnStateChanged(controller::StateChangedEvent& event) {
  const StateDisplay display = DisplayForState(event.GetState());
  if (main_window_) main_window_->SetStatusText(display.tooltip);
  if (!hud_) return;
  if (display.keep_hud) {
    hud_->Update();
  } else {
    hud_->SlideOut();
  }
}

void StandAloneApp::OnStatus(protocol::StatusEvent& event) {
  if (!hud_) return;
  harness::ShowStatusEvent(hud_, event, project_id_);
}

void StandAloneApp::OnPowerSuspended(wxCommandEvent& event) {
  wxLogStatus("%s: system went to sleep/standby (event type: %d)", "StandAloneApp::OnPowerSuspended",
              static_cast<int>(event.GetEventType()));
}

void StandAloneApp::OnPowerResume(wxCommandEvent& event) {
  wxLogStatus("%s: system wakeup (event type: %d)", "StandAloneApp::OnPowerResume",
              static_cast<int>(event.GetEventType()));
}

}  // namespace app
