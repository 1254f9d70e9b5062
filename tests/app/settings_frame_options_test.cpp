// The settings window's run options: what each control shows and what it
// stores in the global settings rows, read back with the sqlcipher shell.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/tables/project.h"
#include "core/tables/settings.h"
#include "install_power_meter.h"
#include "settings_frame_fixture.h"
#include "support/test_environment.h"

namespace app_test {
namespace {

using app::SettingsFrame;

// Typing goes one way: the field's text is read as a number, the number is stored as it is, and
// only the slider is held to 1 to 49.
TEST_F(SettingsFrameTest, TypedIterationsAreStoredAsReadAndTheSliderKeepsItsRange) {
  struct Case {
    const char* typed;
    int stored;
    int slider;
  };
  // "120" is stored as 120 while the slider stops at 49, and " -3" is stored as -3 with the slider
  // at 1. "12x" counts up to its first non-digit, and text without a leading number counts as 0.
  const Case cases[] = {
      {"7", 7, 7}, {"0", 0, 1}, {"", 0, 1}, {"a", 0, 1}, {"120", 120, 49}, {" -3", -3, 1}, {"49", 49, 49},
      {"12x", 12, 12},
  };
  MakeFrame();
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("typed \"") + c.typed + "\"");
    // Start each case from another value, so that every change is seen.
    IterationsField()->SetValue("5");
    // SetValue raises the text event as typing does, so the window's handler has stored the 5 by
    // now.
    ASSERT_EQ(core::Settings::GetInt("iteration_count"), 5);
    IterationsField()->SetValue(c.typed);
    // Moving the slider must not write its limited value back: after "120" the field still reads
    // "120", not "49".
    EXPECT_EQ(IterationsField()->GetValue(), c.typed);
    EXPECT_EQ(Slider()->GetValue(), c.slider);
    EXPECT_EQ(core::Settings::GetValue("iteration_count"), std::to_string(c.stored));
  }
  // The last case as another reader of the file sees it.
  EXPECT_EQ(GlobalSetting("iteration_count"), "12");
}

TEST_F(SettingsFrameTest, MovingTheSliderWritesTheFieldAndStoresTheCount) {
  MakeFrame();
  // Setting the slider from code raises no slider event, so the one a user's drag would cause is
  // built and sent by hand below.
  Slider()->SetValue(12);
  wxCommandEvent moved(wxEVT_SLIDER, SettingsFrame::kIterationsSliderId);
  moved.SetInt(12);
  moved.SetEventObject(Slider());
  Slider()->GetEventHandler()->ProcessEvent(moved);
  EXPECT_EQ(IterationsField()->GetValue(), "12");
  EXPECT_EQ(GlobalSetting("iteration_count"), "12");
}

// Building the window and loading the settings are separate steps. A new window shows its own
// defaults, and the stored choices appear only with LoadSettings.
TEST_F(SettingsFrameTest, BuildingWritesNothingAndLoadSettingsShowsTheStoredChoices) {
  // The values differ from what a new window shows or from each other in spelling: "TRUE" has to
  // count as on just as "0" counts as off.
  Shell("UPDATE settings SET value = '4' WHERE project_id IS NULL AND name = 'iteration_count';"
        "UPDATE settings SET value = '0' WHERE project_id IS NULL AND name = 'conditioning_run';"
        "UPDATE settings SET value = 'TRUE' WHERE project_id IS NULL AND name = 'process_idle_task';");
  MakeFrame();
  EXPECT_EQ(GlobalSetting("iteration_count"), "4");
  // The new window shows "1" although 4 is stored. Filling the field while building must therefore
  // not run into the code that stores typed text, or the 4 would be lost.
  EXPECT_EQ(frame_->GetIterationsText(), "1");

  frame_->LoadSettings(0);
  EXPECT_EQ(frame_->GetIterationsText(), "4");
  EXPECT_EQ(frame_->GetSliderValue(), 4);
  EXPECT_FALSE(frame_->IsConditioning());
  EXPECT_TRUE(frame_->IsIdleTasks());
  EXPECT_EQ(frame_->GetCheckPicture(SettingsFrame::kConditioningButtonId), frame_->CheckNotSelectedPicture());
  EXPECT_EQ(frame_->GetCheckPicture(SettingsFrame::kIdleTasksButtonId), frame_->CheckSelectedPicture());
  // Loading sets the field and the slider, which depend on each other; the stored count has to
  // come out of that unchanged.
  EXPECT_EQ(GlobalSetting("iteration_count"), "4");
}

TEST_F(SettingsFrameTest, ConditioningAndIdleTaskClicksInvertAndStoreTheChoice) {
  struct Case {
    int id;
    const char* setting;
  };
  const Case cases[] = {{SettingsFrame::kConditioningButtonId, "conditioning_run"},
                        {SettingsFrame::kIdleTasksButtonId, "process_idle_task"}};
  MakeFrame();
  frame_->LoadSettings(0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.setting);
    // The starting choice is read, not assumed. If it is on, the first click must store "0" and
    // the second "1"; if it is off, the other way round.
    const bool before = core::Settings::GetBool(c.setting);
    Click(c.id);
    EXPECT_EQ(GlobalSetting(c.setting), before ? "0" : "1");
    EXPECT_EQ(frame_->GetCheckPicture(c.id),
              before ? frame_->CheckNotSelectedPicture() : frame_->CheckSelectedPicture());
    Click(c.id);
    EXPECT_EQ(GlobalSetting(c.setting), before ? "1" : "0");
  }
}

TEST_F(SettingsFrameTest, TheProjectNameFieldHoldsWhatTheInstallationPathLeavesRoomFor) {
  struct Case {
    size_t path_length;
    int max_length;  // 0: no limit
  };
  // The results fit half of what the path leaves of 220, rounded down and never below 0: a path of
  // 31 gives 189 / 2 = 94, one of 218 gives 1 and one of 219 gives 0.
  const Case cases[] = {{30, 95}, {31, 94}, {1, 109}, {218, 1}, {219, 0}, {220, 0}, {400, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path_length);
    // The slash counts as one character of the path, so one "d" fewer is added.
    testing_support::ScopedEnv dir("BENCHMARK_DIR", "/" + std::string(c.path_length - 1, 'd'));
    EXPECT_EQ(SettingsFrame::GetMaxProjectNameLength(), c.max_length);
  }
  {
    // Without the variable the path counts as empty, which leaves 220 / 2 = 110.
    testing_support::ScopedEnv unset("BENCHMARK_DIR");
    EXPECT_EQ(SettingsFrame::GetMaxProjectNameLength(), 110);
  }
  // A window built below a 30-character path takes 95 characters and no
  // more; characters, not bytes, count.
  {
    // The variable is set only while the window is built. The field still takes 95 characters
    // after this block, so its limit is fixed at construction.
    testing_support::ScopedEnv dir("BENCHMARK_DIR", "/" + std::string(29, 'd'));
    MakeFrame();
  }
  wxTextCtrl* name = nullptr;
  for (wxWindow* child : frame_->GetChildren().front()->GetChildren()) {
    auto* field = dynamic_cast<wxTextCtrl*>(child);
    if (field != nullptr && field->GetId() != SettingsFrame::kIterationsFieldId && field->IsEditable()) name = field;
  }
  ASSERT_NE(name, nullptr);
  name->Clear();
  // This letter takes two bytes in UTF-8, so 95 of them are 190 bytes; a limit counted in bytes
  // would cut the name short.
  name->WriteText(wxString(wxUniChar(0x00E9), 95));
  EXPECT_EQ(frame_->GetProjectName().length(), 95u);
  // The character beyond the limit is dropped, and the name already there stays as it was.
  name->WriteText("x");
  EXPECT_EQ(frame_->GetProjectName(), wxString(wxUniChar(0x00E9), 95));
}

TEST_F(SettingsFrameTest, TheSuggestedProjectNameIsTheFirstFreeNumber) {
  struct Case {
    std::vector<std::string> stored;
    const char* suggested;
  };
  // The second case leaves a gap at 002, which is filled before 004 is considered. In the third, a
  // different case and a trailing space make other names, so Project001 is still free.
  const Case cases[] = {
      {{}, "Project001"},
      {{"Project001", "Project003"}, "Project002"},
      {{"project001", "Project001 "}, "Project001"},  // compared exactly
      {{"Project002"}, "Project001"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.suggested);
    Shell("DELETE FROM project;");
    for (const std::string& name : c.stored) ASSERT_GT(core::CreateProject(name, 1, "", false, false), 0);
    // One window serves all cases, so each LoadSettings has to replace the suggestion left by the
    // case before.
    if (frame_ == nullptr) MakeFrame();
    frame_->LoadSettings(0);
    EXPECT_EQ(frame_->GetProjectName(), c.suggested);
  }
  // Every number taken: the last one tried.
  Shell("DELETE FROM project;"
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 999) "
        "INSERT INTO project (id, name) SELECT i, printf('Project%03d', i) FROM n;");
  frame_->LoadSettings(0);
  // The search ends at 999 and then suggests that name even though a project already has it; the
  // field is not left empty.
  EXPECT_EQ(frame_->GetProjectName(), "Project999");
}

TEST_F(SettingsFrameTest, WithoutAMeterTheEnergyChoiceStaysOffAndNothingIsWritten) {
  // The marker is a value that no choice would store, so any write to the row, even of "0", would
  // show.
  Shell("UPDATE settings SET value = 'unchanged' WHERE project_id IS NULL AND name = 'power_test';");
  MakeFrame();
  frame_->LoadSettings(0);
  EXPECT_FALSE(frame_->IsMeterFound());
  // Two clicks, because a choice that flipped unseen on the first would be back at its start after
  // an even number; the checks run after each one.
  for (int click = 0; click < 2; ++click) {
    Click(SettingsFrame::kEnergyButtonId);
    EXPECT_FALSE(frame_->IsPowerTest());
    EXPECT_EQ(frame_->GetMeterText(), "Power Meter Not Available");
    EXPECT_EQ(frame_->GetCheckPicture(SettingsFrame::kEnergyButtonId), frame_->CheckNotAvailablePicture());
  }
  EXPECT_EQ(GlobalSetting("power_test"), "unchanged");
}

// The energy choice shown is the stored one the next run copies, a meter
// being there to measure with; each click stores the new choice.
TEST_F(SettingsFrameTest, WithAMeterTheEnergyChoiceShownIsTheStoredOneAndEachClickStoresIt) {
  // The meter has to be in the installation before LoadSettings, which is the step that looks for
  // it.
  ASSERT_TRUE(powermeter::InstallPowerMeter(testing_support::BinDir(), installation_->benchmark_dir()).ok());
  MakeFrame();
  frame_->LoadSettings(0);
  ASSERT_TRUE(frame_->IsMeterFound());
  EXPECT_FALSE(frame_->IsPowerTest());
  // Only part of the text is compared, as the line may say more than the meter's name.
  EXPECT_NE(frame_->GetMeterText().Find("Vantrel power meter"), wxNOT_FOUND);
  EXPECT_EQ(frame_->GetCheckPicture(SettingsFrame::kEnergyButtonId), frame_->CheckNotSelectedPicture());
  // Showing the meter stores nothing; the start-up search does.
  EXPECT_EQ(GlobalSetting("power_test"), "0");

  Click(SettingsFrame::kEnergyButtonId);
  EXPECT_TRUE(frame_->IsPowerTest());
  EXPECT_EQ(frame_->GetCheckPicture(SettingsFrame::kEnergyButtonId), frame_->CheckSelectedPicture());
  EXPECT_EQ(GlobalSetting("power_test"), "1");
  Click(SettingsFrame::kEnergyButtonId);
  EXPECT_FALSE(frame_->IsPowerTest());
  EXPECT_EQ(frame_->GetCheckPicture(SettingsFrame::kEnergyButtonId), frame_->CheckNotSelectedPicture());
  EXPECT_EQ(GlobalSetting("power_test"), "0");
}

// Stored choices that changed while the window was hidden (start-up's meter
// search, a run's end putting the settings back to their defaults) show the
// next time it opens; the project name typed stays.
TEST_F(SettingsFrameTest, EachOpeningShowsTheStoredChoicesAndKeepsTheTypedName) {
  ASSERT_TRUE(powermeter::InstallPowerMeter(testing_support::BinDir(), installation_->benchmark_dir()).ok());
  MakeFrame();
  frame_->LoadSettings(0);
  ASSERT_TRUE(frame_->IsMeterFound());
  struct Case {
    const char* what;
    const char* power_test;
    const char* iterations;
    bool conditioning;
  } cases[] = {
      {"energy stored on", "1", "3", false},
      {"a run's end reset them", "0", "1", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The window must be hidden first, so that the Show below really opens it; in the second case
    // it is still open from the first.
    frame_->Hide();
    ASSERT_NE(ProjectNameField(), nullptr);
    ProjectNameField()->ChangeValue("Evening");
    // The settings are written behind the window's back, so it can learn of them only by reading
    // them again when it opens.
    ASSERT_EQ(core::Settings::SetValue("power_test", c.power_test), 0);
    ASSERT_EQ(core::Settings::SetValue("iteration_count", c.iterations), 0);
    ASSERT_EQ(core::Settings::SetBool("conditioning_run", c.conditioning), 0);
    frame_->Show();
    EXPECT_EQ(frame_->IsPowerTest(), std::string(c.power_test) == "1");
    EXPECT_EQ(frame_->GetCheckPicture(SettingsFrame::kEnergyButtonId), std::string(c.power_test) == "1"
                                                                           ? frame_->CheckSelectedPicture()
                                                                           : frame_->CheckNotSelectedPicture());
    EXPECT_EQ(frame_->GetIterationsText(), c.iterations);
    EXPECT_EQ(frame_->IsConditioning(), c.conditioning);
    EXPECT_EQ(frame_->GetProjectName(), "Evening");
    // Opening only reads: showing the energy choice must not store it anew.
    EXPECT_EQ(GlobalSetting("power_test"), c.power_test);
  }
}

TEST_F(SettingsFrameTest, ACloseRequestHidesTheWindowAndKeepsIt) {
  MakeFrame();
  frame_->Show();
  // Close returns false because the request is vetoed. The window is hidden and not destroyed, so
  // frame_ stays valid for the calls below and for the fixture's TearDown.
  EXPECT_FALSE(frame_->Close(false));
  EXPECT_FALSE(frame_->IsShown());
  // Still usable: the application shows it again later.
  frame_->LoadSettings(0);
  EXPECT_EQ(frame_->GetProjectName(), "Project001");
}

TEST_F(SettingsFrameTest, DraggingMovesTheWindowWithThePressedPointUnderTheCursor) {
  MakeFrame();
  frame_->Move(100, 80);
  frame_->Show();
  // The window manager carries out a move in its own time, so the start position is awaited before
  // anything is measured from it.
  ASSERT_TRUE(harness_test::RunUntil([this] { return frame_->GetScreenPosition() == wxPoint(100, 80); }));
  // The client area's origin is the reference, since mouse positions are given relative to it and
  // a frame's border may set it off from the window's corner.
  const wxPoint client_origin = frame_->ClientToScreen(wxPoint(0, 0));
  auto send = [this](wxEventType type, int x, int y) {
    wxMouseEvent mouse(type);
    mouse.SetPosition(wxPoint(x, y));
    mouse.SetEventObject(frame_);
    frame_->GetEventHandler()->ProcessEvent(mouse);
  };
  // The press at (40, 30) and the motion to (70, 50) differ by (30, 20), which is how far the
  // window has to move. Afterwards the pointer is over client point (40, 30) again.
  send(wxEVT_LEFT_DOWN, 40, 30);
  send(wxEVT_MOTION, 70, 50);
  ASSERT_TRUE(harness_test::RunUntil([&] { return frame_->ClientToScreen(wxPoint(0, 0)) == client_origin + wxPoint(30, 20); }));
  // Let go where the motion left the pointer: on the client as it stands
  // now, the point pressed.
  send(wxEVT_LEFT_UP, 40, 30);
  // A capture kept after the release would go on sending all mouse input to this window.
  EXPECT_FALSE(frame_->HasCapture());
  // After the release the mouse moves the window no more.
  send(wxEVT_MOTION, 200, 200);
  // A wrong move would also arrive late, so the test waits before it compares; checked at once,
  // the old position could hide it.
  harness_test::RunFor(50);
  EXPECT_EQ(frame_->ClientToScreen(wxPoint(0, 0)), client_origin + wxPoint(30, 20));
}

}  // namespace
}  // namespace app_test
