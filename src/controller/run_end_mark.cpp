#include "controller/run_end_mark.h"

#include <cerrno>
#include <cstdio>
#include <sstream>

#include "platform/expand_path.h"
#include "platform/files.h"
#include "platform/numbers.h"

namespace controller {
namespace {

std::string MarkPath() { return platform::ExpandPath("%BENCHMARK_DIR%/Config/run_end_not_stored"); }

}  // namespace

bool WriteRunEndMark(const RunEndMark& mark) {
  // Lines: the project, the failure's number, its text (one line).
  std::string text = mark.error_text;
  for (char& c : text) {
    if (c == '\n' || c == '\r') c = ' ';
  }
  const std::string contents =
      std::to_string(mark.project_id) + "\n" + std::to_string(mark.error_number) + "\n" + text + "\n";
  return platform::WriteFileAtomically(MarkPath(), contents).ok();
}

MarkFound ReadRunEndMark(RunEndMark* mark) {
  *mark = RunEndMark();
  const std::string path = MarkPath();
  if (!platform::IsRegularFile(path)) return MarkFound::kNone;
  std::string contents;
  const platform::Status read = platform::ReadFile(path, &contents);
  if (read.IsNotFound()) return MarkFound::kNone;
  if (!read.ok()) return MarkFound::kFailed;
  std::istringstream lines(contents);
  std::string project;
  std::string error;
  if (!std::getline(lines, project) || !std::getline(lines, error)) return MarkFound::kNone;
  std::getline(lines, mark->error_text);
  mark->project_id = platform::ParseLeadingInt(project);
  mark->error_number = platform::ParseLeadingInt(error);
  return mark->project_id > 0 ? MarkFound::kFound : MarkFound::kNone;
}

bool RunEndMarkNames(int project_id) {
  RunEndMark mark;
  return ReadRunEndMark(&mark) == MarkFound::kFound && mark.project_id == project_id;
}

bool RemoveRunEndMark() { return std::remove(MarkPath().c_str()) == 0 || errno == ENOENT; }

}  // namespace controller
