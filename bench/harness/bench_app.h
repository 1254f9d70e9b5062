#pragma once
// Starts the toolkit for a benchmark and keeps one event loop active; and a
// Harness connected to a controller-side endpoint, as the run controller
// has it.

#include <wx/app.h>
#include <wx/evtloop.h>
#include <wx/init.h>
#include <wx/log.h>

#include <cstdio>
#include <memory>

#include "core/texts/message_codes.h"
#include "harness/harness_connection.h"

class BenchApp : public wxApp {
 public:
  bool OnInit() override { return true; }
};

class ToolkitSession {
 public:
  ToolkitSession(int argc, char** argv) {
    wxApp::SetInstance(new BenchApp);
    ok_ = wxEntryStart(argc, argv) && wxTheApp->CallOnInit();
    if (!ok_) {
      std::fprintf(stderr, "the toolkit did not start (no display? run under xvfb-run)\n");
      return;
    }
    delete wxLog::SetActiveTarget(new wxLogStderr);
    wxLog::SetLogLevel(wxLOG_Warning);  // the harness logs every action
    loop_ = std::make_unique<wxGUIEventLoop>();
    activator_ = std::make_unique<wxEventLoopActivator>(loop_.get());
  }
  ~ToolkitSession() {
    activator_.reset();
    loop_.reset();
    if (ok_) {
      wxTheApp->OnExit();
      wxEntryCleanup();
    }
  }
  bool ok() const { return ok_; }

  // One pass of the loop: posted events first, then the display's.
  static void Pump() {
    wxTheApp->ProcessPendingEvents();
    wxEventLoopBase::GetActive()->DispatchTimeout(0);
  }

 private:
  bool ok_ = false;
  std::unique_ptr<wxGUIEventLoop> loop_;
  std::unique_ptr<wxEventLoopActivator> activator_;
};

