/*
 * Builds installations and checks them from outside: the files on disk, the rows the sqlcipher
 * shell reads, and the exit code and output of vantrel-inspect. Each test makes its own
 * TestInstallation, so damage done in one stays out of the others. The failure test puts the good
 * secrets back before it moves the database away, so each run of the tool meets a single fault.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "platform/files.h"
#include "support/process.h"
#include "support/test_installation.h"
#include "tools/installation_builder.h"

namespace {

using testing_support::RunProcess;

std::string Tool(const char* name) { return testing_support::BinDir() + "/" + name; }

TEST(Installation, IsEncryptedKeyedAndPrivate) {
  testing_support::TestInstallation install;
  std::string head = testing_support::ReadTextFile(install.database_path()).substr(0, 16);
  // The length 16 keeps the trailing NUL, which belongs to SQLite's file header. Without it the
  // string would have 15 characters and could never equal a 16-byte head, so a plain database
  // would pass too.
  EXPECT_NE(head, std::string("SQLite format 3\0", 16));
  struct stat st;
  ASSERT_EQ(::stat((install.benchmark_dir() + "/Config/secrets").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  auto shell = install.Sqlcipher("SELECT value FROM benchmark WHERE key = 'company';");
  EXPECT_EQ(shell.output, "Corvane\n") << shell.errors;
  EXPECT_TRUE(platform::IsRegularFile(install.machine_root() + "/windows/identity"));
}

TEST(Installation, NeverOverwritesAnExistingOne) {
  testing_support::TestInstallation install;
  std::string before = testing_support::ReadTextFile(install.database_path());
  platform::Status s = install::BuildInstallation(testing_support::SourceDir() + "/install", install.benchmark_dir());
  EXPECT_FALSE(s.ok());
  EXPECT_EQ(testing_support::ReadTextFile(install.database_path()), before);
}

TEST(Installation, InspectPrintsFactsAndState) {
  testing_support::TestInstallation install;
  auto result = RunProcess({Tool("vantrel-inspect")});
  ASSERT_EQ(result.exit_code, 0) << result.errors;
  EXPECT_NE(result.output.find("Vantrel 25"), std::string::npos);
  EXPECT_NE(result.output.find("newrun"), std::string::npos);
}

// A missing database, a wrong key and a damaged secrets file each give a
// clear message and change nothing.
TEST(Installation, InspectReportsBadInstallations) {
  testing_support::TestInstallation install;
  std::string secrets_path = install.benchmark_dir() + "/Config/secrets";
  std::string secrets = testing_support::ReadTextFile(secrets_path);

  testing_support::WriteTextFile(secrets_path, "not a secrets line\n");
  auto damaged = RunProcess({Tool("vantrel-inspect")});
  EXPECT_EQ(damaged.exit_code, 1);
  EXPECT_NE(damaged.errors.find("line 1"), std::string::npos) << damaged.errors;

  std::string wrong_key = secrets;
  // 13 is the length of "database_key=", so at is the key's first character.
  size_t at = wrong_key.find("database_key=") + 13;
  // One digit is swapped for another, so the line keeps its form and length and only the key is
  // wrong.
  wrong_key[at] = wrong_key[at] == '0' ? '1' : '0';
  testing_support::WriteTextFile(secrets_path, wrong_key);
  auto refused = RunProcess({Tool("vantrel-inspect")});
  EXPECT_EQ(refused.exit_code, 1);
  // 26 is SQLITE_NOTADB, which SQLCipher gives when the key does not fit the file.
  EXPECT_NE(refused.errors.find("SQLite code 26"), std::string::npos) << refused.errors;

  testing_support::WriteTextFile(secrets_path, secrets);
  std::string database = testing_support::ReadTextFile(install.database_path());
  ASSERT_EQ(::rename(install.database_path().c_str(), (install.database_path() + ".away").c_str()), 0);
  auto missing = RunProcess({Tool("vantrel-inspect")});
  EXPECT_EQ(missing.exit_code, 1);
  EXPECT_NE(missing.errors.find("no benchmark database"), std::string::npos) << missing.errors;
  // SQLite by default creates a missing file when it opens one, so this catches an empty database
  // left behind by the tool.
  EXPECT_FALSE(platform::IsRegularFile(install.database_path()));
  EXPECT_EQ(testing_support::ReadTextFile(install.database_path() + ".away"), database);
}

}  // namespace
