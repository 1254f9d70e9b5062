#pragma once
// The numbers the run controller and the Harness exchange, named once: the
// record types, the request type of every action, the two channel ids and
// the status codes the code raises. The texts of the status codes are in
// ErrorMessageTable beside this file. The numbers are fixed: the run plan,
// stored results and other tools use them as they stand.

namespace core {

// Record types and the kind bits tested one by one (MessageData).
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

// Request types: the request bit plus the action number. Each names the
// action the factory makes for it.
namespace request {
constexpr int kReboot = 4097;
constexpr int kOff = 4098;
constexpr int kSleep = 4099;
constexpr int kIdle = 4100;
// The scenario request; the three scenario names travel as it, with a section.
constexpr int kRunScenario = 4101;
// Never sent: refused like an unknown type when they arrive.
constexpr int kScenarioInitialize = 4102;
constexpr int kSetUiMode = 4103;
constexpr int kScenarioScript = 4104;
constexpr int kScenarioVerify = 4105;
constexpr int kCheckSecurity = 4106;
constexpr int kDecrypt = 4107;
constexpr int kEncrypt = 4108;
constexpr int kProcessIdleTasks = 4109;
constexpr int kCheckpoint = 4110;
constexpr int kScreenCapture = 4111;
constexpr int kGetPowerSleepTimeout = 4112;
constexpr int kGetPowerMonitorTimeout = 4113;
constexpr int kGetPowerDiskTimeout = 4114;
constexpr int kGetScreensaverTimeout = 4115;
constexpr int kSetPowerSleepTimeout = 4116;
constexpr int kSetPowerMonitorTimeout = 4117;
constexpr int kSetPowerDiskTimeout = 4118;
constexpr int kSetScreensaverTimeout = 4119;
constexpr int kSetSystemTime = 4120;
constexpr int kAdminCheck = 4121;
constexpr int kGetVersion = 4122;
constexpr int kCleanPrefetchFolder = 4123;
constexpr int kVerifySettings = 4124;
// The settings handshake, answered by the Harness itself.
constexpr int kSettings = 4125;
constexpr int kGetSystemDescription = 4126;
constexpr int kGetPowerState = 4127;
constexpr int kGetBatteryCondition = 4128;
constexpr int kWirelessAdapterStatus = 4129;
constexpr int kVolumeCheck = 4130;
constexpr int kRunSystemConfig = 4131;
constexpr int kRestoreSystemConfig = 4132;
constexpr int kSavePrefetchFolder = 4133;
constexpr int kConfigureNetwork = 4134;
constexpr int kDisableNetwork = 4135;
constexpr int kEnableNetwork = 4136;
constexpr int kIterationBegin = 4137;
constexpr int kIterationEnd = 4138;
constexpr int kRemoveSnapshot = 4139;
constexpr int kRetry = 4140;
}  // namespace request

// The two ends of the channel between the controller and the Harness.
namespace channel {
constexpr int kController = 1001;
constexpr int kHarness = 1002;
}  // namespace channel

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
