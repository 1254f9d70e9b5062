// The system information tool's report, as the system description reads it:
// every question the system asks of a stored description, on any document.

#include <wx/init.h>
#include <wx/log.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/xml/xml2_document.h"
#include "fuzz_support.h"
#include "system/description/msinfo32.h"

// The toolkit object is static so that it outlives this call and stays initialised for the inputs
// that follow in the same process.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  static wxInitializer toolkit;
  wxLog::EnableLogging(false);
  fuzz::UsePrivateInstallation();
  return 0;
}

// The answers are discarded and no property is checked, so an input counts as a finding when a
// getter crashes, hangs or trips a sanitizer.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  core::Xml2Document document;
  // Parsed without schema validation, so that well-formed documents of any shape reach the
  // getters; text that does not parse ends here.
  if (!document.Parse(std::string(reinterpret_cast<const char*>(data), size), false)) return 0;
  sys::MSInfo32 report(&document);
  // This one list goes to several getters and is not cleared between them, so a getter can be
  // handed a list that already has entries.
  std::vector<std::string> list;
  report.GetActivePowerPlan();
  report.GetTotalPhysicalMemoryMB();
  report.GetPowerSliderPosition();
  report.GetMemoryIntegrity();
  report.GetMemorySize();
  report.GetAvailablePhysicalMemory();
  report.GetProcessor();
  report.GetProcessors();
  report.GetBaseBoardManufacturer();
  report.GetMotherboard();
  report.GetDrives(&list);
  // Tries indexes -1, 0, 1 and 2: one below the first disk, and some that a document listing few
  // or no drives does not have.
  for (int disk = -1; disk < 3; ++disk) {
    report.GetDriveWriteCaching(disk);
    report.GetDrivePowerProtected(disk);
  }
  report.GetDisplayAdapters(&list);
  report.GetDisplayDriverVersions(&list);
  report.HasHDVideoCapture();
  report.GetOSName();
  report.GetOSVersion();
  report.GetOSLanguage();
  report.GetSecureBootState();
  report.GetBitLocker();
  report.GetScreenResolution();
  report.GetBIOS();
  report.GetVirtualization();
  std::vector<std::string> addresses;
  report.GetNetworkAdapters(&list, &addresses);
  report.GetVirtualMemory();
  report.GetVisualFXSetting();
  report.GetDesktopComposition();
  report.GetHardwareAbstractionLayer();
  report.GetPowerSource();
  report.GetTamperProtection();
  report.GetDarkMode();
  report.GetVirtualizationBasedSecurity();
  report.GetWindowsDefenderAntivirus();
  report.GetWindowsSecurityCenter();
  std::vector<sys::DisplayRecord> displays;
  std::vector<sys::DriveRecord> drives;
  std::vector<sys::NetworkRecord> networks;
  report.GetDisplayRecords(&displays);
  // The vector's element type picks the overload: drive records here, plain strings in the earlier
  // call.
  report.GetDrives(&drives);
  report.GetNetworkRecords(&networks);
  report.HasValidMinimumSystemInformation();
  return 0;
}
