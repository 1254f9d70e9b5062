#pragma once
// What the controller asks of the world beyond the channel: timers, the
// windows that wait for the user, the automation batch files and the screen.
// The controller owns one environment; the default one uses the toolkit and
// the platform layer, and a test replaces the parts it wants to drive (fire
// a timer, answer a dialog) by overriding them, much as a wrapper of an Env
// overrides one operation.
//
// Everything here is called on the GUI thread.

#include <wx/event.h>

#include <memory>
#include <string>

namespace core {
class Xml2Document;
}
namespace ui {
class RetryDialog;
}

namespace controller {

// A one-shot timer whose expiry reaches its owner as a wxTimerEvent with the
// id it was made with. Destroying it stops it.
class OneShotTimer {
 public:
  virtual ~OneShotTimer() = default;
  // Starts (or restarts) it for `ms` milliseconds of system time.
  virtual void Start(int ms) = 0;
  virtual void Stop() = 0;
  virtual bool IsRunning() const = 0;
};

// A modeless controller window (the unplug window): it reports its end by
// queueing the command event kDialogExitId for the handler it was made with.
class ModelessDialog {
 public:
  virtual ~ModelessDialog() = default;
  virtual void Show() = 0;
  virtual bool IsShown() const = 0;
  // Sets the result and queues the command event (the close request).
  virtual void RequestClose(int result) = 0;
  virtual int GetResult() const = 0;
  // Takes the window off the screen; it is deleted with this object.
  virtual void Close() = 0;
};

// The verification window as the verify config state uses it: rows of
// (title, status 0 pass / 1 warning / 2 fail, description), a summary that
// enables Continue only without a failed row, and a note for battery runs.
class VerifyView : public ModelessDialog {
 public:
  // Adds a row, or updates the row with the same title.
  virtual void AddItem(const std::string& title, int status, const std::string& description) = 0;
  virtual void RemoveItem(const std::string& title) = 0;
  virtual void RefreshList() = 0;
  virtual void UpdateSummary() = 0;
  virtual void ShowBatteryRunNote(bool battery_run) = 0;
};

// The texts of a count-down dialog.
struct CountdownTexts {
  std::string title;
  std::string message;
  int seconds = 0;
};

class ControllerEnvironment {
 public:
  ControllerEnvironment() = default;
  virtual ~ControllerEnvironment() = default;
  ControllerEnvironment(const ControllerEnvironment&) = delete;
  ControllerEnvironment& operator=(const ControllerEnvironment&) = delete;

  virtual std::unique_ptr<OneShotTimer> CreateTimer(wxEvtHandler* owner, int id);

  // Modal count-down dialogs; each returns its result (kResultContinue,
  // kResultCancel, or kResultAbort when AbortRetryDialog ended it). The
  // toolkit keeps delivering events while one is shown.
  virtual int ShowRetryDialog(const CountdownTexts& texts);
  virtual int ShowFatalErrorDialog(const CountdownTexts& texts);
  // Ends a retry dialog that is being shown with kResultAbort; nothing when
  // none is shown.
  virtual void AbortRetryDialog();
  // The prompt shown when the system description lacks minimum information:
  // kResultContinue to go on, kResultCancel to end the run.
  virtual int ShowSystemInformationPrompt(const CountdownTexts& texts);

  // The unplug window; the caller shows it.
  virtual std::unique_ptr<ModelessDialog> CreateWaitDialog(wxEvtHandler* handler, const std::string& title,
                                                           const std::string& message);

  // The verification window; the caller shows it.
  virtual std::unique_ptr<VerifyView> CreateVerifyDialog(wxEvtHandler* handler, const std::string& title);

  // Runs a batch file of the installation and waits for it; its exit status,
  // or -1 when it could not be run. The caller checks that it exists.
  virtual int RunBatchFile(const std::string& path);

  // The primary screen's size in pixels.
  virtual void GetScreenSize(int* width, int* height);

  // Whether a gathered system description holds what a valid result needs
  // (the system description reader's minimum check, which logs the first
  // missing item).
  virtual bool HasValidMinimumSystemInformation(core::Xml2Document& document);

 private:
  // The retry dialog being shown, so that AbortRetryDialog can end it.
  ui::RetryDialog* shown_retry_dialog_ = nullptr;
};

}  // namespace controller
