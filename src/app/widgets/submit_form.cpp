#include "app/widgets/submit_form.h"

#include <wx/button.h>
#include <wx/msgdlg.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <algorithm>

#include "app/prompter.h"
#include "app/widgets/widget_texts.h"
#include "ui/keyboard_focus.h"

namespace app {
namespace {

constexpr int kFieldWidth = 260;

wxTextCtrl* Field(wxWindow* parent, long style) {
  return new wxTextCtrl(parent, wxID_ANY, wxEmptyString, wxDefaultPosition, wxSize(kFieldWidth, -1), style,
                        wxDefaultValidator, "text");
}

}  // namespace

// Empty: the two buttons carry the toolkit's OK and Cancel ids, which the
// dialog's standard handling ends the form with (OK only after Validate).
wxBEGIN_EVENT_TABLE(SubmitForm, wxDialog)
wxEND_EVENT_TABLE()

SubmitForm::SubmitForm(wxWindow* parent)
    : wxDialog(parent, wxID_ANY, TranslateForUi("Submit"), wxDefaultPosition, wxDefaultSize,
               wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxRESIZE_BORDER, "dialog") {
  static_assert(kSubmitId == wxID_OK && kCancelId == wxID_CANCEL, "the dialog's standard buttons");
  auto* box = new wxStaticBox(this, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize, 0, "groupBox");
  auto* box_sizer = new wxStaticBoxSizer(box, wxVERTICAL);

  auto label = [box](const char* text) {
    return new wxStaticText(box, wxID_ANY, TranslateForUi(text), wxDefaultPosition, wxDefaultSize, 0,
                            "staticText");
  };
  // Return in a one-line field presses Submit; in Notes it is a new line.
  name_ = Field(box, wxTE_PROCESS_ENTER);
  company_ = Field(box, wxTE_PROCESS_ENTER);
  email_ = Field(box, wxTE_PROCESS_ENTER);
  notes_ = Field(box, wxTE_MULTILINE);
  for (wxTextCtrl* field : {name_, company_, email_}) field->Bind(wxEVT_TEXT_ENTER, &SubmitForm::OnFieldEnter, this);

  // As many rows as labels and fields: an empty row would stand between
  // the last label and its box below the grid.
  auto* grid = new wxGridSizer(0, 1, 0, 0);
  grid->Add(label("Name"), 0, wxEXPAND | wxALIGN_BOTTOM | wxALL, 3);
  grid->Add(name_, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 3);
  grid->Add(label("Company"), 0, wxEXPAND | wxALIGN_BOTTOM | wxALL, 3);
  grid->Add(company_, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 3);
  grid->Add(label("E-mail"), 0, wxEXPAND | wxALL, 3);
  grid->Add(email_, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 3);
  grid->Add(label("Notes"), 0, wxEXPAND | wxALL, 3);
  box_sizer->Add(grid, 1, wxEXPAND | wxALL, 3);
  box_sizer->Add(notes_, 1, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 3);

  // The row as a whole sits on the right; inside a row the toolkit has no
  // horizontal alignment to give.
  auto* buttons = new wxBoxSizer(wxHORIZONTAL);
  buttons->Add(new wxButton(this, kSubmitId, TranslateForUi("Submit"), wxDefaultPosition, wxDefaultSize, 0,
                            wxDefaultValidator, "button"));
  buttons->Add(new wxButton(this, kCancelId, TranslateForUi("Cancel"), wxDefaultPosition, wxDefaultSize, 0,
                            wxDefaultValidator, "button"));

  auto* outer = new wxBoxSizer(wxVERTICAL);
  outer->Add(box_sizer, 0, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, 10);
  outer->Add(buttons, 0, wxALIGN_RIGHT | wxALL, 10);
  SetSizer(outer);
  Fit();
  FitToContents();
  Bind(wxEVT_SHOW, &SubmitForm::OnShow, this);
  ui::TakeKeyboardWhenShown(this);
  name_->SetFocus();
}

SubmitForm::~SubmitForm() = default;

void SubmitForm::FitToContents() {
  // The contents give the client's size; the hints are the whole window's,
  // made from it with the frame the toolkit knows now. Before a first window
  // of this kind was shown it takes the frame for none, and hints made then
  // would squash the buttons by the title bar's height once the frame is
  // known, which is why the form fits itself again when shown.
  const wxSize smallest = ClientToWindowSize(GetSizer()->GetMinSize());
  // The form grows only in width.
  SetSizeHints(smallest.x, smallest.y, -1, smallest.y);
  SetSize(std::max(smallest.x, GetSize().x), smallest.y);
  if (GetParent() != nullptr) {
    CentreOnParent();
  } else {
    CentreOnScreen();
  }
}

void SubmitForm::OnShow(wxShowEvent& event) {
  event.Skip();
  if (event.IsShown()) FitToContents();
}

void SubmitForm::OnFieldEnter(wxCommandEvent&) {
  // As a click on Submit: the dialog's own handling checks the fields
  // (Validate, with its warnings) and ends the form only when they pass.
  wxCommandEvent submit(wxEVT_BUTTON, kSubmitId);
  submit.SetEventObject(FindWindow(kSubmitId));
  ProcessWindowEvent(submit);
}

bool SubmitForm::IsBlank(const wxString& text) {
  return text.find_first_not_of(wxString(" \t\r")) == wxString::npos;
}

bool SubmitForm::Validate() {
  const char* refusal = nullptr;
  wxTextCtrl* refused = nullptr;
  if (IsBlank(name_->GetValue())) {
    refusal = "Specify a name";
    refused = name_;
  } else if (IsBlank(company_->GetValue())) {
    refusal = "Specify a company name";
    refused = company_;
  }
  if (refusal == nullptr) return true;
  Prompter::Current().MessageBox(TranslateForUi(refusal), TranslateForUi("Submit warning"), wxOK | wxICON_WARNING,
                                 nullptr);
  // The user goes on where the warning pointed.
  refused->SetFocus();
  return false;
}

}  // namespace app
