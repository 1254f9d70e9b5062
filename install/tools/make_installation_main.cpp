// vantrel-make-installation <install source folder> <new BENCHMARK_DIR>
//
// Makes the installation, adds the benchmark's scenarios and workload
// scripts, and places the stand-in power meter (built beside this program)
// into its "PowerMeters" folder as the installation's meter.
#include <limits.h>
#include <stdlib.h>

#include <cstdio>
#include <string>

#include "core/database/database.h"
#include "core/tables/settings.h"
#include "install/tools/installation_builder.h"
#include "install/tools/installation_pictures.h"
#include "install_power_meter.h"
#include "platform/program_folder.h"

namespace {

// The global setting that names the installation's power-meter plug-in.
platform::Status UsePowerMeter(const install::InstallationPaths& paths, const std::string& plugin) {
  platform::Status s = install::OpenInstallationDatabase(paths);
  if (!s.ok()) return s;
  int rc = core::Settings::SetValue("power_meter_library", plugin);
  core::CloseDatabase();
  return rc == 0 ? platform::Status::Ok() : platform::Status::IOError("cannot store the power meter setting");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s <install source folder> <new installation folder>\n", argv[0]);
    return 2;
  }
  platform::Status s = install::BuildInstallation(argv[1], argv[2]);
  // The meter's path is stored, and later checked, as an absolute path.
  char absolute[PATH_MAX];
  if (s.ok() && realpath(argv[2], absolute) == nullptr)
    s = platform::Status::IOError("cannot resolve the installation path");
  const std::string benchmark_dir = s.ok() ? absolute : argv[2];
  if (s.ok()) s = install::AddScenarios(argv[1], benchmark_dir);
  if (s.ok()) s = install::MakeInstallationPictures(benchmark_dir);
  std::string plugin;
  if (s.ok()) s = powermeter::InstallPowerMeter(platform::ProgramFolder(), benchmark_dir, &plugin);
  if (s.ok()) s = UsePowerMeter(install::PathsFor(benchmark_dir), plugin);
  if (!s.ok()) {
    std::fprintf(stderr, "vantrel-make-installation: %s\n", s.ToString().c_str());
    return 1;
  }
  std::printf("installation made in %s\n", argv[2]);
  return 0;
}
