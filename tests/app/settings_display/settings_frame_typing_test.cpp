// The settings window as a user meets it on the test's own X screen: clicked
// and typed into with real X events from xdotool, what it stores read back
// with the sqlcipher shell and what it shows read back from xwd's screenshot.

#include <gtest/gtest.h>
#include <wx/dcclient.h>
#include <wx/slider.h>
#include <wx/textctrl.h>

#include <set>
#include <string>
#include <vector>

#include "app/display/app_display_support.h"
#include "app/main_frame_display/window_checks.h"
#include "app/settings_frame_fixture.h"
#include "support/process.h"
#include "support/screen_support.h"
#include "ui/resources.h"

namespace app_test {
namespace {

using app::SettingsFrame;

// Runs xdotool with these arguments and expects it to succeed.
void Xdotool(const std::vector<std::string>& arguments) {
  std::vector<std::string> argv = {"xdotool"};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  const testing_support::ProcessResult run = testing_support::RunProcess(argv);
  EXPECT_EQ(run.exit_code, 0) << run.errors;
}

// A left click in the middle of the control, on the screen.
void ClickOn(const wxWindow* control) {
  const wxPoint at = control->GetScreenPosition() + wxPoint(control->GetSize().x / 2, control->GetSize().y / 2);
  Xdotool({"mousemove", "--sync", std::to_string(at.x), std::to_string(at.y), "click", "1"});
}

class SettingsFrameOnScreenTest : public SettingsFrameTest {
 protected:
  // The window shown with the stored choices, holding the keyboard focus.
  SettingsFrame* ShowFrame() {
    SettingsFrame* frame = MakeFrame();
    frame->LoadSettings(0);
    frame->Show();
    EXPECT_TRUE(display_test::WaitUntil([frame] { return frame->IsShownOnScreen(); }));
    const std::string id = WaitForWindow(frame->GetTitle().utf8_string());
    EXPECT_FALSE(id.empty());
    EXPECT_TRUE(FocusWindow(id));
    display_test::Pump(300);  // the controls paint
    return frame;
  }
  // The pixels of `control` on the screen whose colour is the field's text
  // colour or a mix of it with white: leftmost and rightmost column, or
  // (-1, -1) when there is none.
  static std::pair<int, int> InkColumns(const wxImage& screen, const wxWindow* control) {
    const wxRect box(control->GetScreenPosition(), control->GetSize());
    int first = -1, last = -1;
    for (int x = box.x + 2; x < box.GetRight() - 1; ++x) {
      for (int y = box.y + 2; y < box.GetBottom() - 1; ++y) {
        const display_test::Rgb seen = window_checks::At(screen, x, y);
        // The text's blue mixed with white: blue stays high, red falls.
        if (seen.b - seen.r < 40) continue;
        if (first < 0) first = x;
        last = x;
      }
    }
    return {first, last};
  }
};

// Focus reaches the iterations field by a click and by Tab from the slider;
// what is typed there is stored as read and moves the slider within its
// range, and Home or End typed there stay in the field.
TEST_F(SettingsFrameOnScreenTest, TheIterationsFieldTakesFocusAndStoresWhatIsTyped) {
  struct Case {
    const char* how;
    std::vector<std::string> keys;
    const char* text;
    const char* stored;
    int slider;
  } cases[] = {
      {"click", {"7"}, "7", "7", 7},
      {"tab", {"1", "2"}, "12", "12", 12},
      {"click", {"1", "2", "0"}, "120", "120", 49},
      {"tab", {"0"}, "0", "0", 1},
      {"click", {"x"}, "x", "0", 1},
      {"tab", {}, "", "0", 1},
      {"click", {"3", "Home", "4", "End"}, "43", "43", 43},
  };
  SettingsFrame* frame = ShowFrame();
  wxTextCtrl* field = IterationsField();
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.how) + " then \"" + c.text + "\"");
    if (std::string(c.how) == "click") {
      // Away first, so the click is what brings the focus.
      frame->FindWindow(SettingsFrame::kConditioningButtonId)->SetFocus();
      ASSERT_TRUE(display_test::WaitUntil([field] { return wxWindow::FindFocus() != field; }));
      ClickOn(field);
    } else {
      Slider()->SetFocus();
      ASSERT_TRUE(display_test::WaitUntil([this] { return wxWindow::FindFocus() == Slider(); }));
      Xdotool({"key", "--delay", "30", "Tab"});
    }
    ASSERT_TRUE(display_test::WaitUntil([field] { return wxWindow::FindFocus() == field; }));
    // The field holds three characters at most: clear them.
    Xdotool({"key", "--delay", "30", "End", "BackSpace", "BackSpace", "BackSpace"});
    ASSERT_TRUE(display_test::WaitUntil([field] { return field->GetValue().empty(); }));
    if (!c.keys.empty()) {
      std::vector<std::string> keys = {"key", "--delay", "30"};
      keys.insert(keys.end(), c.keys.begin(), c.keys.end());
      Xdotool(keys);
    }
    const wxString text = wxString::FromUTF8(c.text);
    ASSERT_TRUE(display_test::WaitUntil([&] { return field->GetValue() == text; }))
        << "the field shows \"" << field->GetValue() << "\"";
    display_test::Pump(50);
    EXPECT_EQ(GlobalSetting("iteration_count"), c.stored);
    EXPECT_EQ(Slider()->GetValue(), c.slider);
    EXPECT_EQ(frame->GetIterationsText(), text);
  }
}

// Three digits, the most the field takes, are shown whole: the ink on the
// screen spans the width of their text.
TEST_F(SettingsFrameOnScreenTest, TheIterationsFieldShowsThreeDigitsWhole) {
  ShowFrame();
  wxTextCtrl* field = IterationsField();
  for (const char* digits : {"120", "888", "49"}) {
    SCOPED_TRACE(digits);
    ClickOn(field);
    ASSERT_TRUE(display_test::WaitUntil([field] { return wxWindow::FindFocus() == field; }));
    Xdotool({"key", "--delay", "30", "End", "BackSpace", "BackSpace", "BackSpace"});
    Xdotool({"type", "--delay", "30", digits});
    ASSERT_TRUE(display_test::WaitUntil([&] { return field->GetValue() == digits; }));
    // Away from the field, so no cursor stands beside the digits.
    frame_->FindWindow(SettingsFrame::kConditioningButtonId)->SetFocus();
    display_test::Pump(300);
    wxClientDC dc(field);
    dc.SetFont(field->GetFont());
    const int text_width = dc.GetTextExtent(digits).x;
    const auto [first, last] = InkColumns(window_checks::Screen(), field);
    ASSERT_GE(first, 0) << "no digit is seen";
    EXPECT_GE(last - first + 1, text_width - 4) << "the digits' ink spans " << first << " to " << last;
  }
}

// On a fresh installation the Required tab lists two items; the eleven
// rows below them show the window's face and nothing else, after real
// clicks on the tabs.
// Pixels of a row's check button on the screen that differ from the
// window's face beneath it.
int MarkedPixels(SettingsFrame* frame, const wxImage& screen, int row) {
  wxImage face;
  wxImage::AddHandler(new wxPNGHandler);
  EXPECT_TRUE(face.LoadFile(wxString::FromUTF8(ui::Resources::ImageFolder() + "/backgrounds/settings_background.png"),
                            wxBITMAP_TYPE_PNG));
  wxWindow* panel = frame->FindWindow(SettingsFrame::kFirstItemCheckId)->GetParent();
  const wxPoint origin = panel->ClientToScreen(wxPoint(0, 0));
  const wxRect box = frame->FindWindow(SettingsFrame::kFirstItemCheckId + row)->GetRect();
  int marked = 0;
  for (int y = box.y; y <= box.GetBottom(); ++y) {
    for (int x = box.x; x <= box.GetRight(); ++x) {
      const wxPoint p = origin + wxPoint(x, y);
      if (!window_checks::OnScreen(screen, p) || x >= face.GetWidth() || y >= face.GetHeight()) continue;
      marked += window_checks::At(screen, p.x, p.y).Near(window_checks::At(face, x, y), 6) ? 0 : 1;
    }
  }
  return marked;
}

// Rows from `listed` on are empty on the screen; those before show marks.
void ExpectRowsMarkedUpTo(SettingsFrame* frame, size_t listed) {
  const wxImage screen = window_checks::Screen();
  for (int row = 0; row < SettingsFrame::kItemRows; ++row) {
    SCOPED_TRACE("row " + std::to_string(row));
    if (static_cast<size_t>(row) < listed) {
      EXPECT_GT(MarkedPixels(frame, screen, row), 20) << "an item's check mark is drawn";
    } else {
      EXPECT_EQ(frame->GetRowName(row), " ");
      EXPECT_EQ(MarkedPixels(frame, screen, row), 0);
    }
  }
}

TEST_F(SettingsFrameOnScreenTest, TheRequiredTabShowsNothingInItsEmptyRows) {
  SettingsFrame* frame = ShowFrame();
  ClickOn(frame->FindWindow(SettingsFrame::kOptionalTabId));
  ASSERT_TRUE(display_test::WaitUntil([frame] { return frame->GetSelectedTab() == SettingsFrame::Tab::kOptional; }));
  ClickOn(frame->FindWindow(SettingsFrame::kRequiredTabId));
  ASSERT_TRUE(display_test::WaitUntil([frame] { return frame->GetSelectedTab() == SettingsFrame::Tab::kRequired; }));
  // The pointer leaves the rows alone while the screen is taken.
  Xdotool({"mousemove", "--sync", "0", "0"});
  display_test::Pump(300);
  ASSERT_EQ(frame->GetListedItemNames(SettingsFrame::Tab::kRequired).size(), 2u);
  ExpectRowsMarkedUpTo(frame, 2);
}

// A row's check button clicked on one tab has the keyboard focus; on a tab
// with fewer items its row is empty and shows no focus box either.
TEST_F(SettingsFrameOnScreenTest, AnEmptyRowShowsNoFocusBoxAfterATabSwitch) {
  SettingsFrame* frame = ShowFrame();
  ClickOn(frame->FindWindow(SettingsFrame::kRecommendedTabId));
  ASSERT_TRUE(
      display_test::WaitUntil([frame] { return frame->GetSelectedTab() == SettingsFrame::Tab::kRecommended; }));
  ASSERT_EQ(frame->GetListedItemNames(SettingsFrame::Tab::kRecommended).size(), 3u);
  wxWindow* third = frame->FindWindow(SettingsFrame::kFirstItemCheckId + 2);
  ClickOn(third);
  ASSERT_TRUE(display_test::WaitUntil([third] { return wxWindow::FindFocus() == third; }));
  ClickOn(frame->FindWindow(SettingsFrame::kOptionalTabId));
  ASSERT_TRUE(display_test::WaitUntil([frame] { return frame->GetSelectedTab() == SettingsFrame::Tab::kOptional; }));
  Xdotool({"mousemove", "--sync", "0", "0"});
  display_test::Pump(300);
  // The dark-mode item is there only on later Windows releases.
  const size_t listed = frame->GetListedItemNames(SettingsFrame::Tab::kOptional).size();
  ASSERT_LT(listed, 3u);
  EXPECT_NE(wxWindow::FindFocus(), third);
  ExpectRowsMarkedUpTo(frame, listed);
}

// Tab walks over the controls that are shown, Back and the three tab
// captions among them, and never into a row without an item (the required
// tab lists two); Escape then goes back (the window alone, without the
// application, leaves the screen).
TEST_F(SettingsFrameOnScreenTest, TabPassesOverTheShownControlsAndEscapeGoesBack) {
  SettingsFrame* frame = ShowFrame();
  const size_t listed = frame->GetListedItemNames(SettingsFrame::Tab::kRequired).size();
  ASSERT_EQ(listed, 2u);
  std::set<int> reached;
  std::string walk;  // the ids in the order Tab reached them, for a failure's report
  std::vector<int> empty_rows_reached;
  // More presses than the window has controls: the walk goes round.
  for (int press = 0; press < 40; ++press) {
    const wxWindow* before = wxWindow::FindFocus();
    Xdotool({"key", "Tab"});
    display_test::WaitUntil([before] { return wxWindow::FindFocus() != before; }, 2000);
    const wxWindow* focus = wxWindow::FindFocus();
    if (focus == nullptr) continue;
    reached.insert(focus->GetId());
    walk += " " + std::to_string(focus->GetId());
    const int row = focus->GetId() - SettingsFrame::kFirstItemCheckId;
    if (row >= static_cast<int>(listed) && row < SettingsFrame::kItemRows) empty_rows_reached.push_back(row);
  }
  EXPECT_TRUE(empty_rows_reached.empty()) << "Tab reached empty row " << empty_rows_reached.front();
  for (int id : {SettingsFrame::kBackButtonId, SettingsFrame::kRequiredTabId,
                 SettingsFrame::kRecommendedTabId, SettingsFrame::kOptionalTabId, SettingsFrame::kFirstItemCheckId,
                 SettingsFrame::kFirstItemCheckId + 1, SettingsFrame::kIterationsFieldId}) {
    EXPECT_EQ(1u, reached.count(id)) << "Tab never reached control " << id << "; it went" << walk;
  }
  // Return on the tab caption Tab reached selects the tab.
  auto on_optional = [] {
    return wxWindow::FindFocus() != nullptr && wxWindow::FindFocus()->GetId() == SettingsFrame::kOptionalTabId;
  };
  for (int press = 0; press < 40 && !on_optional(); ++press) {
    const wxWindow* before = wxWindow::FindFocus();
    Xdotool({"key", "Tab"});
    display_test::WaitUntil([before] { return wxWindow::FindFocus() != before; }, 2000);
  }
  ASSERT_TRUE(on_optional());
  Xdotool({"key", "Return"});
  EXPECT_TRUE(display_test::WaitUntil([frame] { return frame->GetSelectedTab() == SettingsFrame::Tab::kOptional; }));
  Xdotool({"key", "Escape"});
  EXPECT_TRUE(display_test::WaitUntil([frame] { return !frame->IsShown(); })) << "Escape did not go back";
}

}  // namespace
}  // namespace app_test
