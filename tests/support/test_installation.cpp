/*
 * Builds an installation in a temporary folder, points the process's environment into it, then
 * reads the database key that both the process's connection and the sqlcipher shell use. On
 * destruction the connection closes first; then the variables are restored before the folder is
 * removed, because members go in reverse order of declaration.
 */
#include "support/test_installation.h"

#include <stdexcept>

#include "core/database/database.h"
#include "install_msinfo.h"
#include "tools/installation_builder.h"
#include "platform/files.h"
#include "platform/secrets.h"

namespace testing_support {

TestInstallation::TestInstallation() {
  install::InstallationPaths paths = install::PathsFor(benchmark_dir());
  platform::Status s = install::BuildInstallation(SourceDir() + "/install", paths.benchmark_dir);
  // The run plan gathers the system description: the machine needs the
  // system information tool, as a made installation's machine has it.
  if (s.ok()) s = msinfo::RegisterSystemInformationTool(BinDir(), paths.machine_root);
  // `s` holds the first failure of the two steps. Throwing here still removes the temporary
  // folder, since `temp_` is already built.
  if (!s.ok()) throw std::runtime_error("cannot make the test installation: " + s.ToString());
  for (const char* folder : {"AppData", "Home", "Tmp"}) platform::MakeDirectories(temp_.File(folder));
  env_.push_back(std::make_unique<ScopedEnv>("BENCHMARK_DIR", paths.benchmark_dir));
  env_.push_back(std::make_unique<ScopedEnv>("VANTREL_MACHINE", paths.machine_root));
  env_.push_back(std::make_unique<ScopedEnv>("APPDATA", temp_.File("AppData")));
  env_.push_back(std::make_unique<ScopedEnv>("HOME", temp_.File("Home")));
  // A TempDir made from now on lands inside this installation, because its constructor reads
  // TMPDIR.
  env_.push_back(std::make_unique<ScopedEnv>("TMPDIR", temp_.File("Tmp")));
  // The desktop the results report goes to: never the host's.
  env_.push_back(std::make_unique<ScopedEnv>("XDG_DESKTOP_DIR", temp_.File("Home/Desktop")));
  env_.push_back(std::make_unique<ScopedEnv>(platform::kSecretsVariable));
  s = platform::Secrets::Read(platform::secret::kDatabaseKey, &key_);
  if (!s.ok()) throw std::runtime_error("cannot read the test installation's secrets: " + s.ToString());
}

// The connection belongs to the process, so when a second installation ends, a test that goes on
// with the first must open its database again.
TestInstallation::~TestInstallation() { core::CloseDatabase(); }

std::string TestInstallation::benchmark_dir() const { return temp_.File("Benchmark"); }
std::string TestInstallation::database_path() const { return install::PathsFor(benchmark_dir()).database; }
std::string TestInstallation::machine_root() const { return install::PathsFor(benchmark_dir()).machine_root; }

int TestInstallation::OpenDatabase() const { return core::OpenDatabase(database_path(), key_); }

ProcessResult TestInstallation::Sqlcipher(const std::string& sql) const {
  std::string script = "PRAGMA key=\"x'" + key_ + "'\";\n" + sql + "\n";
  return RunProcess({"sqlcipher", "-batch", "-bail", database_path()}, script);
}

}  // namespace testing_support
