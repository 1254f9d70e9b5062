#pragma once
// Services of the emulated machine, as the service control manager keeps
// them: a key name (compared without regard to case), a display name, a
// description, a start type and a state, with Windows' numbers. Stored in
// "<machine root>/services/services", seeded by the installation. Host
// services are never queried, started or stopped.

#include <string>
#include <vector>

#include "platform/status.h"

namespace platform {

enum ServiceStartType { kServiceBootStart = 0, kServiceSystemStart = 1, kServiceAutoStart = 2,
                        kServiceDemandStart = 3, kServiceDisabled = 4 };
enum ServiceState { kServiceStopped = 1, kServiceStartPending = 2, kServiceStopPending = 3, kServiceRunning = 4,
                    kServiceContinuePending = 5, kServicePausePending = 6, kServicePaused = 7 };

struct ServiceInfo {
  std::string name;
  std::string display_name;
  std::string description;
  int start_type = kServiceDemandStart;
  int state = kServiceStopped;
};

class Services {
 public:
  Services();  // the machine named by VANTREL_MACHINE
  explicit Services(std::string machine_root);

  // NotFound for a service the machine does not have.
  Status Query(const std::string& name, ServiceInfo* info) const;
  Status List(std::vector<ServiceInfo>* services) const;
  // -1 leaves the start type as it is; any other number outside 0..4 is
  // InvalidArgument.
  Status ChangeStartType(const std::string& name, int start_type);
  // Permission for a disabled service, InvalidArgument for one that already
  // runs.
  Status Start(const std::string& name);
  // InvalidArgument for a service that is not running.
  Status Stop(const std::string& name);

 private:
  std::string path_;
};

}  // namespace platform
