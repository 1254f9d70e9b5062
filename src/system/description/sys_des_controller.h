#pragma once
// SysDesController builds or edits the system description: one XML document
// whose root "MsInfo" holds the system information tool's report followed by
// the sections the program gathers itself, in a fixed order. It owns the
// document and the reader it chooses (MSInfo32 when the document has an
// "MsInfo" root, else SysDesParseNULL); the reader borrows the document and
// is deleted first.
//
// Gathered values are data: they go into the document as text, so "&" or
// "<" in a model name or a proxy address survives. No writer fails or stops
// the gathering: a missing fact gives the section's fallback text.
// One thread (the GUI thread); no locks.

#include <functional>
#include <memory>
#include <string>

#include "core/xml/xml2_document.h"
#include "system/description/sys_des_parse.h"

namespace platform {
class ChildProcess;
}

namespace sys {

struct VolumeRecord {
  std::string device_id = "UnKnown";
  std::string letter_or_name = "UnKnown";
  std::string label = "UnKnown";
  std::string boot_volume = "UnKnown";
  std::string capacity = "UnKnown";
  std::string conversion_status = "UnKnown";
  std::string encryption_method = "UnKnown";
  std::string protection_status = "UnKnown";
  std::string volume_type = "UnKnown";
  bool bitlocker_seen = false;
};

class SysDesController {
 public:
  // Waits `seconds` of system time; tests hand in one that waits nothing.
  using Sleeper = std::function<void(int seconds)>;

  // The number of polls of one second the tool may run before it is ended.
  static constexpr int kToolWaitLimitSeconds = 600;
  // A report above this size is no report the tool writes.
  static constexpr long long kReportSizeLimit = 32LL * 1024 * 1024;

  // For gathering: no document, no reader until QuerySysDesc.
  SysDesController();
  // For editing a stored description: a new document whose root is a deep
  // copy of the node (the stored description's "MsInfo" element).
  explicit SysDesController(const core::Xml2Node& node);
  virtual ~SysDesController();
  SysDesController(const SysDesController&) = delete;
  SysDesController& operator=(const SysDesController&) = delete;

  virtual std::string GetMemorySize();
  virtual std::string GetAvailablePhysicalMemory();

  // Full mode runs the system information tool and builds the whole
  // description; empty mode makes a document with only its "MsInfo" root.
  // False only when the tool's report does not load.
  bool QuerySysDesc(bool full);
  // For a halt that arrives while QuerySysDesc waits (through its sleeper):
  // ends the system information tool this controller started, if it still
  // runs, and makes QuerySysDesc give up without further waits or reloads
  // (it then answers false). False, with the tool's process id, when the
  // tool could not be ended.
  bool StopTool(int* pid);
  // The document as formatted XML; empty without a usable document.
  std::string GetXml() const;
  void SetSleeper(Sleeper sleeper) { sleeper_ = std::move(sleeper); }

  // Chooses the reader; called once, before any section is written.
  void SelectParser();
  const std::string& version() const { return version_; }
  SysDesParse* reader() const { return reader_.get(); }
  core::Xml2Document* document() const { return document_.get(); }

  // The gathered sections, in the order QuerySysDesc writes them.
  void AddGraphics();
  void AddHDVideoCapture();
  void AddKeyboard();
  void AddDirectX();
  void AddDotNet();
  void AddScreenResolution();
  void AddVisualEffects();
  void AddProcessorScheduling();
  void AddDiskDrivePolicies();
  void AddInternetProxy();
  void AddOSLanguage();
  void AddMemoryInfo();
  void AddMotherboard();
  void AddVolumesInfo();
  void AddPowerPolicy();
  void AddOSInformation();
  void AddPowerScheme();
  void AddTamperProtection();
  void AddWindowsDefenderAntivirus();
  void AddWindowsSecurityCenter();
  void AddPowerSource();
  void AddMemoryIntegrity();
  // Appended later by the user-interface-mode request.
  void AddDarkMode(const std::string& status, const std::string& windows_dark, const std::string& apps_dark,
                   const std::string& acrobat_dark, const std::string& office_dark);

  void AddVolumeInfo(const VolumeRecord& record);
  void AddActiveOverlayPowerScheme(const std::string& power_type, const std::string& slider_position,
                                   const std::string& plan_mode);

 private:
  // The "MsInfo" element every section is appended to; empty when the
  // document has none (then no section is written).
  core::Xml2Node SectionParent() const;
  // Appends the section element to "MsInfo"; empty when there is none.
  core::Xml2Node AddSection(const std::string& name);
  bool LoadReport(const std::string& path);
  void RunTool(const std::string& report);
  void Sleep(int seconds) const;

  const std::string root_path_ = "/MsInfo";
  std::string version_;
  // Declared before the reader: members go in reverse order, so the reader
  // that borrows the document is deleted first.
  std::unique_ptr<core::Xml2Document> document_;
  std::unique_ptr<SysDesParse> reader_;
  Sleeper sleeper_;
  // The running tool, only while QuerySysDesc waits for it.
  std::unique_ptr<platform::ChildProcess> tool_;
  bool stop_requested_ = false;
};

}  // namespace sys
