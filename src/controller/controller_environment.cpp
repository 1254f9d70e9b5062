/*
 * Supplies the toolkit-backed environment: thin adapters and one-call helpers that turn UTF-8 text
 * and plain integers into windows, timers and processes. The factory methods give the caller
 * ownership of an adapter, whose lifetime bounds that of its timer or window. The modal helpers
 * instead build their dialog on the stack and block until it is answered. The one state kept
 * between calls is the pointer to the retry dialog on show, through which AbortRetryDialog reaches
 * it.
 */
#include "controller/controller_environment.h"

#include <wx/display.h>
#include <wx/timer.h>

#include "controller/controller_ids.h"
#include "core/xml/xml2_document.h"
#include "platform/clock.h"
#include "platform/process.h"
#include "platform/text.h"
#include "system/description/msinfo32.h"
#include "ui/countdown_dialogs.h"
#include "ui/msg_timer_dialog.h"
#include "ui/verify_dialog.h"
#include "ui/wait_dialog.h"

namespace controller {
namespace {

class ToolkitTimer : public OneShotTimer {
 public:
  ToolkitTimer(wxEvtHandler* owner, int id) : timer_(owner, id) {}
  // The delay goes through the platform clock's scaling, so the real wait can differ from `ms`.
  // Each start fires once.
  void Start(int ms) override { timer_.StartOnce(platform::ScaledMilliseconds(ms)); }
  void Stop() override { timer_.Stop(); }
  bool IsRunning() const override { return timer_.IsRunning(); }

 private:
  wxTimer timer_;
};

class ToolkitWaitDialog : public ModelessDialog {
 public:
  ToolkitWaitDialog(wxEvtHandler* handler, const std::string& title, const std::string& message)
      : window_(new ui::WaitDialog(handler, platform::FromUtf8(title), platform::FromUtf8(message))) {}
  // Destroy rather than delete: the toolkit defers freeing a top-level window, so one of its
  // handlers still on the stack can return first.
  ~ToolkitWaitDialog() override { window_->Destroy(); }
  void Show() override {
    window_->Show();
    // Paints at once, so the text is visible even if the caller keeps the GUI thread busy right
    // after.
    window_->Update();
  }
  bool IsShown() const override { return window_->IsShown(); }
  void RequestClose(int result) override { window_->RequestClose(result); }
  int GetResult() const override { return window_->GetResult(); }
  void Close() override { window_->Hide(); }

 private:
  ui::WaitDialog* window_;  // destroyed with this object
};

class ToolkitVerifyView : public VerifyView {
 public:
  ToolkitVerifyView(wxEvtHandler* handler, const std::string& title)
      : window_(new ui::VerifyDialog(handler, platform::FromUtf8(title))) {}
  ~ToolkitVerifyView() override { window_->Destroy(); }
  void Show() override {
    window_->Show();
    window_->Update();
  }
  bool IsShown() const override { return window_->IsShown(); }
  // A close request does nothing here, setting no result and queueing no event; Close or
  // destroying this object takes the window away.
  void RequestClose(int) override {}
  int GetResult() const override { return window_->GetResult(); }
  void Close() override { window_->Hide(); }
  void AddItem(const std::string& title, int status, const std::string& description) override {
    window_->AddItem(platform::FromUtf8(title), status, platform::FromUtf8(description), true);
  }
  void RemoveItem(const std::string& title) override { window_->RemoveItem(platform::FromUtf8(title)); }
  void RefreshList() override { window_->RefreshList(); }
  void UpdateSummary() override { window_->UpdateSummary(); }
  void ShowBatteryRunNote(bool battery_run) override { window_->ShowBatteryRunNote(battery_run); }

 private:
  ui::VerifyDialog* window_;  // destroyed with this object
};

}  // namespace

std::unique_ptr<VerifyView> ControllerEnvironment::CreateVerifyDialog(wxEvtHandler* handler, const std::string& title) {
  return std::make_unique<ToolkitVerifyView>(handler, title);
}

std::unique_ptr<OneShotTimer> ControllerEnvironment::CreateTimer(wxEvtHandler* owner, int id) {
  return std::make_unique<ToolkitTimer>(owner, id);
}

int ControllerEnvironment::ShowRetryDialog(const CountdownTexts& texts) {
  ui::RetryDialog dialog(nullptr, platform::FromUtf8(texts.title), platform::FromUtf8(texts.message), texts.seconds, 1);
  // ShowModal runs an event loop, so AbortRetryDialog can be called from an event while this frame
  // waits. The pointer is set before that loop and cleared before the dialog goes out of scope, or
  // a later abort would touch a dead object.
  shown_retry_dialog_ = &dialog;
  const int result = dialog.ShowModal();
  shown_retry_dialog_ = nullptr;
  return result;
}

int ControllerEnvironment::ShowFatalErrorDialog(const CountdownTexts& texts) {
  // Not recorded in shown_retry_dialog_, so AbortRetryDialog leaves this dialog open.
  ui::FatalErrorDialog dialog(nullptr, platform::FromUtf8(texts.title), platform::FromUtf8(texts.message),
                              texts.seconds, 1);
  return dialog.ShowModal();
}

void ControllerEnvironment::AbortRetryDialog() {
  if (shown_retry_dialog_ != nullptr) shown_retry_dialog_->Abort();
}

int ControllerEnvironment::ShowSystemInformationPrompt(const CountdownTexts& texts) {
  // Continue goes on; Exit and the end of the count-down end the run.
  constexpr int kSecondIsDefault = 16;
  ui::MsgTimerDialog dialog(nullptr, platform::FromUtf8(texts.title), platform::FromUtf8(texts.message), "Exiting",
                            texts.seconds, "Continue", "Exit", kSecondIsDefault, 1);
  // Any answer but Continue becomes Cancel, so callers have two results to handle.
  return dialog.ShowModal() == kResultContinue ? kResultContinue : kResultCancel;
}

std::unique_ptr<ModelessDialog> ControllerEnvironment::CreateWaitDialog(wxEvtHandler* handler, const std::string& title,
                                                                        const std::string& message) {
  return std::make_unique<ToolkitWaitDialog>(handler, title, message);
}

int ControllerEnvironment::RunBatchFile(const std::string& path) {
  platform::RunOptions options;
  options.capture_output = false;
  platform::RunResult result;
  // Failing to run gives -1; a batch file that ran but reported an error still has its own status
  // passed on.
  if (!platform::RunCommand(platform::ResolveBatchFile({path}), options, &result).ok()) return -1;
  return result.exit_status;
}

void ControllerEnvironment::GetScreenSize(int* width, int* height) {
  const wxRect area = wxDisplay(0u).GetGeometry();
  *width = area.GetWidth();
  *height = area.GetHeight();
}

bool ControllerEnvironment::HasValidMinimumSystemInformation(core::Xml2Document& document) {
  return sys::MSInfo32(&document).HasValidMinimumSystemInformation();
}

}  // namespace controller
