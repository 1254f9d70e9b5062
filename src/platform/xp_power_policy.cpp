/*
 * Converts between raw power policy records and structs holding the few fields in use. Decoding
 * picks those fields out at fixed offsets; encoding writes them over an existing record of the
 * right size, so it needs the old bytes as its base. Each entry point checks the exact size first,
 * and the 32-bit helpers rely on that, having no bounds check of their own.
 */
#include "platform/xp_power_policy.h"

namespace platform {
namespace {

// Byte offsets in USER_POWER_POLICY: Revision 0, IdleAc 4 (Action, Flags,
// EventCode), IdleDc 16, IdleTimeoutAc 28, IdleTimeoutDc 32, sensitivities
// 36-37, ThrottlePolicyAc 38, ThrottlePolicyDc 39, MaxSleepAc 40, MaxSleepDc
// 44, Reserved 48, VideoTimeoutAc 56, VideoTimeoutDc 60, SpindownTimeoutAc
// 64, SpindownTimeoutDc 68, OptimizeForPowerAc 72, then five bytes and
// padding to 80.
constexpr size_t kIdleActionAc = 4;
constexpr size_t kIdleTimeoutAc = 28;
// One byte wide: a 32-bit write here would also overwrite ThrottlePolicyDc at 39 and half of
// MaxSleepAc at 40.
constexpr size_t kThrottlePolicyAc = 38;
constexpr size_t kVideoTimeoutAc = 56;
constexpr size_t kSpindownTimeoutAc = 64;
constexpr size_t kOptimizeForPowerAc = 72;
// MACHINE_POWER_POLICY: Revision 0, four sleep states 4-16, DozeTimeoutAc
// 20, DozeTimeoutDc 24, DozeS4TimeoutAc 28, ...
constexpr size_t kDozeS4TimeoutAc = 28;

// Lowest byte first: 2C 01 00 00 gives 0x2C + 0x100 = 300. Without the unsigned char casts a byte
// from 0x80 up could be sign-extended and set the higher bits.
uint32_t Get32(const std::string& b, size_t at) {
  return static_cast<uint32_t>(static_cast<unsigned char>(b[at])) |
         static_cast<uint32_t>(static_cast<unsigned char>(b[at + 1])) << 8 |
         static_cast<uint32_t>(static_cast<unsigned char>(b[at + 2])) << 16 |
         static_cast<uint32_t>(static_cast<unsigned char>(b[at + 3])) << 24;
}

// The reverse of Get32: 300 is stored as 2C 01 00 00, whatever the host's byte order.
void Put32(std::string* b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) (*b)[at + i] = static_cast<char>((v >> (8 * i)) & 0xff);
}

}  // namespace

bool DecodeXpUserPolicy(const std::string& bytes, XpUserPolicy* p) {
  // On a wrong size the struct is left untouched.
  if (bytes.size() != kXpUserPolicySize) return false;
  p->idle_action_ac = Get32(bytes, kIdleActionAc);
  p->idle_timeout_ac = Get32(bytes, kIdleTimeoutAc);
  p->throttle_policy_ac = static_cast<uint8_t>(bytes[kThrottlePolicyAc]);
  p->video_timeout_ac = Get32(bytes, kVideoTimeoutAc);
  p->spindown_timeout_ac = Get32(bytes, kSpindownTimeoutAc);
  p->optimize_for_power_ac = static_cast<uint8_t>(bytes[kOptimizeForPowerAc]);
  return true;
}

bool DecodeXpMachinePolicy(const std::string& bytes, XpMachinePolicy* p) {
  if (bytes.size() != kXpMachinePolicySize) return false;
  p->doze_s4_timeout_ac = Get32(bytes, kDozeS4TimeoutAc);
  return true;
}

bool EncodeXpUserPolicy(const XpUserPolicy& p, std::string* bytes) {
  // A new record must be brought to full size by the caller; an empty string is refused, not
  // extended.
  if (bytes->size() != kXpUserPolicySize) return false;
  Put32(bytes, kIdleActionAc, p.idle_action_ac);
  Put32(bytes, kIdleTimeoutAc, p.idle_timeout_ac);
  (*bytes)[kThrottlePolicyAc] = static_cast<char>(p.throttle_policy_ac);
  Put32(bytes, kVideoTimeoutAc, p.video_timeout_ac);
  Put32(bytes, kSpindownTimeoutAc, p.spindown_timeout_ac);
  (*bytes)[kOptimizeForPowerAc] = static_cast<char>(p.optimize_for_power_ac);
  return true;
}

bool EncodeXpMachinePolicy(const XpMachinePolicy& p, std::string* bytes) {
  if (bytes->size() != kXpMachinePolicySize) return false;
  Put32(bytes, kDozeS4TimeoutAc, p.doze_s4_timeout_ac);
  return true;
}

}  // namespace platform
