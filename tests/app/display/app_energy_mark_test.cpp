// The energy mark, the settings window's Measure Energy box and the next
// run agree once a run has ended, with a power meter in the installation:
// the real program on the test's own display, on a bare X server and under
// a window manager (openbox), driven with real X events (xdotool) from the
// Run button through the run's end (the plan without its reboot, so that
// the process that started the run ends it) to the next run, whose project
// row the sqlcipher shell reads. A fresh start with a meter measures energy
// and so does the run made after a run's end, whatever the finished run
// was set to; the mark tells what the Run button does next. The mark and
// the box are read off the screen with xwd: the mark's green beside the
// overall energy rating, the box's blue tick.

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "install_power_meter.h"
#include "program_road_fixture.h"
#include "support/process.h"
#include "support/screen_support.h"

namespace app_test {
namespace {

using testing_support::BinDir;
using testing_support::RunProcess;
using testing_support::ScopedEnv;

// The result window's and the settings window's title on the test installation.
constexpr const char* kBenchmarkTitle = "Vantrel 25";
// The Measure Energy box in the settings window's client area.
constexpr int kEnergyBoxX = 386, kEnergyBoxY = 400, kEnergyBoxWidth = 56, kEnergyBoxHeight = 30;
// Where the mark stands in the main window: right of "Energy", left of the chart.
constexpr int kMarkLeft = 270, kMarkTop = 290, kMarkRight = 538, kMarkBottom = 332;
// The mark's text and its ticked round picture; the box's tick and frame.
const display_test::Rgb kMarkText{74, 208, 154};
const display_test::Rgb kMarkPicture{46, 160, 67};
const display_test::Rgb kTicked{97, 185, 249};
const display_test::Rgb kUnticked{58, 58, 58};
const display_test::Rgb kWhite{255, 255, 255};

// One road: the server, and whether the user unticks Measure Energy before
// the first run.
struct Road {
  bool under_openbox;
  bool unticked_before_the_run;
  const char* name;
};

bool UnderOpenbox(const Road& road) { return road.under_openbox; }

// How many points of the rectangle (the window `id`'s client area) show
// each of `colours`, within a small tolerance; empty when the screen could
// not be read (a window that changes meanwhile may spoil a dump: the next
// look decides).
std::vector<int> CountColours(const std::string& id, int left, int top, int right, int bottom,
                              const std::vector<display_test::Rgb>& colours) {
  const display_test::Geometry window = Place(id);
  testing_support::TempDir dir;
  const std::string file = dir.File("screen.xwd");
  if (RunProcess({"xwd", "-root", "-silent", "-out", file}).exit_code != 0) return {};
  std::vector<std::string> argv = {"python3", testing_support::SourceDir() + "/tests/support/xwd_pixels.py", file};
  for (int y = top; y < bottom; ++y) {
    for (int x = left; x < right; ++x) {
      argv.push_back(std::to_string(window.x + x) + "," + std::to_string(window.y + y));
    }
  }
  const testing_support::ProcessResult read = RunProcess(argv);
  std::istringstream in(read.output);
  int width = 0, height = 0;
  if (read.exit_code != 0 || !(in >> width >> height)) return {};
  std::vector<int> counts(colours.size(), 0);
  for (display_test::Rgb seen; in >> seen.r >> seen.g >> seen.b;) {
    for (size_t i = 0; i < colours.size(); ++i) counts[i] += seen.Near(colours[i], 24) ? 1 : 0;
  }
  return counts;
}

// Whether the main window `id` shows the energy mark: its text and picture.
bool MarkShown(const std::string& id) {
  const std::vector<int> counts =
      CountColours(id, kMarkLeft, kMarkTop, kMarkRight, kMarkBottom, {kMarkText, kMarkPicture});
  return !counts.empty() && counts[0] > 0 && counts[1] > 20;
}

// Whether the main window `id` shows none of the mark, where it has drawn
// its white face (a window not drawn yet shows no mark either).
bool MarkHidden(const std::string& id) {
  const std::vector<int> counts =
      CountColours(id, kMarkLeft, kMarkTop, kMarkRight, kMarkBottom, {kMarkText, kMarkPicture, kWhite});
  const int area = (kMarkRight - kMarkLeft) * (kMarkBottom - kMarkTop);
  return !counts.empty() && counts[0] == 0 && counts[1] == 0 && counts[2] > area / 2;
}

// Whether the settings window `id` shows the box ticked (or unticked, `ticked` false).
bool EnergyBoxShows(const std::string& id, bool ticked) {
  const std::vector<int> counts = CountColours(id, kEnergyBoxX, kEnergyBoxY, kEnergyBoxX + kEnergyBoxWidth,
                                               kEnergyBoxY + kEnergyBoxHeight, {kTicked, kUnticked});
  if (counts.empty()) return false;
  return ticked ? counts[0] > 20 : counts[0] == 0 && counts[1] > 20;
}

class EnergyMarkRoadTest : public ProgramRoadTest<Road> {
 protected:
  void SetUp() override {
    ProgramRoadTest<Road>::SetUp();
    ASSERT_TRUE(powermeter::InstallPowerMeter(BinDir(), installation_.benchmark_dir()).ok());
    LeaveOutTheReboot();
  }

  std::string Query(const std::string& sql) { return installation_.Sqlcipher(sql).output; }

  // The screen for a person, named after the road and the moment.
  void Keep(const std::string& moment) { KeepScreen(std::string("energy-") + GetParam().name + "-" + moment); }

  // The settings window opened from the main window `main_window`; empty
  // when it never came (`except`: the result window, of the same title).
  std::string OpenSettings(const std::string& main_window, const std::string& except) {
    if (!ClickInWindow(main_window, kSettingsButtonX, kSettingsButtonY)) return std::string();
    ParkPointer();
    const std::string settings = WaitForWindowNamed(Escaped(kBenchmarkTitle), except);
    if (!settings.empty()) WaitFor([&] { return WindowDrawn(settings); });
    return settings;
  }

  // Escape takes the user from the settings window `settings` back to the
  // main window; false when it did not.
  bool BackFromSettings(const std::string& settings) {
    if (!FocusWindow(settings)) return false;
    RunProcess({"xdotool", "key", "Escape"});
    return WaitFor([&] { return Gone(settings); }) && WaitFor([&] { return Shown(kMainWindowTitle); });
  }

  // A click on the Measure Energy box of the settings window `settings`,
  // until it shows `ticked`.
  bool ClickEnergyBox(const std::string& settings, bool ticked) {
    if (!ClickInWindow(settings, kEnergyBoxX + kEnergyBoxWidth / 2, kEnergyBoxY + kEnergyBoxHeight / 2)) return false;
    ParkPointer();
    return WaitFor([&] { return EnergyBoxShows(settings, ticked); });
  }

  // The project rows: "id|energy_test|its power_test|whether it names the meter's library" a line.
  std::string Projects() {
    return Query(
        "SELECT p.id, p.energy_test, s.value, l.value LIKE '%VantrelPowerMeter.so' FROM project p "
        "JOIN settings s ON s.project_id = p.id AND s.name = 'power_test' "
        "JOIN settings l ON l.project_id = p.id AND l.name = 'power_meter_library' ORDER BY p.id;");
  }
};

TEST_P(EnergyMarkRoadTest, TheMarkTheSettingsAndTheNextRunAgreeAfterARunsEnd) {
  BackgroundProcess program({BinDir() + "/Vantrel25"}, installation_.dir() + "/program.err");
  std::string main_window = WaitForWindow(kMainWindowTitle, LoadScaled(60000));
  ASSERT_FALSE(main_window.empty());
  ASSERT_TRUE(WaitFor([&] { return ButtonsDrawn(main_window); })) << "the main window drew no buttons";
  // A fresh start with a meter measures energy, and says so.
  EXPECT_TRUE(WaitFor([&] { return MarkShown(main_window); })) << "a fresh start with a meter shows no mark";
  Keep("1-start");
  if (GetParam().unticked_before_the_run) {
    const std::string settings = OpenSettings(main_window, "");
    ASSERT_FALSE(settings.empty()) << "the settings window never came";
    // On a busy machine a window that has begun to draw may not have drawn
    // the box yet.
    EXPECT_TRUE(WaitFor([&] { return EnergyBoxShows(settings, true); }))
        << "a fresh start with a meter shows the box unticked";
    ASSERT_TRUE(ClickEnergyBox(settings, false)) << "the click did not untick Measure Energy";
    Keep("2-unticked");
    ASSERT_TRUE(BackFromSettings(settings)) << "Escape did not go back to the main window";
    EXPECT_TRUE(WaitFor([&] { return MarkHidden(main_window); })) << "the mark stayed with energy unticked";
  }

  ASSERT_TRUE(ClickInWindow(main_window, kRunButtonX, kRunButtonY));
  ParkPointer();
  main_window = AwaitRunEnd(main_window);
  ASSERT_FALSE(main_window.empty()) << "the first run never ended: " << run_end_missed_ << "\n"
                                    << testing_support::ReadTextFile(installation_.dir() + "/program.err");
  const std::string first_run = GetParam().unticked_before_the_run ? "1|0|0|1" : "1|1|1|1";
  ASSERT_EQ(first_run + "\n", Projects());

  // After the end the next run measures energy as a fresh start's does:
  // the mark and the box say so.
  EXPECT_TRUE(WaitFor([&] { return MarkShown(main_window); })) << "after the run's end the mark is not shown";
  Keep("3-run-ended");
  std::string settings = OpenSettings(main_window, "");
  ASSERT_FALSE(settings.empty()) << "the settings window never came";
  EXPECT_TRUE(WaitFor([&] { return EnergyBoxShows(settings, true); }))
      << "after the run's end the settings window shows Measure Energy unticked";
  Keep("4-settings-after-the-run");
  if (!GetParam().unticked_before_the_run) {
    // Unticked now, the mark goes: it tells the next run's choice, not the
    // finished run's. Ticked again, it comes back.
    ASSERT_TRUE(ClickEnergyBox(settings, false)) << "the click did not untick Measure Energy";
    ASSERT_TRUE(BackFromSettings(settings)) << "Escape did not go back to the main window";
    EXPECT_TRUE(WaitFor([&] { return MarkHidden(main_window); }))
        << "the mark stayed with energy unticked after the run's end";
    Keep("5-unticked-after-the-run");
    settings = OpenSettings(main_window, "");
    ASSERT_FALSE(settings.empty()) << "the settings window never came again";
    ASSERT_TRUE(ClickEnergyBox(settings, true)) << "the click did not tick Measure Energy";
  }
  ASSERT_TRUE(BackFromSettings(settings)) << "Escape did not go back to the main window";
  EXPECT_TRUE(WaitFor([&] { return MarkShown(main_window); })) << "back from the settings the mark is not shown";
  Keep("6-back-from-settings");

  // The next run, from the Run button, measures energy with the meter.
  ASSERT_TRUE(ClickInWindow(main_window, kRunButtonX, kRunButtonY));
  ParkPointer();
  main_window = AwaitRunEnd(main_window);
  ASSERT_FALSE(main_window.empty()) << "the next run never ended: " << run_end_missed_ << "\n"
                                    << testing_support::ReadTextFile(installation_.dir() + "/program.err");
  EXPECT_EQ(first_run + "\n2|1|1|1\n", Projects());
  Keep("7-next-run-ended");

  // The exit button ends the program.
  ASSERT_TRUE(ClickInWindow(main_window, kExitButtonX, kExitButtonY));
  EXPECT_EQ(0, program.WaitForExit(LoadScaled(60000)));
}

INSTANTIATE_TEST_SUITE_P(BareAndManaged, EnergyMarkRoadTest,
                         ::testing::Values(Road{false, false, "OnABareServerKeptOn"},
                                           Road{false, true, "OnABareServerUntickedBeforeTheRun"},
                                           Road{true, false, "UnderOpenboxKeptOn"},
                                           Road{true, true, "UnderOpenboxUntickedBeforeTheRun"}),
                         [](const ::testing::TestParamInfo<Road>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace app_test
