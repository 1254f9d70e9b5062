#include "report/report_path.h"

#include <cstdio>

#include "core/crypto/digests.h"
#include "core/database/all_or_none.h"
#include "core/database/database.h"
#include "core/tables/settings.h"
#include "platform/files.h"
#include "system/folders_and_text.h"

namespace report {
namespace {

constexpr const char* kReportPathSetting = "report_path";
constexpr const char* kReportDueSetting = "report_due";
constexpr const char* kReportPlacingSetting = "report_placing";
// "<64 hex digits> <path>"
constexpr size_t kDigestLength = 64;

// The installation's settings have no such row to update: one is made, in
// the same transaction as the old one goes, so that a failing disk never
// leaves the project without the mark (the run's end reads its absence as
// an end that never marked a report).
int StoreProjectSetting(int project_id, const char* name, const std::string& value) {
  const core::SqlArgs args = {core::SqlArg::Int(project_id), core::SqlArg::Text(name), core::SqlArg::Text(value)};
  const bool stored = core::WriteAllOrNone([&args] {
    return core::ExecuteSql("DELETE FROM settings WHERE project_id = ?1 AND name = ?2", {args[0], args[1]}) == 0 &&
           core::ExecuteSql("INSERT INTO settings (project_id, name, value) VALUES (?1, ?2, ?3)", args) == 0;
  });
  return stored ? 0 : -1;
}

}  // namespace

std::string ResultsFolder() {
  const std::string desktop = sys::GetDesktopDirectory();
  return desktop.empty() ? std::string() : platform::JoinPath(desktop, "Results");
}

std::string ReportBaseName(const std::string& project_name) { return sys::RemoveForbiddenFileNameChars(project_name); }

std::string ReportFileName(const std::string& project_name, int copy) {
  std::string name = ReportBaseName(project_name);
  if (copy > 0) {
    char suffix[16];
    std::snprintf(suffix, sizeof suffix, "_%02d", copy);
    name += suffix;
  }
  return name + ".pdf";
}

std::string ReportPath(const std::string& project_name) {
  const std::string folder = ResultsFolder();
  return folder.empty() ? std::string() : platform::JoinPath(folder, ReportFileName(project_name));
}

std::string StoredReportPath(int project_id) { return core::Settings::GetValue(kReportPathSetting, project_id); }

int StoreReportPath(int project_id, const std::string& path) {
  return StoreProjectSetting(project_id, kReportPathSetting, path);
}

int StoreReportPlacing(int project_id, const std::string& path, const std::string& bytes) {
  std::string digest;
  core::GetSha256Hex(&digest, bytes);
  return StoreProjectSetting(project_id, kReportPlacingSetting, digest + " " + path);
}

std::string PlacedReport(int project_id) {
  std::string path;
  return FindPlacedReport(project_id, &path) ? path : std::string();
}

bool FindPlacedReport(int project_id, std::string* path) {
  std::string placing;
  if (core::Settings::Find(kReportPlacingSetting, project_id, &placing) == core::Settings::Found::kFailed) {
    return false;
  }
  path->clear();
  if (placing.size() <= kDigestLength + 1 || placing[kDigestLength] != ' ') return true;
  const std::string placed = placing.substr(kDigestLength + 1);
  // A link is never taken for the report, whatever it points at. A name the
  // disk will not show is no answer: taken for "none placed", a second
  // report would be written beside the first.
  platform::PathKind kind = platform::PathKind::kMissing;
  if (!platform::StatName(placed, &kind).ok()) return false;
  if (kind != platform::PathKind::kRegularFile) return true;
  std::string digest;
  if (!core::GetFileDigest(&digest, placed, "SHA256") || digest != placing.substr(0, kDigestLength)) return true;
  *path = placed;
  return true;
}

ReportDue GetReportDue(int project_id) {
  const std::string due = core::Settings::GetValue(kReportDueSetting, project_id);
  return due == "1" ? ReportDue::kDue : due == "2" ? ReportDue::kRetried : ReportDue::kNo;
}

core::query::Found FindReportDue(int project_id, ReportDue* due) {
  std::string value;
  switch (core::Settings::Find(kReportDueSetting, project_id, &value)) {
    case core::Settings::Found::kFailed:
      return core::query::Found::kFailed;
    case core::Settings::Found::kMissing:
      return core::query::Found::kMissing;
    case core::Settings::Found::kValue:
      break;
  }
  if (value == "0") {
    *due = ReportDue::kNo;
  } else if (value == "1") {
    *due = ReportDue::kDue;
  } else if (value == "2") {
    *due = ReportDue::kRetried;
  } else {
    return core::query::Found::kMissing;
  }
  return core::query::Found::kValue;
}

int SetReportDue(int project_id, ReportDue due) {
  return StoreProjectSetting(project_id, kReportDueSetting,
                             due == ReportDue::kDue ? "1" : due == ReportDue::kRetried ? "2" : "0");
}

}  // namespace report
