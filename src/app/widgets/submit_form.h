#pragma once
// The modal form that collects the submitter's name, company, e-mail address
// and notes before a results upload. The caller shows it through
// app::Prompter::ShowModal: kSubmitId after a valid "Submit", kCancelId after
// "Cancel" (the toolkit's OK and Cancel ids, so the dialog's standard
// handling ends it; Cancel ends it without validation). Return in the name,
// company or e-mail field is "Submit"; in the notes it starts a new line.
// GUI thread only.

#include <wx/dialog.h>
#include <wx/string.h>

class wxTextCtrl;

namespace app {

class SubmitForm : public wxDialog {
 public:
  static constexpr int kSubmitId = 5100;  // == wxID_OK
  static constexpr int kCancelId = 5101;  // == wxID_CANCEL

  explicit SubmitForm(wxWindow* parent);
  ~SubmitForm() override;

  // Called by the toolkit when "Submit" is pressed: a blank name or company
  // (empty, or only blanks, tabs and carriage returns) is refused with a
  // warning box through app::Prompter, and the form stays open.
  bool Validate() override;

  // The fields, owned by the window tree; read them after the form closed.
  wxTextCtrl* NameField() const { return name_; }
  wxTextCtrl* CompanyField() const { return company_; }
  wxTextCtrl* EmailField() const { return email_; }
  wxTextCtrl* NotesField() const { return notes_; }

  // Whether the text counts as not given at all.
  static bool IsBlank(const wxString& text);

 private:
  // Sizes the form to its contents, which then set its smallest size and
  // its height, and places it over its parent (the screen without one).
  void FitToContents();
  void OnShow(wxShowEvent& event);
  // Return in the name, company or e-mail field: Submit.
  void OnFieldEnter(wxCommandEvent& event);

  wxTextCtrl* name_ = nullptr;
  wxTextCtrl* company_ = nullptr;
  wxTextCtrl* email_ = nullptr;
  wxTextCtrl* notes_ = nullptr;

  wxDECLARE_EVENT_TABLE();
};

}  // namespace app
