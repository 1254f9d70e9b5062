// powercfg as Windows XP has it: "/change <id> /n /<setting>-ac <minutes>"
// changes a time-out of the numbered scheme's user policy in the emulated
// registry.

#include "platform/numbers.h"
#include "platform/registry.h"
#include "platform/text.h"
#include "platform/xp_power_policy.h"
#include "programs.h"

namespace winprog {

int RunPowercfg(const Args& args, std::string* out) {
  auto fail = [&](const std::string& why) {
    Line(out, why);
    return 1;
  };
  if (args.size() != 5 || !platform::EqualsIgnoringAsciiCase(args[0], "/change") ||
      !platform::EqualsIgnoringAsciiCase(args[2], "/n")) {
    return fail("Invalid Parameters -- try \"/?\" for help");
  }
  const std::string id = args[1];
  // The id becomes the last part of a registry key below, so letting only digits through keeps a
  // backslash from leading to some other key.
  for (char c : id) {
    if (c < '0' || c > '9') return fail("Unable to find the power scheme " + id + ".");
  }
  const long long minutes = platform::ParseLeadingInt64(args[4]);
  // The upper bound keeps the seconds within 32 bits: 71582788 * 60 is 4294967280, while one
  // minute more would pass 4294967295 and wrap in the cast.
  if (args[4].empty() || minutes < 0 || minutes > 71582788) return fail("Invalid Parameters -- try \"/?\" for help");
  const std::string setting = platform::AsciiLower(args[3]);
  platform::Registry registry;
  if (!platform::Registry::OpenDefault(&registry).ok()) return fail("Unable to read the power schemes.");
  const std::string key = std::string(platform::kXpUserPoliciesKey) + "\\" + id;
  platform::RegValue value;
  platform::XpUserPolicy policy;
  // The whole policy is decoded, changed in one setting and encoded again, so the value must exist
  // in a readable form first; no scheme is created here.
  if (!registry.GetValue(key, "Policies", &value).ok() || value.type != platform::RegType::kBinary ||
      !platform::DecodeXpUserPolicy(value.bytes, &policy)) {
    return fail("Unable to find the power scheme " + id + ".");
  }
  const uint32_t seconds = static_cast<uint32_t>(minutes * 60);
  if (setting == "/standby-timeout-ac") {
    policy.idle_timeout_ac = seconds;
    // The action goes with the time-out: 20 minutes stores 1200 seconds and sleep, 0 minutes
    // stores 0 and no action.
    policy.idle_action_ac = seconds > 0 ? platform::kXpPowerActionSleep : platform::kXpPowerActionNone;
  } else if (setting == "/monitor-timeout-ac") {
    policy.video_timeout_ac = seconds;
  } else if (setting == "/disk-timeout-ac") {
    policy.spindown_timeout_ac = seconds;
  } else {
    // Returns before the write, so an unknown setting leaves the registry as it was.
    return fail("Invalid Parameters -- try \"/?\" for help");
  }
  platform::EncodeXpUserPolicy(policy, &value.bytes);
  if (!registry.SetValue(key, "Policies", value).ok()) return fail("Unable to write the power scheme " + id + ".");
  return 0;
}

}  // namespace winprog
