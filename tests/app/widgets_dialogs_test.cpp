// The about box, the submission form and the program's message window.
// Modal runs go through a prompter that records the boxes; the form's own
// buttons are pressed inside a real modal run, so the toolkit's standard
// handling of OK and Cancel is what is checked.

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/weakref.h>

#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

#include "app/widgets/about_dialog.h"
#include "app/widgets/custom_dialog.h"
#include "app/widgets/image_panel.h"
#include "app/widgets/submit_form.h"
#include "core/database/database.h"
#include "core/tables/benchmark.h"
#include "core/translation/language.h"
#include "core/translation/ui_language.h"
#include "recording_prompter.h"
#include "support/test_installation.h"
#include "tools/installation_pictures.h"
#include "widgets_support.h"

namespace {

using app::CustomDialog;
using app::SubmitForm;
using testing_support::ScopedEnv;

// Records boxes, but runs dialogs modally for real.
class ModalPrompter : public app_test::RecordingPrompter {
 public:
  // Only the modal run is replaced, so message boxes raised while the dialog is up still go to the
  // recording base. The base's own ShowModal is not called.
  int ShowModal(wxDialog* dialog) override { return dialog->ShowModal(); }
};

// Presses a dialog's button as a click would: the button's command event.
void Press(wxWindow* dialog, int id) {
  // A missing id gives a null window and the cast of null is null, so the one check below covers
  // both an absent control and one that is not a button.
  auto* button = dynamic_cast<wxButton*>(dialog->FindWindow(id));
  // A failed ASSERT returns from this helper alone; the calling test carries on after it.
  ASSERT_NE(button, nullptr) << "no button " << id;
  // The event is handled before Press returns. As a command event it climbs from the button to its
  // parents, so handlers bound on the dialog see it as well.
  wxCommandEvent click(wxEVT_BUTTON, id);
  click.SetEventObject(button);
  button->GetEventHandler()->ProcessEvent(click);
}

TEST(SubmitFormTest, ValidateRefusesBlankNameOrCompany) {
  widgets_test::AssertionsFail assertions_fail;
  struct Case {
    const char* name;
    const char* company;
    const char* email;
    bool accepted;
    const char* box;
  };
  // Whitespace alone counts as blank, tabs and carriage returns included, while blanks around a
  // real character pass. The row with both fields empty expects one box, the name's, which fixes
  // that the name is checked before the company. An empty e-mail is accepted.
  const Case cases[] = {
      {"Ann", "Co", "", true, nullptr},
      {"Ann", "Co", "ann@example.org", true, nullptr},
      {"   \t", "Co", "", false, "Specify a name"},
      {"", "", "", false, "Specify a name"},
      {"Ann", "\r\r", "", false, "Specify a company name"},
      {"Ann", "", "", false, "Specify a company name"},
      {" A ", " \tC", "", true, nullptr},
      {"O'Brien \"&\" <x>", "R&D; DROP TABLE x", "", true, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("name '") + c.name + "' company '" + c.company + "'");
    // A fresh recorder for each case keeps the box count to that case. It is declared before the
    // form so that it outlives it.
    app_test::RecordingPrompter prompter;
    SubmitForm form(nullptr);
    // ChangeValue sets the text without sending a text event, so Validate is tested on the
    // contents alone.
    form.NameField()->ChangeValue(wxString::FromUTF8(c.name));
    form.CompanyField()->ChangeValue(wxString::FromUTF8(c.company));
    form.EmailField()->ChangeValue(wxString::FromUTF8(c.email));
    EXPECT_EQ(form.Validate(), c.accepted);
    if (c.box == nullptr) {
      EXPECT_TRUE(prompter.boxes.empty());
    } else {
      // Fatal on purpose: the lines below index the first box, which must exist.
      ASSERT_EQ(prompter.boxes.size(), 1u);
      EXPECT_EQ(prompter.boxes[0].message, c.box);
      EXPECT_EQ(prompter.boxes[0].caption, "Submit warning");
      EXPECT_EQ(prompter.boxes[0].style, wxOK | wxICON_WARNING);
    }
  }
}

TEST(SubmitFormTest, ButtonsEndTheModalRun) {
  widgets_test::AssertionsFail assertions_fail;
  struct Case {
    const char* what;
    const char* name;
    std::vector<int> presses;
    // The results are spelled as numbers rather than through the form's constants, so renumbering
    // the buttons would fail here.
    int result;
    size_t boxes;
  };
  const Case cases[] = {
      {"submit with a name and company", "Ann", {SubmitForm::kSubmitId}, 5100, 0},
      {"cancel skips validation", "", {SubmitForm::kCancelId}, 5101, 0},
      {"refused submit stays open, then cancel", "", {SubmitForm::kSubmitId, SubmitForm::kCancelId}, 5101, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ModalPrompter prompter;
    SubmitForm form(nullptr);
    form.NameField()->ChangeValue(wxString::FromUTF8(c.name));
    form.CompanyField()->ChangeValue("Co");
    // The presses are queued before the modal run starts and are handled in order once its event
    // loop turns. In the third case the first press is refused, leaving one box and the loop
    // running, and the second ends the run with 5101. The id is captured by value because the loop
    // variable is gone by then; the form lives until the end of the case.
    for (int id : c.presses) wxTheApp->CallAfter([&form, id] { Press(&form, id); });
    EXPECT_EQ(app::Prompter::Current().ShowModal(&form), c.result);
    EXPECT_EQ(prompter.boxes.size(), c.boxes);
  }
}

TEST(SubmitFormTest, FormGrowsOnlyInWidth) {
  widgets_test::AssertionsFail assertions_fail;
  SubmitForm form(nullptr);
  EXPECT_EQ(form.GetTitle(), "Submit");
  // The size at construction is also the smallest allowed. With the maximum height equal to it and
  // a maximum width of -1, which the toolkit reads as no limit, only the width can change.
  EXPECT_EQ(form.GetMinSize(), form.GetSize());
  EXPECT_EQ(form.GetMaxSize().y, form.GetSize().y);
  EXPECT_EQ(form.GetMaxSize().x, -1);
  EXPECT_TRUE(form.NotesField()->IsMultiLine());
  EXPECT_TRUE(form.NameField()->IsSingleLine());
  EXPECT_EQ(form.NameField()->GetSize().x >= 260, true);
}

// The dialogs live on the heap and delete themselves through Destroy, so the fixture holds only a
// weak reference, which turns null when the window is really gone.
class CustomDialogTest : public ::testing::Test {
 protected:
  // Destroy on a top-level window only schedules the deletion, so events are pumped until the
  // reference clears. A test whose dialog is already gone passes straight through.
  void TearDown() override {
    if (dialog_) dialog_->Destroy();
    widgets_test::WaitUntil([this] { return !dialog_; });
  }
  widgets_test::AssertionsFail assertions_fail_;
  wxWeakRef<CustomDialog> dialog_;
};

TEST_F(CustomDialogTest, BuiltHiddenWithItsButtonHidden) {
  for (bool with_status : {true, false}) {
    SCOPED_TRACE(with_status ? "status-word layout" : "plain layout");
    dialog_ = new CustomDialog(nullptr, "Vantrel 25", "ignored", with_status);
    EXPECT_FALSE(dialog_->IsShown());
    EXPECT_FALSE(dialog_->Button()->IsShown());
    EXPECT_EQ(dialog_->GetTitle(), "Vantrel 25");
    EXPECT_EQ(dialog_->GetName(), "CustomDialog");
    EXPECT_EQ(dialog_->GetParent(), nullptr);
    EXPECT_EQ(dialog_->Button()->GetId(), 5100);
    EXPECT_EQ(dialog_->GetClientSize().x, 410);
    // No close box: only the button ends it.
    EXPECT_EQ(dialog_->GetWindowStyleFlag() & wxCLOSE_BOX, 0);
    EXPECT_NE(dialog_->GetWindowStyleFlag() & wxSTAY_ON_TOP, 0);
    EXPECT_EQ(dialog_->StatusWord() != nullptr, with_status);
    EXPECT_EQ(dialog_->TitleLine()->GetForegroundColour(), wxColour(2, 161, 254));
    dialog_->Destroy();
    // The first dialog must be gone before the next round assigns the reference, or TearDown would
    // lose track of it.
    ASSERT_TRUE(widgets_test::WaitUntil([this] { return !dialog_; }));
  }
}

TEST_F(CustomDialogTest, SettersTakeEffect) {
  dialog_ = new CustomDialog(nullptr, "Vantrel 25", "", true);
  const wxColour red(241, 40, 40), green(0, 160, 0), title(240, 0, 0);
  dialog_->SetButtonLabel("Ok");
  dialog_->SetMessageColour(red);
  dialog_->SetStatusColour(green);
  dialog_->SetMessage("It's done & \"saved\"");
  dialog_->SetTitleText("Vantrel 25 ");
  dialog_->SetStatusText("Completed");
  dialog_->SetTitleColour(title);
  dialog_->ShowButton(true);
  EXPECT_EQ(dialog_->Button()->GetLabel(), "Ok");
  EXPECT_EQ(dialog_->MessageLine()->GetLabel(), "It's done & \"saved\"");
  EXPECT_EQ(dialog_->MessageLine()->GetForegroundColour(), red);
  EXPECT_EQ(dialog_->TitleLine()->GetLabel(), "Vantrel 25 ");
  EXPECT_EQ(dialog_->TitleLine()->GetForegroundColour(), title);
  EXPECT_EQ(dialog_->StatusWord()->GetLabel(), "Completed");
  EXPECT_EQ(dialog_->StatusWord()->GetForegroundColour(), green);
  EXPECT_TRUE(dialog_->Button()->IsShown());
  dialog_->ShowButton(false);
  EXPECT_FALSE(dialog_->Button()->IsShown());

  // Without the status word its two setters do nothing.
  dialog_->Destroy();
  ASSERT_TRUE(widgets_test::WaitUntil([this] { return !dialog_; }));
  dialog_ = new CustomDialog(nullptr, "Progress", "Please Wait", false);
  dialog_->SetStatusText("Failed");
  dialog_->SetStatusColour(red);
  EXPECT_EQ(dialog_->StatusWord(), nullptr);
  EXPECT_EQ(dialog_->GetStatusBar(), nullptr);
}

TEST_F(CustomDialogTest, ItsButtonClosesAndDestroysIt) {
  dialog_ = new CustomDialog(nullptr, "Progress", "", false);
  dialog_->SetButtonLabel("Done");
  dialog_->ShowButton(true);
  dialog_->Show();
  widgets_test::Pump(20);
  // A close from outside that may be vetoed is what the caption would send;
  // the button's close is forced.
  Press(dialog_.get(), CustomDialog::kButtonId);
  // Nothing in this test calls Destroy, so the reference can clear here only through the button
  // press.
  ASSERT_TRUE(widgets_test::WaitUntil([this] { return !dialog_; }))
      << "the owner's weak reference did not turn null";
}

class AboutDialogTest : public ::testing::Test {
 protected:
  // The language variable is set before Language::Initialize runs. A fatal failure here skips the
  // test body but not TearDown, which therefore has to cope with a partly built fixture.
  void SetUp() override {
    installation_ = std::make_unique<testing_support::TestInstallation>();
    language_ = std::make_unique<ScopedEnv>(core::kUiLanguageIdVariable, "1033");
    ASSERT_TRUE(install::MakeInstallationPictures(installation_->benchmark_dir()).ok());
    ASSERT_EQ(installation_->OpenDatabase(), 0);
    core::Language::Initialize();
  }
  // The database is closed before the installation it was opened from goes away. The language is
  // initialized again after the override is dropped, so later tests do not inherit this fixture's
  // choice.
  void TearDown() override {
    core::CloseDatabase();
    language_.reset();
    installation_.reset();
    core::Language::Initialize();
  }
  widgets_test::AssertionsFail assertions_fail_;
  std::unique_ptr<testing_support::TestInstallation> installation_;
  std::unique_ptr<ScopedEnv> language_;
};

// Looks at direct children only, in the order they were created, which is why the test can tell
// the version line from the rights line by index.
std::vector<std::string> Labels(wxWindow* window) {
  std::vector<std::string> labels;
  for (wxWindow* child : window->GetChildren()) {
    if (auto* text = dynamic_cast<wxStaticText*>(child)) labels.push_back(text->GetLabel().utf8_string());
  }
  return labels;
}

TEST_F(AboutDialogTest, ShowsPictureVersionAndRights) {
  // The values go in before the dialog is built, since its labels are read back with no refresh in
  // between.
  ASSERT_EQ(core::Benchmark::SetValue("benchmark_name", "Sample Suite"), 0);
  ASSERT_EQ(core::Benchmark::SetValue("version", "1.2"), 0);
  ASSERT_EQ(core::Benchmark::SetValue("company", "O'Neil & Sons"), 0);
  app::AboutDialog about(nullptr, wxID_ANY, "Sample Suite", wxDefaultPosition, wxSize(682, 565),
                         wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX);
  const std::vector<std::string> labels = Labels(&about);
  ASSERT_EQ(labels.size(), 2u);
  EXPECT_EQ(labels[0], "Sample Suite Version 1.2");
  EXPECT_EQ(labels[1], "Copyright O'Neil & Sons. All rights reserved.");
  EXPECT_EQ(about.GetName(), "dialog");
  app::wxImagePanel* picture = nullptr;
  for (wxWindow* child : about.GetChildren()) {
    if (auto* panel = dynamic_cast<app::wxImagePanel*>(child)) picture = panel;
  }
  ASSERT_NE(picture, nullptr);
  EXPECT_TRUE(picture->HasBitmap());
  EXPECT_EQ(picture->GetBitmapSize(), wxSize(688, 385));
  // The contents decide the box's size: the 688 x 385 picture with its
  // 5-pixel border, the two lines below it.
  EXPECT_EQ(picture->GetRect(), wxRect(5, 5, 688, 385));
  // 688 + 2 * 5 = 698, wider than the 682 passed to the constructor, so the requested width did
  // not win.
  EXPECT_EQ(about.GetClientSize().x, 688 + 2 * 5);
  // Only a lower bound, 420, is checked, because the height of the two text lines depends on the
  // font.
  EXPECT_GT(about.GetClientSize().y, 5 + 385 + 5 + 10 + 15);

  // Shown through the prompter, which a test answers.
  app_test::RecordingPrompter prompter;
  app::Prompter::Current().ShowModal(&about);
  EXPECT_EQ(prompter.dialog_titles, std::vector<std::string>{"Sample Suite"});
}

TEST_F(AboutDialogTest, MissingValuesAndPictureLeaveGaps) {
  installation_->Sqlcipher("DELETE FROM benchmark WHERE key IN ('version', 'company');");
  ::unlink((installation_->benchmark_dir() + "/Images/english/ZelkoMembers.png").c_str());
  // A missing version leaves the line ending in its trailing space; the name part is unaffected,
  // as its row was not deleted.
  EXPECT_EQ(app::AboutDialog::VersionLine(), "Vantrel 25 Version ");
  app::AboutDialog about(nullptr, wxID_ANY, "x");
  for (wxWindow* child : about.GetChildren()) {
    if (auto* panel = dynamic_cast<app::wxImagePanel*>(child)) {
      EXPECT_FALSE(panel->HasBitmap());
    }
  }
}

}  // namespace
