// The program's windows as the screen shows them (see window_checks.h): the
// main window with scores and the energy mark, the settings window on each
// of its tabs, the about box and the end-of-run result window.

#include <gtest/gtest.h>
#include <wx/stattext.h>
#include <wx/weakref.h>

#include <string>

#include "app/main_frame_fixture.h"
#include "app/main_frame_display/window_checks.h"
#include "app/settings_frame_fixture.h"
#include "app/widgets/about_dialog.h"
#include "app/widgets/custom_dialog.h"
#include "ui/resources.h"

namespace {

using main_frame_test::MainFrameTest;

// A file that fails to load is recorded as a failure, but the test goes on and the caller gets an
// image whose IsOk() is false.
wxImage Picture(const std::string& path) {
  wxImage picture;
  // wx takes ownership of the handler and deletes a second one of the same type, so adding it on
  // every call is harmless.
  wxImage::AddHandler(new wxPNGHandler);
  EXPECT_TRUE(picture.LoadFile(wxString::FromUTF8(path), wxBITMAP_TYPE_PNG)) << path;
  return picture;
}

// Looks at the direct children only and returns the first picture panel, or null when there is
// none, so callers assert before using it.
app::wxImagePanel* FacePanel(wxWindow* frame) {
  for (wxWindow* child : frame->GetChildren()) {
    if (auto* panel = dynamic_cast<app::wxImagePanel*>(child)) return panel;
  }
  return nullptr;
}

void ShowAndSettle(wxWindow* window) {
  window->Show();
  ASSERT_TRUE(display_test::WaitUntil([window] { return window->IsShownOnScreen(); }));
  // IsShownOnScreen() tells that the window and its parents are shown, not that anything is
  // painted; a screenshot taken at once could miss the controls.
  display_test::Pump(400);  // the controls paint
}

// All checks of a picture face: layout, texts, see-through, plates.
void CheckFace(app::wxImagePanel* panel, const std::string& face_file) {
  // These three work from the controls' rectangles and font metrics; only the checks further down
  // need pixels.
  window_checks::ExpectNoOverlap(panel);
  window_checks::ExpectInside(panel);
  window_checks::ExpectTextsFit(panel);
  const wxImage face = Picture(face_file);
  // One screenshot serves both pixel checks, so they judge the same moment.
  const wxImage screen = window_checks::Screen();
  window_checks::ExpectSeeThrough(screen, panel, face);
  window_checks::ExpectNoPlates(screen, panel, face);
}

TEST_F(MainFrameTest, MainWindowShowsEveryControlWholeOnItsFace) {
  // Scenario 0 stands for the overall score: {0, true, 12.5} becomes a row with a NULL
  // scenario_id, energy 1 and overall_score 1, while {11, false, 800} gets scenario_id 11,
  // performance 1 and scenario_score 1.
  AddProject("PR,CR,RE", true,
             {{0, false, 1234}, {0, true, 12.5}, {11, false, 800}, {11, true, 3.25}, {12, false, 1500},
              {12, true, 4.5}, {13, false, 950}});
  // Project 1 is the id AddProject gives its row. Sql() closes and reopens the process's database,
  // so this is done before the frame exists.
  Sql("INSERT INTO settings (project_id, name, value, defvalue) VALUES (1, 'power_test', '1', '0');");
  app::StandAloneFrame* frame = MakeFrame();
  frame->ShowEnergyTest(1);
  ShowAndSettle(frame);
  // The headings the chart stands beside, whole.
  EXPECT_EQ(TextAt(wxPoint(695, 375)), "Responsiveness");
  CheckFace(frame->panel(), ui::Resources::ImageFolder() + "/backgrounds/background.png");
}

}  // namespace

namespace app_test {
namespace {

TEST_F(SettingsFrameTest, SettingsWindowShowsEveryTabWholeOnItsFace) {
  app::SettingsFrame* frame = MakeFrame();
  frame->LoadSettings(0);
  ShowAndSettle(frame);
  app::wxImagePanel* panel = FacePanel(frame);
  ASSERT_NE(panel, nullptr);
  const std::string face = ui::Resources::ImageFolder() + "/backgrounds/settings_background.png";
  // The checks skip hidden children, so one pass covers only what the selected tab shows; each tab
  // is therefore clicked, left to paint and photographed anew.
  for (int tab : {app::SettingsFrame::kRequiredTabId, app::SettingsFrame::kRecommendedTabId,
                  app::SettingsFrame::kOptionalTabId}) {
    SCOPED_TRACE("tab " + std::to_string(tab));
    Click(tab);
    display_test::Pump(300);
    CheckFace(panel, face);
  }
}

}  // namespace
}  // namespace app_test

namespace {

TEST_F(MainFrameTest, AboutBoxShowsItsPictureAndLinesWhole) {
  app::AboutDialog* about = new app::AboutDialog(nullptr, wxID_ANY, "Vantrel 25", wxDefaultPosition, wxSize(682, 565),
                                                 wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX);
  ShowAndSettle(about);
  window_checks::ExpectNoOverlap(about);
  window_checks::ExpectInside(about);
  window_checks::ExpectTextsFit(about);
  app::wxImagePanel* panel = FacePanel(about);
  ASSERT_NE(panel, nullptr);
  const wxImage picture = Picture(ui::Resources::PicturePath("ZelkoMembers.png"));
  // The loops below read pixels and need a loaded picture.
  ASSERT_TRUE(picture.IsOk());
  // The picture fits its panel and is on the screen as it is.
  EXPECT_LE(picture.GetWidth(), panel->GetSize().x);
  EXPECT_LE(picture.GetHeight(), panel->GetSize().y);
  const wxImage screen = window_checks::Screen();
  const wxPoint origin = panel->ClientToScreen(wxPoint(0, 0));
  int differing = 0;
  // Every seventh pixel both ways is compared: a 70 x 70 picture gives 10 x 10 points. Points
  // beyond the screen's edge are left out, as the screenshot has no pixel for them.
  for (int y = 0; y < picture.GetHeight(); y += 7) {
    for (int x = 0; x < picture.GetWidth(); x += 7) {
      const wxPoint p = origin + wxPoint(x, y);
      if (!window_checks::OnScreen(screen, p)) continue;
      differing += window_checks::At(screen, p.x, p.y).Near(window_checks::At(picture, x, y), 6) ? 0 : 1;
    }
  }
  EXPECT_EQ(differing, 0);
  // The fixture destroys only the frame from MakeFrame(), so this window goes here; wx deletes a
  // top-level window at idle time, which the pump allows for.
  about->Destroy();
  display_test::Pump(50);
}

TEST_F(MainFrameTest, ResultWindowIsLaidOutWhole) {
  // The weak reference turns null if the dialog is deleted, which the check before Destroy() at
  // the end relies on.
  wxWeakRef<app::CustomDialog> dialog = new app::CustomDialog(nullptr, "Vantrel 25", "", true);
  dialog->SetButtonLabel("Ok");
  dialog->SetStatusColour(wxColour(0, 160, 0));
  dialog->SetMessage("The results are in the Results folder on the desktop.");
  dialog->SetTitleText("Vantrel 25 ");
  dialog->SetStatusText("Completed");
  dialog->ShowButton(true);
  ShowAndSettle(dialog.get());
  window_checks::ExpectNoOverlap(dialog.get());
  window_checks::ExpectInside(dialog.get());
  window_checks::ExpectTextsFit(dialog.get());
  // The title and the status word stand side by side in the middle, the
  // message line spans the window, and the white header band reaches both
  // edges of the window.
  const int width = dialog->GetClientSize().x;
  wxStaticText* title = nullptr;
  wxStaticText* status = nullptr;
  wxStaticText* message = nullptr;
  for (wxWindow* child : window_checks::VisibleChildren(dialog.get())) {
    auto* text = dynamic_cast<wxStaticText*>(child);
    if (text == nullptr) continue;
    // The trailing space belongs to the label set above; without it the title would not be found.
    if (text->GetLabel() == "Vantrel 25 ") title = text;
    if (text->GetLabel() == "Completed") status = text;
    if (text->GetLabel().StartsWith("The results")) message = text;
  }
  ASSERT_TRUE(title != nullptr && status != nullptr && message != nullptr);
  // GetRight() is the last pixel inside, hence the + 1. With a title at x 200 and a status word
  // covering 320 to 399, the pair spans 200 to 400 and its middle is 300, right for a window 600
  // wide.
  EXPECT_NEAR(title->GetRect().x + (status->GetRect().GetRight() + 1 - title->GetRect().x) / 2.0, width / 2.0, 2);
  EXPECT_NEAR(message->GetRect().x + message->GetRect().width / 2.0, width / 2.0, 2);
  EXPECT_GE(message->GetRect().width, width - 4);
  const wxImage screen = window_checks::Screen();
  // The sampled row lies one pixel below the title's top edge, counted from the client area's left
  // side.
  const wxPoint origin = dialog->ClientToScreen(wxPoint(0, title->GetRect().y + 1));
  // For a width of 600 these are x 1, 200 and 598: just inside both edges and a spot left of the
  // middle.
  for (int x : {1, width / 2 - 100, width - 2}) {
    EXPECT_TRUE(window_checks::At(screen, origin.x + x, origin.y).Near({255, 255, 255}, 2)) << "header at x " << x;
  }
  if (dialog) dialog->Destroy();
  display_test::Pump(50);
}

}  // namespace
