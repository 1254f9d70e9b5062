// What the network actions read from the emulated Windows programs: the
// interface listing of "netsh interface show interface" and the saved
// "netsh interface ip show config" file that restores the interfaces. A
// restoration never carries anything but names and addresses.

#include <wx/init.h>
#include <wx/log.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_support.h"
#include "harness/actions/action_network.h"
#include "platform/network_interfaces.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  static wxInitializer toolkit;
  wxLog::EnableLogging(false);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  harness::ActionDisableNetwork::ListedInterfaces(text);
  const harness::ActionEnableNetwork::Labels labels;
  for (const auto& restoration : harness::ActionEnableNetwork::ReadSavedConfiguration(text, labels)) {
    for (const std::string& argument : restoration.netsh_args) {
      fuzz::Check(argument.find('\n') == std::string::npos, "a restoring argument is one line");
    }
  }
  return 0;
}
