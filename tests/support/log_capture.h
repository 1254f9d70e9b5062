/*
 * Swaps itself in as the active wxWidgets log target when built and puts the former target and
 * verbose flag back when destroyed, so nested captures must end in the reverse order of their
 * creation. Messages arrive through DoLogRecord and gather in one list, which the queries scan.
 */
#pragma once
// Records what the toolkit logs, verbose messages included, while it lives.

#include <wx/log.h>

#include <string>
#include <vector>

namespace testing_support {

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
      // Levels are compared for equality, so a search for warnings does not find an error; an
      // empty part matches every message of the level.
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
    // Stored as UTF-8, so the text given to Has must be UTF-8 too.
    records_.push_back({level, message.utf8_string()});
  }

 private:
  wxLog* previous_ = nullptr;
  bool was_verbose_ = false;
  std::vector<Record> records_;
};

}  // namespace testing_support
