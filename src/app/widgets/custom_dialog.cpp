#include "app/widgets/custom_dialog.h"

#include <wx/button.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include <algorithm>

#include "app/widgets/icon_resources.h"
#include "platform/thread_checks.h"

namespace app {
namespace {

const wxColour kFace(240, 240, 240);
const wxColour kWhite(255, 255, 255);
const wxColour kTitleBlue(2, 161, 254);

wxStaticText* Text(wxWindow* parent, int point_size, const wxColour& colour, long style) {
  auto* text = new wxStaticText(parent, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize, style);
  wxFont font = text->GetFont();
  font.SetPointSize(point_size);
  text->SetFont(font);
  if (colour.IsOk()) text->SetForegroundColour(colour);
  text->SetBackgroundColour(kWhite);
  return text;
}

wxPanel* Filler(wxWindow* parent) {
  auto* filler = new wxPanel(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL, "panel");
  filler->SetBackgroundColour(kWhite);
  return filler;
}

}  // namespace

wxBEGIN_EVENT_TABLE(CustomDialog, wxFrame)
  EVT_BUTTON(CustomDialog::kButtonId, CustomDialog::OnButton)
wxEND_EVENT_TABLE()

CustomDialog::CustomDialog(wxEvtHandler* /*owner*/, const wxString& window_title, const wxString& /*text*/,
                           bool with_status_word)
    // No parent: the window outlives hidden or rebuilt main windows and
    // stays above them. No close box: only its button ends it.
    : wxFrame(nullptr, wxID_ANY, window_title, wxDefaultPosition, wxDefaultSize,
              wxCAPTION | wxSYSTEM_MENU | wxSTAY_ON_TOP | wxFRAME_NO_TASKBAR | wxPOPUP_WINDOW, "CustomDialog") {
  const wxIcon icon = LoadIconResource(kProgramIconResource);
  if (icon.IsOk()) SetIcon(icon);
  SetForegroundColour(kFace);
  SetBackgroundColour(kFace);

  button_ = new wxButton(this, kButtonId, wxEmptyString, wxDefaultPosition, wxDefaultSize, 0, wxDefaultValidator,
                         "button");
  wxStaticText* band = Text(this, 5, wxNullColour, wxALIGN_CENTRE_HORIZONTAL);

  auto* header = new wxBoxSizer(wxHORIZONTAL);
  title_ = Text(this, 15, kTitleBlue, wxALIGN_CENTRE_HORIZONTAL);
  if (with_status_word) {
    status_ = Text(this, 15, wxNullColour, 0);
    header->Add(Filler(this), 1, wxEXPAND);
    // Side by side in the middle: the fillers share the room left over (a
    // row has no horizontal alignment of its own). The texts take the row's
    // height, so the band is white from top to bottom; the toolkit centres
    // a label's line in its height.
    header->Add(title_, 0, wxEXPAND);
    header->Add(status_, 0, wxEXPAND);
    header->Add(Filler(this), 1, wxEXPAND);
  } else {
    header->Add(title_, 3, wxEXPAND);
  }

  auto* message_row = new wxBoxSizer(wxHORIZONTAL);
  message_ = Text(this, 10, wxColour(0, 0, 0), wxALIGN_CENTRE_HORIZONTAL);
  message_row->Add(Filler(this), 0);
  message_row->Add(message_, 5, wxEXPAND);
  message_row->Add(Filler(this), 0);

  auto* outer = new wxBoxSizer(wxVERTICAL);
  outer->Add(band, 1, wxEXPAND);
  // The rows span the window's width: the white header and message bands
  // reach both edges and their texts stand in the middle.
  outer->Add(header, 1, wxEXPAND);
  outer->Add(message_row, 1, wxEXPAND);
  outer->AddSpacer(5);
  outer->Add(button_, 1, wxALIGN_CENTER_HORIZONTAL | wxTOP, 5);
  outer->AddSpacer(5);

  const wxSize title = title_->GetBestSize();
  const wxSize button = button_->GetBestSize();
  SetClientSize(std::max(title.x + button.x, 340) + 70, std::max(title.y + button.y, 20) + 90);
  Centre(wxBOTH);
  SetSizer(outer);
  Layout();
  button_->Hide();
  Refresh();
}

CustomDialog::~CustomDialog() = default;

void CustomDialog::Relayout(wxWindow* changed) {
  changed->Refresh();
  Layout();
  Refresh();
}

void CustomDialog::SetTitleText(const wxString& text) {
  title_->SetLabel(text);
  Relayout(title_);
}

void CustomDialog::SetStatusText(const wxString& text, int /*number*/) {
  if (status_ == nullptr) return;
  status_->SetLabel(text);
  Relayout(status_);
}

void CustomDialog::SetMessage(const wxString& text) {
  message_->SetLabel(text);
  Relayout(message_);
}

void CustomDialog::SetButtonLabel(const wxString& text) {
  button_->SetLabel(text);
  Relayout(button_);
}

void CustomDialog::ShowButton(bool show) {
  button_->Show(show);
  button_->Refresh();
}

void CustomDialog::SetTitleColour(const wxColour& colour) {
  title_->SetForegroundColour(colour);
  title_->Refresh();
}

void CustomDialog::SetStatusColour(const wxColour& colour) {
  if (status_ != nullptr) status_->SetForegroundColour(colour);
}

void CustomDialog::SetMessageColour(const wxColour& colour) { message_->SetForegroundColour(colour); }

void CustomDialog::OnButton(wxCommandEvent&) {
  VANTREL_ASSERT_GUI_THREAD();
  // A forced close cannot be vetoed; the toolkit deletes the window once
  // the event in hand is done, and every wxWeakRef to it turns null then.
  Close(/*force=*/true);
  Destroy();
}

}  // namespace app
