/*
 * Turns the rows of the encrypt table into encrypted files on disk and matching rows in the hash
 * table. ProtectWorkloads loads the two secrets, reads the whole list into memory, then hands each
 * row to ProtectOne with one shared digest map. That map carries a file's digest from the first
 * scenario that lists it to the later ones, which then only insert a row. The first failing Status
 * ends the work and is returned.
 */
#include "tools/protected_workloads.h"

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "core/crypto/digests.h"
#include "core/crypto/file_cipher.h"
#include "core/database/database.h"
#include "core/database/sql_text.h"
#include "core/tables/scenario.h"
#include "tools/installation_builder.h"
#include "platform/files.h"
#include "platform/secrets.h"

namespace install {
namespace {

using platform::Status;

constexpr const char* kDigestType = "SHA256";
constexpr const char* kBenchmarkDirReference = "%BENCHMARK_DIR%";

// The stored path with the installation's folder in place of its reference.
std::string InstalledPath(const std::string& stored, const std::string& benchmark_dir) {
  // Only a reference at the very start is replaced: with the folder "/opt/b",
  // "%BENCHMARK_DIR%/w/a.txt" becomes "/opt/b/w/a.txt". The slash comes from the stored text, as
  // none is added here.
  if (stored.compare(0, std::char_traits<char>::length(kBenchmarkDirReference), kBenchmarkDirReference) != 0) {
    return stored;
  }
  return benchmark_dir + stored.substr(std::char_traits<char>::length(kBenchmarkDirReference));
}

// Protects the file once, however many scenarios list it (the digests of
// the protected files so far by stored path in `digests`), and stores its
// digest for this scenario.
Status ProtectOne(int scenario_id, const std::string& stored, const std::string& benchmark_dir,
                  const core::FileCipherSecrets& secrets, std::map<std::string, std::string>* digests) {
  const std::string path = InstalledPath(stored, benchmark_dir);
  // The lookup adds an empty entry for a new path, and empty means not yet protected. Being a
  // reference, it lets the digest call below fill the map itself.
  std::string& digest = (*digests)[stored];
  if (digest.empty()) {
    platform::PathKind kind = platform::PathKind::kMissing;
    Status seen = platform::StatPath(path, &kind);
    if (!seen.ok()) return seen;
    if (kind != platform::PathKind::kRegularFile) return Status::NotFound("workload file " + path + " is missing");
    // Written beside the original, so the rename stays within one folder and the plain file keeps
    // its name until encryption has succeeded.
    const std::string protected_path = path + ".protecting";
    if (!core::EncryptFile(path, protected_path, secrets)) return Status::IOError("cannot protect " + path);
    if (std::rename(protected_path.c_str(), path.c_str()) != 0) return Status::IOError("cannot replace " + path);
    // Taken after the rename, so the digest covers the encrypted bytes.
    if (!core::GetFileDigest(&digest, path, kDigestType)) return Status::IOError("cannot digest " + path);
  }
  int rc = core::ExecuteSql(
      core::WithTable("INSERT INTO '%s' (scenario_id, path, type, hash) VALUES (?1, ?2, ?3, ?4)",
                      core::Scenario::kHashTable),
      {core::SqlArg::Int(scenario_id), core::SqlArg::Text(stored), core::SqlArg::Text(kDigestType),
       core::SqlArg::Text(digest)});
  return rc == 0 ? Status::Ok() : Status::IOError("cannot store the digest of " + path);
}

// Rows with a NULL id or path are passed over without an error.
int CollectRow(void* rows, int columns, char** values, char**) {
  if (columns == 2 && values[0] != nullptr && values[1] != nullptr) {
    static_cast<std::vector<std::pair<int, std::string>>*>(rows)->emplace_back(std::atoi(values[0]), values[1]);
  }
  return 0;
}

}  // namespace

Status ProtectWorkloads(const std::string& benchmark_dir) {
  // The installation's own secrets, whatever the environment names.
  platform::Secrets values;
  core::FileCipherSecrets secrets;
  Status s = platform::Secrets::LoadFrom(PathsFor(benchmark_dir).secrets, &values);
  if (s.ok()) s = values.Require(platform::secret::kFilePassphrase, &secrets.passphrase);
  if (s.ok()) s = values.Require(platform::secret::kFileSalt, &secrets.salt);
  if (!s.ok()) return s;
  std::vector<std::pair<int, std::string>> rows;
  if (core::ExecuteSql(core::WithTable("SELECT scenario_id, path FROM '%s' ORDER BY id", core::Scenario::kEncryptTable),
                       {}, CollectRow, &rows) != 0) {
    return Status::IOError("cannot read the list of protected files");
  }
  std::map<std::string, std::string> digests;
  // Files handled before a failure stay encrypted; nothing here rolls them back.
  for (size_t i = 0; s.ok() && i < rows.size(); ++i) {
    s = ProtectOne(rows[i].first, rows[i].second, benchmark_dir, secrets, &digests);
  }
  return s;
}

}  // namespace install
