/*
 * Builds a new installation folder from a source folder and adds scenarios or texts to an existing
 * one. A build runs in a staging folder beside the target: it writes the secrets, copies the
 * machine and schema trees, creates the database with the new key, runs the SQL files and seeds
 * the registry, and a rename then puts the folder in place. The adding calls work directly in the
 * installation and open its database with the stored key. The SQL runs on a connection that core
 * holds for the whole process, so a database must be open before RunSqlFile or SeedRegistry is
 * called. Failures travel up as a Status, and the first one stops the remaining steps.
 */
#include "tools/installation_builder.h"

#include <dirent.h>
#include <limits.h>
#include <ftw.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <algorithm>
#include <vector>

#include "core/database/database.h"
#include "tools/protected_workloads.h"
#include "platform/files.h"
#include "platform/key_value_file.h"
#include "platform/registry.h"
#include "platform/secrets.h"
#include "platform/windows_identity.h"
#include "system/registry_values.h"
#include "system/security_state.h"
#include "system/windows_version.h"

namespace install {
namespace {

using platform::Status;

// Gives bare names, folders and hidden files included, which CopyTree relies on to descend. The
// order is by bytes, so "10.sql" runs before "2.sql": numbered SQL files need leading zeros. The
// whole vector is sorted, so a caller should pass an empty one.
Status ListFiles(const std::string& dir, const std::string& suffix, std::vector<std::string>* names) {
  DIR* handle = ::opendir(dir.c_str());
  if (handle == nullptr) return Status::NotFound("cannot read folder " + dir);
  while (dirent* entry = ::readdir(handle)) {
    std::string name = entry->d_name;
    if (name == "." || name == "..") continue;
    // The name must be longer than the suffix: a file called just ".sql" is passed over.
    if (suffix.empty() ||
        (name.size() > suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0)) {
      names->push_back(name);
    }
  }
  ::closedir(handle);
  std::sort(names->begin(), names->end());
  return Status::Ok();
}

// Copies a folder tree, keeping each file's permission bits.
Status CopyTree(const std::string& from, const std::string& to) {
  // Made before the listing, so an empty source folder still gets its counterpart. Files already
  // in the target under other names stay there.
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
      // A file whose mode the disk will not give fails the copy: an
      // installation is never made without it.
      if (s.ok() && ::stat(source.c_str(), &st) != 0) {
        s = Status::IOError("cannot look at " + source + ": " + std::strerror(errno));
      }
      // The mask drops the file type and the set-id and sticky bits: 0100755 becomes 0755.
      if (s.ok()) s = platform::WriteFileAtomically(target, contents, st.st_mode & 0777);
    }
    if (!s.ok()) return s;
  }
  return Status::Ok();
}

// nftw stops at the first result that is not zero, so an entry that cannot be removed ends the
// walk and what is left stays on disk. FTW_DEPTH hands over a folder after its contents, when
// remove can delete it.
int RemoveEntry(const char* path, const struct stat*, int, struct FTW*) { return ::remove(path); }

// Removes a folder tree without following links out of it.
void RemoveTree(const std::string& path) { ::nftw(path.c_str(), RemoveEntry, 16, FTW_DEPTH | FTW_PHYS); }

// A plain file or a folder that cannot be read counts as not empty, so BuildAside refuses to build
// over either. Hidden files count as content.
bool IsEmptyFolder(const std::string& path) {
  DIR* handle = ::opendir(path.c_str());
  if (handle == nullptr) return false;
  bool empty = true;
  while (dirent* entry = ::readdir(handle)) {
    if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0) empty = false;
  }
  ::closedir(handle);
  return empty;
}

// The keys the program writes to later and never creates itself, and the
// registry facts that must agree with the machine's identity profile: the
// release and the tamper protection that the system utilities read there.
// The database must be open (the Component key is named by its rows).
Status SeedRegistry(const InstallationPaths& paths) {
  // Read from the installation's own machine tree, so CopyTree must have filled that tree first.
  platform::WindowsIdentity identity;
  Status s = platform::WindowsIdentity::LoadFrom(platform::JoinPath(paths.machine_root, "windows/identity"), &identity);
  if (!s.ok()) return s;
  platform::Registry registry(paths.machine_root);
  s = registry.CreateKey(sys::ComponentKey());
  const std::string release = identity.Get("release_id");
  // A profile without a release leaves ReleaseId as it is, rather than storing an empty string.
  if (s.ok() && !release.empty()) {
    s = registry.SetValue(sys::kCurrentVersionKey, "ReleaseId", platform::RegValue::String(release));
  }
  // Windows keeps 5 for on and 4 for off; bit 0 is what decides.
  const uint32_t tamper = identity.GetFlag("tamper_protection") ? 5 : 4;
  if (s.ok()) s = registry.SetValue(sys::kDefenderFeaturesKey, "TamperProtection", platform::RegValue::Dword(tamper));
  return s;
}

// Opens the installation's database and runs the SQL files of one source
// folder in name order; the database stays open.
Status RunSqlFolder(const std::string& folder, const std::string& benchmark_dir) {
  // Listed before the database is opened, so a missing folder fails without touching it. Each file
  // is a transaction of its own: when the third fails, the first two stay applied. The caller
  // closes the database, after a failure too.
  std::vector<std::string> sql_files;
  Status s = ListFiles(folder, ".sql", &sql_files);
  if (!s.ok()) return s;
  s = OpenInstallationDatabase(PathsFor(benchmark_dir));
  for (size_t i = 0; s.ok() && i < sql_files.size(); ++i) s = RunSqlFile(platform::JoinPath(folder, sql_files[i]));
  return s;
}

}  // namespace

// Only joins names and checks nothing on disk, so it serves a staging folder as well as a finished
// installation.
InstallationPaths PathsFor(const std::string& benchmark_dir) {
  InstallationPaths paths;
  paths.benchmark_dir = benchmark_dir;
  paths.database = platform::JoinPath(benchmark_dir, "Config/Vantrel25.db");
  paths.secrets = platform::JoinPath(benchmark_dir, "Config/secrets");
  paths.machine_root = platform::JoinPath(benchmark_dir, "Machine");
  return paths;
}

Status RunSqlFile(const std::string& path) {
  std::string sql;
  Status s = platform::ReadFile(path, &sql);
  if (!s.ok()) return s;
  // The file runs whole or not at all, and so must not hold a BEGIN or COMMIT of its own. The line
  // break before COMMIT keeps a "--" comment on the file's last line from swallowing it.
  int rc = core::ExecuteSql("BEGIN;\n" + sql + "\nCOMMIT;");
  if (rc != 0) {
    // Fetched before the ROLLBACK, which is a database call itself and could replace the message.
    // Without the ROLLBACK the failed transaction could stay open and make the next file's BEGIN
    // fail.
    std::string error = core::LastDatabaseError();
    core::ExecuteSql("ROLLBACK;");
    return Status::Corrupt("SQL file " + path + " failed: " + error);
  }
  return Status::Ok();
}

Status ResolveSourceFolder(const std::string& source_dir, std::string* resolved) {
  const std::string advice = "; pass the repository's install/ folder, by its full path or from the current folder";
  char full[PATH_MAX];
  // realpath also fails for a path that does not exist. The message then shows where a relative
  // name was looked for: "install" called from /work is reported as /work/install.
  if (source_dir.empty() || ::realpath(source_dir.c_str(), full) == nullptr) {
    std::string named = source_dir;
    if (named.empty() || named[0] != '/') {
      char here[PATH_MAX];
      named = platform::JoinPath(::getcwd(here, sizeof here) != nullptr ? here : ".", named);
    }
    return Status::NotFound("no installation source folder at " + named + advice);
  }
  if (!platform::IsDirectory(full)) {
    return Status::InvalidArgument(std::string(full) + " is a file, not an installation source folder" + advice);
  }
  // What every installation is made of; a folder without them is another one.
  for (const char* part : {"schema.sql", "benchmark", "machine", "schemas"}) {
    // Tests only that the part exists, and the first one missing is the one named. The result is
    // set only when all are there.
    if (::access(platform::JoinPath(full, part).c_str(), F_OK) != 0) {
      return Status::InvalidArgument(std::string(full) + " is not an installation source folder: it has no " + part +
                                     advice);
    }
  }
  *resolved = full;
  return Status::Ok();
}

Status BuildInstallationInto(const std::string& source_dir, const std::string& benchmark_dir) {
  std::string source;
  Status s = ResolveSourceFolder(source_dir, &source);
  if (!s.ok()) return s;
  InstallationPaths paths = PathsFor(benchmark_dir);
  s = platform::MakeDirectories(platform::JoinPath(benchmark_dir, "Config"));
  if (!s.ok()) return s;

  platform::KeyValues secrets = platform::Secrets::Generate();
  // A missing or short key stops the build here, when only the Config folder has been made.
  if (secrets[platform::secret::kDatabaseKey].size() != 64) return Status::IOError("no random numbers for the secrets");
  // Stored before the database is created, so no database exists whose key was not kept. Mode 0600
  // lets only the owner read it.
  s = platform::WriteFileAtomically(paths.secrets, platform::FormatKeyValues(secrets), 0600);
  if (!s.ok()) return s;
  s = CopyTree(platform::JoinPath(source, "machine"), paths.machine_root);
  if (!s.ok()) return s;
  // The schemas of the system's own documents, where the XML layer looks.
  s = CopyTree(platform::JoinPath(source, "schemas"), platform::JoinPath(benchmark_dir, "Config/Schema"));
  if (!s.ok()) return s;

  int rc = core::OpenDatabase(paths.database, secrets[platform::secret::kDatabaseKey]);
  if (rc != 0)
    return Status::IOError("cannot create database " + paths.database + " (SQLite code " + std::to_string(rc) + ")");
  // The schema comes first because the data files fill its tables, and SeedRegistry comes last
  // because it needs their rows.
  s = RunSqlFile(platform::JoinPath(source, "schema.sql"));
  std::vector<std::string> data_files;
  if (s.ok()) s = ListFiles(platform::JoinPath(source, "benchmark"), ".sql", &data_files);
  for (size_t i = 0; s.ok() && i < data_files.size(); ++i) {
    s = RunSqlFile(platform::JoinPath(platform::JoinPath(source, "benchmark"), data_files[i]));
  }
  if (s.ok()) s = SeedRegistry(paths);
  // Closed after success and failure alike, before BuildAside renames or removes the folder that
  // holds the database.
  core::CloseDatabase();
  return s;
}

Status AbsoluteInstallationPath(const std::string& path, std::string* absolute) {
  std::string name = path;
  while (name.size() > 1 && name.back() == '/') name.pop_back();
  // Only the parent has to exist, since realpath would fail on an installation not made yet.
  // "runs/bench/" gives parent "runs" and leaf "bench", "bench" gives ".", and "/bench" gives "/".
  const size_t slash = name.rfind('/');
  const std::string parent = slash == std::string::npos ? "." : (slash == 0 ? "/" : name.substr(0, slash));
  const std::string leaf = slash == std::string::npos ? name : name.substr(slash + 1);
  char resolved[PATH_MAX];
  // "/" leaves an empty leaf, and "." and ".." are no names a finished folder could be renamed to.
  if (leaf.empty() || leaf == "." || leaf == ".." || ::realpath(parent.c_str(), resolved) == nullptr) {
    return Status::NotFound("no folder " + parent + " to make the installation " + leaf + " in");
  }
  *absolute = platform::JoinPath(resolved, leaf);
  return Status::Ok();
}

// The target may be missing or an empty folder. Until the last step the work stays under another
// name, so a half-made installation never appears under the final one.
Status BuildAside(const std::string& benchmark_dir, const std::function<Status(const std::string&)>& build) {
  if (::access(benchmark_dir.c_str(), F_OK) == 0 && !IsEmptyFolder(benchmark_dir)) {
    return Status::InvalidArgument(benchmark_dir + " already exists and is not empty; not overwriting it");
  }
  std::string name;
  Status s = AbsoluteInstallationPath(benchmark_dir, &name);
  if (!s.ok()) return s;
  const size_t slash = name.rfind('/');
  // For /data/bench this is /data/.bench.building-XXXXXX. Staging in the same parent matters
  // because rename cannot move a folder to another file system.
  std::string pattern = name.substr(0, slash + 1) + "." + name.substr(slash + 1) + ".building-XXXXXX";
  // mkdtemp writes the chosen name over the X's, so it needs a writable buffer ending in a null
  // character.
  std::vector<char> buffer(pattern.begin(), pattern.end());
  buffer.push_back('\0');
  if (::mkdtemp(buffer.data()) == nullptr) {
    return Status::IOError("cannot make a folder beside " + name + ": " + std::strerror(errno));
  }
  // mkdtemp creates the folder with mode 0700, and the rename would carry that mode to the
  // finished installation, hence the chmod.
  const std::string staging = buffer.data();
  ::chmod(staging.c_str(), 0755);
  s = build(staging);
  // rename replaces an empty folder but fails on one with content, so files put there during the
  // build are not overwritten.
  if (s.ok() && ::rename(staging.c_str(), name.c_str()) != 0) {
    s = Status::IOError("cannot move the installation into " + name + ": " + std::strerror(errno));
  }
  if (!s.ok()) RemoveTree(staging);
  return s;
}

Status BuildInstallation(const std::string& source_dir, const std::string& benchmark_dir) {
  return BuildAside(benchmark_dir,
                    [&source_dir](const std::string& staging) { return BuildInstallationInto(source_dir, staging); });
}

Status OpenInstallationDatabase(const InstallationPaths& paths) {
  platform::PathKind kind = platform::PathKind::kMissing;
  Status seen = platform::StatPath(paths.database, &kind);
  if (!seen.ok()) return seen;
  // Checked first because OpenDatabase creates a missing file, as BuildInstallationInto relies on:
  // a wrong path would otherwise gain a new, empty database.
  if (kind != platform::PathKind::kRegularFile) return Status::NotFound("no benchmark database at " + paths.database);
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

// Works in place, without staging: a failure leaves the SQL files and workloads already applied.
// ProtectWorkloads comes after the copy so that it finds the new files, and the database is still
// open while it runs.
Status AddScenarios(const std::string& source_dir, const std::string& benchmark_dir) {
  Status s = RunSqlFolder(platform::JoinPath(source_dir, "scenarios"), benchmark_dir);
  if (s.ok()) s = CopyTree(platform::JoinPath(source_dir, "workloads"), platform::JoinPath(benchmark_dir, "workloads"));
  if (s.ok()) s = ProtectWorkloads(benchmark_dir);
  core::CloseDatabase();
  return s;
}

Status AddTexts(const std::string& source_dir, const std::string& benchmark_dir) {
  Status s = RunSqlFolder(platform::JoinPath(source_dir, "texts"), benchmark_dir);
  core::CloseDatabase();
  return s;
}

}  // namespace install
