#pragma once
// The environment variables that configure the program, read in this one
// place. Each accessor answers its variable's value, or "" when it is unset
// or empty: an empty setting means "use the default" everywhere. Tests set
// the variables as a user would; nothing here caches a value, so a change
// is seen by the next call. Safe to call from any thread as long as nobody
// changes the environment at the same time.

#include <optional>
#include <string>

namespace platform {
namespace env {

// The variables' names, for whoever sets them (the launcher, the tests).
constexpr const char* kBenchmarkDir = "BENCHMARK_DIR";
constexpr const char* kBenchmarkTimeoutMult = "BENCHMARK_TIMEOUT_MULT";
constexpr const char* kTempDir = "TMPDIR";
constexpr const char* kHome = "HOME";
constexpr const char* kXdgDesktopDir = "XDG_DESKTOP_DIR";
constexpr const char* kMachineRoot = "VANTREL_MACHINE";
constexpr const char* kSecrets = "VANTREL_SECRETS";
constexpr const char* kTimeScale = "VANTREL_TIME_SCALE";
constexpr const char* kProgramDir = "VANTREL_PROGRAM_DIR";
constexpr const char* kStatusFile = "VANTREL_STATUS_FILE";
constexpr const char* kReasonFile = "VANTREL_REASON_FILE";
constexpr const char* kPowerSupplyRoot = "VANTREL_POWER_SUPPLY_ROOT";
constexpr const char* kUiLanguageId = "VANTREL_UI_LANGUAGE_ID";
constexpr const char* kAmpwellSharedBlock = "VANTREL_AMPWELL_SHM";
constexpr const char* kPowercapRoot = "VANTREL_POWERCAP_ROOT";
constexpr const char* kProcRoot = "VANTREL_PROC_ROOT";

// The installation folder.
std::string BenchmarkDir();
// The factor every scenario's time-out is multiplied by.
std::string BenchmarkTimeoutMult();
// The temporary folder (TMPDIR), the home folder and the desktop folder.
std::string TempDir();
std::string Home();
std::string XdgDesktopDir();
// The emulated machine's root folder.
std::string MachineRoot();
// Where the secrets file is, when not in the installation.
std::string SecretsFile();
// How much faster than real time the layer's clock runs.
std::string TimeScale();
// The folder the program and its libraries were started from.
std::string ProgramDir();
// Sets the program folder for the children unless it is set already.
void SetProgramDirUnlessSet(const std::string& folder);
// The side-channel file a child writes its full exit status to.
std::string StatusFile();
// The file a workload script's helper (the logger's front end, the meter's
// tool) writes its reason to when it fails, for the script's own message.
std::string ReasonFile();
// Writes `reason` (one line) to ReasonFile when one is named; a file the
// disk refuses too leaves the script its own message alone.
void LeaveReasonForScript(const std::string& reason);
// Where batteries and mains supplies are listed (/sys/class/power_supply).
std::string PowerSupplyRoot();
// A forced Windows UI language id, and the POSIX locale variables in the
// order they decide the messages' language (LC_ALL, LC_MESSAGES, LANG).
std::string UiLanguageId();
std::string MessagesLocale();
// The name of Ampwell's shared block.
std::string AmpwellSharedBlock();
// The roots the stand-in power meter reads energy and load from.
std::string PowercapRoot();
std::string ProcRoot();

// Any variable by name, as "%NAME%" in a Windows path expands: unset is
// nullopt, while set and empty expands to nothing.
std::optional<std::string> Lookup(const std::string& name);

// Sets a variable for as long as the object lives, unless the environment
// names it already (the user's choice stands); it is withdrawn after, so
// the processes started later never see it. For a library that reads its
// switches while it starts.
class ScopedDefault {
 public:
  ScopedDefault(const std::string& name, const std::string& value);
  ~ScopedDefault();
  ScopedDefault(const ScopedDefault&) = delete;
  ScopedDefault& operator=(const ScopedDefault&) = delete;

 private:
  std::string name_;
  bool set_here_ = false;
};

}  // namespace env
}  // namespace platform
