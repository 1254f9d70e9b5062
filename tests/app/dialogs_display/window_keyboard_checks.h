#pragma once
// Every window the program shows takes the keyboard and gives it back, with
// or without a window manager (the two suites run the same checks), the
// pointer parked off every window so that it decides nothing: xdotool
// tells which window has the keyboard and presses the keys, xprop or
// xwininfo tell the stacking order. The main window stand-in is one of the
// program's windows (it takes the keyboard as the program's main window
// does), and the keyboard must come back to it, or to the window kept on
// top, whenever a window closes.

#include <gtest/gtest.h>
#include <wx/settings.h>
#include <wx/textctrl.h>
#include <wx/weakref.h>

#include <chrono>
#include <sstream>
#include <functional>
#include <string>
#include <vector>

#include "app/upload/results_upload.h"
#include "app/widgets/about_dialog.h"
#include "app/widgets/custom_dialog.h"
#include "app/widgets/submit_form.h"
#include "dialog_keyboard_checks.h"
#include "dialog_screen_checks.h"
#include "support/stacking_order.h"
#include "ui/dialog_results.h"
#include "ui/keyboard_focus.h"
#include "ui/msg_timer_dialog.h"
#include "ui/verify_dialog.h"
#include "ui/wait_dialog.h"

namespace dialogs_display {

// The pointer in the screen's lower right corner, off every window (the
// stand-in ends well above it, the dialogs stand over its middle): on a
// bare server the keyboard would otherwise follow it.
inline void ParkPointer() {
  const auto moved = testing_support::RunProcess({"xdotool", "mousemove", "--sync", "1023", "767"});
  EXPECT_EQ(moved.exit_code, 0) << moved.errors;
}

// The stand-in for the program's main window, one of the program's windows
// that take the keyboard, shown with it.
struct KeyboardParent {
  KeyboardParent() {
    ui::TakeKeyboardWhenShown(parent.get());
    ParkPointer();
    parent.get()->Raise();
    id = AwaitShownWindow("Dialogs parent");
    EXPECT_TRUE(AwaitFocus(id)) << "the main window stand-in never had the keyboard";
  }
  ParentWindow parent;
  std::string id;
};

// What the test saw of a window between its showing and the key that
// answers it.
struct SeenWindow {
  bool shown = false;
  bool above = false;
  bool focused = false;
};

// Waits for the window `title`, looks whether it stands above `below` with
// the keyboard, keeps a picture and presses `key`.
inline SeenWindow LookAndPress(const std::string& title, const std::string& below, const char* key) {
  SeenWindow seen;
  const std::string id = AwaitShownWindow(title);
  seen.shown = !id.empty();
  if (!seen.shown) return seen;
  seen.above = display_test::WaitUntil([&] { return testing_support::StackedAbove(id, below); }, kGenerousMs);
  seen.focused = AwaitFocus(id);
  KeepScreen(title + "-" + key);
  PressKey(key);
  return seen;
}

// Shows the modal `dialog` titled `title`, answers it with `key` and
// returns its answer; a dialog that ignores the key is ended with
// wxID_NONE for the test to go on and fail.
inline int AnswerModal(wxDialog& dialog, const std::string& title, const std::string& below, const char* key,
                       SeenWindow* seen) {
  bool pressed = false;
  std::chrono::steady_clock::time_point answer_by;
  DuringModal press([&] {
    if (!dialog.IsModal()) return true;
    if (!pressed) {
      *seen = LookAndPress(title, below, key);
      pressed = true;
      answer_by = std::chrono::steady_clock::now() + std::chrono::milliseconds(kGenerousMs);
      return false;
    }
    if (std::chrono::steady_clock::now() < answer_by) return false;
    dialog.EndModal(wxID_NONE);
    return true;
  });
  return dialog.ShowModal();
}

// The owner of a modeless run window (the controller): it learns of the
// answer by the command event the window queues.
class ExitListener : public wxEvtHandler {
 public:
  ExitListener() {
    Bind(wxEVT_MENU, [this](wxCommandEvent&) { exited_ = true; }, ui::kDialogExitId);
  }
  bool exited() const { return exited_; }

 private:
  bool exited_ = false;
};

// Shows the modeless run window `window`, answers it with `key` and
// destroys it as the controller does; its result, or -1 when the key went
// unanswered.
template <typename Window>
int AnswerModeless(Window* window, ExitListener& owner, const std::string& below, const char* key, SeenWindow* seen) {
  window->Show();
  *seen = LookAndPress(window->GetTitle().utf8_string(), below, key);
  const bool answered = display_test::WaitUntil([&] { return owner.exited(); }, kGenerousMs);
  const int result = answered ? window->GetResult() : -1;
  window->Destroy();
  return result;
}

// Each window of the program: shown over the main window, it takes the
// keyboard; the key answers it as its default or cancel button; closed,
// it gives the keyboard back to the main window.
inline void CheckEveryWindowTakesTheKeyboardAndGivesItBack() {
  AboutInstallation installation;
  KeyboardParent main;
  wxFrame* parent = main.parent.get();
  struct Case {
    const char* what;
    const char* key;
    int expected;
    // Shows the window, answers it with the key, returns its answer.
    std::function<int(SeenWindow*)> answer;
  };
  const std::string below = main.id;
  auto verify = [&](const char* key, SeenWindow* seen) {
    ExitListener owner;
    auto* window = new ui::VerifyDialog(&owner, "Verification");
    window->AddItem("Power plan", 0, "Balanced", false);
    window->UpdateSummary();
    return AnswerModeless(window, owner, below, key, seen);
  };
  auto wait = [&](const char* key, SeenWindow* seen) {
    ExitListener owner;
    auto* window = new ui::WaitDialog(&owner, "Unplug", "Please unplug the power cord.");
    return AnswerModeless(window, owner, below, key, seen);
  };
  const std::vector<Case> cases = {
      {"about box", "Escape", wxID_CANCEL,
       [&](SeenWindow* seen) {
         app::AboutDialog about(parent, wxID_ANY, "About box", wxDefaultPosition, wxSize(682, 565),
                                wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX);
         return AnswerModal(about, "About box", below, "Escape", seen);
       }},
      {"submit form", "Escape", wxID_CANCEL,
       [&](SeenWindow* seen) {
         app::SubmitForm form(parent);
         return AnswerModal(form, "Submit", below, "Escape", seen);
       }},
      {"count-down", "Return", ui::MsgTimerDialog::kFirstAnswer,
       [&](SeenWindow* seen) {
         ui::MsgTimerDialog dialog(parent, "Count-down", "Waits for a key.", "Going on", 3600, "Ok", "Cancel",
                                   ui::MsgTimerDialog::kFirstIsDefault, 1);
         return AnswerModal(dialog, "Count-down", below, "Return", seen);
       }},
      {"result window", "Return", 1,
       [&](SeenWindow* seen) {
         wxWeakRef<app::CustomDialog> result = ShowResultWindow();
         *seen = LookAndPress("Result window", below, "Return");
         const bool closed = display_test::WaitUntil([&] { return !result; }, kGenerousMs);
         if (result) result->Destroy();
         return closed ? 1 : 0;
       }},
      {"verification, Return", "Return", ui::kResultContinue, [&](SeenWindow* seen) { return verify("Return", seen); }},
      {"verification, Escape", "Escape", ui::kResultCancel, [&](SeenWindow* seen) { return verify("Escape", seen); }},
      {"battery, Return", "Return", ui::kResultCancel, [&](SeenWindow* seen) { return wait("Return", seen); }},
      {"battery, Escape", "Escape", ui::kResultCancel, [&](SeenWindow* seen) { return wait("Escape", seen); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SeenWindow seen;
    EXPECT_EQ(c.expected, c.answer(&seen)) << c.key << " did not answer the window";
    EXPECT_TRUE(seen.shown) << "the window was never shown";
    EXPECT_TRUE(seen.above) << "the window opened beneath the main window";
    EXPECT_TRUE(seen.focused) << "the window never took the keyboard";
    EXPECT_TRUE(AwaitFocus(main.id)) << "the main window did not get the keyboard back";
    KeepScreen(std::string(c.what) + "-closed");
  }
}

// With the result window kept on top, the keyboard comes back to it, not
// to the main window: after a box the program opens (the about box, which
// the prompter keeps above the result window), and after the settings
// window makes way for the main window (hidden, the main window shown and
// raised).
inline void CheckKeyboardBackToTheWindowKeptOnTop() {
  AboutInstallation installation;
  KeyboardParent main;
  wxWeakRef<app::CustomDialog> result = ShowResultWindow();
  const std::string result_id = AwaitShownWindow("Result window");
  ASSERT_FALSE(result_id.empty());
  EXPECT_TRUE(AwaitFocus(result_id)) << "the result window never took the keyboard";

  {
    app::AboutDialog about(main.parent.get(), wxID_ANY, "About box", wxDefaultPosition, wxSize(682, 565),
                           wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX);
    SeenWindow seen;
    bool pressed = false;
    DuringModal press([&] {
      if (pressed) return true;
      seen = LookAndPress("About box", result_id, "Escape");
      pressed = true;
      return true;
    });
    EXPECT_EQ(wxID_CANCEL, app::Prompter::Current().ShowModal(&about));
    EXPECT_TRUE(seen.shown) << "the about box was never shown";
    EXPECT_TRUE(seen.above) << "the about box opened beneath the result window";
    EXPECT_TRUE(seen.focused) << "the about box never took the keyboard";
  }
  EXPECT_TRUE(AwaitFocus(result_id)) << "the keyboard did not come back to the result window after the about box";

  // The settings window's road: it is shown in the main window's place and
  // takes the keyboard; Back hides it and shows and raises the main window.
  wxFrame* settings = new wxFrame(nullptr, wxID_ANY, "Settings stand-in", wxPoint(120, 10), wxSize(600, 500));
  ui::TakeKeyboardWhenShown(settings);
  main.parent.get()->Hide();
  settings->Show();
  settings->Raise();
  const std::string settings_id = AwaitShownWindow("Settings stand-in");
  EXPECT_FALSE(settings_id.empty());
  display_test::Pump(200);
  settings->Hide();
  main.parent.get()->Show();
  main.parent.get()->Raise();
  EXPECT_FALSE(AwaitShownWindow("Dialogs parent").empty());
  EXPECT_TRUE(AwaitFocus(result_id)) << "after Back the keyboard is not with the result window";
  EXPECT_TRUE(display_test::WaitUntil([&] { return testing_support::StackedAbove(result_id, main.id); }, kGenerousMs))
      << "after Back the result window is beneath the main window";
  KeepScreen("result-after-back");
  // Its Ok answers the keyboard.
  PressKey("Return");
  EXPECT_TRUE(display_test::WaitUntil([&] { return !result; }, kGenerousMs));
  EXPECT_TRUE(AwaitFocus(main.id)) << "the main window did not get the keyboard back from the result window";
  if (result) result->Destroy();
  settings->Destroy();
  display_test::Pump(20);
}

// The submission as a user makes it while the run's result window is shown:
// Submit Results opens the form, which stands above the result window with
// the keyboard; the name and company typed (real key strokes) and Return in
// the company field submit it; with the machine offline the outcome ("PDF
// Submission Failed") opens above the result window with the keyboard, and
// Return closes it, leaving the result window on top with the keyboard.
inline void CheckSubmissionOutcomeAboveTheResultWindow() {
  AboutInstallation installation;
  AddProjectToUpload(installation);
  // The machine is offline: the upload's probe is refused at once (nobody
  // listens on the discard port).
  ASSERT_EQ(core::Settings::SetValue("upload_probe_address", "http://127.0.0.1:9/"), 0);
  testing_support::ScopedEnv fast{"VANTREL_TIME_SCALE", "1000"};

  KeyboardParent main;
  wxWeakRef<app::CustomDialog> result = ShowResultWindow();
  const std::string result_id = AwaitShownWindow("Result window");
  ASSERT_FALSE(result_id.empty());
  ASSERT_TRUE(AwaitFocus(result_id)) << "the result window never took the keyboard";

  SeenWindow form_seen;
  bool typed = false;
  // The form goes with the upload's call: the timer may outlive it.
  wxWeakRef<app::SubmitForm> shown_form;
  std::chrono::steady_clock::time_point submitted_by;
  DuringModal fill([&] {
    if (typed) {
      // A Return that did not submit leaves the form open: it is cancelled
      // for the test to go on and fail.
      if (!shown_form || !shown_form->IsModal()) return true;
      if (std::chrono::steady_clock::now() < submitted_by) return false;
      shown_form->EndModal(app::SubmitForm::kCancelId);
      return true;
    }
    for (wxWindow* window : wxTopLevelWindows) {
      if (auto* form = dynamic_cast<app::SubmitForm*>(window)) shown_form = form;
    }
    if (!shown_form || !shown_form->IsModal()) return false;
    const std::string id = AwaitShownWindow("Submit");
    form_seen.shown = !id.empty();
    form_seen.above =
        display_test::WaitUntil([&] { return testing_support::StackedAbove(id, result_id); }, kGenerousMs);
    form_seen.focused = AwaitFocus(id);
    const auto name = testing_support::RunProcess({"xdotool", "type", "--delay", "50", "Ann"});
    EXPECT_EQ(name.exit_code, 0) << name.errors;
    PressKey("Tab");
    const auto company = testing_support::RunProcess({"xdotool", "type", "--delay", "50", "Co"});
    EXPECT_EQ(company.exit_code, 0) << company.errors;
    display_test::WaitUntil([&] { return shown_form->CompanyField()->GetValue() == "Co"; }, kGenerousMs);
    KeepScreen("submission-form-filled");
    typed = true;
    PressKey("Return");
    submitted_by = std::chrono::steady_clock::now() + std::chrono::milliseconds(kGenerousMs);
    return false;
  });
  app::ResultsUpload upload;
  upload.UploadResults(main.parent.get());
  EXPECT_TRUE(form_seen.shown) << "the form was never shown";
  EXPECT_TRUE(form_seen.above) << "the form opened beneath the result window";
  EXPECT_TRUE(form_seen.focused) << "the form never took the keyboard";
  EXPECT_TRUE(typed);

  wxWeakRef<app::CustomDialog> outcome = upload.GetUploadDialog();
  ASSERT_TRUE(outcome) << "Return in the company field did not submit the form";
  EXPECT_EQ(outcome->TitleLine()->GetLabel(), "PDF Submission Failed");
  const std::string outcome_id = AwaitShownWindow("Progress");
  ASSERT_FALSE(outcome_id.empty());
  EXPECT_TRUE(AwaitFocus(outcome_id)) << "the outcome never took the keyboard";
  // What its showing set going (the other windows' answers to it) is done.
  display_test::Pump(500);
  EXPECT_TRUE(display_test::WaitUntil([&] { return testing_support::StackedAbove(outcome_id, result_id); },
                                      kGenerousMs))
      << "the outcome stands beneath the result window";
  EXPECT_EQ(app_test::FocusedWindow(), outcome_id) << "the outcome lost the keyboard";
  KeepScreen("submission-outcome");
  PressKey("Return");
  EXPECT_TRUE(display_test::WaitUntil([&] { return !outcome; }, kGenerousMs)) << "Return left the outcome open";
  ASSERT_TRUE(result);
  EXPECT_TRUE(AwaitFocus(result_id)) << "the result window did not get the keyboard back";
  EXPECT_TRUE(display_test::WaitUntil([&] { return testing_support::StackedAbove(result_id, main.id); }, kGenerousMs))
      << "the result window fell below the main window";
  KeepScreen("result-after-submission");
  if (outcome) outcome->Destroy();
  result->Destroy();
  display_test::Pump(20);
}

// Return in the submit form: in the name, company and e-mail fields it is
// Submit (the filled form ends with it; a blank company is refused with
// the warning, which Return answers, and the form stays), in the notes it
// is a new line and the form stays.
inline void CheckReturnInTheSubmitForm() {
  AboutInstallation installation;
  KeyboardParent main;
  struct Case {
    const char* what;
    wxTextCtrl* (app::SubmitForm::*field)() const;
    const char* company;
    int answer;        // the form's answer to Return; wxID_NONE: it stays
    bool warned;       // the company warning came
  } cases[] = {
      {"name field", &app::SubmitForm::NameField, "Co", app::SubmitForm::kSubmitId, false},
      {"company field", &app::SubmitForm::CompanyField, "Co", app::SubmitForm::kSubmitId, false},
      {"e-mail field", &app::SubmitForm::EmailField, "Co", app::SubmitForm::kSubmitId, false},
      {"name field, no company", &app::SubmitForm::NameField, "", wxID_NONE, true},
      {"notes", &app::SubmitForm::NotesField, "Co", wxID_NONE, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    app::SubmitForm form(main.parent.get());
    form.NameField()->ChangeValue("Ann");
    form.CompanyField()->ChangeValue(c.company);
    wxTextCtrl* field = (form.*c.field)();
    bool pressed = false, warned = false, escaped = false;
    std::chrono::steady_clock::time_point settle_by;
    DuringModal press([&] {
      if (!form.IsModal()) return true;
      if (!pressed) {
        const std::string id = AwaitShownWindow("Submit");
        if (id.empty() || !AwaitFocus(id)) return false;
        field->SetFocus();
        display_test::WaitUntil([&] { return wxWindow::FindFocus() == field; }, kGenerousMs);
        PressKey("Return");
        pressed = true;
        settle_by = std::chrono::steady_clock::now() + std::chrono::milliseconds(kGenerousMs / 4);
        return false;
      }
      if (!warned && !ShownWindowId("Submit warning").empty()) {
        warned = true;
        ui::FocusShownMessageBox();
        PressKey("Return");
        return false;
      }
      // A Return that ends the form ends it long before; one that does not
      // leaves it open meanwhile, and Escape ends it for the next case,
      // asked again until the form is gone (a warning that came late goes
      // first).
      if (std::chrono::steady_clock::now() < settle_by) return false;
      if (!escaped) KeepScreen(std::string("submit-return-") + c.what);
      escaped = true;
      if (!ShownWindowId("Submit warning").empty()) ui::FocusShownMessageBox();
      PressKey("Escape");
      settle_by = std::chrono::steady_clock::now() + std::chrono::seconds(1);
      return false;
    });
    const int answer = form.ShowModal();
    EXPECT_EQ(c.answer == wxID_NONE ? app::SubmitForm::kCancelId : c.answer, answer);
    EXPECT_EQ(c.warned, warned) << "the warning " << (c.warned ? "never came" : "came");
    if (field == form.NotesField()) {
      EXPECT_EQ("\n", field->GetValue().utf8_string()) << "Return in the notes is no new line";
    }
  }
}

// The submit form's warning about a blank company, answered by Return:
// the form has the keyboard again, in its company field.
inline void CheckSubmitWarningLeavesTheKeyboardInTheCompanyField() {
  AboutInstallation installation;
  KeyboardParent main;
  app::SubmitForm form(main.parent.get());
  form.NameField()->ChangeValue("Ann");
  bool warned = false, back = false;
  int step = 0;
  std::string form_id;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(4 * kGenerousMs);
  DuringModal press([&] {
    if (!form.IsModal()) return true;
    if (std::chrono::steady_clock::now() > deadline) {
      // Stuck: a warning nobody answered holds the form's loop, which ends
      // only once every warning is gone (a Return that missed the warning
      // presses Submit again in the form's field, and warns once more).
      if (!ShownWindowId("Submit warning").empty()) {
        ui::FocusShownMessageBox();
        PressKey("Return");
        return false;
      }
      form.EndModal(wxID_NONE);
      return true;
    }
    if (step == 0) {
      form_id = AwaitShownWindow("Submit");
      if (form_id.empty() || !AwaitFocus(form_id)) return false;
      // Tab to the Submit button would depend on the toolkit's order: the
      // button is clicked, and the pointer parked again.
      wxWindow* submit = form.FindWindow(app::SubmitForm::kSubmitId);
      const wxPoint centre = submit->GetScreenPosition() + submit->GetSize() / 2;
      testing_support::RunProcess(
          {"xdotool", "mousemove", "--sync", std::to_string(centre.x), std::to_string(centre.y), "click", "1"});
      ParkPointer();
      step = 1;
      return false;
    }
    if (step == 1) {
      // The click opens the warning inside the form's loop, and its own
      // loop runs until it is answered: a wait here for it to show would
      // be held beneath that loop, with nobody left to answer it. Look
      // again later instead.
      const std::string box = ShownWindowId("Submit warning");
      if (box.empty()) return false;
      warned = AwaitFocus(box);
      KeepScreen("submit-warning");
      PressKey("Return");
      step = 2;
      return false;
    }
    if (step == 2) {
      // Until the Return is handled this runs inside the warning's loop,
      // which a wait here would hold open. Come back once it is gone.
      if (!ShownWindowId("Submit warning").empty()) return false;
      back = AwaitFocus(form_id);
      const auto typed = testing_support::RunProcess({"xdotool", "type", "--delay", "50", "Co"});
      EXPECT_EQ(typed.exit_code, 0) << typed.errors;
      display_test::WaitUntil([&] { return !form.CompanyField()->GetValue().empty(); }, kGenerousMs);
      KeepScreen("submit-after-warning");
      PressKey("Escape");
      step = 3;
    }
    return false;
  });
  EXPECT_EQ(wxID_CANCEL, form.ShowModal());
  EXPECT_TRUE(warned) << "the warning never had the keyboard";
  EXPECT_TRUE(back) << "the form did not get the keyboard back after the warning";
  EXPECT_EQ("Co", form.CompanyField()->GetValue().utf8_string()) << "the text went elsewhere";
  EXPECT_EQ("Ann", form.NameField()->GetValue().utf8_string());
}

// The warning the submit form gives for a blank name, a short message
// under a longer caption, opened as the program opens it: the box is wide
// enough for its whole caption in a title bar, in bold as title bars draw
// it, beside the bar's buttons (the window's icon, minimise, maximise and
// close, each about as wide as the bar is high, which the manager's frame
// tells; a bare server draws no bar).
inline void CheckWarningBoxWideEnoughForItsTitle() {
  const wxString caption = "Submit warning";
  std::string box;
  Geometry seen;
  int bar_height = 0;
  bool measured = false;
  DuringModal look([&] {
    const std::string shown = ShownWindowId(caption.utf8_string());
    if (measured) {
      if (shown.empty()) return true;
      // Answered by Return once it has the keyboard (a bare server gives
      // it to nobody by itself).
      ui::FocusShownMessageBox();
      PressKey("Return");
      return false;
    }
    if (shown.empty()) return false;
    box = shown;
    seen = display_test::FindWindow(caption.utf8_string());
    const std::string extents = testing_support::RunProcess({"xprop", "-id", box, "_NET_FRAME_EXTENTS"}).output;
    const size_t equals = extents.find('=');
    if (equals != std::string::npos) {
      std::istringstream in(extents.substr(equals + 1));
      int left = 0, right = 0;
      char comma = 0;
      in >> left >> comma >> right >> comma >> bar_height;
    }
    KeepScreen("warning-title");
    measured = true;
    return false;
  });
  app::Prompter::Current().MessageBox("Specify a name", caption, wxOK | wxICON_WARNING, nullptr);
  ASSERT_FALSE(box.empty()) << "no box titled " << caption;
  wxFrame measure(nullptr, wxID_ANY, "measure");
  wxFont bold = wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT);
  bold.SetWeight(wxFONTWEIGHT_BOLD);
  int title_width = 0, title_height = 0;
  measure.GetTextExtent(caption, &title_width, &title_height, nullptr, nullptr, &bold);
  EXPECT_GE(seen.width, title_width + 4 * bar_height)
      << "the caption is " << title_width << " wide, the title bar " << bar_height << " high";
}

}  // namespace dialogs_display
