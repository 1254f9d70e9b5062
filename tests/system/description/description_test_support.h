#pragma once
// Helpers of the system description tests: a log target that keeps what is
// logged, and documents from text or fixture files.

#include <wx/log.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "core/xml/xml2_document.h"
#include "support/machine_load.h"

namespace description_test {

// Collects every message logged while it lives (verbose ones included).
class CapturedLog : public wxLog {
 public:
  CapturedLog() : previous_(wxLog::SetActiveTarget(this)), was_verbose_(wxLog::GetVerbose()) { wxLog::SetVerbose(true); }
  ~CapturedLog() override {
    wxLog::SetVerbose(was_verbose_);
    wxLog::SetActiveTarget(previous_);
  }
  const std::vector<std::string>& messages() const { return messages_; }
  bool Contains(const std::string& text) const {
    for (const std::string& m : messages_) {
      if (m.find(text) != std::string::npos) return true;
    }
    return false;
  }

 protected:
  void DoLogTextAtLevel(wxLogLevel, const wxString& msg) override { messages_.push_back(msg.utf8_string()); }

 private:
  wxLog* previous_;
  bool was_verbose_;
  std::vector<std::string> messages_;
};

inline std::string FixturePath(const std::string& name) { return std::string(FIXTURES_DIR) + "/" + name; }

inline std::unique_ptr<core::Xml2Document> LoadFixture(const std::string& name) {
  auto document = std::make_unique<core::Xml2Document>();
  document->Load(FixturePath(name), false);
  return document;
}

inline std::unique_ptr<core::Xml2Document> ParseText(const std::string& text) {
  auto document = std::make_unique<core::Xml2Document>();
  document->Parse(text, false);
  return document;
}

// The real time that one second of the controller's wait for the tool's end
// lasts in a test. The tool is a real process, which a busy machine starts
// and ends late: its 600-second bound then stands for half a minute of an
// idle machine, stretched with the load, so that it ends only a tool that
// hangs.
inline std::chrono::milliseconds ToolWaitSecond() {
  return std::chrono::milliseconds(static_cast<long>(std::ceil(50 * testing_support::MachineSlowness())));
}

}  // namespace description_test
