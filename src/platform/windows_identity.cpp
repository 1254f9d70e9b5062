/*
 * Loads the machine's key-value profile and answers from it. The three version numbers are checked
 * and parsed once at load, while other entries stay text until Get or GetFlag looks them up. A
 * failed load leaves the caller's identity as it was.
 */
#include "platform/windows_identity.h"

#include "platform/files.h"
#include "platform/machine_root.h"
#include "platform/numbers.h"
#include "platform/text.h"

namespace platform {
namespace {

// Digits only: "19045" passes, while "", "-1" and "10.0" do not.
bool IsNumber(const std::string& text) {
  if (text.empty()) return false;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

}  // namespace

std::string WindowsIdentity::DefaultPath() { return MachinePath("windows/identity"); }

Status WindowsIdentity::Load(WindowsIdentity* identity) {
  std::string root;
  // Asks for the root itself, so a machine root problem is reported with its own status instead of
  // as an unreadable file.
  Status s = GetMachineRoot(&root);
  if (!s.ok()) return s;
  return LoadFrom(JoinPath(root, "windows/identity"), identity);
}

Status WindowsIdentity::LoadFrom(const std::string& path, WindowsIdentity* identity) {
  KeyValues values;
  Status s = ReadKeyValueFile(path, &values);
  if (!s.ok()) return s;
  // All three are checked before anything is written to the identity.
  for (const char* key : {"major_version", "minor_version", "build_number"}) {
    auto it = values.find(key);
    if (it == values.end() || !IsNumber(it->second)) {
      return Status::Corrupt(path + ": " + key + " must be a whole number");
    }
  }
  identity->values_ = std::move(values);
  identity->major_ = ParseLeadingInt(identity->values_["major_version"]);
  identity->minor_ = ParseLeadingInt(identity->values_["minor_version"]);
  identity->build_ = ParseLeadingInt(identity->values_["build_number"]);
  return Status::Ok();
}

std::string WindowsIdentity::Get(const std::string& name, const std::string& fallback) const {
  auto it = values_.find(name);
  return it == values_.end() ? fallback : it->second;
}

bool WindowsIdentity::GetFlag(const std::string& name, bool fallback) const {
  auto it = values_.find(name);
  if (it == values_.end()) return fallback;
  std::string v = AsciiLower(it->second);
  // An entry that is present but says anything else, even "yes", is false; the fallback serves
  // absent entries only.
  return v == "1" || v == "true";
}

}  // namespace platform
