// The demo installation ships its workload scripts protected with its own
// secrets: openssl turns each back into the repository's plain file, the
// stored digests are what sha256sum says of the protected files, and two
// installations protect the same file differently.

#include <gtest/gtest.h>

#include <string>

#include "core/database/database.h"
#include "tools/installation_builder.h"
#include "platform/secrets.h"
#include "support/openssl_cipher.h"
#include "support/process.h"
#include "support/test_installation.h"

namespace {

using testing_support::RunProcess;

const char* const kFiles[] = {"common.sh", "prepare.bat", "compress.bat", "checksum.bat", "test_archive.bat",
                              "verify.bat"};

std::string ProtectedBytesOf(const testing_support::TestInstallation& installation, const char* file) {
  return testing_support::ReadTextFile(installation.benchmark_dir() + "/workloads/compression/" + file);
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
  for (const char* file : kFiles) {
    SCOPED_TRACE(file);
    const std::string installed = installation.benchmark_dir() + "/workloads/compression/" + file;
    const std::string plain = installation.dir() + "/" + file;
    ASSERT_TRUE(testing_support::OpensslDecrypt(key, installed, plain));
    EXPECT_EQ(RunProcess({"cmp", plain, testing_support::SourceDir() + "/install/workloads/compression/" + file}).exit_code,
              0);
    expected += std::string("%BENCHMARK_DIR%/workloads/compression/") + file + "|SHA256|" +
                RunProcess({"sha256sum", installed}).output.substr(0, 64) + "|0\n";
  }
  EXPECT_EQ(digests, expected);

  testing_support::TestInstallation other;
  ASSERT_TRUE(install::AddScenarios(testing_support::SourceDir() + "/install", other.benchmark_dir()).ok());
  EXPECT_NE(ProtectedBytesOf(installation, "compress.bat"), ProtectedBytesOf(other, "compress.bat"));
}

}  // namespace
