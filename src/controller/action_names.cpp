#include "controller/action_names.h"

#include <map>

namespace controller {
namespace {

const std::map<std::string, int>& ActionMessageIds() {
  static const std::map<std::string, int> ids = {
      {"reboot", 4097},
      {"off", 4098},
      {"sleep", 4099},
      {"idle", 4100},
      {"scenario_initialize", 4102},
      {"setuimode", 4103},
      {"scenario_script", 4104},
      {"scenario_verify", 4105},
      {"security", 4106},
      {"decrypt", 4107},
      {"encrypt", 4108},
      {"processidletasks", 4109},
      {"checkpoint", 4110},
      {"screencapture", 4111},
      {"getpowersleeptimeout", 4112},
      {"getpowermonitortimeout", 4113},
      {"getpowerdisktimeout", 4114},
      {"getscreensavertimeout", 4115},
      {"setpowersleeptimeout", 4116},
      {"setpowermonitortimeout", 4117},
      {"setpowerdisktimeout", 4118},
      {"setscreensavertimeout", 4119},
      {"prefetchfolder", 4123},
      {"verifysettings", 4124},
      {"systeminfo", 4126},
      {"runsystemconfig", 4131},
      {"restoresystemconfig", 4132},
      {"saveprefetch", 4133},
      {"disablenetwork", 4135},
      {"enablenetwork", 4136},
      {"iteration_begin", 4137},
      {"iteration_end", 4138},
      {"cleansnapshot", 4139},
      {"retry", 4140},
      {"battery", 0x20001},
  };
  return ids;
}

}  // namespace

int LookupActionMessageId(const std::string& name) {
  const auto& ids = ActionMessageIds();
  auto found = ids.find(name);
  return found == ids.end() ? 0 : found->second;
}

}  // namespace controller
