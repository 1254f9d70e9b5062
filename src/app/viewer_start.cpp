/*
 * Runs the desktop's opener as a child process and turns its exit status into a message for the
 * user. StartViewer hands a ViewerRun to its own Start; once the child runs, the object owns
 * itself, and the exit callback posts Finish to the GUI thread, which reports and deletes it. A
 * child that cannot be started is reported at once by StartViewer instead.
 */
#include "app/viewer_start.h"

#include <wx/app.h>
#include <wx/msgdlg.h>

#include <memory>

#include "app/prompter.h"
#include "platform/child_process.h"
#include "platform/text.h"
#include "platform/thread_checks.h"

namespace app {
namespace {

constexpr const char* kOpener = "xdg-open";

void ShowFailure(const std::string& file_or_address, const std::string& reason) {
  Prompter::Current().MessageBox(platform::FromUtf8("Could not open " + file_or_address + ":\n" + reason), "Error",
                                 wxOK | wxICON_ERROR | wxCENTRE, nullptr);
}

// One opener run: alive until the opener ended and its verdict was shown.
class ViewerRun {
 public:
  explicit ViewerRun(std::string file_or_address) : target_(std::move(file_or_address)) {}

  // False when the opener cannot be started; `self` then goes with the call.
  static bool Start(std::unique_ptr<ViewerRun> self) {
    // The callback needs a plain pointer that stays valid after `self` has given up ownership.
    ViewerRun* run = self.get();
    const platform::Status started = run->child_.Start(
        {kOpener, run->target_}, "", [run](int, int exit_status) {
          // On the child's waiting thread: the verdict goes to the GUI thread.
          if (wxTheApp != nullptr) wxTheApp->CallAfter([run, exit_status] { run->Finish(exit_status); });
        });
    if (!started.ok()) return false;
    // Finish cannot run before this release: it is queued for the GUI thread, which is still busy
    // in this call.
    self.release();  // Finish deletes it
    return true;
  }

 private:
  void Finish(int exit_status) {
    VANTREL_ASSERT_GUI_THREAD();
    const std::string reason = ViewerFailureReason(exit_status, IsWebAddress(target_));
    if (!reason.empty()) ShowFailure(target_, reason);
    // Must stay last: the box above still uses target_, and no member may be touched after this.
    delete this;
  }

  std::string target_;
  platform::ChildProcess child_;
};

}  // namespace

bool IsWebAddress(const std::string& file_or_address) {
  return file_or_address.rfind("http://", 0) == 0 || file_or_address.rfind("https://", 0) == 0;
}

std::string ViewerFailureReason(int exit_status, bool web_address) {
  // Status 3 for an https address, for example, speaks of a missing browser, and for a file of a
  // missing program. Statuses without a text of their own, such as 1, are reported by number.
  switch (exit_status) {
    case 0:
      return std::string();
    case 2:
      return web_address ? "The address cannot be reached." : "The file does not exist.";
    case 3:
      return web_address ? "No web browser is installed." : "No program that opens this kind of file is installed.";
    case 4:
      return "The program that opens it failed.";
    default:
      return "The viewer ended with status " + std::to_string(exit_status) + ".";
  }
}

bool StartViewer(const std::string& file_or_address) {
  VANTREL_ASSERT_GUI_THREAD();
  if (ViewerRun::Start(std::make_unique<ViewerRun>(file_or_address))) return true;
  ShowFailure(file_or_address, std::string(kOpener) +
                                   ", which opens files with the desktop's programs, is not installed or cannot run.");
  return false;
}

}  // namespace app
