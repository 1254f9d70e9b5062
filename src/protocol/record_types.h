#pragma once
// The kinds of record the run controller and the Harness exchange: the kind
// bits a record's type is tested for one by one, and the types that are no
// request. The request types are listed in request_types.h.

namespace protocol {
namespace record {

constexpr int kRequestBit = 0x1000;
constexpr int kResponseBit = 0x2000;
constexpr int kInterruptBit = 0x4000;
constexpr int kLogMessageBit = 0x8000;
constexpr int kBatteryBit = 0x20000;
// The status record's type must match exactly.
constexpr int kStatus = 0x10000;
constexpr int kInterruptHalt = 0x4001;
constexpr int kInterruptHaltAndReboot = 0x4002;
// Battery request and answer carry the same type.
constexpr int kBattery = 0x20001;

}  // namespace record
}  // namespace protocol
