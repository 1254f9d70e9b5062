// What the heads-up display shows of a run: the run state at its start, then
// each status event of the run controller, on the test's own X screen.

#include "harness/hud_feed.h"

#include <gtest/gtest.h>

#include "core/database/database.h"
#include "core/database/sql_text.h"
#include "core/run_state/run_state.h"
#include "protocol/status_event.h"
#include "ui/display/hud_fixture.h"

namespace {

using ui_test::HudTest;

// The HUD calls get no RunState, so what they show of progress, iteration and retries has to be
// saved to the database first.
TEST_F(HudTest, RunStateAndStatusEventsFeedTheDisplay) {
  using Key = core::RunState::Key;
  core::RunState run;
  run.project_id = 3;
  // Stored as a fraction but shown in thousandths: 0.25 becomes 250 on the display.
  run.project_progress = 0.25;
  run.current_iteration = 2;
  run.retry_count = 0;
  ASSERT_EQ(0, run.Save({Key::kProjectId, Key::kProjectProgress, Key::kCurrentIteration, Key::kRetryCount}));
  // Supplies the total in "2/4". The value 4 differs from the default 1, so falling back to the
  // default would show as "2/1".
  ASSERT_EQ(core::ExecuteSql(core::WithTable("INSERT INTO '%s' (project_id, name, value, defvalue) "
                                             "VALUES (3, 'iteration_count', '4', '1')",
                                             "settings")),
            0);
  ui::HUD* hud = MakeHud();
  harness::ShowRunStart(hud, "My project");
  EXPECT_TRUE(hud->IsShown());
  EXPECT_EQ(hud->GetProject(), "My project");
  // Before the first event the scenario is a single space, not an empty string.
  EXPECT_EQ(hud->GetScenario(), " ");
  EXPECT_EQ(hud->GetProgress(), 250);
  EXPECT_EQ(hud->GetStatusValue(), "Starting test...");
  EXPECT_EQ(hud->GetIteration(), "2/4");

  struct Case {
    int retries;
    const char* shown;
  } cases[] = {{0, "Compression"}, {1, "Compression (1 retry)"}, {3, "Compression (3 retries)"}};
  for (const Case& c : cases) {
    run.retry_count = c.retries;
    // The event carries no retry count, so each case must be saved before ShowStatusEvent looks it
    // up for project 3.
    ASSERT_EQ(0, run.Save({Key::kRetryCount}));
    protocol::StatusEvent event;
    event.SetScenario("Compression");
    event.SetBattery(0.5, true);
    harness::ShowStatusEvent(hud, event, 3);
    EXPECT_EQ(hud->GetScenario(), c.shown);
    EXPECT_EQ(hud->GetStatusValue(), "Starting test...");  // not in the event: unchanged
  }
  protocol::StatusEvent progress;
  // An event's progress is already in thousandths and is shown unscaled, unlike the saved fraction
  // above.
  progress.SetProgress(640);
  progress.SetStatusMessage("Running");
  run.current_iteration = 3;
  ASSERT_EQ(0, run.Save({Key::kCurrentIteration}));
  harness::ShowStatusEvent(hud, progress, 3);
  EXPECT_EQ(hud->GetProgress(), 640);
  EXPECT_EQ(hud->GetStatusValue(), "Running");
  EXPECT_EQ(hud->GetIteration(), "3/4");
}

TEST(HudFeedTest, RetrySuffixes) {
  // A negative count is treated like zero and adds no suffix.
  EXPECT_EQ("Compression", harness::ScenarioWithRetries("Compression", -1));
  EXPECT_EQ("Compression", harness::ScenarioWithRetries("Compression", 0));
  EXPECT_EQ("Compression (1 retry)", harness::ScenarioWithRetries("Compression", 1));
  EXPECT_EQ("Compression (2 retries)", harness::ScenarioWithRetries("Compression", 2));
}

}  // namespace
