/*
 * Moves a RunState between memory and the named text rows of the state table. Reading fetches all
 * rows into one map and converts them field by field; writing passes from Save through SaveOnce to
 * SaveKey, which makes one set call per key. Keys and status codes double as indexes into the two
 * name arrays, so each array must keep the order of its enum.
 */
#include "core/run_state/run_state.h"

#include <map>
#include <string>

#include "core/database/all_or_none.h"
#include "core/database/database.h"
#include "core/database/row_callbacks.h"
#include "core/tables/state.h"
#include "platform/try_again.h"

namespace core {
namespace {

// In the order of RunState::Key.
constexpr const char* kKeyNames[] = {
    "status",       "project_id",       "scenario_id",  "aggregation_id",      "current_iteration",
    "retry_count",  "last_checkpoint",  "script_count", "reboot_script_count", "first_run",
    "is_iteration", "project_progress", "reboot_count", "restore_failures", "boots_seen",
};
constexpr int kKeyCount = sizeof(kKeyNames) / sizeof(kKeyNames[0]);
// Catches a missing or surplus name (15 names, last key 14), but not two names swapped. A key
// added after kBootsSeen must take its place here.
static_assert(kKeyCount == static_cast<int>(RunState::Key::kBootsSeen) + 1, "one name per key");

// Indexed by RunStatus: code 3 is "resume". These texts are what the rows hold, so a reworded one
// makes rows already stored read as unknown.
constexpr const char* kStatusNames[] = {"newrun", "completed", "unknown", "resume", "canceled"};
constexpr int kStatusCount = sizeof(kStatusNames) / sizeof(kStatusNames[0]);

RunStatus StatusFromName(const std::string& name) {
  for (int code = 0; code < kStatusCount; ++code) {
    if (name == kStatusNames[code]) return static_cast<RunStatus>(code);
  }
  // A missing status row arrives as empty text and ends here too, just like a stored "unknown".
  return kStatusUnknown;
}

int SaveKey(const RunState& state, RunState::Key key) {
  const char* name = RunState::KeyName(key);
  switch (key) {
    case RunState::Key::kStatus: {
      // An enum variable can hold a number outside the five codes. Its name is then empty, and -1
      // goes back before the row is touched.
      const char* status = RunState::StatusName(state.status);
      return *status != '\0' ? State::SetValue(name, status) : -1;
    }
    case RunState::Key::kProjectId:
      return State::SetInt(name, state.project_id);
    case RunState::Key::kScenarioId:
      return State::SetInt(name, state.scenario_id);
    case RunState::Key::kAggregationId:
      return State::SetInt(name, state.aggregation_id);
    case RunState::Key::kCurrentIteration:
      return State::SetInt(name, state.current_iteration);
    case RunState::Key::kRetryCount:
      return State::SetInt(name, state.retry_count);
    case RunState::Key::kLastCheckpoint:
      return State::SetInt(name, state.last_checkpoint);
    case RunState::Key::kScriptCount:
      return State::SetInt(name, state.script_count);
    case RunState::Key::kRebootScriptCount:
      return State::SetInt(name, state.reboot_script_count);
    case RunState::Key::kFirstRun:
      return State::SetInt(name, state.first_run);
    case RunState::Key::kIsIteration:
      return State::SetInt(name, state.is_iteration ? 1 : 0);
    case RunState::Key::kProjectProgress:
      return State::SetDouble(name, state.project_progress);
    case RunState::Key::kRebootCount:
      return State::SetInt(name, state.reboot_count);
    case RunState::Key::kRestoreFailures:
      return State::SetInt(name, state.restore_failures);
    case RunState::Key::kBootsSeen:
      return State::SetInt(name, state.boots_seen);
  }
  // Reached only by a value that is no enumerator. Without a default case, compilers can warn when
  // a new key is not handled above.
  return -1;
}

}  // namespace

const char* RunState::KeyName(Key key) {
  const int index = static_cast<int>(key);
  return index >= 0 && index < kKeyCount ? kKeyNames[index] : "";
}

const char* RunState::StatusName(int code) { return code >= 0 && code < kStatusCount ? kStatusNames[code] : ""; }

RunState RunState::Load() {
  RunState state;
  // The result is dropped, so a failed read looks the same as an empty table; callers that must
  // tell them apart use Read.
  Read(&state);
  return state;
}

bool RunState::Read(RunState* state) {
  *state = RunState();
  std::map<std::string, std::string> rows;
  if (!State::ReadAll(&rows)) return false;
  const auto text = [&rows](Key key) {
    // A missing key becomes empty text, which the converters below turn into the field's unset
    // value.
    const auto found = rows.find(KeyName(key));
    return found != rows.end() ? found->second : std::string();
  };
  const auto integer = [&text](Key key) { return TextToIntOrMinusOne(text(key)); };
  state->status = StatusFromName(text(Key::kStatus));
  state->project_id = integer(Key::kProjectId);
  state->scenario_id = integer(Key::kScenarioId);
  state->aggregation_id = integer(Key::kAggregationId);
  state->current_iteration = integer(Key::kCurrentIteration);
  state->retry_count = integer(Key::kRetryCount);
  state->last_checkpoint = integer(Key::kLastCheckpoint);
  state->script_count = integer(Key::kScriptCount);
  state->reboot_script_count = integer(Key::kRebootScriptCount);
  state->first_run = integer(Key::kFirstRun);
  state->is_iteration = TextToBool(text(Key::kIsIteration));
  state->project_progress = TextToRealOrMinusOne(text(Key::kProjectProgress));
  state->reboot_count = integer(Key::kRebootCount);
  state->restore_failures = integer(Key::kRestoreFailures);
  state->boots_seen = integer(Key::kBootsSeen);
  return true;
}

int RunState::Save(std::initializer_list<Key> keys, std::string* reason) const {
  // A passing disk error (one write or read refused) must not decide the
  // run: the same values are written again. Not inside a caller's
  // transaction, which a refusal may have taken back whole: a write tried
  // again there would be kept on its own.
  const auto save = [&] { return SaveOnce(keys, reason) == 0; };
  // A success after a refused try does not clear the reason, so it has meaning only when -1 is
  // returned.
  const bool saved = InTransaction() ? save() : platform::TryUpToThreeTimes(save);
  return saved ? 0 : -1;
}

int RunState::SaveOnce(std::initializer_list<Key> keys, std::string* reason) const {
  // One statement is atomic by itself and needs no transaction around it. The reason is fetched at
  // once, before another statement can replace it.
  if (keys.size() == 1) {
    if (SaveKey(*this, *keys.begin()) == 0) return 0;
    if (reason != nullptr) *reason = DatabaseReason();
    return -1;
  }
  // Several keys are one step of the run: a start after a failing disk
  // finds all of them or none, never a step half taken.
  const bool saved = WriteAllOrNone([this, keys] {
    for (Key key : keys) {
      // The first refusal ends the loop, and false has the rows already written taken back: with
      // three keys and the second refused, the third is never tried and the first does not stay.
      if (SaveKey(*this, key) != 0) return false;
    }
    return true;
  }, reason);
  return saved ? 0 : -1;
}

int RunState::SaveStatus(RunStatus status) {
  // The other fields hold unset values here, so only the status may be listed in the save; another
  // key would overwrite its row with -1.
  RunState state;
  state.status = status;
  return state.Save({Key::kStatus});
}

int RunState::CountRestoreFailure() { return State::Increment(KeyName(Key::kRestoreFailures)); }

int RunState::Reset() { return State::Reset(KeyName(Key::kStatus), StatusName(kStatusNewRun)); }

}  // namespace core
