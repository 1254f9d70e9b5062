/*
 * Reads settings with a fresh getenv on each call and copies the value, so a later change to the
 * environment cannot alter a string already handed out. The named accessors share one helper that
 * folds unset and empty into "", while Lookup keeps the two apart. The setters add a variable only
 * where none exists.
 */
#include "platform/environment.h"

#include <cstdlib>

#include "platform/files.h"

namespace platform {
namespace env {
namespace {

std::string NonEmpty(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? std::string(value) : std::string();
}

}  // namespace

std::string BenchmarkDir() { return NonEmpty(kBenchmarkDir); }
std::string BenchmarkTimeoutMult() { return NonEmpty(kBenchmarkTimeoutMult); }
std::string TempDir() { return NonEmpty(kTempDir); }
std::string Home() { return NonEmpty(kHome); }
std::string XdgDesktopDir() { return NonEmpty(kXdgDesktopDir); }
std::string MachineRoot() { return NonEmpty(kMachineRoot); }
std::string SecretsFile() { return NonEmpty(kSecrets); }
std::string TimeScale() { return NonEmpty(kTimeScale); }
std::string ProgramDir() { return NonEmpty(kProgramDir); }
std::string StatusFile() { return NonEmpty(kStatusFile); }
std::string ReasonFile() { return NonEmpty(kReasonFile); }

void LeaveReasonForScript(const std::string& reason) {
  const std::string file = ReasonFile();
  if (!file.empty()) WriteFileInPlaceWithTries(file, reason + "\n", 0600);
}
std::string PowerSupplyRoot() { return NonEmpty(kPowerSupplyRoot); }
std::string UiLanguageId() { return NonEmpty(kUiLanguageId); }
std::string AmpwellSharedBlock() { return NonEmpty(kAmpwellSharedBlock); }
std::string PowercapRoot() { return NonEmpty(kPowercapRoot); }
std::string ProcRoot() { return NonEmpty(kProcRoot); }

std::string MessagesLocale() {
  // An empty variable counts as unset: with LC_ALL="" and LANG="de_DE.UTF-8", the answer is
  // "de_DE.UTF-8".
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    std::string value = NonEmpty(name);
    if (!value.empty()) return value;
  }
  return std::string();
}

void SetProgramDirUnlessSet(const std::string& folder) {
  // The 0 forbids overwriting, so even a variable that is set but empty stays as it is.
  if (!folder.empty()) ::setenv(kProgramDir, folder.c_str(), 0);
}

std::optional<std::string> Lookup(const std::string& name) {
  const char* value = std::getenv(name.c_str());
  if (value == nullptr) return std::nullopt;
  return std::string(value);
}

ScopedDefault::ScopedDefault(const std::string& name, const std::string& value) : name_(name) {
  // setenv without overwriting also returns 0 when the variable exists, so getenv must look first;
  // otherwise the destructor would unset a value this object never set.
  set_here_ = std::getenv(name.c_str()) == nullptr && ::setenv(name.c_str(), value.c_str(), 0) == 0;
}

ScopedDefault::~ScopedDefault() {
  if (set_here_) ::unsetenv(name_.c_str());
}

}  // namespace env
}  // namespace platform
