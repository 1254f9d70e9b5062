// The demo installation ships its workload scripts protected with its own
// secrets: openssl turns each back into the repository's plain file (a file
// several scenarios share was protected once), the stored digests are what
// sha256sum says of the protected files, and two installations protect the
// same file differently.

#include <gtest/gtest.h>

#include <string>

#include "core/database/database.h"
#include "tools/installation_builder.h"
#include "platform/secrets.h"
#include "support/openssl_cipher.h"
#include "support/process.h"
#include "support/shipped_scenarios.h"
#include "support/test_installation.h"

namespace {

using testing_support::RunProcess;

std::string ProtectedBytesOf(const testing_support::TestInstallation& installation, const std::string& file) {
  return testing_support::ReadTextFile(installation.benchmark_dir() + "/workloads/" + file);
}

TEST(ProtectedWorkloads, ShippedScriptsAreProtectedWithTheInstallationsSecrets) {
  testing_support::TestInstallation installation;
  ASSERT_TRUE(install::AddScenarios(testing_support::SourceDir() + "/install", installation.benchmark_dir()).ok());
  std::string passphrase, salt;
  ASSERT_TRUE(platform::Secrets::Read(platform::secret::kFilePassphrase, &passphrase).ok());
  ASSERT_TRUE(platform::Secrets::Read(platform::secret::kFileSalt, &salt).ok());
  const testing_support::CipherKey key = testing_support::DeriveCipherKey(passphrase, salt);

  const std::string digests =
      installation.Sqlcipher("SELECT h.path, h.type, h.hash, e.file_status FROM scenario_hash h JOIN scenario_encrypt e "
                             "ON e.path = h.path AND e.scenario_id = h.scenario_id ORDER BY h.id;")
          .output;
  std::string expected;
  for (const testing_support::ShippedScenario& scenario : testing_support::ShippedScenarios()) {
    for (const std::string& file : scenario.files) {
      SCOPED_TRACE(file);
      const std::string installed = installation.benchmark_dir() + "/workloads/" + file;
      const std::string plain = installation.dir() + "/plain";
      ASSERT_TRUE(testing_support::OpensslDecrypt(key, installed, plain));
      EXPECT_EQ(RunProcess({"cmp", plain, testing_support::SourceDir() + "/install/workloads/" + file}).exit_code, 0);
      expected += "%BENCHMARK_DIR%/workloads/" + file + "|SHA256|" +
                  RunProcess({"sha256sum", installed}).output.substr(0, 64) + "|0\n";
    }
  }
  EXPECT_EQ(digests, expected);

  testing_support::TestInstallation other;
  ASSERT_TRUE(install::AddScenarios(testing_support::SourceDir() + "/install", other.benchmark_dir()).ok());
  EXPECT_NE(ProtectedBytesOf(installation, "productivity/compress.bat"),
            ProtectedBytesOf(other, "productivity/compress.bat"));
}

}  // namespace
