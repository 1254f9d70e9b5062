/*
 * Submits a project's PDF report to a web service and shows the outcome in a progress window. The
 * work runs as one straight sequence on the GUI thread: form, window, network checks, report,
 * token request, upload request. The token from the first answer goes into the second request, so
 * the two cannot be swapped or run apart. A step that fails once the window is up reports through
 * ShowUploadFailure and ends the sequence. The window is held by weak reference only and is looked
 * up again before its later changes.
 */
#include "app/upload/results_upload.h"

#include <wx/app.h>
#include <wx/colour.h>
#include <wx/filefn.h>
#include <wx/log.h>
#include <wx/msgdlg.h>
#include <wx/textctrl.h>
#include <wx/weakref.h>


#include "app/prompter.h"
#include "app/upload/service_connection.h"
#include "app/upload/upload_requests.h"
#include "app/upload/upload_settings.h"
#include "app/widgets/custom_dialog.h"
#include "app/widgets/submit_form.h"
#include "core/tables/project.h"
#include "core/translation/language.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/text.h"
#include "platform/thread_checks.h"
#include "report/report_path.h"
#include "report/save_results.h"

namespace app {
namespace {

constexpr const char* kTag = "StandAloneApp::UploadResults";
constexpr int kFailureReportDelayMs = 2000;
const wxColour kFailureRed(240, 0, 0);

// The whole file; false when it cannot be read or holds nothing.
bool ReadWholeFile(const std::string& path, std::string* bytes) {
  // An empty file counts as unreadable, so a zero-length report ends in S11 instead of being sent.
  return platform::ReadFile(path, bytes).ok() && !bytes->empty();
}

// Copies the fields out as UTF-8, since the form is destroyed before the upload starts. The values
// are matched to Submitter by position: name, company, email, notes.
upload::Submitter ReadForm(const SubmitForm& form) {
  return {platform::ToUtf8(form.NameField()->GetValue()), platform::ToUtf8(form.CompanyField()->GetValue()),
          platform::ToUtf8(form.EmailField()->GetValue()), platform::ToUtf8(form.NotesField()->GetValue())};
}

// The code and log line of a request that failed at `stage`; `first` is the
// code of the token request's first stage (2) or the upload's (6).
void LogFailedStage(const upload::PostResult& result, int first, wxString* code) {
  // The stage's distance from kHandle is added to `first`: a failure at kHandle gives S2 for the
  // token request and S6 for the upload. Reordering PostStage would therefore change the codes
  // users see.
  const int number = first + static_cast<int>(result.stage) - static_cast<int>(upload::PostStage::kHandle);
  *code = wxString::Format("Errorcode S%d", number);
  switch (result.stage) {
    case upload::PostStage::kHandle:
      wxLogError("%s: %s: Failed InternetOpen.", kTag, *code);
      break;
    case upload::PostStage::kConnection:
      wxLogError("%s: %s: Failed InternetConnectA.", kTag, *code);
      break;
    case upload::PostStage::kRequest:
      wxLogError("%s: %s: Failed HttpOpenRequestA.", kTag, *code);
      break;
    case upload::PostStage::kSend:
      wxLogError("%s: %s: HttpSendRequestA. error:%ld", kTag, *code, result.error);
      wxLogError("%s: %s", kTag, platform::FromUtf8(result.error_text));
      break;
    // Callers come here only after a stage other than kDone, so there is nothing to log.
    case upload::PostStage::kDone:
      break;
  }
}

}  // namespace

// The weak reference turns null when the window is destroyed, so this object neither owns the
// window nor is left with a dangling pointer.
struct ResultsUpload::Dialog {
  wxWeakRef<CustomDialog> window;
};

ResultsUpload::ResultsUpload() : dialog_(std::make_unique<Dialog>()) {}
// Defaulted here, where Dialog is a complete type, as deleting it through the smart pointer
// requires.
ResultsUpload::~ResultsUpload() = default;

// Null before the first upload and again once the window is gone, so callers must test the result.
CustomDialog* ResultsUpload::GetUploadDialog() const { return dialog_->window.get(); }

// Returns only when the submission has succeeded, failed or been declined. Without a project, or
// when the form is left other than by submitting, it returns before a progress window exists.
void ResultsUpload::UploadResults(wxWindow* main_window) {
  VANTREL_ASSERT_GUI_THREAD();
  const int project_id = core::Project::GetMaxId();
  if (project_id <= 0) {
    Prompter::Current().MessageBox("No available project to submit", "Error", wxOK | wxCENTRE, main_window);
    return;
  }

  // Declared outside the block so that the answers outlive the form, which is gone before the
  // progress window opens.
  upload::Submitter submitter;
  {
    SubmitForm form(main_window);
    if (Prompter::Current().ShowModal(&form) != SubmitForm::kSubmitId) return;
    wxLogInfo("%s: Submitting results project%d", kTag, project_id);
    submitter = ReadForm(form);
  }

  // An earlier dialog is only forgotten: the user may still be reading it.
  CustomDialog* dialog = new CustomDialog(wxTheApp, "Progress", "Please Wait", false);
  dialog_->window = dialog;
  dialog->SetMessage("PDF submission in progress...");
  dialog->SetButtonLabel("Done");
  // Hidden while the upload runs. Each way out from here has to bring the button back, either
  // through ShowUploadFailure or at the end of this method.
  dialog->ShowButton(false);
  // The upload holds the GUI thread: the window is drawn now or never.
  dialog->ShowPainted();

  const std::string language = core::Language::GetLanguage();
  const std::string project_name = core::Project::GetName(project_id);
  const upload::UploadSettings settings = upload::ReadUploadSettings();

  long library_error = 0;
  if (!upload::StartLibrary(&library_error)) {
    ShowUploadFailure("Errorcode S0");
    wxLogError("%s: Errorcode S0: WSAStartup failed: %ld", kTag, library_error);
    return;
  }
  if (!upload::ProbeConnection(settings.probe_address, settings.service)) {
    const char* text = "Please connect to internet and retry.";
    ShowUploadFailure(text);
    wxLogError("%s: %s", kTag, text);
    return;
  }
  int resolver_error = 0;
  if (!upload::ResolveHost(settings.service.host, &resolver_error)) {
    if (resolver_error != 0) wxLogError("%s: Host not found", kTag);
    ShowUploadFailure("Errorcode S1");
    wxLogError("%s: Errorcode S1: Host not found", kTag);
    return;
  }

  // The report the run wrote, under whatever name it took.
  std::string pdf_path = report::StoredReportPath(project_id);
  // A project without a kept path has its report under the project's name.
  if (pdf_path.empty()) pdf_path = report::ReportPath(project_name);
  // Covers a report that was moved or deleted: it is written again and its new path stored, so the
  // next upload finds it through StoredReportPath.
  if (!wxFileExists(platform::FromUtf8(pdf_path))) {
    std::string written;
    report::SaveResults(project_id, language, &written);
    if (!written.empty()) report::StoreReportPath(project_id, written);
    // When SaveResults names no file, the path under the project's name is the last resort; if
    // nothing is readable there, the read below ends in S11.
    pdf_path = written.empty() ? report::ReportPath(project_name) : written;
  }
  std::string pdf;
  if (!ReadWholeFile(pdf_path, &pdf)) {
    // Nothing is sent without the report.
    ShowUploadFailure("Errorcode S11");
    wxLogError("%s: Errorcode S11: Cannot read the report %s", kTag, platform::FromUtf8(pdf_path));
    return;
  }
  // Encoded before the token request because that request states the size of the encoded text, not
  // of the file: 3,000 bytes become about 4,000 characters. The same string must then go into the
  // upload.
  const std::string pdf_base64 = upload::Base64(pdf);
  pdf.clear();
  // clear() alone keeps the capacity; this asks for the raw copy's memory back before the requests
  // are made.
  pdf.shrink_to_fit();

  std::string api_key;
  const platform::Status key_read = upload::ReadApiKey(&api_key);
  if (!key_read.ok()) {
    // Logged first because the S4 line below has the same wording as a token request that failed
    // at kRequest; this status tells the two apart.
    wxLogError("%s: %s", kTag, platform::FromUtf8(key_read.ToString()));
    ShowUploadFailure("Errorcode S4");
    wxLogError("%s: Errorcode S4: Failed HttpOpenRequestA.", kTag);
    return;
  }

  const upload::PostResult token_answer =
      upload::Post(settings.service, upload::kTokenContentType, upload::TokenRequestBody(api_key, pdf_base64.size()));
  // kDone means only that the exchange was completed. Whether the service agreed is read from the
  // response afterwards.
  if (token_answer.stage != upload::PostStage::kDone) {
    wxString code;
    LogFailedStage(token_answer, 2, &code);
    ShowUploadFailure(code);
    return;
  }
  if (!upload::HasStatusOk(token_answer.response)) {
    wxLogError("%s: Did not receive status ok message", kTag);
    // The service's explanation goes to the log only; the window shows just the code.
    const std::string message = upload::ServiceMessage(token_answer.response);
    ShowUploadFailure("Errorcode S10");
    wxLogError("%s: Errorcode S10: PDF submission failed %s", kTag, platform::FromUtf8(message));
    return;
  }

  const upload::PostResult upload_answer =
      upload::Post(settings.service, upload::UploadContentType(),
                   upload::UploadRequestBody(upload::Token(token_answer.response), submitter, pdf_base64));
  if (upload_answer.stage != upload::PostStage::kDone) {
    wxString code;
    LogFailedStage(upload_answer, 6, &code);
    ShowUploadFailure(code);
    return;
  }

  const wxString message = platform::FromUtf8(upload::ServiceMessage(upload_answer.response));
  if (CustomDialog* shown = GetUploadDialog()) {
    if (upload::HasStatusFail(upload_answer.response)) {
      shown->SetTitleColour(kFailureRed);
      shown->SetTitleText("PDF Submission Failed");
      shown->SetMessage(message + "\n" +
                        wxString::Format("Please contact %s for additional information.",
                                         platform::FromUtf8(settings.support_address)));
    } else {
      shown->SetTitleText("PDF submission completed");
      shown->SetMessage(message);
    }
  }
  wxLogInfo("%s: PDF submission completed %s", kTag, message);
  // Reached after either verdict, so the user can dismiss the window in both cases.
  if (CustomDialog* shown = GetUploadDialog()) {
    shown->SetButtonLabel("Ok");
    shown->ShowButton(true);
  }
}

// Turns the progress window into a failure notice. If the window is gone the text is dropped,
// which is why callers also log the failure themselves.
void ResultsUpload::ShowUploadFailure(const wxString& text) {
  VANTREL_ASSERT_GUI_THREAD();
  // Blocks the GUI thread, so the progress text stays up for a moment first. The window is looked
  // up after the wait, not before, so the pointer is current when used.
  platform::SleepScaled(kFailureReportDelayMs);
  CustomDialog* dialog = GetUploadDialog();
  if (!dialog) return;
  const upload::UploadSettings settings = upload::ReadUploadSettings();
  dialog->SetTitleColour(kFailureRed);
  dialog->SetTitleText("PDF Submission Failed");
  dialog->SetMessage(text + "\n" +
                     wxString::Format("Please submit your results at %s", platform::FromUtf8(settings.upload_page)));
  dialog->SetButtonLabel("Ok");
  dialog->ShowButton(true);
}

}  // namespace app
