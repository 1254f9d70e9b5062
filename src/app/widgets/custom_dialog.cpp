#include "app/widgets/custom_dialog.h"

#include <wx/button.h>
#include <wx/dialog.h>
#include <wx/eventfilter.h>
#include <wx/evtloop.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/utils.h>

#include <algorithm>
#include <chrono>

#include "app/widgets/icon_resources.h"
#include "app/widgets/window_stacking.h"
#include "platform/thread_checks.h"
#include "ui/frame_place.h"
#include "ui/keyboard_focus.h"
#include "ui/work_area.h"

namespace app {
namespace {

const wxColour kFace(240, 240, 240);
const wxColour kWhite(255, 255, 255);
const wxColour kTitleBlue(2, 161, 254);
constexpr int kLeastTextWidth = 340;
// Around the texts, half on each side.
constexpr int kTextMargin = 70;
// A longer message is broken into lines of at most this width, so the
// window stays well inside a small screen.
constexpr int kMessageWrapWidth = 560;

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

// Keeps the window above the program's other windows where no window
// manager does: on a bare X server a window the program raises (a message
// box raises its parent when it closes) would otherwise cover it for good.
class CustomDialog::KeptOnTop : public wxEventFilter {
 public:
  explicit KeptOnTop(CustomDialog* dialog) : dialog_(dialog) { wxEvtHandler::AddFilter(this); }
  ~KeptOnTop() override { wxEvtHandler::RemoveFilter(this); }
  KeptOnTop(const KeptOnTop&) = delete;
  KeptOnTop& operator=(const KeptOnTop&) = delete;

  int FilterEvent(wxEvent& event) override {
    if (event.GetEventType() != wxEVT_ACTIVATE || !static_cast<wxActivateEvent&>(event).GetActive()) {
      return Event_Skip;
    }
    auto* window = dynamic_cast<wxWindow*>(event.GetEventObject());
    if (window == nullptr || window == dialog_ || !window->IsTopLevel() || !dialog_->IsShown()) return Event_Skip;
    // A modal dialog keeps the user: this window waits until it is done.
    auto* dialog = dynamic_cast<wxDialog*>(window);
    if (dialog != nullptr && dialog->IsModal()) return Event_Skip;
    // A window kept on top itself (the upload's outcome over the result
    // window) came up above this one and stays there.
    if (IsKeptOnTop(window)) return Event_Skip;
    // All the windows kept on top go back over the one that came up, in
    // the order they were opened: raising only this one would cover any
    // opened after it.
    dialog_->CallAfter([] { RaiseKeptOnTopWindows(); });
    return Event_Skip;
  }

 private:
  CustomDialog* dialog_;
};

wxBEGIN_EVENT_TABLE(CustomDialog, wxFrame)
  EVT_BUTTON(CustomDialog::kButtonId, CustomDialog::OnButton)
  EVT_CLOSE(CustomDialog::OnCloseWindow)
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
  SetClientSize(std::max(title.x + button.x, kLeastTextWidth) + kTextMargin, std::max(title.y + button.y, 20) + 90);
  Centre(wxBOTH);
  SetSizer(outer);
  Layout();
  button_->Hide();
  Refresh();
  Bind(wxEVT_PAINT, &CustomDialog::OnPaint, this);
  Bind(wxEVT_CHAR_HOOK, &CustomDialog::OnCharHook, this);
  ui::TakeKeyboardWhenShown(this);
  kept_on_top_ = std::make_unique<KeptOnTop>(this);
}

CustomDialog::~CustomDialog() = default;

void CustomDialog::Relayout(wxWindow* changed) {
  changed->Refresh();
  GrowToTexts();
  Layout();
  Refresh();
}

void CustomDialog::GrowToTexts() {
  // A message line longer than the title (a failure report's web address)
  // keeps the title's margins; the window grows about its centre and never
  // shrinks, so a shorter text does not make it jump.
  const int widest = std::max({title_->GetBestSize().x + button_->GetBestSize().x, message_->GetBestSize().x,
                               kLeastTextWidth}) + kTextMargin;
  const wxSize client = GetClientSize();
  const wxSize needed(std::max(client.x, widest), std::max(client.y, GetSizer()->GetMinSize().y));
  if (needed == client) return;
  const wxPoint centre = ui::FrameRect(this).GetPosition() + GetSize() / 2;
  SetClientSize(needed);
  ui::MoveInsideWorkArea(this, centre - GetSize() / 2);
}

void CustomDialog::ShowPainted() {
  VANTREL_ASSERT_GUI_THREAD();
  if (!IsShown()) Show();
  // Only the toolkit's window events (mapping, drawing) are handled here,
  // never input: the caller holds the GUI thread and its handler must not
  // be entered again. The bound is real time, as it is the display's: a
  // display that never draws must not hold the program.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  painted_ = false;
  while (!painted_ && std::chrono::steady_clock::now() < deadline) {
    if (!HandleWindowEvents()) break;
    if (!painted_) wxMilliSleep(5);
  }
  Update();
}

bool CustomDialog::HandleWindowEvents() {
  wxEventLoopBase* loop = wxEventLoopBase::GetActive();
  if (loop == nullptr) return false;
  loop->YieldFor(wxEVT_CATEGORY_UI);
  return true;
}

void CustomDialog::OnPaint(wxPaintEvent& event) {
  painted_ = true;
  event.Skip();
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
  message_->Wrap(kMessageWrapWidth);
  Relayout(message_);
}

void CustomDialog::SetButtonLabel(const wxString& text) {
  button_->SetLabel(text);
  Relayout(button_);
}

void CustomDialog::ShowButton(bool show) {
  // A close request that came while the window offered no button (its
  // owner holding the GUI thread) was refused when it was made: it is
  // judged now, while the button is still hidden, and not taken later as
  // an answer to what the window is about to show.
  if (show && !button_->IsShown() && IsShown()) HandleWindowEvents();
  button_->Show(show);
  // The button is the window's one stop: it holds the focus, with its mark.
  if (show) button_->SetFocus();
  // The window may have grown to its texts while the button was hidden:
  // it grows again to hold the button whole.
  Relayout(button_);
}

void CustomDialog::SetTitleColour(const wxColour& colour) {
  title_->SetForegroundColour(colour);
  title_->Refresh();
}

void CustomDialog::SetStatusColour(const wxColour& colour) {
  if (status_ != nullptr) status_->SetForegroundColour(colour);
}

void CustomDialog::SetMessageColour(const wxColour& colour) { message_->SetForegroundColour(colour); }

void CustomDialog::OnCloseWindow(wxCloseEvent& event) {
  // A close request (the window manager's) does what the button does while
  // the button is offered; before that (an upload under way) the window
  // stays. A close that cannot be refused goes on to the toolkit.
  if (!event.CanVeto()) {
    event.Skip();
    return;
  }
  if (button_->IsShown()) {
    Destroy();
    return;
  }
  event.Veto();
}

void CustomDialog::OnCharHook(wxKeyEvent& event) {
  // Return and Escape both answer with the one button, once it is offered.
  const int key = event.GetKeyCode();
  if ((key == WXK_RETURN || key == WXK_NUMPAD_ENTER || key == WXK_ESCAPE) && button_->IsShown()) {
    wxCommandEvent click(wxEVT_BUTTON, kButtonId);
    click.SetEventObject(button_);
    ProcessWindowEvent(click);
    return;
  }
  event.Skip();
}

void CustomDialog::OnButton(wxCommandEvent&) {
  VANTREL_ASSERT_GUI_THREAD();
  // A forced close cannot be vetoed; the toolkit deletes the window once
  // the event in hand is done, and every wxWeakRef to it turns null then.
  Close(/*force=*/true);
  Destroy();
}

}  // namespace app
