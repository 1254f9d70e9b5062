#pragma once
// Every modal box and dialog the application shows, and every file or
// address it hands to the desktop, goes through the one prompter, so that a
// test answers them and no test waits for a person or opens a viewer.
//
// The prompter in use is process-wide, like the toolkit's active log target:
// the toolkit's own boxes by default; a test installs one of its own with
// ScopedPrompter. GUI thread only.

#include <wx/string.h>

#include <string>

class wxDialog;
class wxWindow;

namespace app {

class Prompter {
 public:
  Prompter() = default;
  Prompter(const Prompter&) = delete;
  Prompter& operator=(const Prompter&) = delete;
  virtual ~Prompter() = default;

  // A message box with wxMessageBox's style flags (buttons and icon); the
  // answer as wxMessageBox gives it: wxOK, wxYES, wxNO or wxCANCEL.
  virtual int MessageBox(const wxString& message, const wxString& caption, long style, wxWindow* parent);
  // Runs `dialog` modally and returns its answer (what ShowModal returns).
  virtual int ShowModal(wxDialog* dialog);
  // Hands a file or a web address to the desktop's viewer, as one argument
  // (never through a shell; see viewer_start.h). A viewer that cannot be
  // started is reported to the user in a box, at once or when the opener
  // ends; false when the opener itself could not be started.
  virtual bool Launch(const std::string& file_or_address);

  // The prompter in use.
  static Prompter& Current();
  // Makes `prompter` (not owned; null for the toolkit's own) the one in use
  // and returns the one it replaces.
  static Prompter* SetCurrent(Prompter* prompter);
};

// Installs a prompter for the lifetime of this object.
class ScopedPrompter {
 public:
  explicit ScopedPrompter(Prompter* prompter) : previous_(Prompter::SetCurrent(prompter)) {}
  ~ScopedPrompter() { Prompter::SetCurrent(previous_); }
  ScopedPrompter(const ScopedPrompter&) = delete;
  ScopedPrompter& operator=(const ScopedPrompter&) = delete;

 private:
  Prompter* previous_;
};

}  // namespace app
