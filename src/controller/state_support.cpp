/*
 * Gathers the database, text and channel calls the states share, and keeps nothing between calls.
 * Failures take one path: RecordUserStop goes through RecordError, which asks CurrentProjectId for
 * the project at that moment.
 */
#include "controller/state_support.h"

#include "core/database/read_again.h"
#include "core/run_state/run_state.h"
#include "core/tables/benchmark.h"
#include "core/tables/project.h"
#include "core/texts/error_message_table.h"
#include "core/texts/message_codes.h"
#include "core/translation/language.h"

namespace controller {

bool ReadRunState(core::RunState* run) {
  return core::ReadAgainOnce([run] { return core::RunState::Read(run); });
}

int CurrentProjectId() {
  // Read again when the disk refused the read once: -1 would end, or record
  // the failure of, no project at all.
  core::RunState run;
  return ReadRunState(&run) ? run.project_id : -1;
}

void RecordError(int code, const std::string& text) { core::Project::SetError(CurrentProjectId(), code, text); }

void RecordUserStop() {
  const core::ErrorMessageTable texts;
  RecordError(core::status::kCancelled, texts.GetText(core::status::kCancelled));
}

std::string BenchmarkTitle() {
  // The two spaces are put in whatever the values are, so an empty value still leaves its space in
  // the title.
  return core::Benchmark::GetValue("company") + " " + core::Benchmark::GetValue("benchmark_name") + " " +
         core::Benchmark::GetValue("version");
}

std::string Translated(const std::string& english) {
  return core::Language::Translate(english, core::Language::kEnglish, core::Language::GetLanguage());
}

bool SendRequest(IController* controller, const protocol::MessageData& record) {
  protocol::Message* channel = controller->GetChannel();
  // A missing channel counts as a failed send, so callers handle both in one branch.
  return channel != nullptr && channel->Send(record, true);
}

}  // namespace controller
