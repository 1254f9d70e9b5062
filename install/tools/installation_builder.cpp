/*
 * Builds a benchmark installation from a source folder and later extends it with scenarios.
 * Building writes the secrets, creates the database with the key among them, runs the schema and
 * data scripts, then copies the machine tree. Adding scenarios reopens that database with the
 * stored key, so it needs a finished build. The SQL steps work on the one database that is
 * currently open, and platform::Status carries the first failure back to the caller.
 */
#include "install/tools/installation_builder.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <vector>

#include "core/database/database.h"
#include "install/tools/protected_workloads.h"
#include "platform/files.h"
#include "platform/key_value_file.h"
#include "platform/secrets.h"

namespace install {
namespace {

using platform::Status;

// Appends matching names, without their folder, and sorts the whole list; an empty suffix matches
// every entry, subfolders included.
Status ListFiles(const std::string& dir, const std::string& suffix, std::vector<std::string>* names) {
  DIR* handle = ::opendir(dir.c_str());
  if (handle == nullptr) return Status::NotFound("cannot read folder " + dir);
  while (dirent* entry = ::readdir(handle)) {
    std::string name = entry->d_name;
    if (name == "." || name == "..") continue;
    // The name must be longer than the suffix, so a file called just ".sql" is passed over. For
    // "20-settings.sql" the last 4 of 15 characters, from position 11, are compared.
    if (suffix.empty() ||
        (name.size() > suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0)) {
      names->push_back(name);
    }
  }
  ::closedir(handle);
  // readdir gives no fixed order, and the SQL scripts run in the order listed. The sort compares
  // text, not numbers: "100-a.sql" would come before "20-b.sql".
  std::sort(names->begin(), names->end());
  return Status::Ok();
}

// Copies a folder tree, keeping each file's permission bits.
Status CopyTree(const std::string& from, const std::string& to) {
  // The target folder must exist before files are written into it; the recursion relies on this
  // for subfolders too.
  Status s = platform::MakeDirectories(to);
  if (!s.ok()) return s;
  std::vector<std::string> names;
  s = ListFiles(from, "", &names);
  if (!s.ok()) return s;
  for (const std::string& name : names) {
    std::string source = platform::JoinPath(from, name);
    std::string target = platform::JoinPath(to, name);
    if (platform::IsDirectory(source)) {
      s = CopyTree(source, target);
    } else {
      struct stat st;
      std::string contents;
      s = platform::ReadFile(source, &contents);
      if (s.ok() && ::stat(source.c_str(), &st) == 0) {
        // The mask drops the file type bits from the mode: 0100755 becomes 0755, so an executable
        // script stays executable.
        s = platform::WriteFileAtomically(target, contents, st.st_mode & 0777);
      }
    }
    if (!s.ok()) return s;
  }
  return Status::Ok();
}

}  // namespace

InstallationPaths PathsFor(const std::string& benchmark_dir) {
  InstallationPaths paths;
  paths.benchmark_dir = benchmark_dir;
  paths.database = platform::JoinPath(benchmark_dir, "Config/Vantrel25.db");
  paths.secrets = platform::JoinPath(benchmark_dir, "Config/secrets");
  paths.machine_root = platform::JoinPath(benchmark_dir, "Machine");
  return paths;
}

// Needs an open database. The whole file runs as one transaction, so a script must not contain its
// own BEGIN or COMMIT.
Status RunSqlFile(const std::string& path) {
  std::string sql;
  Status s = platform::ReadFile(path, &sql);
  if (!s.ok()) return s;
  int rc = core::ExecuteSql("BEGIN;\n" + sql + "\nCOMMIT;");
  if (rc != 0) {
    // The message is fetched before the rollback, which is itself a database call and could
    // replace it. Without the rollback the transaction would stay open and the next file's BEGIN
    // would fail.
    std::string error = core::LastDatabaseError();
    core::ExecuteSql("ROLLBACK;");
    return Status::Corrupt("SQL file " + path + " failed: " + error);
  }
  return Status::Ok();
}

Status BuildInstallation(const std::string& source_dir, const std::string& benchmark_dir) {
  InstallationPaths paths = PathsFor(benchmark_dir);
  // The database file is what marks an existing installation; a folder without one is accepted.
  if (platform::IsRegularFile(paths.database)) {
    return Status::InvalidArgument("an installation already exists in " + benchmark_dir + "; not overwriting it");
  }
  Status s = platform::MakeDirectories(platform::JoinPath(benchmark_dir, "Config"));
  if (!s.ok()) return s;

  platform::KeyValues secrets = platform::Secrets::Generate();
  // A missing entry reads as an empty string here, so it is refused just like a key of the wrong
  // length.
  if (secrets[platform::secret::kDatabaseKey].size() != 64) return Status::IOError("no random numbers for the secrets");
  // The key is on disk before the database is created with it, readable by the owner alone; a
  // database whose key was lost could not be reopened.
  s = platform::WriteFileAtomically(paths.secrets, platform::FormatKeyValues(secrets), 0600);
  if (!s.ok()) return s;

  int rc = core::OpenDatabase(paths.database, secrets[platform::secret::kDatabaseKey]);
  if (rc != 0)
    return Status::IOError("cannot create database " + paths.database + " (SQLite code " + std::to_string(rc) + ")");
  s = RunSqlFile(platform::JoinPath(source_dir, "schema.sql"));
  std::vector<std::string> data_files;
  if (s.ok()) s = ListFiles(platform::JoinPath(source_dir, "benchmark"), ".sql", &data_files);
  for (size_t i = 0; s.ok() && i < data_files.size(); ++i) {
    s = RunSqlFile(platform::JoinPath(platform::JoinPath(source_dir, "benchmark"), data_files[i]));
  }
  // Closed before the status is examined, so a failed script does not leave the database open.
  core::CloseDatabase();
  if (!s.ok()) return s;

  return CopyTree(platform::JoinPath(source_dir, "machine"), paths.machine_root);
}

// On success the database stays open and the caller must close it.
Status OpenInstallationDatabase(const InstallationPaths& paths) {
  platform::Secrets secrets;
  std::string key;
  Status s = platform::Secrets::LoadFrom(paths.secrets, &secrets);
  if (s.ok()) s = secrets.Require(platform::secret::kDatabaseKey, &key);
  if (!s.ok()) return s;
  int rc = core::OpenDatabase(paths.database, key);
  if (rc != 0)
    return Status::IOError("cannot open database " + paths.database + " (SQLite code " + std::to_string(rc) + ")");
  return Status::Ok();
}

Status AddScenarios(const std::string& source_dir, const std::string& benchmark_dir) {
  std::vector<std::string> sql_files;
  const std::string scenarios = platform::JoinPath(source_dir, "scenarios");
  Status s = ListFiles(scenarios, ".sql", &sql_files);
  if (!s.ok()) return s;
  s = OpenInstallationDatabase(PathsFor(benchmark_dir));
  if (!s.ok()) return s;
  // Every file commits by itself, so a failure stops the loop but keeps the scripts that already
  // ran.
  for (size_t i = 0; s.ok() && i < sql_files.size(); ++i) s = RunSqlFile(platform::JoinPath(scenarios, sql_files[i]));
  if (s.ok()) s = CopyTree(platform::JoinPath(source_dir, "workloads"), platform::JoinPath(benchmark_dir, "workloads"));
  // Runs after the copy because it works on the installation's folder, and before the database is
  // closed.
  if (s.ok()) s = ProtectWorkloads(benchmark_dir);
  core::CloseDatabase();
  return s;
}

}  // namespace install
