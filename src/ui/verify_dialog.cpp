/*
 * Shows a list of checks in a fixed-size frame and passes the user's answer to a handler. AddItem
 * and RemoveItem change rows_ and list_ together, so one index means the same check in both.
 * Neither touches the summary or the Continue button: UpdateSummary works those out from rows_ and
 * has to be called after the rows change. ShowBatteryRunNote reads the button's state and so
 * belongs after UpdateSummary. Buttons, keys and a refusable close request all end in Answer,
 * which stores the result and queues an event; the frame never closes itself.
 */
#include "ui/verify_dialog.h"

#include <wx/button.h>
#include <wx/dir.h>
#include <wx/image.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>

#include "core/tables/benchmark.h"
#include "core/translation/language.h"
#include "platform/files.h"
#include "platform/text.h"
#include "ui/dialog_results.h"
#include "ui/keyboard_focus.h"
#include "ui/resources.h"

namespace ui {
namespace {

constexpr int kContinueId = 4001;
constexpr int kCancelId = 4002;

wxString TranslatedLabel(const char* english) {
  return platform::FromUtf8(
      core::Language::Translate(english, core::Language::kEnglish, core::Language::GetLanguage()));
}

// Reads a PNG and scales it to a square of `size` pixels; 0 keeps the picture's own size. The
// result is a usable bitmap even when the file cannot be read: 24 then gives a 24 by 24 blank, 0 a
// single pixel.
wxBitmap LoadPicture(const std::string& path, int size) {
  wxImage image;
  if (platform::IsRegularFile(path) && image.LoadFile(platform::FromUtf8(path), wxBITMAP_TYPE_PNG)) {
    if (size > 0) image.Rescale(size, size);
    return wxBitmap(image);
  }
  // A missing picture shows as an empty square of the right size.
  wxImage blank(size > 0 ? size : 1, size > 0 ? size : 1);
  // The same grey as the frame's background, so a blank standing directly on the frame does not
  // show.
  blank.SetRGB(wxRect(0, 0, blank.GetWidth(), blank.GetHeight()), 240, 240, 240);
  return wxBitmap(blank);
}

}  // namespace

VerifyDialog::VerifyDialog(wxEvtHandler* handler, const wxString& title)
    : wxFrame(nullptr, wxID_ANY, title, wxDefaultPosition, wxSize(640, 390),
              wxCAPTION | wxSYSTEM_MENU | wxSTAY_ON_TOP | wxFRAME_NO_TASKBAR, "VerifyConfigDialog"),
      handler_(handler) {
  // Needed before the first LoadPicture below, which reads PNG files.
  Resources::RegisterImageHandlers();
  SetSize(640, 390);
  SetMinSize(wxSize(640, 390));
  SetMaxSize(wxSize(640, 390));
  SetBackgroundColour(wxColour(240, 240, 240));
  SetForegroundColour(wxColour(240, 240, 240));
  const std::string folder = Resources::ImageFolder();
  // The order matters: a row's status is used as its index in this list, so 0 is pass, 1 warning
  // and 2 fail. A file that cannot be read still adds a blank, which keeps the later indexes
  // right. The size has to match the 24 by 24 of images_.
  for (const char* name : {"/pass.png", "/warning.png", "/fail.png"}) images_.Add(LoadPicture(folder + name, 24));

  auto* top = new wxBoxSizer(wxVERTICAL);
  top->Add(new wxStaticBitmap(this, wxID_ANY, LoadPicture(folder + "/zelko.png", 0)), 0, wxALIGN_RIGHT | wxALL, 15);
  top->AddSpacer(10);
  auto* heading = new wxStaticText(
      this, wxID_ANY, wxString::Format("%s Verification:", platform::FromUtf8(core::Benchmark::GetValue("benchmark_name"))));
  wxFont bold = heading->GetFont();
  bold.SetPointSize(10);
  bold.SetWeight(wxFONTWEIGHT_BOLD);
  heading->SetFont(bold);
  heading->SetForegroundColour(*wxBLACK);
  top->Add(heading, 0, wxLEFT | wxRIGHT, 10);
  top->AddSpacer(5);
  summary_ = new wxStaticText(this, wxID_ANY, "Verification in progress...");
  summary_->SetForegroundColour(*wxBLACK);
  top->Add(summary_, 0, wxLEFT | wxRIGHT, 10);
  top->AddSpacer(30);
  list_ = new wxListCtrl(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxLC_REPORT);
  // SetImageList, unlike AssignImageList, leaves the ownership with the frame, where images_ is a
  // plain member.
  list_->SetImageList(&images_, wxIMAGE_LIST_SMALL);
  // The status column carries only the image; its text stays empty. The widths add up to 610,
  // within the 620 that the side margins leave of 640.
  list_->InsertColumn(0, TranslatedLabel("Status"), wxLIST_FORMAT_LEFT, 60);
  list_->InsertColumn(1, TranslatedLabel("Title"), wxLIST_FORMAT_LEFT, 170);
  list_->InsertColumn(2, TranslatedLabel("Description"), wxLIST_FORMAT_LEFT, 380);
  top->Add(list_, 1, wxEXPAND | wxLEFT | wxRIGHT, 10);
  top->AddSpacer(8);
  auto* bottom = new wxBoxSizer(wxHORIZONTAL);
  note_ = new wxStaticText(this, wxID_ANY, wxEmptyString, wxDefaultPosition, wxSize(445, -1));
  note_->SetForegroundColour(*wxBLACK);
  bottom->Add(note_, 0, wxLEFT, 10);
  auto* continue_button = new wxButton(this, kContinueId, TranslatedLabel("Continue"));
  continue_button->SetDefault();
  // Continue stays off until UpdateSummary has found no failed row.
  continue_button->Disable();
  continue_button_ = continue_button;
  bottom->Add(continue_button, 0, wxALIGN_BOTTOM);
  cancel_button_ = new wxButton(this, kCancelId, TranslatedLabel("Cancel"));
  bottom->Add(cancel_button_, 0, wxALIGN_BOTTOM | wxRIGHT, 10);
  top->Add(bottom, 0, wxEXPAND | wxBOTTOM, 10);
  SetSizer(top);
  Layout();
  // In the middle of the screen as the program's other windows: a bare X
  // server leaves a window where it was asked to stand, (0, 0) by default.
  Centre();
  Bind(wxEVT_BUTTON, &VerifyDialog::OnButton, this, kContinueId);
  Bind(wxEVT_BUTTON, &VerifyDialog::OnButton, this, kCancelId);
  list_->Bind(wxEVT_LIST_ITEM_SELECTED, &VerifyDialog::OnSelected, this);
  Bind(wxEVT_CLOSE_WINDOW, &VerifyDialog::OnCloseWindow, this);
  Bind(wxEVT_CHAR_HOOK, &VerifyDialog::OnCharHook, this);
  TakeKeyboardWhenShown(this);
}

// The title is the key: a known title has its status and description replaced and keeps its place,
// a new one goes to the end. `status` has to be 0, 1 or 2, as it also picks the image. With
// `refresh` false the row is changed all the same, only the immediate repaint is left out, which
// suits adding several rows in turn.
void VerifyDialog::AddItem(const wxString& title, int status, const wxString& description, bool refresh) {
  bool found = false;
  for (size_t i = 0; i < rows_.size(); ++i) {
    if (rows_[i].title != title) continue;
    rows_[i].status = status;
    rows_[i].description = description;
    list_->SetItem(static_cast<long>(i), 2, description);
    list_->SetItemImage(static_cast<long>(i), status);
    found = true;
    break;
  }
  if (!found) {
    rows_.push_back({status, title, description});
    // Appended at the end, as in rows_, so that the indexes of both stay equal.
    const long index = list_->InsertItem(list_->GetItemCount(), wxEmptyString, status);
    list_->SetItem(index, 1, title);
    list_->SetItem(index, 2, description);
  }
  if (refresh) RefreshList();
}

// Removes the row at the same index from rows_ and the list, so later rows move up alike in both.
// An unknown title changes nothing.
void VerifyDialog::RemoveItem(const wxString& title) {
  for (size_t i = 0; i < rows_.size(); ++i) {
    if (rows_[i].title != title) continue;
    rows_.erase(rows_.begin() + static_cast<long>(i));
    list_->DeleteItem(static_cast<long>(i));
    RefreshList();
    return;
  }
}

void VerifyDialog::RefreshList() {
  list_->Refresh();
  // Update repaints at once instead of at the next paint event, so the rows show even while the
  // caller keeps the event loop waiting.
  list_->Update();
}

// The worst status decides: rows 0, 1, 2 give the error text and turn Continue off, while 0, 1
// give the warning text and leave it on. An empty list counts as ready.
void VerifyDialog::UpdateSummary() {
  bool errors = false;
  bool warnings = false;
  for (const Row& row : rows_) {
    errors = errors || row.status == 2;
    warnings = warnings || row.status == 1;
  }
  const char* text = errors     ? "There are errors that must be resolved before starting the test."
                     : warnings ? "There are warnings that you may wish to resolve before starting the test.\n\rClick "
                                : "Your system is ready for testing.\n\rClick ";
  summary_->SetLabel(TranslatedLabel(text));
  summary_->Refresh();
  continue_button_->Enable(!errors);
}

void VerifyDialog::ShowBatteryRunNote(bool battery_run) {
  if (continue_button_->IsEnabled() && battery_run) {
    note_->SetLabel(TranslatedLabel("You will be asked to unplug the system later, after test initialization is complete."));
  } else {
    // GetNote then returns these 84 blanks, not an empty string.
    note_->SetLabel(wxString(' ', 84));
  }
  note_->Refresh();
}

bool VerifyDialog::IsContinueEnabled() const { return continue_button_->IsEnabled(); }

int VerifyDialog::GetRowStatus(const wxString& title) const {
  for (const Row& row : rows_) {
    if (row.title == title) return row.status;
  }
  // An unknown title; 0 would mean a pass.
  return -1;
}

// Only the two button ids are bound here, so whatever is not Continue is Cancel.
void VerifyDialog::OnButton(wxCommandEvent& event) { Answer(event.GetId() == kContinueId ? kResultContinue : kResultCancel); }

void VerifyDialog::Answer(int result) {
  // Set before the event is queued, so the handler finds it through GetResult. Queuing, rather
  // than calling the handler directly, lets the current event finish before the owner may destroy
  // the window. The queue takes ownership of the new event.
  result_ = result;
  wxQueueEvent(handler_, new wxCommandEvent(wxEVT_MENU, kDialogExitId));
}

void VerifyDialog::OnCloseWindow(wxCloseEvent& event) {
  // The controller owns the window and destroys it itself: a close request
  // (the window manager's) is the Cancel button. A close that cannot be
  // refused goes on to the toolkit.
  if (!event.CanVeto()) {
    event.Skip();
    return;
  }
  event.Veto();
  Answer(kResultCancel);
}

// The key hook sees a key before the focused control does. Returning without Skip consumes it, so
// Return does nothing while Continue is off.
void VerifyDialog::OnCharHook(wxKeyEvent& event) {
  switch (event.GetKeyCode()) {
    case WXK_ESCAPE:
      Answer(kResultCancel);
      return;
    case WXK_RETURN:
    case WXK_NUMPAD_ENTER: {
      // A focused button takes Return itself; elsewhere it is Continue's,
      // while Continue may be pressed.
      const wxWindow* focus = FindFocus();
      if (focus == continue_button_ || focus == cancel_button_) break;
      if (continue_button_->IsEnabled()) Answer(kResultContinue);
      return;
    }
    default:
      break;
  }
  // Lets other keys, and Return on a focused button, reach the control they were meant for.
  event.Skip();
}

void VerifyDialog::OnSelected(wxListEvent& event) {
  // Takes the selection back at once, as the rows are only for reading; the mask limits the change
  // to the selected state.
  list_->SetItemState(event.GetIndex(), 0, wxLIST_STATE_SELECTED);
}

}  // namespace ui
