#pragma once
// What the emulated machine says it is: Windows version, build, edition,
// security and theme state. Every version test of the system reads this
// profile, "<machine root>/windows/identity", never the host's uname.

#include <string>

#include "platform/key_value_file.h"
#include "platform/status.h"

namespace platform {

class WindowsIdentity {
 public:
  // Reads the profile of the machine named by VANTREL_MACHINE.
  static Status Load(WindowsIdentity* identity);
  static Status LoadFrom(const std::string& path, WindowsIdentity* identity);
  static std::string DefaultPath();

  int major_version() const { return major_; }
  int minor_version() const { return minor_; }
  int build_number() const { return build_; }

  // Any entry of the profile as text; `fallback` when absent.
  std::string Get(const std::string& name, const std::string& fallback = std::string()) const;
  // An entry read as a flag: "1" or "true" (any case) is true.
  bool GetFlag(const std::string& name, bool fallback = false) const;

 private:
  KeyValues values_;
  int major_ = 0;
  int minor_ = 0;
  int build_ = 0;
};

}  // namespace platform
