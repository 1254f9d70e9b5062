// A whole run keeps the installation's secrets: after a run with its planned
// reboot, no secret value, in any form the system uses it in, appears in
// the decrypted database (the run log included), the decrypted PDF report
// or its embedded results XML, any file the run could write other than the
// secrets file itself, the program's output, or the environment of the
// workload processes it starts.

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/files.h"
#include "platform/secrets.h"
#include "whole_run.h"

namespace e2e {
namespace {

// A workload script that keeps a copy of its own environment, and of its
// parent's, as the kernel shows them while it runs.
constexpr const char* kProbeScript =
    "mkdir -p \"$BENCHMARK_DIR/../Probe\"\n"
    "cat /proc/$$/environ > \"$BENCHMARK_DIR/../Probe/script.environ\"\n"
    "cat /proc/$PPID/environ > \"$BENCHMARK_DIR/../Probe/program.environ\"\n";

std::string Upper(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}
std::string Lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// Every form a secret is used or could leak in: as written, in either case
// of its hex digits, and, for hex keys, as the raw bytes they stand for.
std::vector<std::pair<std::string, std::string>> SecretForms(const platform::Secrets& secrets) {
  const char* const kNames[] = {platform::secret::kDatabaseKey,     platform::secret::kLibraryToken,
                                platform::secret::kSigningKey,      platform::secret::kHashInitial,
                                platform::secret::kHashTaps,        platform::secret::kFilePassphrase,
                                platform::secret::kFileSalt,        platform::secret::kUploadApiKey};
  std::vector<std::pair<std::string, std::string>> forms;
  for (const char* name : kNames) {
    const std::string value = secrets.Get(name);
    EXPECT_GE(value.size(), 16u) << name;
    forms.emplace_back(name, value);
    forms.emplace_back(std::string(name) + " (upper case)", Upper(value));
    forms.emplace_back(std::string(name) + " (lower case)", Lower(value));
    if (value.size() % 2 == 0 && value.find_first_not_of("0123456789abcdefABCDEF") == std::string::npos) {
      std::string raw;
      for (size_t i = 0; i < value.size(); i += 2) raw.push_back(static_cast<char>(std::stoi(value.substr(i, 2), nullptr, 16)));
      forms.emplace_back(std::string(name) + " (raw bytes)", raw);
    }
  }
  return forms;
}

TEST(SecretsTest, NoSecretLeavesTheSecretsFileDuringAWholeRun) {
  WholeRun run;
  testing_support::TestInstallation& installation = run.installation();
  const std::string folder = installation.dir();
  const std::string secrets_file = installation.benchmark_dir() + "/Config/secrets";
  platform::Secrets secrets;
  ASSERT_TRUE(platform::Secrets::LoadFrom(secrets_file, &secrets).ok());
  const auto forms = SecretForms(secrets);

  // The probe runs among the scenario's scripts.
  testing_support::WriteTextFile(installation.benchmark_dir() + "/workloads/probe.bat", kProbeScript);
  ASSERT_EQ(std::vector<std::string>(),
            run.Lines("INSERT INTO scenario_script (scenario_id, script_type, name, executable, background, "
                      "concurrent) VALUES (1, 'script', 'Probe', '%BENCHMARK_DIR%/workloads/probe.bat', 0, 0);"));
  run.RunToEnd();
  ASSERT_EQ(std::vector<std::string>({"0|1"}),
            run.Lines("SELECT error_number, end_time IS NOT NULL FROM project WHERE id = 1;"))
      << run.Output();
  ASSERT_EQ(1, run.PowerRequests("reboot"));

  // What to search, each read with a tool we did not write where it is kept
  // in a coded form.
  std::vector<std::pair<std::string, std::string>> places;
  places.emplace_back("database", run.Query(".dump"));
  places.emplace_back("log table", run.Query("SELECT * FROM log;"));
  places.emplace_back("program output", run.Output());
  const std::string pdf = folder + "/Home/Desktop/Results/Demo.pdf";
  ASSERT_TRUE(platform::IsRegularFile(pdf)) << run.Output();
  const testing_support::ProcessResult decrypt =
      testing_support::RunProcess({"qpdf", "--decrypt", "--qdf", "--object-streams=disable", pdf, folder + "/open.pdf"});
  ASSERT_EQ(0, decrypt.exit_code) << decrypt.errors;
  places.emplace_back("PDF", testing_support::ReadTextFile(folder + "/open.pdf"));
  const testing_support::ProcessResult xml =
      testing_support::RunProcess({"qpdf", "--show-attachment=results.xml", folder + "/open.pdf"});
  ASSERT_EQ(0, xml.exit_code) << xml.errors;
  ASSERT_NE(std::string::npos, xml.output.find("<?xml"));
  places.emplace_back("results XML", xml.output);
  for (const char* probe : {"script.environ", "program.environ"}) {
    const std::string environment = testing_support::ReadTextFile(folder + "/Probe/" + probe);
    ASSERT_NE(std::string::npos, environment.find("BENCHMARK_DIR=")) << probe;
    places.emplace_back(probe, environment);
  }
  // Every file of the installation, the machine, the home and temporary
  // folders but the secrets file.
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
    if (!entry.is_regular_file() || entry.path() == secrets_file) continue;
    std::string contents;
    platform::ReadFile(entry.path().string(), &contents);
    places.emplace_back(entry.path().string(), contents);
  }

  for (const auto& place : places) {
    for (const auto& form : forms) {
      EXPECT_EQ(std::string::npos, place.second.find(form.second)) << form.first << " appears in " << place.first;
    }
  }
}

}  // namespace
}  // namespace e2e
