#pragma once
// The submit form, the about box and the upload's progress window as the
// user meets them, on a screen of the test's own: with or without a window
// manager (the two suites run the same checks), read back by tools we did
// not write (xwininfo: where a window is and how large) and driven by real
// X events (xdotool: the keyboard's Escape, a click on Submit).

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/dcclient.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/msgdlg.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/weakref.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/display/app_display_support.h"
#include "support/held_port.h"
#include "app/prompter.h"
#include "app/upload/results_upload.h"
#include "app/widgets/about_dialog.h"
#include "app/widgets/custom_dialog.h"
#include "app/widgets/submit_form.h"
#include "ui/msg_timer_dialog.h"
#include "ui/verify_dialog.h"
#include "ui/wait_dialog.h"
#include "core/database/database.h"
#include "core/tables/benchmark.h"
#include "core/tables/project.h"
#include "core/tables/settings.h"
#include "core/translation/language.h"
#include "core/translation/ui_language.h"
#include "platform/files.h"
#include "support/close_request.h"
#include "support/process.h"
#include "support/screen_support.h"
#include "support/test_certificates.h"
#include "support/test_environment.h"
#include "support/test_installation.h"
#include "tools/installation_pictures.h"

namespace dialogs_display {

using display_test::DuringModal;
using display_test::Geometry;

constexpr int kGenerousMs = 20000;

// With VANTREL_KEEP_SCREENS naming a folder, the whole screen goes there as
// a picture (import, from ImageMagick) for a person to look at.
inline void KeepScreen(const std::string& what) {
  const char* folder = std::getenv("VANTREL_KEEP_SCREENS");
  if (folder == nullptr) return;
  const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
  testing_support::RunProcess({"import", "-window", "root",
                               std::string(folder) + "/" + test->test_suite_name() + "." + test->name() + "-" + what +
                                   ".png"});
}

// The whole screen as import (ImageMagick) takes it; an empty image when it
// could not (a window going away while it looked).
inline wxImage TakeScreen() {
  testing_support::TempDir dir;
  const std::string file = dir.File("screen.png");
  wxImage screen;
  if (testing_support::RunProcess({"import", "-window", "root", file}).exit_code != 0) return screen;
  if (wxImage::FindHandler(wxBITMAP_TYPE_PNG) == nullptr) wxImage::AddHandler(new wxPNGHandler);
  screen.LoadFile(wxString::FromUTF8(file), wxBITMAP_TYPE_PNG);
  return screen;
}

// A main window to stand in for the program's, larger than the dialogs, so
// that a dialog placed over its middle is seen apart from one placed at the
// screen's corner (where a manager may put the parent itself).
class ParentWindow {
 public:
  // Wider and taller than the dialogs, so each can stand in its middle.
  // Without a frame of the manager's, so that a dialog shown over it is
  // the first window whose frame the toolkit must learn.
  ParentWindow()
      : frame_(new wxFrame(nullptr, wxID_ANY, "Dialogs parent", wxPoint(120, 10), wxSize(800, 720),
                           wxBORDER_NONE)) {
    // Held at its size: while the toolkit learns the manager's frame, a
    // frame with no smallest size may be shrunk to nothing.
    new wxPanel(frame_);
    frame_->SetSizeHints(frame_->GetSize());
    frame_->Show();
    EXPECT_TRUE(display_test::WaitUntil([this] {
      const Geometry seen = OnScreen();
      return seen.mapped && frame_->GetClientSize() == wxSize(seen.width, seen.height);
    })) << "the parent window never settled";
  }
  ~ParentWindow() {
    frame_->Destroy();
    display_test::Pump(20);
  }
  wxFrame* get() const { return frame_; }
  Geometry OnScreen() const { return display_test::FindWindow("Dialogs parent"); }

 private:
  wxFrame* frame_;
};

// The id (decimal) of the one shown window titled exactly `title`, as
// xdotool finds it at this moment; empty when there is none.
inline std::string ShownWindowId(const std::string& title) {
  std::string pattern = "^";
  for (char c : title) {
    if (std::string("\\^$.|?*+()[]{}").find(c) != std::string::npos) pattern += '\\';
    pattern += c;
  }
  const auto found = testing_support::RunProcess({"xdotool", "search", "--onlyvisible", "--name", pattern + "$"});
  const std::string id = app_test::Trimmed(found.output);
  return found.exit_code == 0 && id.find('\n') == std::string::npos ? id : std::string();
}

// The same once the window is there, the toolkit running meanwhile (a
// window of this process is mapped only when the toolkit gets to it).
inline std::string AwaitShownWindow(const std::string& title) {
  std::string id;
  display_test::WaitUntil([&] { return !(id = ShownWindowId(title)).empty(); }, kGenerousMs);
  return id;
}

// Presses Escape on the keyboard with the window `title` focused.
inline void PressEscapeIn(const std::string& title) {
  const std::string id = app_test::WaitForWindow(title);
  ASSERT_FALSE(id.empty()) << "no window " << title;
  EXPECT_TRUE(app_test::FocusWindow(id));
  const auto key = testing_support::RunProcess({"xdotool", "key", "Escape"});
  EXPECT_EQ(key.exit_code, 0) << key.errors;
}

// The window `title` once the server has it mapped at the size the toolkit
// gave it and `ready` holds; an empty geometry after the deadline.
inline Geometry SettledWindow(const std::string& title, wxWindow* window, const std::function<bool()>& ready,
                              std::chrono::steady_clock::time_point deadline, bool* gave_up) {
  const Geometry seen = display_test::FindWindow(title);
  const bool settled = seen.mapped && seen.width == window->GetClientSize().x &&
                       seen.height == window->GetClientSize().y && ready();
  *gave_up = !settled && std::chrono::steady_clock::now() >= deadline;
  return settled ? seen : Geometry();
}

// The form's first opening in the process: its Submit and Cancel buttons
// whole, with their labels on the screen; the form over its parent, not at
// the screen's corner; Escape on the keyboard cancels it.
inline void CheckSubmitFormFirstOpening() {
  ParentWindow parent;
  app::SubmitForm form(parent.get());
  Geometry seen;
  std::vector<wxRect> buttons;
  bool gave_up = false;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kGenerousMs);
  DuringModal look([&] {
    // The whole form fits its window once the manager's frame is known.
    auto fits = [&form] { return form.GetClientSize().y >= form.GetSizer()->GetMinSize().y; };
    seen = SettledWindow("Submit", &form, fits, deadline, &gave_up);
    if (seen.width == 0 && !gave_up) return false;
    for (int id : {app::SubmitForm::kSubmitId, app::SubmitForm::kCancelId}) {
      wxWindow* button = form.FindWindow(id);
      buttons.push_back(wxRect(button->GetPosition(), button->GetSize()));
    }
    PressEscapeIn("Submit");
    return true;
  });
  EXPECT_EQ(form.ShowModal(), wxID_CANCEL) << "Escape did not cancel the form";
  ASSERT_FALSE(gave_up) << "the form never fitted its contents on the screen";
  // The server's window is as large as the form's contents need.
  EXPECT_GE(seen.height, form.GetSizer()->GetMinSize().y);
  EXPECT_GE(seen.width, form.GetSizer()->GetMinSize().x);
  ASSERT_EQ(buttons.size(), 2u);
  for (size_t i = 0; i < buttons.size(); ++i) {
    SCOPED_TRACE(i == 0 ? "Submit" : "Cancel");
    wxWindow* button = form.FindWindow(i == 0 ? app::SubmitForm::kSubmitId : app::SubmitForm::kCancelId);
    EXPECT_GE(buttons[i].height, button->GetBestSize().y);
    EXPECT_GE(buttons[i].width, button->GetBestSize().x);
    EXPECT_LE(buttons[i].GetBottom(), seen.height - 1);
  }
  // Over its parent, not at the screen's corner: the two centres lie close
  // across (a tall form may be held inside the screen up and down).
  const Geometry over = parent.OnScreen();
  EXPECT_NEAR(seen.x + seen.width / 2, over.x + over.width / 2, 30);
}

// What an installation gives the about box: its picture, the benchmark's
// name and version.
class AboutInstallation {
 public:
  AboutInstallation() : language_(core::kUiLanguageIdVariable, "1033") {
    EXPECT_TRUE(install::MakeInstallationPictures(installation_.benchmark_dir()).ok());
    EXPECT_EQ(installation_.OpenDatabase(), 0);
    core::Language::Initialize();
  }
  ~AboutInstallation() { core::CloseDatabase(); }
  const testing_support::TestInstallation& installation() const { return installation_; }

 private:
  testing_support::TestInstallation installation_;
  testing_support::ScopedEnv language_;
};

// The about box, which has no button (and on a bare server no caption),
// closed by Escape on the keyboard.
inline void CheckAboutBoxClosedByEscape() {
  AboutInstallation installation;
  ASSERT_EQ(core::Benchmark::SetValue("benchmark_name", "Sample Suite"), 0);
  ParentWindow parent;
  app::AboutDialog about(parent.get(), wxID_ANY, "Sample Suite", wxDefaultPosition, wxSize(682, 565),
                         wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX);
  bool gave_up = false;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kGenerousMs);
  bool pressed = false;
  std::chrono::steady_clock::time_point answer_by;
  DuringModal press([&] {
    if (!about.IsModal()) return true;
    if (pressed) {
      // A box that ignores the key is ended another way, for the test to
      // go on and fail.
      if (std::chrono::steady_clock::now() < answer_by) return false;
      about.EndModal(wxID_NONE);
      return true;
    }
    const Geometry seen = SettledWindow("Sample Suite", &about, [] { return true; }, deadline, &gave_up);
    if (seen.width == 0 && !gave_up) return false;
    PressEscapeIn("Sample Suite");
    pressed = true;
    answer_by = std::chrono::steady_clock::now() + std::chrono::milliseconds(kGenerousMs);
    return false;
  });
  EXPECT_EQ(about.ShowModal(), wxID_CANCEL) << "Escape did not close the about box";
  ASSERT_FALSE(gave_up) << "the about box was never shown";
  EXPECT_TRUE(display_test::WaitUntil([] { return !display_test::FindWindow("Sample Suite").mapped; }));
}

// Answers the submit form as a user would: the details typed into it while
// it is on the screen, then a click on its Submit button (a real X event).
class ClickingPrompter : public app::Prompter {
 public:
  ClickingPrompter() : installed_(this) {}
  int MessageBox(const wxString&, const wxString&, long, wxWindow*) override { return wxOK; }
  int ShowModal(wxDialog* dialog) override {
    auto* form = dynamic_cast<app::SubmitForm*>(dialog);
    EXPECT_NE(form, nullptr);
    if (form == nullptr) return wxID_CANCEL;
    form->NameField()->ChangeValue("Ann");
    form->CompanyField()->ChangeValue("Co");
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kGenerousMs);
    bool gave_up = false;
    DuringModal click([&] {
      if (!gave_up && SettledWindow("Submit", form, [] { return true; }, deadline, &gave_up).width == 0 && !gave_up) {
        return false;
      }
      wxWindow* submit = form->FindWindow(app::SubmitForm::kSubmitId);
      const wxPoint centre = submit->GetScreenPosition() + submit->GetSize() / 2;
      const auto pressed = testing_support::RunProcess(
          {"xdotool", "mousemove", std::to_string(centre.x), std::to_string(centre.y), "click", "1"});
      EXPECT_EQ(pressed.exit_code, 0) << pressed.errors;
      return true;
    });
    return dialog->ShowModal();
  }

 private:
  app::ScopedPrompter installed_;
};

// The progress window of an upload on the server's screen while the upload
// holds the GUI thread, and its failure report with every line inside the
// window's margins.
// A project with its report and an upload service that holds the upload's
// connection unanswered until the test lets it go.
// A finished project of the installation with its report on the desktop,
// for an upload to send.
inline void AddProjectToUpload(const AboutInstallation& installation) {
  core::Project::ForgetIdBase();
  const int project = core::CreateProject("Upload run", 1, "CMP", false, false);
  EXPECT_GT(project, 0);
  EXPECT_EQ(core::Settings::CopyDefaults(project), 0);
  const std::string results = installation.installation().dir() + "/Home/Desktop/Results";
  EXPECT_TRUE(platform::MakeDirectories(results).ok());
  testing_support::WriteTextFile(results + "/Upload run.pdf", "%PDF-1.4\n%%EOF\n");
}

// The service never answers the TLS handshake, but the upload trusts a CA of
// the test's own: with the host's bundle named, a machine without one would
// fail the upload before it connects, and the window checks would race that
// failure instead of the held connection.
struct HeldUpload {
  HeldUpload() {
    AddProjectToUpload(installation);
    testing_support::TestCertificates certificates;
    std::string errors;
    EXPECT_TRUE(testing_support::MakeTestCertificates(pki.path(), "held", &certificates, &errors)) << errors;
    EXPECT_EQ(core::Settings::SetValue("upload_ca_file", certificates.ca), 0);
    EXPECT_EQ(core::Benchmark::SetValue("benchmark_results_url", "localhost"), 0);
    EXPECT_EQ(core::Settings::SetInt("upload_port", service.port()), 0);
    EXPECT_EQ(
        core::Settings::SetValue("upload_probe_address", "http://127.0.0.1:" + std::to_string(probe.port()) + "/"), 0);
  }
  AboutInstallation installation;
  testing_support::TempDir pki;
  testing_support::ScopedEnv fast{"VANTREL_TIME_SCALE", "1000"};
  testing_support::HeldPort service;
  testing_support::HeldPort probe;  // connects, so the machine counts as online
};

// Under a window manager: the progress window asked to close while the
// upload holds the GUI thread stays, and the upload's outcome (here its
// failure) is shown in it afterwards and stays on the screen.
inline void CheckUploadOutcomeShownAfterACloseRequest() {
  HeldUpload held;
  ParentWindow parent;
  ClickingPrompter prompter;
  app::ResultsUpload upload;
  bool asked = false;
  std::thread watcher([&] {
    if (!held.service.AwaitConnection(60000)) return;
    const std::string id = app_test::WaitForWindow("Progress");
    asked = !id.empty() && testing_support::RequestCloseThroughManager(id);
    // The manager passes the request on before the upload goes on.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    held.service.Release();
  });
  upload.UploadResults(parent.get());
  watcher.join();
  EXPECT_TRUE(asked) << "no close request could be sent";
  wxWeakRef<app::CustomDialog> report = upload.GetUploadDialog();
  ASSERT_TRUE(report) << "the progress window went without showing the outcome";
  EXPECT_EQ(report->TitleLine()->GetLabel(), "PDF Submission Failed");
  // The toolkit gets every event the upload held up; the window stays.
  display_test::Pump(1000);
  ASSERT_TRUE(report) << "the outcome went with the late close request";
  EXPECT_TRUE(display_test::FindWindow("Progress").mapped);
  KeepScreen("upload-outcome-after-close-request");
  report->Destroy();
  display_test::Pump(20);
}

inline void CheckUploadProgressShownAndFailureInside() {
  HeldUpload held;
  testing_support::HeldPort& service = held.service;
  ParentWindow parent;
  ClickingPrompter prompter;
  app::ResultsUpload upload;
  // While the GUI thread is inside the upload, only another thread can look.
  Geometry during;
  std::thread watcher([&] {
    if (!service.AwaitConnection(60000)) return;
    during = display_test::FindWindow("Progress");
    service.Release();
  });
  upload.UploadResults(parent.get());
  watcher.join();
  EXPECT_TRUE(during.mapped) << "no progress window on the screen during the upload";

  app::CustomDialog* report = upload.GetUploadDialog();
  ASSERT_NE(report, nullptr);
  ASSERT_EQ(report->TitleLine()->GetLabel(), "PDF Submission Failed");
  // The report's second line names a web address, longer than the window's
  // first width: the window grew to keep it clear of the sides.
  Geometry after;
  EXPECT_TRUE(display_test::WaitUntil([&] {
    after = display_test::FindWindow("Progress");
    return after.mapped && after.width == report->GetClientSize().x;
  }));
  const int text = report->MessageLine()->GetBestSize().x;
  EXPECT_GE(after.width - text, 2 * 20) << "text " << text << " in a window " << after.width << " wide";
  // Its Ok button whole, below the message and inside the window the server
  // shows: the window grew for the button shown after the texts.
  wxButton* ok = report->Button();
  ASSERT_TRUE(ok->IsShown());
  EXPECT_EQ(ok->GetLabel(), "Ok");
  EXPECT_TRUE(display_test::WaitUntil([&] {
    after = display_test::FindWindow("Progress");
    return after.height == report->GetClientSize().y;
  }));
  const wxRect button(ok->GetPosition(), ok->GetSize());
  EXPECT_GE(button.height, ok->GetBestSize().y);
  EXPECT_GE(button.width, ok->GetBestSize().x);
  EXPECT_GE(button.y, report->MessageLine()->GetRect().GetBottom());
  EXPECT_LE(button.GetBottom(), after.height - 1);
  KeepScreen("upload-failure");
  report->Destroy();
  display_test::Pump(20);
}

// The end-of-run result window over the main window, and a message box
// attached to the main window (View PDF's, when no viewer exists) answered
// on the keyboard: the result window is on the screen above the main window
// afterwards, where the user can still reach its button.
inline void CheckResultWindowAboveAfterABox() {
  AboutInstallation installation;
  ParentWindow parent;
  // A colour of its own, to tell it from the result window on the screen.
  wxWindow* face = parent.get()->GetChildren().front();
  face->SetBackgroundColour(wxColour(40, 80, 160));
  face->Refresh();
  wxWeakRef<app::CustomDialog> result = new app::CustomDialog(nullptr, "Result window", "", true);
  result->SetButtonLabel("Ok");
  result->SetMessage("The results are in the Results folder on the desktop.");
  result->SetTitleText("Vantrel 25 ");
  result->SetStatusText("Completed");
  result->ShowButton(true);
  result->Show();
  ASSERT_FALSE(AwaitShownWindow("Result window").empty());

  wxMessageDialog box(parent.get(), "No program that opens this kind of file is installed.", "No viewer",
                      wxOK | wxCENTRE);
  DuringModal answer([&] {
    if (!display_test::FindWindow("No viewer").mapped) return false;
    PressEscapeIn("No viewer");
    return true;
  });
  box.ShowModal();
  ASSERT_TRUE(result);
  // The header band's white, the status word's row, beside the title: the
  // result window's own pixels, not the main window's colour.
  const wxPoint header = result->ClientToScreen(wxPoint(3, result->TitleLine()->GetRect().y + 2));
  const wxPoint button = result->Button()->GetScreenPosition() + result->Button()->GetSize() / 2;
  display_test::Rgb at_header, at_button;
  EXPECT_TRUE(display_test::WaitUntil([&] {
    const wxImage screen = TakeScreen();
    if (!screen.IsOk()) return false;
    at_header = {screen.GetRed(header.x, header.y), screen.GetGreen(header.x, header.y),
                 screen.GetBlue(header.x, header.y)};
    at_button = {screen.GetRed(button.x, button.y), screen.GetGreen(button.x, button.y),
                 screen.GetBlue(button.x, button.y)};
    return at_header.Near({255, 255, 255}, 2) && !at_button.Near({40, 80, 160}, 10);
  }, kGenerousMs)) << "the result window is covered: " << at_header << " in its header at (" << header.x << ", "
                   << header.y << "), " << at_button << " on its button";
  KeepScreen("result-after-box");
  result->Destroy();
  display_test::Pump(20);
}

// The tamper question's count-down as the program asks it: its title, given
// with a line break at its end, is one line on the server (the window is
// found under the title without it), and on a bare server the dialog stands
// in the middle of the screen across (a window manager places it by its own
// rule).
inline void CheckCountDownTitleOneLineAndCentred(bool centred) {
  const std::string title = "Tamper Protection is 'Enabled'";
  ui::MsgTimerDialog dialog(nullptr, wxString::FromUTF8(title + "\n"),
                            "Windows Tamper Protection is enabled, which will affect system performance.\nClick Ok "
                            "to Proceed, or click Cancel to return to Main Window.",
                            "Automatically Proceed", 600, "Ok", "Cancel", ui::MsgTimerDialog::kFirstIsDefault, 1);
  Geometry seen, ticked;
  std::string id;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kGenerousMs);
  DuringModal look([&] {
    id = ShownWindowId(title);
    seen = display_test::FindWindow(title);
    const bool settled = !id.empty() && seen.mapped && seen.width == dialog.GetClientSize().x;
    if (!settled && std::chrono::steady_clock::now() < deadline) return false;
    if (settled) KeepScreen("count-down");
    // Where it stands once its text changed with the count-down's ticks.
    display_test::WaitUntil([&] {
      ticked = display_test::FindWindow(title);
      return dialog.GetRemainingSeconds() <= 598 && ticked.width == dialog.GetClientSize().x;
    }, kGenerousMs);
    KeepScreen("count-down-ticked");
    dialog.EndModal(wxID_OK);
    return true;
  });
  dialog.ShowModal();
  ASSERT_FALSE(id.empty()) << "no window titled \"" << title << "\" on one line";
  const Geometry screen = display_test::RootWindow();
  if (!centred) return;
  for (const Geometry& at : {seen, ticked}) {
    EXPECT_NEAR(at.x + at.width / 2, screen.width / 2, 4) << "at x " << at.x << ", " << at.width << " wide";
  }
}

// The battery state's unplug window and the verification window as the
// controller shows them: the unplug message whole inside its window, its
// label as wide as the text is drawn in the label's own font (the last word
// is not cut off); on a bare server both stand in the middle of the screen
// (a window manager places them by its own rule).
// Shows `window` and waits until the server shows it at its size.
inline Geometry ShownAndSettled(wxTopLevelWindow* window) {
  window->Show();
  const std::string title = window->GetTitle().utf8_string();
  Geometry seen;
  EXPECT_TRUE(display_test::WaitUntil([&] {
    seen = display_test::FindWindow(title);
    return seen.mapped && seen.width == window->GetClientSize().x;
  }, kGenerousMs)) << title << " never settled";
  return seen;
}

inline void CheckBatteryAndVerificationWindowsWholeAndCentred(bool centred) {
  AboutInstallation installation;
  wxEvtHandler owner;
  const Geometry screen = display_test::RootWindow();
  const std::string message = "Please unplug the power supply to start the test";
  {
    auto* unplug = new ui::WaitDialog(&owner, "Unplug", wxString::FromUTF8(message));
    const Geometry seen = ShownAndSettled(unplug);
    KeepScreen("unplug");
    wxStaticText* text = nullptr;
    for (wxWindow* child : unplug->GetChildren()) {
      if (auto* found = dynamic_cast<wxStaticText*>(child)) text = found;
    }
    ASSERT_NE(text, nullptr);
    wxClientDC dc(text);
    dc.SetFont(text->GetFont());
    const wxSize drawn = dc.GetTextExtent(wxString::FromUTF8(message));
    const wxRect label = text->GetRect();
    EXPECT_GE(label.width, drawn.x) << "the label is narrower than its text";
    EXPECT_GE(label.x, 0);
    EXPECT_LE(label.GetRight(), unplug->GetClientSize().x - 1) << "the text runs past the window's edge";
    if (centred) {
      EXPECT_NEAR(seen.x + seen.width / 2, screen.width / 2, 4) << "at x " << seen.x;
    }
    unplug->Destroy();
  }
  {
    auto* verify = new ui::VerifyDialog(&owner, "Verification");
    const Geometry seen = ShownAndSettled(verify);
    KeepScreen("verification");
    if (centred) {
      EXPECT_NEAR(seen.x + seen.width / 2, screen.width / 2, 4) << "at x " << seen.x;
      EXPECT_NEAR(seen.y + seen.height / 2, screen.height / 2, 4) << "at y " << seen.y;
    }
    verify->Destroy();
  }
  display_test::Pump(20);
}

}  // namespace dialogs_display
