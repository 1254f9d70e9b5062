// vantrel-run-scenario <scenario abbreviation>
//
// Runs one scenario of the installation named by BENCHMARK_DIR through the
// Harness, as the run controller would: the settings handshake, the
// integrity check and decryption of the scenario's protected files, a
// scenario request for each of its sections ("initialize", "script",
// "verify"), then the files protected again and checked once more; prints
// each response and the timings the scripts recorded. Like the program, it
// first puts back the protected form of any file an earlier run that failed
// or was killed left decrypted.
// Runs as project 1, iteration 1, retry 0. Needs a display (xvfb-run will
// do). Exit status 0 when every section succeeded, 1 otherwise, 2 for a
// wrong call.

#include <wx/app.h>
#include <wx/evtloop.h>
#include <wx/init.h>
#include <wx/log.h>
#include <wx/socket.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "core/database/database.h"
#include "core/database/sql_text.h"
#include "core/tables/measure.h"
#include "core/tables/scenario.h"
#include "core/tables/settings.h"
#include "core/tables/state.h"
#include "core/texts/message_codes.h"
#include "harness/actions/protected_files.h"
#include "harness/harness_connection.h"
#include "platform/numbers.h"
#include "platform/program_folder.h"
#include "platform/text.h"
#include "system/registry_values.h"
#include "tools/open_installation.h"

namespace {

constexpr int kProject = 1;
constexpr int kIteration = 1;
constexpr int kRetry = 0;

class ToolApp : public wxApp {
 public:
  bool OnInit() override { return true; }
};

// The run controller's end of the channel, reduced to keeping what arrives
// and printing the status reports.
class ControllerStandIn : public wxEvtHandler {
 public:
  ControllerStandIn() { Bind(wxEVT_SOCKET, &ControllerStandIn::OnResponseData, this, core::channel::kController); }
  void Attach(harness::LocalMessage* end) { end_ = end; }

  // Sends the request and runs the event loop until its response arrives.
  bool Ask(const harness::MessageData& request, harness::MessageData* response) {
    response_.reset();
    if (!end_->Send(request, true)) return false;
    while (!response_) {
      wxTheApp->ProcessPendingEvents();
      wxEventLoopBase::GetActive()->DispatchTimeout(100);
    }
    *response = *response_;
    return true;
  }

 private:
  void OnResponseData(wxSocketEvent& event) {
    harness::MessageData record;
    if (event.GetSocketEvent() != wxSOCKET_INPUT || !end_->Receive(&record)) return;
    if (record.IsStatus()) {
      bool valid = false;
      wxString text;
      if (record.GetBool("statusmessageValid", &valid) && valid && record.GetString("statusmessage", &text)) {
        std::printf("    %s\n", static_cast<const char*>(text.utf8_str()));
      }
    } else if (record.IsResponse()) {
      response_ = std::make_unique<harness::MessageData>(record);
    }
  }

  harness::LocalMessage* end_ = nullptr;
  std::unique_ptr<harness::MessageData> response_;
};

std::string Variable(const harness::MessageData& record, const char* name) {
  wxString value;
  return record.GetString(name, &value) ? std::string(value.utf8_str()) : std::string();
}

// What the run controller tells the workload scripts through the
// Component key before each scenario request: whether a power-meter test runs.
bool WritePowerMeterTestFlag() {
  if (!sys::ClearPowerMeterTestFlag()) return false;
  const int power_test = core::Settings::GetInt("power_test", kProject);
  return power_test <= 0 || sys::WriteComponentValue(sys::kPowerMeterTestEnabled, platform::FormatInt(power_test));
}

// The run identifiers that the scenario action hands to the libraries.
void PrepareRun(int scenario_id) {
  if (core::Settings::GetInt("iteration_count", kProject) == -1) core::Settings::CopyDefaults(kProject);
  core::State::SetInt("project_id", kProject);
  core::State::SetInt("scenario_id", scenario_id);
  core::State::SetInt("current_iteration", kIteration);
  core::State::SetInt("retry_count", kRetry);
}

int PrintRow(void*, int columns, char** values, char**) {
  for (int i = 0; i < columns; ++i) std::printf("%s%-22s", i ? "  " : "    ", values[i] ? values[i] : "NULL");
  std::printf("\n");
  return 0;
}

void PrintMeasurements(int scenario_id) {
  const core::SqlArgs run = {core::SqlArg::Int(kProject), core::SqlArg::Int(scenario_id), core::SqlArg::Int(kIteration),
                             core::SqlArg::Int(kRetry)};
  std::printf("\nmeasure_performance (project %d, iteration %d, retry %d):\n", kProject, kIteration, kRetry);
  std::printf("    %-22s  %-22s  %-22s\n", "opid", "measurement (ms)", "timestamp");
  core::ExecuteSql(core::WithTable("SELECT opid, measurement, timestamp FROM '%s' WHERE project_id = ?1 AND "
                                   "scenario_id = ?2 AND iteration = ?3 AND retry_count = ?4 ORDER BY id",
                                   core::Measure::kPerformanceTable),
                   run, PrintRow, nullptr);
  std::printf("errors:\n");
  core::ExecuteSql(core::WithTable("SELECT error_number, error_message FROM '%s' WHERE project_id = ?1 AND "
                                   "scenario_id = ?2 AND iteration = ?3 AND retry_count = ?4 ORDER BY id",
                                   "errors"),
                   run, PrintRow, nullptr);
  std::vector<std::string> opids = core::Scenario::GetOpids(scenario_id, 0);
  std::printf("scenario run time (sum of its %zu operations): %lld ms\n", opids.size(),
              core::SumOpidMeasurements(kProject, scenario_id, kIteration, opids));
}

const char* FileRequestName(int type) {
  switch (type) {
    case core::request::kCheckSecurity: return "security (integrity check)";
    case core::request::kDecrypt: return "decrypt";
    default: return "encrypt";
  }
}

// One of the workload-file requests; 0 when it succeeded.
int AskFileRequest(ControllerStandIn* controller, int type, int scenario_id) {
  harness::MessageData request(type);
  request.SetInt("scenario", scenario_id);
  harness::MessageData response;
  if (!controller->Ask(request, &response)) return 1;
  std::printf("%s -> status %s\n", FileRequestName(type), Variable(response, "status").c_str());
  return Variable(response, "status") == "0" ? 0 : 1;
}

int RunScenario(const std::string& abbreviation) {
  const int scenario_id = core::Scenario::GetIdByAbbr(abbreviation);
  if (scenario_id <= 0) {
    std::fprintf(stderr, "vantrel-run-scenario: no scenario \"%s\"\n", abbreviation.c_str());
    return 1;
  }
  PrepareRun(scenario_id);

  ControllerStandIn controller;
  harness::HarnessConnection connection = harness::ConnectNewHarness(&controller);
  controller.Attach(connection.controller_end.get());

  harness::MessageData response;
  int failures = 0;
  if (!controller.Ask(harness::MessageData(core::request::kSettings), &response)) {
    std::fprintf(stderr, "vantrel-run-scenario: the Harness did not answer the handshake\n");
    failures = 1;
  }
  // The scenario's protected files: checked and made runnable first.
  for (int type : {core::request::kCheckSecurity, core::request::kDecrypt}) {
    if (failures == 0) failures = AskFileRequest(&controller, type, scenario_id);
  }
  int script_count = 0;
  double progress = 0.0;
  // A pause after each section counts as a step too.
  const double delta = 1.0 / (2 * core::Scenario::GetScriptCount(scenario_id) + 1);
  for (const char* section : {"initialize", "script", "verify"}) {
    if (failures != 0) break;
    harness::MessageData request(core::request::kRunScenario);
    request.SetInt("scenario_id", scenario_id);
    request.SetString("section", section);
    request.SetInt("scriptcount", script_count);
    request.SetDouble("projectprogress", progress);
    request.SetDouble(wxString::Format("scenario_%d_progress_delta", scenario_id), delta);
    request.SetDouble("idlemult", 1.0);
    if (!WritePowerMeterTestFlag()) {
      std::fprintf(stderr, "vantrel-run-scenario: cannot write the installation's Component registry key\n");
      failures = 1;
      break;
    }
    std::printf("%s, section \"%s\":\n", abbreviation.c_str(), section);
    const auto started = std::chrono::steady_clock::now();
    controller.Ask(request, &response);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    std::printf("  -> status %s%s%s, scenario \"%s\", scriptcount %s, projectprogress %s, %.2f s\n",
                Variable(response, "status").c_str(), response.Has("errormessage") ? " " : "",
                Variable(response, "errormessage").c_str(), Variable(response, "name").c_str(),
                Variable(response, "scriptcount").c_str(), Variable(response, "projectprogress").c_str(), seconds);
    long count = 0;
    response.GetLong("scriptcount", &count);
    script_count = static_cast<int>(count);
    response.GetDouble("projectprogress", &progress);
    if (Variable(response, "status") != "0") failures = 1;
  }
  // Protected again whatever happened, and checked.
  for (int type : {core::request::kEncrypt, core::request::kCheckSecurity}) {
    if (AskFileRequest(&controller, type, scenario_id) != 0) failures = 1;
  }
  connection.harness.reset();
  PrintMeasurements(scenario_id);
  return failures;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <scenario abbreviation>   (with BENCHMARK_DIR set)\n", argv[0]);
    return 2;
  }
  const std::string abbreviation = argv[1];
  // The installation first: its faults are reported also where no display is.
  const platform::Status opened = install::OpenNamedInstallation();
  if (!opened.ok()) {
    std::fprintf(stderr, "vantrel-run-scenario: %s\n", opened.message().c_str());
    return 1;
  }
  platform::ExportProgramFolder();
  wxApp::SetInstance(new ToolApp);
  int one = 1;
  if (!wxEntryStart(one, argv) || !wxTheApp->CallOnInit()) {
    std::fprintf(stderr, "vantrel-run-scenario: the toolkit did not start (no display? use xvfb-run)\n");
    core::CloseDatabase();
    return 1;
  }
  delete wxLog::SetActiveTarget(new wxLogStderr);
  wxLog::SetLogLevel(wxLOG_Warning);
  int result = 1;
  {
    harness::RestoreProtectedFiles();
    auto loop = std::make_unique<wxGUIEventLoop>();
    wxEventLoopActivator activator(loop.get());
    result = RunScenario(abbreviation);
  }
  core::CloseDatabase();
  wxTheApp->OnExit();
  wxEntryCleanup();
  return result;
}
