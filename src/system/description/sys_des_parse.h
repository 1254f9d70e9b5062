#pragma once
// SysDesParse: the questions the system asks of a stored system description
// (BIOS, board, processors, memory, drives, display, operating system,
// security and power facts). MSInfo32 answers them from the document;
// SysDesParseNULL gives fixed answers, "Unknown" for nearly every text.
//
// A reader borrows its document: it never frees it, and whoever made the
// reader keeps the document alive while the reader answers. Delete the
// reader first and the document second. Answers are computed from the
// document's contents at the moment of each question; nothing is cached.
// One thread at a time (the creator's); no locks.

#include <string>
#include <vector>

namespace core {
class Xml2Document;
}

namespace sys {

class SysDesParse {
 public:
  explicit SysDesParse(core::Xml2Document* document) : document_(document) {}
  virtual ~SysDesParse() = default;
  SysDesParse(const SysDesParse&) = delete;
  SysDesParse& operator=(const SysDesParse&) = delete;

  virtual std::string GetActivePowerPlan() = 0;
  // Megabytes; -1 when the description lacks the fact.
  virtual int GetTotalPhysicalMemoryMB() = 0;
  virtual std::string GetPowerSliderPosition() = 0;
  virtual std::string GetMemoryIntegrity() = 0;
  // "8.00 GB, 1 Channel, 2667 MHz"
  virtual std::string GetMemorySize() = 0;
  virtual std::string GetAvailablePhysicalMemory() = 0;
  virtual std::string GetProcessor() = 0;
  virtual std::vector<std::string> GetProcessors() = 0;
  virtual std::string GetBaseBoardManufacturer() = 0;
  virtual std::string GetMotherboard() = 0;
  // Appends "<size> <model>" per fixed drive; false when the reader has none.
  virtual bool GetDrives(std::vector<std::string>* drives) = 0;
  virtual std::string GetDriveWriteCaching(int disk_index) = 0;
  virtual std::string GetDrivePowerProtected(int disk_index) = 0;
  virtual bool GetDisplayAdapters(std::vector<std::string>* names) = 0;
  virtual bool GetDisplayDriverVersions(std::vector<std::string>* versions) = 0;
  virtual bool HasHDVideoCapture() = 0;
  virtual std::string GetOSName() = 0;
  virtual std::string GetOSVersion() = 0;
  virtual std::string GetOSLanguage() = 0;
  // The item's value: "On", "Off" or "Unsupported".
  virtual std::string GetSecureBootState() = 0;
  // "Volume C: Protection Off"
  virtual std::string GetBitLocker() = 0;
  virtual std::string GetScreenResolution() = 0;
  virtual std::string GetBIOS() = 0;
  virtual std::string GetVirtualization() = 0;
  virtual bool GetNetworkAdapters(std::vector<std::string>* names, std::vector<std::string>* addresses) = 0;
  virtual std::string GetVirtualMemory() = 0;
  virtual std::string GetVisualFXSetting() = 0;
  virtual std::string GetDesktopComposition() = 0;
  virtual bool GetReservedFlag() = 0;
  virtual int GetReservedNumber() = 0;
  // Writes the "graphics" section from the tool's display category.
  virtual void AddGraphicsFromDisplay() = 0;
  virtual std::string GetNotAvailableText() = 0;
  virtual std::string GetHardwareAbstractionLayer() = 0;
  virtual std::string GetPowerSource() = 0;
  virtual std::string GetTamperProtection() = 0;
  virtual std::string GetDarkMode() = 0;
  virtual std::string GetVirtualizationBasedSecurity() = 0;
  virtual std::string GetWindowsDefenderAntivirus() = 0;
  virtual std::string GetWindowsSecurityCenter() = 0;

 protected:
  core::Xml2Document* document() const { return document_; }

 private:
  core::Xml2Document* document_;  // borrowed
};

// The reader of a document that holds no description.
class SysDesParseNULL : public SysDesParse {
 public:
  explicit SysDesParseNULL(core::Xml2Document* document) : SysDesParse(document) {}

  std::string GetActivePowerPlan() override { return kUnknown; }
  int GetTotalPhysicalMemoryMB() override { return 0; }
  std::string GetPowerSliderPosition() override { return kUnknown; }
  std::string GetMemoryIntegrity() override { return kUnknown; }
  std::string GetMemorySize() override { return std::string(); }
  std::string GetAvailablePhysicalMemory() override { return std::string(); }
  std::string GetProcessor() override { return kUnknown; }
  std::vector<std::string> GetProcessors() override { return {}; }
  std::string GetBaseBoardManufacturer() override { return kUnknown; }
  std::string GetMotherboard() override { return kUnknown; }
  bool GetDrives(std::vector<std::string>*) override { return false; }
  std::string GetDriveWriteCaching(int) override { return kUnknown; }
  std::string GetDrivePowerProtected(int) override { return kUnknown; }
  bool GetDisplayAdapters(std::vector<std::string>*) override { return false; }
  bool GetDisplayDriverVersions(std::vector<std::string>*) override { return false; }
  bool HasHDVideoCapture() override { return false; }
  std::string GetOSName() override { return kUnknown; }
  std::string GetOSVersion() override { return kUnknown; }
  std::string GetOSLanguage() override { return kUnknown; }
  std::string GetSecureBootState() override { return kUnknown; }
  std::string GetBitLocker() override { return kUnknown; }
  std::string GetScreenResolution() override { return kUnknown; }
  std::string GetBIOS() override { return kUnknown; }
  std::string GetVirtualization() override { return kUnknown; }
  bool GetNetworkAdapters(std::vector<std::string>*, std::vector<std::string>*) override { return false; }
  std::string GetVirtualMemory() override { return kUnknown; }
  std::string GetVisualFXSetting() override { return kUnknown; }
  std::string GetDesktopComposition() override { return kUnknown; }
  bool GetReservedFlag() override { return false; }
  int GetReservedNumber() override { return -1; }
  void AddGraphicsFromDisplay() override {}
  std::string GetNotAvailableText() override { return kUnknown; }
  std::string GetHardwareAbstractionLayer() override { return kUnknown; }
  std::string GetPowerSource() override { return std::string(); }
  std::string GetTamperProtection() override { return kUnknown; }
  std::string GetDarkMode() override { return kUnknown; }
  std::string GetVirtualizationBasedSecurity() override { return kUnknown; }
  std::string GetWindowsDefenderAntivirus() override { return kUnknown; }
  std::string GetWindowsSecurityCenter() override { return kUnknown; }

 private:
  static constexpr const char* kUnknown = "Unknown";
};

}  // namespace sys
