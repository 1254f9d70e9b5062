// A window dragged by its face on a server of its own, its place read back
// from the server: where the drag leaves it when the motions that took the
// pointer to the release never reached the window (a busy machine), and when
// the mouse is taken away mid-drag.

#include <gtest/gtest.h>
#include <wx/frame.h>

#include <string>
#include <vector>

#include "app/widgets/face_drag.h"
#include "app/widgets_support.h"
#include "ui/frame_place.h"

namespace {

enum class Ending { kReleased, kMouseTakenAway };

struct DragCase {
  const char* name;
  std::vector<wxPoint> motions;  // in the client area, after the press at kPressed
  Ending ending;
  wxPoint released_at;  // in the client area, where the release happened
  wxPoint moved_by;     // how far the frame must have moved
};

const wxPoint kStart{100, 100};
const wxPoint kPressed{20, 20};

// The events handed over are the program's own (no server event is being
// handled), so their places are read on the client's corner as it stands.
wxMouseEvent MouseAt(wxEventType type, wxFrame* frame, const wxPoint& client_point) {
  wxMouseEvent event(type);
  event.SetEventObject(frame);
  event.SetPosition(client_point);
  return event;
}

const DragCase kCases[] = {
    // The release is the only word of where the pointer went.
    {"NoMotionCame", {}, Ending::kReleased, {60, 50}, {40, 30}},
    // The motion half way came, the one to the end did not.
    {"OnlyTheFirstMotionCame", {{40, 35}}, Ending::kReleased, {60, 50}, {40, 30}},
    {"EveryMotionCame", {{40, 35}, {60, 50}}, Ending::kReleased, {60, 50}, {40, 30}},
    // Taken away, the drag ends where the window stands.
    {"MouseTakenAwayAfterAMotion", {{30, 25}}, Ending::kMouseTakenAway, {0, 0}, {10, 5}},
};

class FaceDragTest : public ::testing::TestWithParam<DragCase> {};

TEST_P(FaceDragTest, TheWindowEndsWhereThePointerLetGo) {
  const DragCase& drag_case = GetParam();
  widgets_test::AssertionsFail assertions_fail;
  auto* frame = new wxFrame(nullptr, wxID_ANY, "face drag", kStart, wxSize(200, 120), wxBORDER_NONE);
  frame->Show();
  ASSERT_TRUE(widgets_test::WaitUntil([&] { return ui::FrameRect(frame).GetPosition() == kStart; }))
      << "the frame stands at " << ui::FrameRect(frame).GetPosition().x << ", " << ui::FrameRect(frame).GetPosition().y;

  app::FaceDrag drag;
  drag.Press(frame, MouseAt(wxEVT_LEFT_DOWN, frame, kPressed));
  for (const wxPoint& motion : drag_case.motions) {
    // Where the pointer is on the client as it stands after the last move.
    const wxPoint target = kStart + (motion - kPressed);
    drag.Follow(frame, MouseAt(wxEVT_MOTION, frame, motion - (ui::FrameRect(frame).GetPosition() - kStart)));
    ASSERT_TRUE(widgets_test::WaitUntil([&] { return ui::FrameRect(frame).GetPosition() == target; }));
  }
  if (drag_case.ending == Ending::kReleased) {
    const wxPoint moved = ui::FrameRect(frame).GetPosition() - kStart;
    drag.Release(frame, MouseAt(wxEVT_LEFT_UP, frame, drag_case.released_at - moved));
  } else {
    drag.Abandon(frame);
  }
  EXPECT_FALSE(drag.dragging());
  EXPECT_FALSE(frame->HasCapture());
  const wxPoint wanted = kStart + drag_case.moved_by;
  EXPECT_TRUE(widgets_test::WaitUntil([&] { return ui::FrameRect(frame).GetPosition() == wanted; }))
      << "the frame stands at " << ui::FrameRect(frame).GetPosition().x << ", " << ui::FrameRect(frame).GetPosition().y
      << ", not at " << wanted.x << ", " << wanted.y;
  frame->Destroy();
  widgets_test::Pump(50);
}

INSTANTIATE_TEST_SUITE_P(Drags, FaceDragTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<DragCase>& info) { return std::string(info.param.name); });

}  // namespace
