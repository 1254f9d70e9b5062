// vantrel-make-installation <install source folder> <new BENCHMARK_DIR>
//
// Makes the installation, adds the benchmark's scenarios, workload scripts and
// texts, and places the stand-in power meter (built beside this program)
// into its "PowerMeters" folder as the installation's meter; its machine
// starts the stand-in system information tool built beside this program. All of it is
// built aside and moved into place at the end: a failure leaves nothing.
#include <cstdio>
#include <string>

#include "core/database/database.h"
#include "core/tables/settings.h"
#include "install_msinfo.h"
#include "install_power_meter.h"
#include "platform/files.h"
#include "platform/program_folder.h"
#include "tools/installation_builder.h"
#include "tools/installation_pictures.h"

namespace {

// The global setting that names the installation's power-meter plug-in.
platform::Status UsePowerMeter(const install::InstallationPaths& paths, const std::string& plugin) {
  platform::Status s = install::OpenInstallationDatabase(paths);
  if (!s.ok()) return s;
  int rc = core::Settings::SetValue("power_meter_library", plugin);
  core::CloseDatabase();
  return rc == 0 ? platform::Status::Ok() : platform::Status::IOError("cannot store the power meter setting");
}

platform::Status Build(const std::string& source_dir, const std::string& benchmark_dir,
                       const std::string& staging_dir) {
  platform::Status s = install::BuildInstallationInto(source_dir, staging_dir);
  if (s.ok()) s = install::AddScenarios(source_dir, staging_dir);
  if (s.ok()) s = install::AddTexts(source_dir, staging_dir);
  if (s.ok()) s = install::MakeInstallationPictures(staging_dir);
  std::string plugin;
  if (s.ok()) s = powermeter::InstallPowerMeter(platform::ProgramFolder(), staging_dir, &plugin);
  // The meter's path is stored, and later checked, as an absolute path: the
  // one it has once the installation is in place.
  if (s.ok() && plugin.compare(0, staging_dir.size(), staging_dir) == 0) {
    plugin = benchmark_dir + plugin.substr(staging_dir.size());
  }
  if (s.ok()) s = UsePowerMeter(install::PathsFor(staging_dir), plugin);
  if (s.ok())
    s = msinfo::RegisterSystemInformationTool(platform::ProgramFolder(), install::PathsFor(staging_dir).machine_root);
  return s;
}

int Usage(FILE* stream, int status) {
  std::fprintf(stream,
               "usage: vantrel-make-installation <install source folder> <new installation folder>\n"
               "           makes a benchmark installation (database, secrets, workloads, machine\n"
               "           root, power meter) from the source folder (the repository's install/)\n"
               "       vantrel-make-installation --help\n"
               "           shows this text\n"
               "The new folder must not exist yet; its parent must. Exit status: 0 made, 1 failed\n"
               "(nothing is left behind), 2 for a wrong call.\n");
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && std::string(argv[1]) == "--help") return Usage(stdout, 0);
  if (argc != 3) return Usage(stderr, 2);
  std::string source_dir, benchmark_dir;
  platform::Status s = install::ResolveSourceFolder(argv[1], &source_dir);
  if (s.ok()) s = install::AbsoluteInstallationPath(argv[2], &benchmark_dir);
  if (s.ok()) {
    s = install::BuildAside(benchmark_dir, [&](const std::string& staging_dir) {
      return Build(source_dir, benchmark_dir, staging_dir);
    });
  }
  if (!s.ok()) {
    std::fprintf(stderr, "vantrel-make-installation: %s\n", s.ToString().c_str());
    return 1;
  }
  std::printf("installation made in %s\n", argv[2]);
  return 0;
}
