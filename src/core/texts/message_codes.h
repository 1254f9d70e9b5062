#pragma once
// The status codes the code raises, named once. The texts of the status
// codes are in ErrorMessageTable beside this file. The numbers are fixed:
// stored results and other tools use them as they stand. (The run protocol's
// record and request types are in protocol/.)

namespace core {

// Status codes raised in code. 0 is success; a workload script's own exit
// code travels as a status too.
namespace status {
constexpr int kNotSet = -1;
constexpr int kOk = 0;
// A failure without a text of its own.
constexpr int kFailed = 1;
constexpr int kUnknownHarnessError = 1000;
constexpr int kScriptLaunchFailed = 1001;
constexpr int kLoggerNotLoaded = 1003;
constexpr int kLoggerNotConfigured = 1004;
constexpr int kUnknownScript = 1006;
constexpr int kIdleTasksNotStarted = 1007;
constexpr int kIdleTasksFailed = 1008;
constexpr int kSystemConfigFailed = 1009;
constexpr int kIntegrityCheckFailed = 1010;
constexpr int kDecryptFailed = 1011;
constexpr int kHarnessStateNotSaved = 1013;
constexpr int kResolutionMismatch = 1015;
constexpr int kBatteryUnreadable = 1016;
constexpr int kAcDuringBatteryRun = 1017;
constexpr int kSleptDuringBatteryRun = 1018;
constexpr int kNoWirelessAdapter = 1021;
constexpr int kWirelessNotConnected = 1022;
constexpr int kWirelessBadGateway = 1023;
constexpr int kWirelessGatewayNoReply = 1024;
constexpr int kVolumeNotFound = 1025;
constexpr int kDisableDimmingFailed = 1026;
constexpr int kEnableDimmingFailed = 1027;
constexpr int kResolutionUnreadable = 1029;
constexpr int kEncryptListUnreadable = 1030;
constexpr int kHashListUnreadable = 1031;
constexpr int kScriptExitedUnexpectedly = 1032;
constexpr int kSystemConfigRestoreFailed = 1033;
constexpr int kMeterNotLoaded = 1034;
constexpr int kMeterNotConfigured = 1035;
// The run controller's own failures.
constexpr int kUnknownControllerError = 2000;
constexpr int kInvalidMessageId = 2002;
constexpr int kLostConnection = 2003;
constexpr int kInvalidResponse = 2004;
constexpr int kUnexpectedResponse = 2005;
constexpr int kSendFailed = 2006;
constexpr int kReconnectFailed = 2010;
constexpr int kCancelled = 2012;
constexpr int kNoBattery = 2013;
constexpr int kAcInLaterIteration = 2016;
constexpr int kRegistryWriteFailed = 2017;
constexpr int kUnexpectedReboot = 2018;
constexpr int kNoSystemDescription = 2019;
constexpr int kScoreFailed = 2020;
constexpr int kMinimumSystemInformation = 2022;
constexpr int kScenarioTimeout = 4001;
}  // namespace status

}  // namespace core
