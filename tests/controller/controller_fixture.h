#pragma once
// A controller over a scripted harness, on a fresh installation whose run
// plan and project the test writes.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "controller/controller.h"
#include "controller/controller_events.h"
#include "controller/controller_ids.h"
#include "controller/run_owner.h"
#include "controller/state_support.h"
#include "core/database/database.h"
#include "core/run_state/run_state.h"
#include "core/tables/project.h"
#include "core/tables/settings.h"
#include "core/tables/state.h"
#include "harness/event_loop.h"
#include "platform/registry.h"
#include "protocol/request_types.h"
#include "protocol/status_event.h"
#include "scripted_harness.h"
#include "support/test_installation.h"
#include "system/registry_values.h"
#include "test_environment.h"
#include "tools/installation_builder.h"

namespace controller_test {

// Stands in for the application: keeps what the controller tells it.
class OwnerRecorder : public wxEvtHandler {
 public:
  OwnerRecorder() {
    Bind(controller::EVT_STATE_CHANGED, [this](controller::StateChangedEvent& e) { states.push_back(e.GetState()); });
    Bind(controller::EVT_CONTROLLER_DONE, [this](controller::ControllerDoneEvent& e) { done.push_back(e.GetResult()); });
    Bind(protocol::EVT_STATUS, [this](protocol::StatusEvent& e) { statuses.push_back(e); });
  }
  std::vector<int> states;
  std::vector<int> done;
  std::vector<protocol::StatusEvent> statuses;
};

// One plan row: (type, scenario id).
using PlanRow = std::pair<std::string, int>;

class ControllerTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Replaces the run plan (ids from 1 up) and prepares project 1 as a new
  // run with the given settings on top of the defaults.
  void WritePlan(const std::vector<PlanRow>& rows);
  void PrepareProject(const std::vector<std::pair<std::string, std::string>>& settings = {});
  // Timings of every operation of project 1's scenario in each iteration.
  void StoreTimings(int milliseconds);
  // Init and Run; the handshake runs in the event loop.
  void Start();
  // A fresh installation and controller for the next case of a table.
  void Restart();
  // Runs the event loop until the owner saw the run end (or time is up).
  bool RunToEnd(int timeout_ms = 10000);
  void Pump(int ms = 50);

  int ErrorNumber();
  std::string ErrorMessage();
  // Request types the harness received, without the handshake.
  std::vector<int> PlanRequests();
  int RowOf(const std::string& type, int nth = 0);

  std::unique_ptr<testing_support::TestInstallation> installation_;
  OwnerRecorder owner_;
  TestEnvironment* environment_ = nullptr;  // owned by the controller
  std::unique_ptr<controller::Controller> controller_;
  ScriptedHarness harness_;
  std::vector<PlanRow> plan_;
};


inline void ControllerTest::SetUp() {
  installation_ = std::make_unique<testing_support::TestInstallation>();
  ASSERT_TRUE(install::AddScenarios(testing_support::SourceDir() + "/install", installation_->benchmark_dir()).ok());
  ASSERT_EQ(0, installation_->OpenDatabase());
  // The key the scenario requests write their values below.
  platform::Registry registry;
  ASSERT_TRUE(platform::Registry::OpenDefault(&registry).ok());
  if (!registry.KeyExists(sys::ComponentKey())) {
    ASSERT_TRUE(registry.CreateKey(sys::ComponentKey()).ok());
  }
  auto environment = std::make_unique<TestEnvironment>();
  environment_ = environment.get();
  controller_ = std::make_unique<controller::Controller>(&owner_, std::move(environment));
  controller_->SetChannel(harness_.MakeChannel(controller_.get()));
}

inline void ControllerTest::TearDown() {
  controller_.reset();
  // Events still queued for the controller must not outlive it.
  wxTheApp->ProcessPendingEvents();
  installation_.reset();
}

inline void ControllerTest::WritePlan(const std::vector<PlanRow>& rows) {
  plan_ = rows;
  ASSERT_EQ(0, core::ExecuteSql("DELETE FROM aggregation"));
  for (size_t i = 0; i < rows.size(); ++i) {
    ASSERT_EQ(0, core::ExecuteSql("INSERT INTO aggregation (id, type, scenario_id) VALUES (?1, ?2, ?3)",
                                  {core::SqlArg::Int(static_cast<long long>(i + 1)), core::SqlArg::Text(rows[i].first),
                                   core::SqlArg::Int(rows[i].second)}));
  }
}

inline void ControllerTest::PrepareProject(const std::vector<std::pair<std::string, std::string>>& settings) {
  for (const auto& setting : settings) ASSERT_EQ(0, core::Settings::SetValue(setting.first, setting.second));
  // Each test has a database of its own: project ids start again.
  core::Project::ForgetIdBase();
  ASSERT_EQ(1, controller::PrepareNewRun("Test project", {"CMP"}));
  StoreTimings(1000);
}

inline void ControllerTest::StoreTimings(int milliseconds) {
  // What the scenario's scripts would have recorded: the done state scores
  // the run from these, and a run without a score fails.
  for (int iteration = 1; iteration <= std::max(1, core::Project::GetIterations(1)); ++iteration) {
    for (int opid : {101, 102, 103}) {
      ASSERT_EQ(0, core::ExecuteSql("INSERT INTO measure_performance (project_id, scenario_id, iteration, "
                                    "retry_count, opid, measurement) VALUES (1, 1, ?1, 0, ?2, ?3)",
                                    {core::SqlArg::Int(iteration), core::SqlArg::Int(opid),
                                     core::SqlArg::Int(milliseconds)}));
    }
  }
}

inline void ControllerTest::Start() {
  ASSERT_TRUE(controller_->Init());
  ASSERT_TRUE(controller_->Run());
}

inline void ControllerTest::Restart() {
  TearDown();
  harness_.requests.clear();
  harness_.SetScript(nullptr);
  owner_.done.clear();
  owner_.states.clear();
  SetUp();
}

inline bool ControllerTest::RunToEnd(int timeout_ms) {
  return harness_test::RunUntil([this] { return !owner_.done.empty(); }, timeout_ms);
}

inline void ControllerTest::Pump(int ms) { harness_test::RunFor(ms); }

inline int ControllerTest::ErrorNumber() { return core::Project::GetErrorNumber(1); }
inline std::string ControllerTest::ErrorMessage() { return core::Project::GetErrorMessage(1); }

inline std::vector<int> ControllerTest::PlanRequests() {
  std::vector<int> types;
  for (const MessageData& record : harness_.requests) {
    if (record.GetType() != protocol::request::kSettings) types.push_back(record.GetType());
  }
  return types;
}

inline int ControllerTest::RowOf(const std::string& type, int nth) {
  for (size_t i = 0; i < plan_.size(); ++i) {
    if (plan_[i].first == type && nth-- == 0) return static_cast<int>(i + 1);
  }
  return 0;
}

}  // namespace controller_test
