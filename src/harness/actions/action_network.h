#pragma once
// ConfigureNetwork, DisableNetwork and EnableNetwork: take the machine off the
// network before the workloads and put it back afterwards, without disabling
// any adapter. "disablenetwork" records the IP configuration of every enabled
// interface in "%BENCHMARK_DIR%/bin/netsh_config" (netsh's own output) and
// gives each a static address in 169.253.1.0; "enablenetwork" reads the file
// back and returns each interface to DHCP or to its recorded static addresses.
//
// Interface names and addresses never become part of a command line that
// something parses again: netsh gets them as separate arguments, and every
// address is checked to be one before use. The saved file is kept until
// every recorded interface was restored; a second disable adds only
// interfaces it does not hold yet.

#include <string>
#include <vector>

#include "harness/action.h"

namespace harness {

class ActionConfigureNetwork : public ActionNormal {
 public:
  ActionConfigureNetwork(wxEvtHandler* handler, int completion_id);
  void ReadRequest(const protocol::MessageData&) override {}
  void DoWork() override;

  static std::string SavedConfigurationPath();
  static std::string InterfaceListPath();

 protected:
  void SendVerificationStatus();
};

class ActionDisableNetwork : public ActionConfigureNetwork {
 public:
  ActionDisableNetwork(wxEvtHandler* handler, int completion_id);
  void DoWork() override;

  // The interface names of a "netsh interface show interface" listing.
  static std::vector<std::string> ListedInterfaces(const std::string& listing);
};

class ActionEnableNetwork : public ActionConfigureNetwork {
 public:
  ActionEnableNetwork(wxEvtHandler* handler, int completion_id);
  void DoWork() override;

  // One recorded interface and the netsh arguments that restore it (empty
  // when its block says too little, or holds something that is no address).
  struct Restoration {
    std::string name;
    std::vector<std::string> netsh_args;
  };
  // The restorations a saved file describes, with the labels to look for.
  struct Labels {
    std::string heading = "Configuration for interface ";
    std::string dhcp = "DHCP enabled";
    std::string address = "IP Address";
    std::string prefix = "Subnet Prefix";
    std::string gateway = "Default Gateway";
    std::string mask = "mask";
  };
  static std::vector<Restoration> ReadSavedConfiguration(const std::string& text, const Labels& labels);
};

}  // namespace harness
