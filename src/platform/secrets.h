#pragma once
// The installation's secrets: the database key, the library access token, the
// signing key and hash constants, the workload-file pass phrase and salt and
// the upload key. They live in one file readable by its owner only,
// "%BENCHMARK_DIR%/Config/secrets" unless VANTREL_SECRETS names another.
// No secret is ever logged or shown; errors name the file and the entry only.

#include <string>

#include "platform/key_value_file.h"
#include "platform/environment.h"
#include "platform/status.h"

namespace platform {

constexpr const char* kSecretsVariable = env::kSecrets;

// Names of the entries.
namespace secret {
constexpr const char* kDatabaseKey = "database_key";        // 64 hex digits (raw SQLCipher key)
constexpr const char* kLibraryToken = "library_token";      // 32 characters (Penwick and Ampwell)
constexpr const char* kSigningKey = "signing_key";          // 64 hex digits
constexpr const char* kHashInitial = "keyed_hash_initial";  // 64 hex digits
constexpr const char* kHashTaps = "keyed_hash_taps";        // 64 hex digits
constexpr const char* kFilePassphrase = "file_passphrase";  // 25 upper-case hex digits
constexpr const char* kFileSalt = "file_salt";              // 25 upper-case hex digits
constexpr const char* kUploadApiKey = "upload_api_key";
}  // namespace secret

class Secrets {
 public:
  // Reads the secrets file named by the environment. Fails when the file is
  // missing, is readable by group or others, or holds a malformed line.
  static Status Load(Secrets* secrets);
  static Status LoadFrom(const std::string& path, Secrets* secrets);
  static std::string DefaultPath();

  // Loads the secrets file named by the environment and gives one entry.
  static Status Read(const std::string& name, std::string* value);

  // The named entry; an error naming the entry (never its value) when absent.
  Status Require(const std::string& name, std::string* value) const;
  std::string Get(const std::string& name) const;

  // Fresh random values for every entry (for making an installation).
  static KeyValues Generate();

 private:
  KeyValues values_;
  std::string path_;
};

}  // namespace platform
