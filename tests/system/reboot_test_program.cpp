// Stands for the program in the reboot tests. Each start appends "start N"
// to the record file (argv[1]). Modes (argv[2]):
//   once   first start: register in the Run key and ask for a reboot;
//          second start: unregister and end normally
//   always every start asks for a reboot
//   off    first start asks for a reboot, the second for power-off

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "platform/files.h"
#include "platform/machine_power.h"
#include "platform/registry.h"

namespace {

constexpr const char* kRunKey = "HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows\\CurrentVersion\\Run";
constexpr const char* kValueName = "RebootTest";

int CountStarts(const std::string& record) {
  std::string text;
  if (!platform::ReadFile(record, &text).ok()) return 0;
  int lines = 0;
  for (char c : text) lines += c == '\n' ? 1 : 0;
  return lines;
}

// Durable before the power goes.
bool Record(const std::string& record, int start) {
  std::string line = "start " + std::to_string(start) + "\n";
  int fd = open(record.c_str(), O_WRONLY | O_APPEND | O_CREAT, 0644);
  if (fd < 0) return false;
  bool ok = write(fd, line.data(), line.size()) == static_cast<ssize_t>(line.size()) && fsync(fd) == 0;
  close(fd);
  return ok;
}

std::string OwnPath() {
  char path[4096];
  ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
  return n > 0 ? std::string(path, static_cast<size_t>(n)) : std::string();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) return 2;
  std::string record = argv[1];
  std::string mode = argv[2];
  platform::Registry registry;
  if (!platform::Registry::OpenDefault(&registry).ok()) return 3;
  int start = CountStarts(record) + 1;
  if (!Record(record, start)) return 4;

  if (start == 1) {
    std::string command = "\"" + OwnPath() + "\" \"" + record + "\" " + mode;
    if (!registry.SetValue(kRunKey, kValueName, platform::RegValue::String(command)).ok()) return 5;
  }
  if (mode == "always" || start == 1) {
    // Still in the output buffer when the power goes: its reader gets it.
    std::printf("start %d asks for a reboot", start);
    platform::Status status = platform::RequestReboot("reboot test, start " + std::to_string(start));
    std::fprintf(stderr, "reboot failed: %s\n", status.ToString().c_str());
    return 6;
  }
  if (mode == "off") {
    platform::RequestPowerOff("power-off test");
    return 7;
  }
  registry.DeleteValue(kRunKey, kValueName);
  return 0;
}
