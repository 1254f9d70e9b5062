#pragma once
// A fresh installation with the shipped scenarios and its database open,
// for the tests of a run's owner and its end: what the database holds is
// read back with the sqlcipher shell, the machine with its dump.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/database/database.h"
#include "core/tables/project.h"
#include "support/machine_dump.h"
#include "support/test_installation.h"
#include "tools/installation_builder.h"

namespace controller_test {

class InstalledRunTest : public ::testing::Test {
 protected:
  void SetUp() override { Reinstall(); }
  void TearDown() override { core::CloseDatabase(); }

  void Reinstall() {
    core::CloseDatabase();
    installation_.reset();
    installation_ = std::make_unique<testing_support::TestInstallation>();
    ASSERT_TRUE(install::AddScenarios(testing_support::SourceDir() + "/install", installation_->benchmark_dir()).ok());
    ASSERT_EQ(0, installation_->OpenDatabase());
    core::Project::ForgetIdBase();
  }
  // The shell's answer, with the process's connection closed meanwhile.
  std::string Query(const std::string& sql) {
    core::CloseDatabase();
    testing_support::ProcessResult result = installation_->Sqlcipher(sql);
    EXPECT_EQ(0, result.exit_code) << result.errors;
    EXPECT_EQ(0, installation_->OpenDatabase());
    return result.output;
  }
  std::string StateRows() {
    return Query("SELECT group_concat(key || '=' || ifnull(value, 'NULL'), ' ') FROM "
                 "(SELECT key, value FROM state ORDER BY key);");
  }
  std::string Machine() const { return testing_support::DumpMachine(installation_->machine_root()); }

  std::unique_ptr<testing_support::TestInstallation> installation_;
};

}  // namespace controller_test
