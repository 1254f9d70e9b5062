#pragma once
// Power schemes of the emulated machine, as Windows' power manager keeps
// them: schemes with a GUID, a friendly name and a description, each holding
// value indexes for mains (AC) and battery (DC) per (subgroup, setting) pair,
// and one active scheme. Stored in "<machine root>/power/schemes"; the
// installation seeds the three standard schemes with Balanced active. The
// host's power settings are never read or changed.
//
// GUIDs are accepted with or without braces, in any case, and answered as 36
// lower-case characters without braces.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/status.h"

namespace platform {

constexpr const char* kBalancedScheme = "381b4222-f694-41f0-9685-ff5bb260df2e";
constexpr const char* kHighPerformanceScheme = "8c5e7fda-e8bf-4a96-9a85-a6e23a8c635c";
constexpr const char* kPowerSaverScheme = "a1841308-3541-4fab-bc81-f71556f20b4a";

// The GUID in its canonical form; false when the text is no GUID.
bool NormalizeGuid(const std::string& text, std::string* guid);

class EmulatedPowerSchemes {
 public:
  // The schemes of the machine named by VANTREL_MACHINE.
  EmulatedPowerSchemes();
  explicit EmulatedPowerSchemes(std::string machine_root);

  Status GetActive(std::string* guid) const;
  // NotFound for a scheme that does not exist.
  Status SetActive(const std::string& guid);
  // Scheme GUIDs in the order the machine lists them.
  Status List(std::vector<std::string>* guids) const;
  // NotFound when the scheme or the value does not exist.
  Status ReadValue(const std::string& scheme, const std::string& subgroup, const std::string& setting, bool ac,
                   uint32_t* value) const;
  // NotFound when the scheme does not exist; the value is created if needed.
  Status WriteValue(const std::string& scheme, const std::string& subgroup, const std::string& setting, bool ac,
                    uint32_t value);
  Status ReadFriendlyName(const std::string& scheme, std::string* name) const;
  Status WriteFriendlyName(const std::string& scheme, const std::string& name);
  Status ReadDescription(const std::string& scheme, std::string* description) const;
  Status WriteDescription(const std::string& scheme, const std::string& description);
  // A copy of `source` with a fresh GUID, listed last.
  Status Duplicate(const std::string& source, std::string* copy);
  // The active scheme cannot be deleted (Permission).
  Status Delete(const std::string& scheme);

  std::string path() const { return path_; }

 private:
  // One text field of a scheme's record.
  Status ReadField(const std::string& scheme, size_t field, std::string* text) const;
  Status WriteField(const std::string& scheme, size_t field, const std::string& text);

  std::string path_;
};

}  // namespace platform
