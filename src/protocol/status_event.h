#pragma once
// A progress report of the running action: any of project, status message,
// scenario, progress and battery state, each with a flag that says whether
// it was set. The Harness turns it into a status record for the controller;
// the controller turns status records back into these for the application.

#include <wx/event.h>
#include <wx/string.h>

namespace protocol {

class StatusEvent;
wxDECLARE_EVENT(EVT_STATUS, StatusEvent);

class StatusEvent : public wxEvent {
 public:
  explicit StatusEvent(int id = 0, wxEventType type = EVT_STATUS) : wxEvent(id, type) {}

  void SetProject(const wxString& project) {
    project_ = project;
    project_valid_ = true;
  }
  void SetStatusMessage(const wxString& message) {
    status_message_ = message;
    status_message_valid_ = true;
  }
  void SetScenario(const wxString& scenario) {
    scenario_ = scenario;
    scenario_valid_ = true;
  }
  void SetProgress(int progress) {
    progress_ = progress;
    progress_valid_ = true;
  }
  void SetBattery(double percent, bool plugged) {
    battery_percent_ = percent;
    plugged_ = plugged;
    battery_percent_valid_ = true;
    plugged_valid_ = true;
  }

  const wxString& GetProject() const { return project_; }
  const wxString& GetStatusMessage() const { return status_message_; }
  const wxString& GetScenario() const { return scenario_; }
  int GetProgress() const { return progress_; }
  double GetBatteryPercent() const { return battery_percent_; }
  bool IsPlugged() const { return plugged_; }

  bool IsProjectValid() const { return project_valid_; }
  bool IsStatusMessageValid() const { return status_message_valid_; }
  bool IsScenarioValid() const { return scenario_valid_; }
  bool IsProgressValid() const { return progress_valid_; }
  bool IsBatteryPercentValid() const { return battery_percent_valid_; }
  bool IsPluggedValid() const { return plugged_valid_; }

  wxEvent* Clone() const override { return new StatusEvent(*this); }

 private:
  wxString project_;
  wxString status_message_;
  wxString scenario_;
  int progress_ = 0;
  double battery_percent_ = 0.0;
  bool plugged_ = false;
  bool project_valid_ = false;
  bool status_message_valid_ = false;
  bool scenario_valid_ = false;
  bool progress_valid_ = false;
  bool battery_percent_valid_ = false;
  bool plugged_valid_ = false;
};

typedef void (wxEvtHandler::*StatusEventFunction)(StatusEvent&);
#define StatusEventHandler(func) wxEVENT_HANDLER_CAST(protocol::StatusEventFunction, func)
// Event-table entry for status reports of any id.
#define EVT_STATUS_REPORT(func) wx__DECLARE_EVT1(protocol::EVT_STATUS, wxID_ANY, StatusEventHandler(func))

}  // namespace protocol
