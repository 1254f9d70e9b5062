/*
 * Checks the configured root against the disk on each call and joins relative paths to it.
 * MachinePath folds every failure into empty text, so a caller that needs the reason has to call
 * GetMachineRoot.
 */
#include "platform/machine_root.h"

#include "platform/environment.h"
#include "platform/files.h"

namespace platform {

// On every failure *root keeps its old value.
Status GetMachineRoot(std::string* root) {
  const std::string value = env::MachineRoot();
  if (value.empty()) {
    return Status::NotFound(std::string(kMachineRootVariable) + " is not set: no emulated machine to work on");
  }
  // A root the disk will not show is no missing machine.
  PathKind kind = PathKind::kMissing;
  Status seen = StatPath(value, &kind);
  if (!seen.ok()) return seen;
  if (kind != PathKind::kDirectory) {
    return Status::NotFound(std::string(kMachineRootVariable) + " names no folder: " + value);
  }
  *root = value;
  return Status::Ok();
}

std::string MachinePath(const std::string& relative) {
  std::string root;
  if (!GetMachineRoot(&root).ok()) return std::string();
  return JoinPath(root, relative);
}

}  // namespace platform
