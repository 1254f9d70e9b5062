/*
 * Opens the database of the installation that BENCHMARK_DIR names, or takes that installation's
 * lock, and turns the ways this can fail into separate messages. Both entry points first derive
 * the database path and insist on a regular file there. Opening then goes from the key to the
 * connection, a look at the tables and an integrity check; on success the connection stays open
 * for the caller. Neither function calls the other, so a caller that needs both the lock and the
 * database has to ask for each.
 */
#include "tools/open_installation.h"

#include <sqlite3.h>

#include "core/database/database.h"
#include "core/database/row_callbacks.h"
#include "platform/environment.h"
#include "platform/files.h"
#include "platform/secrets.h"
#include "tools/installation_builder.h"

namespace install {
namespace {

platform::Status InUse(const std::string& path) {
  return platform::Status::IOError(path + " is in use by another program; try again once it has ended");
}

}  // namespace

platform::Status OpenNamedInstallation() {
  using platform::Status;
  const std::string benchmark_dir = platform::env::BenchmarkDir();
  if (benchmark_dir.empty()) return Status::InvalidArgument("BENCHMARK_DIR is not set");
  const std::string path = PathsFor(benchmark_dir).database;
  // Opening would create a missing file; a missing database is an error here
  // (and one the disk will not show an error of its own, not a missing one).
  platform::PathKind kind = platform::PathKind::kMissing;
  Status seen = platform::StatPath(path, &kind);
  if (!seen.ok()) return seen;
  if (kind != platform::PathKind::kRegularFile) return Status::NotFound("no benchmark database at " + path);
  std::string key;
  // The key is read after the file check, so a BENCHMARK_DIR that names the wrong folder is
  // reported as a missing database, not as a key problem.
  Status s = platform::Secrets::Read(platform::secret::kDatabaseKey, &key);
  if (!s.ok()) return s;
  const int rc = core::OpenDatabase(path, key);
  if (rc == SQLITE_NOTADB) {
    return Status::Corrupt(path + " is not this installation's database: another file, or a key that does not fit " +
                           "(SQLite code " + std::to_string(rc) + ")");
  }
  if (rc == SQLITE_CORRUPT) return Status::Corrupt(path + " is damaged (SQLite code " + std::to_string(rc) + ")");
  if (core::IsDatabaseInUse(rc)) return InUse(path);
  if (rc != 0) return Status::IOError("cannot open " + path + " (SQLite code " + std::to_string(rc) + ")");
  std::string tables;
  const int query = core::ExecuteSql(
      "SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name IN ('benchmark', 'state')",
      core::TextRowCallback, &tables);
  // The count arrives as text: both tables give "2", while a database with only one of them gives
  // "1" and is refused. Closing before the return keeps a refused database from staying open.
  if (query != 0 || tables != "2") {
    core::CloseDatabase();
    return Status::Corrupt(path + " holds no benchmark (an empty or another program's database)");
  }
  // What a damaged file answers cannot be trusted, and a tool that writes
  // would write into it further.
  std::string problem;
  const int check = core::CheckDatabaseIntegrity(&problem);
  if (check != 0) {
    core::CloseDatabase();
    // A lock met during the check is no sign of damage, so it gets the message to try again.
    if (core::IsDatabaseInUse(check)) return InUse(path);
    return Status::Corrupt(path + " is damaged: " + problem + " (SQLite code " + std::to_string(check) + ")");
  }
  return Status::Ok();
}

platform::Status LockNamedInstallation(platform::InstanceLock* lock) {
  using platform::Status;
  const std::string benchmark_dir = platform::env::BenchmarkDir();
  if (benchmark_dir.empty()) return Status::InvalidArgument("BENCHMARK_DIR is not set");
  const std::string database = PathsFor(benchmark_dir).database;
  platform::PathKind kind = platform::PathKind::kMissing;
  Status seen = platform::StatPath(database, &kind);
  if (!seen.ok()) return seen;
  if (kind != platform::PathKind::kRegularFile) return Status::NotFound("no benchmark database at " + database);
  Status s = lock->TryTake(platform::InstallationLockPath());
  if (!s.ok()) return s;
  // TryTake can return ok without having got the lock; held() tells that case apart.
  if (!lock->held()) return Status::IOError(platform::InstallationInUse(benchmark_dir));
  return Status::Ok();
}

}  // namespace install
