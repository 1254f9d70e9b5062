#pragma once
// The results upload behind the main window's submit button: the submitter's
// details from the submit form, the latest project's PDF report (made first
// when it is missing), a one-time token from the results service and one
// multipart upload of the PDF over HTTPS, with the progress and the outcome
// in a modeless upload dialog. Everything runs synchronously on the GUI
// thread; the event loop does not run until the upload ends.
//
// The application holds one ResultsUpload by value; its two operations are
// StandAloneApp's:
//   void StandAloneApp::UploadResults(wxCommandEvent&) { upload_.UploadResults(main_frame); }
//   void StandAloneApp::ShowUploadFailure(const wxString& t) { upload_.ShowUploadFailure(t); }
// The upload dialog is owned by the application (wxTheApp); ResultsUpload
// only watches it (a weak reference), so a dialog the user closed with its
// button is never touched again, and an earlier one is forgotten, not closed.

#include <memory>

#include <wx/string.h>

class wxWindow;

namespace app {

class CustomDialog;

class ResultsUpload {
 public:
  ResultsUpload();
  ~ResultsUpload();
  ResultsUpload(const ResultsUpload&) = delete;
  ResultsUpload& operator=(const ResultsUpload&) = delete;

  // The whole upload of the latest project. `main_window` is the submit
  // form's parent. Every outcome is reported to the user (a box when there
  // is no project, otherwise the upload dialog) and logged; nothing is
  // stored.
  void UploadResults(wxWindow* main_window);

  // After the 2000 ms pause of the platform clock, turns the upload dialog
  // into a failure report with `text`. Does nothing to a dialog that is gone.
  void ShowUploadFailure(const wxString& text);

  // The dialog of the current or last upload; null when there was none or
  // the user has closed it.
  CustomDialog* GetUploadDialog() const;

 private:
  struct Dialog;
  std::unique_ptr<Dialog> dialog_;
};

}  // namespace app
