#pragma once
// Helpers shared by the XML suite: a log target that records what the XML
// layer logs, a scoped working directory, and the fixtures folder.

#include <unistd.h>
#include <wx/log.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "support/test_environment.h"

namespace xml_test {

inline std::string Fixture(const std::string& name) {
  return testing_support::SourceDir() + "/tests/core/xml/fixtures/" + name;
}

// Records every message, verbose ones included, while it lives.
class LogCapture : public wxLog {
 public:
  LogCapture() {
    previous_ = wxLog::SetActiveTarget(this);
    was_verbose_ = wxLog::GetVerbose();
    wxLog::SetVerbose(true);
  }
  ~LogCapture() override {
    wxLog::SetActiveTarget(previous_);
    wxLog::SetVerbose(was_verbose_);
  }
  struct Record {
    wxLogLevel level;
    std::string text;
  };
  const std::vector<Record>& records() const { return records_; }
  // Whether a message at that level holds the text.
  bool Has(wxLogLevel level, const std::string& part) const {
    for (const Record& r : records_) {
      if (r.level == level && r.text.find(part) != std::string::npos) return true;
    }
    return false;
  }
  bool HasAny(wxLogLevel level) const {
    for (const Record& r : records_) {
      if (r.level == level) return true;
    }
    return false;
  }
  void Clear() { records_.clear(); }

 protected:
  void DoLogRecord(wxLogLevel level, const wxString& message, const wxLogRecordInfo&) override {
    records_.push_back({level, message.utf8_string()});
  }

 private:
  wxLog* previous_ = nullptr;
  bool was_verbose_ = false;
  std::vector<Record> records_;
};

class ScopedWorkingDirectory {
 public:
  explicit ScopedWorkingDirectory(const std::string& path) {
    char buffer[4096];
    if (::getcwd(buffer, sizeof buffer) == nullptr) throw std::runtime_error("getcwd failed");
    previous_ = buffer;
    if (::chdir(path.c_str()) != 0) throw std::runtime_error("chdir failed: " + path);
  }
  ~ScopedWorkingDirectory() { (void)::chdir(previous_.c_str()); }
  ScopedWorkingDirectory(const ScopedWorkingDirectory&) = delete;
  ScopedWorkingDirectory& operator=(const ScopedWorkingDirectory&) = delete;

 private:
  std::string previous_;
};

}  // namespace xml_test
