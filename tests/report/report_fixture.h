#pragma once
// A fresh installation (with its fonts and schemas) holding two scenarios
// and the projects a test makes, plus the independent checks of what the
// report writes: xmllint against the shipped schema, the signature checker
// written from the algorithm, and the poppler and qpdf tools.

#include <dirent.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/database/database.h"
#include "core/tables/project.h"
#include "core/tables/settings.h"
#include "platform/secrets.h"
#include "support/process.h"
#include "support/test_environment.h"
#include "support/test_installation.h"
#include "tools/installation_pictures.h"

namespace report_test {

// The names in a folder (none when it does not exist).
inline std::vector<std::string> FilesIn(const std::string& folder) {
  std::vector<std::string> names;
  if (DIR* dir = ::opendir(folder.c_str())) {
    while (dirent* entry = ::readdir(dir)) {
      const std::string name = entry->d_name;
      if (name != "." && name != "..") names.push_back(name);
    }
    ::closedir(dir);
  }
  return names;
}

using testing_support::ProcessResult;
using testing_support::RunProcess;

// "CMP" counts for energy, "BRW" does not; the first name needs escaping.
constexpr const char* kCompressionName = "Compression & \"Zip\" <fast>";

class ReportTest : public ::testing::Test {
 protected:
  void SetUp() override {
    installation_ = std::make_unique<testing_support::TestInstallation>();
    ASSERT_EQ(0, installation_->OpenDatabase());
    ASSERT_TRUE(install::MakeInstallationPictures(installation_->benchmark_dir()).ok());
    ASSERT_EQ(0, core::ExecuteSql("INSERT INTO scenario (scenario_id, subscenario_id, abbr, name, energy_cal, "
                                  "use_overall) VALUES (1, 0, 'CMP', ?1, 0.5, 1), (2, 0, 'BRW', 'Browsing', 0, 1)",
                                  {core::SqlArg::Text(kCompressionName)}));
    core::Project::ForgetIdBase();
  }
  void TearDown() override {
    core::CloseDatabase();
    installation_.reset();
  }

  // A project with a copy of the global settings.
  int MakeProject(const std::string& name, int iterations, const std::string& scenarios, bool energy = false,
                  bool battery = false) {
    const int id = core::CreateProject(name, iterations, scenarios, energy, battery);
    EXPECT_GT(id, 0);
    EXPECT_EQ(0, core::Settings::CopyDefaults(id));
    return id;
  }

  std::string SchemaPath() const { return installation_->benchmark_dir() + "/Config/Schema/Results.xsd"; }
  std::string DesktopResults() const { return installation_->dir() + "/Home/Desktop/Results"; }

  // xmllint's verdict on the document against the installation's schema.
  ProcessResult ValidateWithSchema(const std::string& file) const {
    return RunProcess({"xmllint", "--noout", "--nonet", "--schema", SchemaPath(), file});
  }

  // "valid" or "invalid", from the checker that shares no code with ours.
  std::string VerifySignature(const std::string& text) const {
    platform::Secrets secrets;
    EXPECT_TRUE(
        platform::Secrets::LoadFrom(installation_->benchmark_dir() + "/Config/secrets", &secrets).ok());
    ProcessResult result = RunProcess({"python3", testing_support::SourceDir() + "/tests/core/xml/fixtures/verify_signature.py",
                                       secrets.Get(platform::secret::kSigningKey),
                                       secrets.Get(platform::secret::kHashInitial),
                                       secrets.Get(platform::secret::kHashTaps)},
                                      text);
    EXPECT_EQ(0, result.exit_code) << result.errors;
    return result.output.substr(0, result.output.find('\n'));
  }

  std::unique_ptr<testing_support::TestInstallation> installation_;
};

}  // namespace report_test
