// The stand-in logger library "Penwick.so". Its one export, Config, takes the
// access token, the database path and the run identifiers before a
// scenario's scripts start, and keeps them for the command-line front end
// with which the scripts record their timings.

#include <openssl/crypto.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "penwick_run.h"
#include "platform/secrets.h"

namespace {

constexpr size_t kTokenLength = 32;

bool TokenMatches(const char* token) {
  platform::Secrets secrets;
  if (token == nullptr || !platform::Secrets::Load(&secrets).ok()) return false;
  std::string expected = secrets.Get(platform::secret::kLibraryToken);
  if (expected.size() < kTokenLength || strnlen(token, kTokenLength) < kTokenLength) return false;
  return CRYPTO_memcmp(token, expected.data(), kTokenLength) == 0;
}

}  // namespace

// True when the token is the installation's and the run could be stored.
extern "C" __attribute__((visibility("default"))) bool Config(const char* token, const char* database_path,
                                                              int32_t project_id, int32_t scenario_id,
                                                              int32_t iteration, int32_t retry_count) {
  if (!TokenMatches(token) || database_path == nullptr || *database_path == '\0') return false;
  penwick::PenwickRun run;
  run.database_path = database_path;
  run.project_id = project_id;
  run.scenario_id = scenario_id;
  run.iteration = iteration;
  run.retry_count = retry_count;
  return penwick::WriteRun(run).ok();
}
