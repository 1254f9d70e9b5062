// vantrel-make-installation <install source folder> <new BENCHMARK_DIR>
#include <cstdio>

#include "install/tools/installation_builder.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s <install source folder> <new installation folder>\n", argv[0]);
    return 2;
  }
  platform::Status s = install::BuildInstallation(argv[1], argv[2]);
  if (!s.ok()) {
    std::fprintf(stderr, "vantrel-make-installation: %s\n", s.ToString().c_str());
    return 1;
  }
  std::printf("installation made in %s\n", argv[2]);
  return 0;
}
