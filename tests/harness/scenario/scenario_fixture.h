#pragma once
// A scenario action against an installation of its own: the run state set,
// scenarios and scripts added to the tables, scripts written below
// BENCHMARK_DIR as shell files, the libraries found in the build's program
// folder (or in one a test makes up), a shared block name of its own, and a
// listener that hears the action's reports and completion.

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "core/database/database.h"
#include "core/database/sql_text.h"
#include "core/run_state/run_state.h"
#include "harness/action.h"
#include "harness/action_factory.h"
#include "harness/event_loop.h"
#include "platform/files.h"
#include "platform/program_folder.h"
#include "protocol/status_event.h"
#include "support/test_environment.h"
#include "support/test_installation.h"

namespace scenario_testing {

using protocol::MessageData;
using testing_support::ScopedEnv;

constexpr int kProject = 5;
constexpr int kScenario = 9;
constexpr int kIteration = 1;
constexpr int kRetry = 0;

class Listener : public wxEvtHandler {
 public:
  Listener() {
    Bind(protocol::EVT_STATUS, &Listener::OnStatus, this);
    Bind(wxEVT_MENU, &Listener::OnDone, this, 0);
  }
  std::vector<wxString> messages;
  std::vector<std::chrono::steady_clock::time_point> message_times;  // when each message came
  std::vector<int> progress;
  std::vector<wxString> scenarios;
  int completions = 0;

 private:
  void OnStatus(protocol::StatusEvent& event) {
    if (event.IsStatusMessageValid()) {
      messages.push_back(event.GetStatusMessage());
      message_times.push_back(std::chrono::steady_clock::now());
    }
    if (event.IsProgressValid()) progress.push_back(event.GetProgress());
    if (event.IsScenarioValid()) scenarios.push_back(event.GetScenario());
  }
  void OnDone(wxCommandEvent&) { ++completions; }
};

class ScenarioTest : public ::testing::Test {
 protected:
  void SetUp() override {
    installation_ = std::make_unique<testing_support::TestInstallation>();
    static std::atomic<int> counter{0};
    block_name_ = "/vantrel-scenario-test-" + std::to_string(::getpid()) + "-" + std::to_string(counter++);
    env_.push_back(std::make_unique<ScopedEnv>("VANTREL_AMPWELL_SHM", block_name_));
    env_.push_back(std::make_unique<ScopedEnv>(platform::kProgramFolderVariable, testing_support::BinDir()));
    env_.push_back(std::make_unique<ScopedEnv>("VANTREL_TIME_SCALE", "100"));
    env_.push_back(std::make_unique<ScopedEnv>("BENCHMARK_TIMEOUT_MULT"));
    platform::MakeDirectories(Workloads());
    ASSERT_EQ(installation_->OpenDatabase(), 0);
    core::RunState run;
    run.project_id = kProject;
    run.scenario_id = kScenario;
    run.current_iteration = kIteration;
    run.retry_count = kRetry;
    using Key = core::RunState::Key;
    ASSERT_EQ(0, run.Save({Key::kProjectId, Key::kScenarioId, Key::kCurrentIteration, Key::kRetryCount}));
  }

  void TearDown() override {
    // Deleting the action unloads both libraries; Ampwell's block goes with
    // its last user (possibly only at the end of this process).
    action_.reset();
    env_.clear();
    installation_.reset();
  }

  void SetEnv(const std::string& name, const std::string& value) {
    env_.push_back(std::make_unique<ScopedEnv>(name, value));
  }

  std::string Workloads() const { return installation_->benchmark_dir() + "/workloads"; }

  static void AddScenario(int scenario_id, int timeout_s, int calibration_ms, const std::string& name = "Test") {
    ASSERT_EQ(core::ExecuteSql(core::WithTable("INSERT INTO '%s' (scenario_id, subscenario_id, abbr, name, timeout, "
                                               "calibration) VALUES (?1, 0, ?2, ?3, ?4, ?5)",
                                               "scenario"),
                               {core::SqlArg::Int(scenario_id), core::SqlArg::Text("T" + std::to_string(scenario_id)),
                                core::SqlArg::Text(name), core::SqlArg::Int(timeout_s),
                                core::SqlArg::Int(calibration_ms)}),
              0);
  }

  struct ScriptRow {
    std::string name;
    std::string command;  // stored command line
    bool background = false;
    bool concurrent = false;
    std::string section = "script";
  };
  static void AddScripts(int scenario_id, const std::vector<ScriptRow>& rows) {
    for (const ScriptRow& row : rows) {
      ASSERT_EQ(core::ExecuteSql(core::WithTable("INSERT INTO '%s' (scenario_id, script_type, name, executable, "
                                                 "background, concurrent) VALUES (?1, ?2, ?3, ?4, ?5, ?6)",
                                                 "scenario_script"),
                                 {core::SqlArg::Int(scenario_id), core::SqlArg::Text(row.section),
                                  core::SqlArg::Text(row.name), core::SqlArg::Text(row.command),
                                  core::SqlArg::Int(row.background), core::SqlArg::Int(row.concurrent)}),
                0);
    }
  }

  // Writes a shell script below BENCHMARK_DIR; answers its stored command.
  std::string WriteScript(const std::string& name, const std::string& body) const {
    testing_support::WriteTextFile(Workloads() + "/" + name + ".bat", body);
    return "%BENCHMARK_DIR%/workloads/" + name + ".bat";
  }

  // A marker file that scripts create and tests look for.
  std::string Marker(const std::string& name) const { return installation_->dir() + "/" + name; }
  bool Exists(const std::string& path) const { return ::access(path.c_str(), F_OK) == 0; }

  static MessageData Request(int scenario_id = kScenario, const std::string& section = "script") {
    MessageData request(protocol::request::kRunScenario);
    request.SetInt("scenario_id", scenario_id);
    request.SetString("section", section);
    request.SetInt("scriptcount", 10);
    request.SetInt("totalscripts", 40);
    request.SetDouble("projectprogress", 0.25);
    request.SetDouble("scenario_" + std::to_string(scenario_id) + "_progress_delta", 0.125);
    return request;
  }

  // Creates the action through the factory, runs it until it completes (at
  // most `limit_ms` of real time) and answers its response.
  MessageData Run(const MessageData& request, int limit_ms = 20000) {
    action_.reset(harness::ActionFactory::Create(request, &listener_, 0));
    started_ = std::chrono::steady_clock::now();
    action_->Run();
    EXPECT_TRUE(harness_test::RunUntil([this] { return listener_.completions > 0; }, limit_ms))
        << "the action did not complete";
    elapsed_ms_ = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started_).count();
    MessageData response(MessageData::RequestToResponse(protocol::request::kRunScenario));
    action_->WriteResponse(&response);
    return response;
  }

  static std::string Get(const MessageData& record, const char* name) {
    wxString value;
    return record.GetString(name, &value) ? std::string(value.utf8_str()) : std::string("<missing>");
  }

  std::unique_ptr<testing_support::TestInstallation> installation_;
  std::vector<std::unique_ptr<ScopedEnv>> env_;
  std::string block_name_;
  Listener listener_;
  std::unique_ptr<harness::Action> action_;
  std::chrono::steady_clock::time_point started_;
  double elapsed_ms_ = 0;
};

}  // namespace scenario_testing
