// The run controller's own cost per plan row. Ours: the controller walks a
// plan of idle rows over the channel to a real Harness (each row: the row
// read, its request built and sent, the idle action's answer taken, the run
// state stored, the next row found), timed from the running state's entry to
// the done state's. The floor: the same idle request sent straight to a
// Harness made by ConnectNewHarness, as often as the plan has rows, one at a
// time, each answer waited for. Both run on the same event loop, pumped the
// same way, with the same log level.
//
// Each run checks itself: the controller's run ends completed without an
// error, having sent one idle request per row (the Harness reports each idle
// action's status once); every bare answer is a successful idle response.
// The project runs one scenario whose timings are stored before the run (the
// idle plan measures nothing), so that its end scores it as a real run's
// does; it is no energy test. A run that does not end within its time is a
// failure, not a wait.
// Goal (release build): within 1.5x of the floor.
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "bench_app.h"
#include "bench_installation.h"
#include "command_line.h"
#include "controller/controller.h"
#include "controller/controller_events.h"
#include "controller/controller_ids.h"
#include "controller/run_owner.h"
#include "core/database/database.h"
#include "core/run_state/run_state.h"
#include "core/tables/project.h"
#include "core/tables/state.h"
#include "protocol/status_event.h"
#include "interleaved_runs.h"
#include "protocol/request_types.h"
#include "protocol/status_event.h"

namespace {

using bench::Check;

constexpr const char* kUsage =
    "usage: controller_row_cost\n"
    "  Times the run controller's own cost per plan row against the bare round trip\n"
    "  through the channel and the Harness; checks that every run completes.\n"
    "  Needs a display (xvfb-run); scripts/bench runs it from the release build.\n";

constexpr int kRows = 300;        // idle rows per plan
constexpr int kPlaceWrites = 50;  // per measure of the bare state write
constexpr double kRunLimitSeconds = 120;

// One scenario of one subscenario and one operation: what the run's end
// scores. Its timings are stored for each iteration by StoreTimings.
constexpr const char* kScenario = R"(
INSERT INTO scenario (scenario_id, subscenario_id, abbr, calibration, energy_cal, opcount, use_overall)
VALUES (1, 0, 'IDLE', 0, 0, 0, 1), (1, 1, 'IDLEsub', 1000, NULL, 1, 0);
INSERT INTO scenario_opid (scenario_id, subscenario_id, opid) VALUES (1, 1, 1000);
)";

void StoreTimings(int project_id) {
  const int iterations = core::Project::GetIterations(project_id);
  Check(iterations > 0, "the project has no iterations");
  for (int iteration = 0; iteration <= iterations; ++iteration) {
    Check(core::ExecuteSql("INSERT INTO measure_performance (project_id, scenario_id, iteration, retry_count, opid, "
                           "measurement) VALUES (?1, 1, ?2, 0, 1000, 500)",
                           {core::SqlArg::Int(project_id), core::SqlArg::Int(iteration)}) == 0,
          "cannot store the scenario's timings");
  }
}

// Replaces the run plan with `rows` idle rows.
void WriteIdlePlan(int rows) {
  Check(core::ExecuteSql("DELETE FROM aggregation") == 0, "cannot clear the run plan");
  for (int id = 1; id <= rows; ++id) {
    Check(core::ExecuteSql("INSERT INTO aggregation (id, type, scenario_id) VALUES (?1, 'idle', 0)",
                           {core::SqlArg::Int(id)}) == 0,
          "cannot write the run plan");
  }
}

// Stands in for the application: times the rows between the running and
// the done state's announcements and counts the idle actions' reports.
class RunClock : public wxEvtHandler {
 public:
  RunClock() {
    Bind(controller::EVT_STATE_CHANGED, [this](controller::StateChangedEvent& event) {
      if (event.GetState() == controller::kRunningStateId && running_at_ == 0.0) running_at_ = Now();
      if (event.GetState() == controller::kDoneStateId) done_at_ = Now();
    });
    Bind(controller::EVT_CONTROLLER_DONE,
         [this](controller::ControllerDoneEvent& event) { result = event.GetResult(); });
    Bind(protocol::EVT_STATUS, [this](protocol::StatusEvent&) { ++statuses; });
  }
  void Reset() {
    running_at_ = done_at_ = 0.0;
    result = statuses = 0;
  }
  double RowSeconds() const { return done_at_ - running_at_; }
  int result = 0;
  int statuses = 0;

 private:
  static double Now() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
  }
  double running_at_ = 0.0;
  double done_at_ = 0.0;
};

// One whole run of the plan by a new controller over a new Harness; the
// seconds its rows took.
double ControllerRun(RunClock* clock) {
  const int project_id = controller::PrepareNewRun("Bench", {"IDLE"});
  Check(project_id > 0, "cannot prepare the run");
  Check(!core::Project::IsEnergyTest(project_id), "the run is an energy test");
  StoreTimings(project_id);
  clock->Reset();
  controller::Controller controller(clock);
  harness::HarnessConnection connection = harness::ConnectNewHarness(&controller, false);
  controller.SetChannel(connection.controller_end.release());
  Check(controller.Init() && controller.Run(), "the controller did not start");
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(kRunLimitSeconds);
  while (clock->result == 0) {
    Check(std::chrono::steady_clock::now() < deadline, "the run did not end within its time");
    ToolkitSession::Pump();
  }
  Check(clock->result == controller::kRunCompleted, "the run did not complete");
  Check(core::Project::GetErrorNumber(project_id) == 0,
        "the run ended with error " + std::to_string(core::Project::GetErrorNumber(project_id)));
  Check(core::RunState::Load().aggregation_id == kRows, "the run did not reach the last row");
  Check(clock->statuses == kRows,
        "the Harness ran " + std::to_string(clock->statuses) + " idle actions for " + std::to_string(kRows) + " rows");
  // As the program ends a run: the next one starts from a clear run state.
  controller::ResetRunState();
  return clock->RowSeconds();
}

// Seconds for `count` writes of the run's place, each durable on its own as
// the row's is: the part of a row's cost that the database's journal sets.
double PlaceWrites(int count) {
  const core::RunState run = core::RunState::Load();
  const double seconds = bench::WallSeconds([&] {
    for (int i = 0; i < count; ++i) {
      Check(run.Save({core::RunState::Key::kAggregationId}) == 0, "cannot write the state");
    }
  });
  Check(core::RunState::Load().aggregation_id == run.aggregation_id, "the state write changed the run's place");
  return seconds;
}

}  // namespace

int main(int argc, char** argv) {
  bench::ReadCommandLine(argc, argv, kUsage);
  ToolkitSession session(argc, argv);
  Check(session.ok(), "the toolkit did not start");
  const BenchInstallation installation("controller-bench");
  WriteIdlePlan(kRows);
  Check(core::ExecuteSql(kScenario) == 0, "cannot write the scenario");

  RunClock clock;
  ResponseCounter counter;
  harness::HarnessConnection bare = harness::ConnectNewHarness(&counter);
  const protocol::MessageData idle(protocol::request::kIdle);

  std::printf("%d idle rows per run, %d pairs after one warm-up pair; times per row\n", kRows, bench::kPairs);
  bench::Pairs pairs = bench::Interleave([&] { return ControllerRun(&clock); },
                                         [&] { return RoundTrips(&counter, bare.controller_end.get(), idle, kRows); });
  bench::ReportRatio("controller row vs bare round trip", pairs, 1.5, "us", 1e6 / kRows);
  // What the rows cost beyond the round trip, next to the one durable write
  // each row must make (the run's place, read back after a restart).
  std::vector<double> writes;
  for (int i = 0; i < bench::kPairs; ++i) writes.push_back(PlaceWrites(kPlaceWrites) / kPlaceWrites);
  std::printf("controller's own cost per row %.3f ms; of it one durable run-state write: median %.3f ms\n",
              1e3 * (pairs.MedianOurs() - pairs.MedianFloor()) / kRows, 1e3 * bench::Median(writes));
  return 0;
}
