#pragma once
// The run state: what carries a run across reboots and restarts of the
// program, one row per field in table "state" (core/tables/state.h). The
// key names are written here and nowhere else.
//
// Load reads every key with one statement. A key that is missing or NULL
// reads as its field's "unset" value: -1 for the integers, -1.0 for the
// progress, false for the flag; a status text that is no status name reads
// as kStatusUnknown.
//
// Save writes only the keys it is given, one statement each and in the
// order given, all in one transaction: a restarted run finds every key of
// a step or none of them, never a step half taken. Never write more keys
// than a step changes.

#include <initializer_list>
#include <string>

namespace core {

// Codes of the run's status.
enum RunStatus { kStatusNewRun = 0, kStatusCompleted = 1, kStatusUnknown = 2, kStatusResume = 3, kStatusCanceled = 4 };

struct RunState {
  // One per field, in the order of the fields.
  enum class Key {
    kStatus,
    kProjectId,
    kScenarioId,
    kAggregationId,
    kCurrentIteration,
    kRetryCount,
    kLastCheckpoint,
    kScriptCount,
    kRebootScriptCount,
    kFirstRun,
    kIsIteration,
    kProjectProgress,
    kRebootCount,
    kRestoreFailures,
    kBootsSeen,
  };

  RunStatus status = kStatusUnknown;
  int project_id = -1;           // the project of the run in progress
  int scenario_id = -1;          // the scenario being run
  int aggregation_id = -1;       // the run-plan row whose request went out last
  int current_iteration = -1;    // 0 is the conditioning pass
  int retry_count = -1;          // retries made of the current step
  int last_checkpoint = -1;      // the row a retry starts again after
  int script_count = -1;         // scripts run so far
  int reboot_script_count = -1;  // script_count when the last reboot was asked for
  int first_run = -1;            // 1 until the first run-plan row is taken
  bool is_iteration = false;     // the current row belongs to an iteration
  double project_progress = -1.0;
  int reboot_count = -1;  // reboots the run has asked for
  int restore_failures = -1;  // ends of the run whose restore of the machine failed
  // The boots of the machine its power journal held when the run's program
  // last took the run up (-1: not known): a later boot is a reboot the run
  // did not expect, and none means that nothing rebooted.
  int boots_seen = -1;

  static RunState Load();
  // The same, false when the rows cannot be read (`state` then holds the
  // unset values): a failed read is never taken for a run without data.
  static bool Read(RunState* state);

  // Writes the fields of `keys`, in that order, all or none: 0 when all
  // were written, else -1 and none was (a status outside the five codes is
  // not written). Refused, it is tried again a few times (outside a
  // caller's transaction). On failure `*reason` (when given) is the database's word
  // for it, taken before the taking back clears it.
  int Save(std::initializer_list<Key> keys, std::string* reason = nullptr) const;

  // The status alone, for the steps that change nothing else.
  static int SaveStatus(RunStatus status);

  // One more end of the run whose restore failed, counted in the database
  // without reading the run state: also when it cannot be read. 0 on success.
  static int CountRestoreFailure();

  // Every key but the status to NULL and the status to "newrun", in one
  // transaction. 0 on success, 1 on failure (nothing changed).
  static int Reset();

  // The key's name in table "state", and a status code's stored name ("" for
  // a code outside the five): for tools that show the rows as stored.
  static const char* KeyName(Key key);
  static const char* StatusName(int code);

 private:
  int SaveOnce(std::initializer_list<Key> keys, std::string* reason) const;
};

}  // namespace core
