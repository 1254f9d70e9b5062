// The heads-up display's slide-out on a bare X server and under a window
// manager (openbox, which keeps a window partly on the screen and answers
// the clamped position): in every case the slide ends, the window is
// unmapped as xwininfo sees it, and no timer tick reaches the HUD afterwards.

#include <gtest/gtest.h>
#include <wx/timer.h>

#include <memory>
#include <string>

#include "support/screen_support.h"
#include "support/test_environment.h"
#include "support/window_manager_session.h"
#include "ui/display/hud_fixture.h"
#include "ui/hud.h"

namespace {

using testing_support::ScopedEnv;
using testing_support::WindowManagerSession;
using ui_test::HudTest;

constexpr int kScreenWidth = 1024;

// Counts the timer ticks that reach the HUD, while it lives.
class TickCounter {
 public:
  explicit TickCounter(ui::HUD* hud) : hud_(hud) { hud_->Bind(wxEVT_TIMER, &TickCounter::OnTick, this); }
  ~TickCounter() { hud_->Unbind(wxEVT_TIMER, &TickCounter::OnTick, this); }
  TickCounter(const TickCounter&) = delete;
  TickCounter& operator=(const TickCounter&) = delete;
  int ticks() const { return ticks_; }

 private:
  void OnTick(wxTimerEvent& event) {
    ++ticks_;
    event.Skip();
  }
  ui::HUD* hud_;
  int ticks_ = 0;
};

TEST_F(HudTest, SlideOutEndsHiddenAndIdleWithAndWithoutAWindowManager) {
  struct Case {
    const char* name;
    bool managed;
    bool from_rest;  // else the slide-out turns a slide-in round
  } cases[] = {
      {"bare X, from rest", false, true},
      {"bare X, during the slide-in", false, false},
      {"openbox, from rest", true, true},
      {"openbox, during the slide-in", true, false},
  };
  // A slide of about 1.5 s of real time at its own pace, so the test can
  // act in the middle of a slide-in.
  ScopedEnv real_time("VANTREL_TIME_SCALE", "1");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<WindowManagerSession> manager;
    if (c.managed) {
      manager = std::make_unique<WindowManagerSession>();
      ASSERT_TRUE(manager->ready());
    }
    ui::HUD* hud = MakeHud();
    const int height = hud->GetSize().y;
    auto counter = std::make_unique<TickCounter>(hud);
    if (c.from_rest) {
      ShowResting();
      display_test::Geometry resting;
      ASSERT_TRUE(display_test::WaitUntil([&] {
        resting = display_test::FindWindow("HUD");
        return resting.mapped && resting.y == 0;
      }));
      EXPECT_EQ(resting.x, kScreenWidth - 340);
    } else {
      hud->Show(true);
      ASSERT_TRUE(display_test::WaitUntil([&] { return hud->GetPosition().y > -height + 10; }));
    }

    hud->SlideOut();
    ASSERT_TRUE(display_test::WaitUntil([hud] { return !hud->IsShown(); }, 30000));
    EXPECT_FALSE(hud->IsSliding());
    ASSERT_TRUE(display_test::WaitUntil([] { return !display_test::FindWindow("HUD").mapped; }));
    // Idle once hidden: no slide timer ticks on.
    const int ticks_at_hide = counter->ticks();
    display_test::Pump(300);
    EXPECT_EQ(counter->ticks(), ticks_at_hide);
    EXPECT_FALSE(display_test::FindWindow("HUD").mapped);

    counter.reset();
    hud_->Destroy();
    hud_ = nullptr;
    display_test::Pump(20);
  }
}

}  // namespace
