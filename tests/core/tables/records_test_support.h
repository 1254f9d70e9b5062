#pragma once
// A test installation with its database open, and helpers to fill and read
// it: through our own connection (Sql) or through the sqlcipher shell
// (Shell), which is independent of our code.

#include <gtest/gtest.h>

#include <string>

#include "core/database/database.h"
#include "core/tables/project.h"
#include "core/translation/language.h"
#include "support/test_installation.h"

namespace records_test {

class RecordsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(installation_.OpenDatabase(), 0);
    // Process-wide caches belong to the database they were read from.
    core::Project::ForgetIdBase();
    core::Language::Initialize();
  }

  // Runs SQL on our connection; fails the test when it does not run.
  void Sql(const std::string& sql) { ASSERT_EQ(core::ExecuteSql(sql), 0) << sql; }

  // Runs SQL in the sqlcipher shell ('|' between columns, NULL as "NULL").
  std::string Shell(const std::string& sql) {
    auto result = installation_.Sqlcipher(".nullvalue NULL\n" + sql);
    EXPECT_EQ(result.exit_code, 0) << result.errors;
    return result.output;
  }

  // Loads a file of tests/core/tables/fixtures through our connection.
  void LoadFixture(const std::string& name) {
    std::string sql = testing_support::ReadTextFile(FixturePath(name));
    ASSERT_FALSE(sql.empty()) << name;
    Sql(sql);
  }

  static std::string FixturePath(const std::string& name) {
    return testing_support::SourceDir() + "/tests/core/tables/fixtures/" + name;
  }

  testing_support::TestInstallation installation_;
};

}  // namespace records_test
