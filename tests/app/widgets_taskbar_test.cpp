// The tray icon: which picture and tooltip it shows through the run's
// states, its menu, and where the menu's command goes. The test server has
// no notification area, so the icon is never embedded; the operations must
// still work.

#include <gtest/gtest.h>
#include <wx/menu.h>

#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

#include "app/widgets/icon_resources.h"
#include "app/widgets/taskbar.h"
#include "support/test_installation.h"
#include "tools/installation_pictures.h"
#include "widgets_support.h"

namespace {

// Records what the toolkit is asked to show, then lets it show it.
class RecordingTaskbar : public app::Taskbar {
 public:
  RecordingTaskbar() : app::Taskbar(nullptr) {}
  struct Shown {
    int icon_width;
    std::string tooltip;
  };
  // One entry for each SetIcon call, oldest first. Nothing clears it, so a test that counts
  // entries needs a fresh taskbar.
  std::vector<Shown> shown;

  // The tests see what the taskbar's state methods show because those calls arrive at this
  // override. The entry is made before the call is passed on, so it is kept whatever the real
  // SetIcon returns.
  bool SetIcon(const wxBitmapBundle& icon, const wxString& tooltip) override {
    shown.push_back({icon.GetDefaultSize().x, tooltip.utf8_string()});
    return app::Taskbar::SetIcon(icon, tooltip);
  }
};

// The colour is the same for each icon made here; only the width tells two of them apart.
wxIcon IconOfWidth(int width) {
  wxIcon icon;
  icon.CopyFromBitmap(wxBitmap(widgets_test::Solid(width, width, {0, 120, 200, 255})));
  return icon;
}

// These two must differ: the recorder keeps only a picture's width, so 16 or 24 is how a test
// knows which picture was shown.
constexpr int kNormalWidth = 16;
constexpr int kRunWidth = 24;

enum Step { kIdle, kRunning, kTooltipA, kTooltipB };

TEST(TaskbarTest, PictureAndTooltipFollowTheRun) {
  widgets_test::AssertionsFail assertions_fail;
  // The expected values describe the last showing and the state after all steps, not what was
  // shown in between.
  struct Case {
    const char* what;
    std::vector<Step> steps;
    int icon_width;
    const char* tooltip;
    bool running;
  };
  // In the fourth case four steps must give four showings. The last one is 16 wide and says
  // "Stopping", because the second tooltip replaced "Running" while the run was still on.
  const Case cases[] = {
      {"running before any tooltip", {kRunning}, kRunWidth, "", true},
      {"tooltip during a run keeps the run picture", {kRunning, kTooltipA}, kRunWidth, "Running", true},
      {"tooltip while idle keeps the normal picture", {kTooltipA}, kNormalWidth, "Running", false},
      {"idle after a run shows the stored tooltip", {kTooltipA, kRunning, kTooltipB, kIdle}, kNormalWidth,
       "Stopping", false},
      {"running again", {kRunning, kIdle, kRunning}, kRunWidth, "", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RecordingTaskbar taskbar;
    // Both pictures have to be set before the steps, since a taskbar without pictures shows
    // nothing and the count below would fail.
    taskbar.SetNormalIcon(IconOfWidth(kNormalWidth));
    taskbar.SetRunIcon(IconOfWidth(kRunWidth));
    EXPECT_TRUE(taskbar.shown.empty()) << "storing a picture shows nothing";
    for (Step step : c.steps) {
      switch (step) {
        case kIdle: taskbar.SetIdle(); break;
        case kRunning: taskbar.SetRunning(); break;
        case kTooltipA: taskbar.SetTooltip("Running"); break;
        case kTooltipB: taskbar.SetTooltip("Stopping"); break;
      }
    }
    // Each step shows the icon exactly once. This has to be an ASSERT, as back() on an empty
    // vector is undefined.
    ASSERT_EQ(taskbar.shown.size(), c.steps.size());
    EXPECT_EQ(taskbar.shown.back().icon_width, c.icon_width);
    EXPECT_EQ(taskbar.shown.back().tooltip, c.tooltip);
    EXPECT_EQ(taskbar.IsRunning(), c.running);
    taskbar.RemoveIcon();
  }
}

TEST(TaskbarTest, StopIsEnabledOnlyWhileRunning) {
  // Declared before the taskbar and so destroyed after it, which means assertions raised while the
  // taskbar is torn down are caught too.
  widgets_test::AssertionsFail assertions_fail;
  RecordingTaskbar taskbar;
  taskbar.SetNormalIcon(IconOfWidth(kNormalWidth));
  taskbar.SetRunIcon(IconOfWidth(kRunWidth));
  // The second idle pass checks that Stop is disabled again after a run, not only before the first
  // one.
  for (bool running : {false, true, false}) {
    SCOPED_TRACE(running ? "running" : "idle");
    if (running) {
      taskbar.SetRunning();
    } else {
      taskbar.SetIdle();
    }
    // The caller owns the returned menu. The toolkit would delete it after a popup, but here the
    // test has to.
    std::unique_ptr<wxMenu> menu(taskbar.CreatePopupMenu());
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(menu->GetMenuItemCount(), 1u);
    const wxMenuItem* item = menu->FindItemByPosition(0);
    EXPECT_EQ(item->GetId(), app::Taskbar::kStopId);
    EXPECT_EQ(item->GetItemLabel(), "&Stop");
    EXPECT_EQ(item->GetHelp(), "");
    EXPECT_EQ(item->GetKind(), wxITEM_NORMAL);
    EXPECT_EQ(item->IsEnabled(), running);
  }
  taskbar.RemoveIcon();
}

// Nothing on the icon takes the menu command: the toolkit hands it on to
// the application object, which stops the run.
TEST(TaskbarTest, StopCommandReachesTheApplication) {
  widgets_test::AssertionsFail assertions_fail;
  RecordingTaskbar taskbar;
  int stops = 0;
  // Kept in a variable because Unbind finds a functor by its address; a second, identical lambda
  // would not match.
  auto on_stop = [&stops](wxCommandEvent&) { ++stops; };
  wxTheApp->Bind(wxEVT_MENU, on_stop, app::Taskbar::kStopId);
  wxCommandEvent command(wxEVT_MENU, app::Taskbar::kStopId);
  // ProcessEvent handles the command before it returns, so the count is final without running the
  // event loop.
  taskbar.ProcessEvent(command);
  // The application object outlives this test, and a handler left bound would write to a dead
  // counter.
  wxTheApp->Unbind(wxEVT_MENU, on_stop, app::Taskbar::kStopId);
  EXPECT_EQ(stops, 1);
}

TEST(TaskbarTest, MissingPicturesShowNothingAndKeepState) {
  widgets_test::AssertionsFail assertions_fail;
  RecordingTaskbar taskbar;
  // No picture has been set, yet the running flag and the tooltip must still be stored.
  taskbar.SetRunning();
  taskbar.SetTooltip("Running");
  EXPECT_TRUE(taskbar.shown.empty());
  EXPECT_TRUE(taskbar.IsRunning());
  EXPECT_EQ(taskbar.GetTooltip(), "Running");
}

TEST(IconResourcesTest, ReadFromTheInstallationsPictures) {
  widgets_test::AssertionsFail assertions_fail;
  testing_support::TestInstallation installation;
  // The loads below take only a name, so the picture files must exist before the first of them.
  ASSERT_TRUE(install::MakeInstallationPictures(installation.benchmark_dir()).ok());
  const wxIcon program = app::LoadIconResource("ZELKO_ICON");
  const wxIcon run = app::LoadIconResource("ZELKO_RUN_ICON");
  ASSERT_TRUE(program.IsOk());
  ASSERT_TRUE(run.IsOk());
  EXPECT_EQ(program.GetWidth(), 64);
  EXPECT_EQ(run.GetHeight(), 64);
  // Two different pictures: the centre's ring colour differs.
  wxBitmap program_bitmap, run_bitmap;
  // An icon gives no access to its pixels, hence the way through a bitmap to an image.
  program_bitmap.CopyFromIcon(program);
  run_bitmap.CopyFromIcon(run);
  EXPECT_FALSE(widgets_test::PixelOf(program_bitmap.ConvertToImage(), 8, 32) ==
               widgets_test::PixelOf(run_bitmap.ConvertToImage(), 8, 32));
  EXPECT_FALSE(app::LoadIconResource("OTHER_ICON").IsOk());
  ::unlink((installation.benchmark_dir() + "/Images/zelko-run-icon.png").c_str());
  // The same name loaded before the file was deleted, so a failure here shows that each call reads
  // the file again instead of reusing an earlier icon.
  EXPECT_FALSE(app::LoadIconResource("ZELKO_RUN_ICON").IsOk());
}

}  // namespace
