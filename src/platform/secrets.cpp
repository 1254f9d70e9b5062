/*
 * Loads named secrets from a key-value file and hands them out by name. Loading checks that the
 * file exists, is a regular file and is closed to group and others before reading its contents.
 * Require reports a missing entry as an error, while Get returns an empty string for it.
 */
#include "platform/secrets.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/environment.h"
#include "platform/expand_path.h"
#include "platform/files.h"
#include "platform/random_hex.h"
#include "platform/try_again.h"

namespace platform {
std::string Secrets::DefaultPath() {
  std::string override_path = env::SecretsFile();
  if (!override_path.empty()) return override_path;
  return ExpandPath("%BENCHMARK_DIR%/Config/secrets");
}

Status Secrets::Load(Secrets* secrets) { return LoadFrom(DefaultPath(), secrets); }

Status Secrets::LoadFrom(const std::string& path, Secrets* secrets) {
  // Only "no such file" is a missing secrets file (its cure a reinstall): a
  // stat the disk refuses is an IOError, tried once more first.
  struct stat st;
  int stat_errno = 0;
  // The callback returns true when the answer is final: the file was found, or the path does not
  // exist. Any other errno asks for the second try.
  TryAgainOnce([&] {
    stat_errno = ::stat(path.c_str(), &st) == 0 ? 0 : errno;
    return stat_errno == 0 || stat_errno == ENOENT || stat_errno == ENOTDIR;
  });
  if (stat_errno == ENOENT || stat_errno == ENOTDIR) return Status::NotFound("secrets file not found: " + path);
  if (stat_errno != 0) {
    return Status::IOError("cannot look at the secrets file " + path + ": " + std::strerror(stat_errno));
  }
  if (!S_ISREG(st.st_mode)) return Status::InvalidArgument("secrets file is not a regular file: " + path);
  // 077 covers every group and other permission bit, so 0600 and 0400 pass while 0640 and 0601 are
  // refused.
  if ((st.st_mode & 077) != 0) {
    return Status::Permission("secrets file must be readable by its owner only (mode 0600): " + path);
  }
  // Read into a local first, so a failed load leaves the entries and path already in `secrets`
  // alone.
  KeyValues values;
  Status s = ReadKeyValueFile(path, &values);
  if (!s.ok()) return s;
  secrets->values_ = std::move(values);
  secrets->path_ = path;
  return Status::Ok();
}

// Loads the file anew on each call; to get several entries, one Load followed by Require calls
// reads it once.
Status Secrets::Read(const std::string& name, std::string* value) {
  Secrets secrets;
  Status s = Load(&secrets);
  return s.ok() ? secrets.Require(name, value) : s;
}

Status Secrets::Require(const std::string& name, std::string* value) const {
  auto it = values_.find(name);
  // An entry present with an empty value counts as absent, so success means a non-empty value.
  if (it == values_.end() || it->second.empty()) {
    return Status::NotFound("secrets file " + path_ + " has no entry " + name);
  }
  *value = it->second;
  return Status::Ok();
}

std::string Secrets::Get(const std::string& name) const {
  auto it = values_.find(name);
  return it == values_.end() ? std::string() : it->second;
}

// Only returns the new values: it neither writes the secrets file nor touches a loaded object. An
// entry added to the `secret` names needs a line here too, or new installations will lack it.
KeyValues Secrets::Generate() {
  return {
      {secret::kDatabaseKey, RandomHexDigits(64)},
      {secret::kLibraryToken, RandomHexDigits(32)},
      {secret::kSigningKey, RandomHexDigits(64)},
      {secret::kHashInitial, RandomHexDigits(64)},
      {secret::kHashTaps, RandomHexDigits(64)},
      {secret::kFilePassphrase, RandomHexDigits(25, HexLetters::kUpper)},
      {secret::kFileSalt, RandomHexDigits(25, HexLetters::kUpper)},
      {secret::kUploadApiKey, RandomHexDigits(32)},
  };
}

}  // namespace platform
