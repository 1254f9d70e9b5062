#pragma once
// The verification window: a list of configuration checks, each with a pass,
// warning or fail image, a summary line, a note about the later unplug
// request and the buttons Continue (enabled only while no row fails) and
// Cancel. Modeless; each button sets the result and queues the command event
// kDialogExitId for the handler; the window manager's close request is Cancel.
// It takes the keyboard when shown: Escape is Cancel, Return is Continue.

#include <wx/frame.h>
#include <wx/imaglist.h>
#include <wx/listctrl.h>
#include <wx/stattext.h>

#include <memory>
#include <string>
#include <vector>

namespace ui {

class VerifyDialog : public wxFrame {
 public:
  VerifyDialog(wxEvtHandler* handler, const wxString& title);

  void AddItem(const wxString& title, int status, const wxString& description, bool refresh);
  void RemoveItem(const wxString& title);
  void RefreshList();
  void UpdateSummary();
  void ShowBatteryRunNote(bool battery_run);
  int GetResult() const { return result_; }

  // For tests: what the window shows.
  wxString GetSummary() const { return summary_->GetLabel(); }
  wxString GetNote() const { return note_->GetLabel(); }
  bool IsContinueEnabled() const;
  int GetRowCount() const { return static_cast<int>(rows_.size()); }
  int GetRowStatus(const wxString& title) const;

 private:
  struct Row {
    int status;
    wxString title;
    wxString description;
  };
  void OnButton(wxCommandEvent& event);
  void OnCloseWindow(wxCloseEvent& event);
  // Escape is Cancel; Return is Continue unless a button has the focus.
  void OnCharHook(wxKeyEvent& event);
  // Sets the result and tells the handler.
  void Answer(int result);
  void OnSelected(wxListEvent& event);

  wxStaticText* note_ = nullptr;
  wxListCtrl* list_ = nullptr;
  wxStaticText* summary_ = nullptr;
  wxWindow* continue_button_ = nullptr;
  wxWindow* cancel_button_ = nullptr;
  wxEvtHandler* handler_;
  std::vector<Row> rows_;
  int result_ = 0;
  wxImageList images_{24, 24};
};

}  // namespace ui
