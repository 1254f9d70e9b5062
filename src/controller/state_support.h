#pragma once
// Small helpers every state uses: the current project, recording a failure
// on it, and sending a request over the controller's channel.

#include <string>

#include "controller/icontroller.h"
#include "harness/message_data.h"

namespace controller {

// Status codes the controller records on the project.
constexpr int kErrorUnknownController = 2000;
constexpr int kErrorInvalidMessageId = 2002;
constexpr int kErrorLostConnection = 2003;
constexpr int kErrorInvalidResponse = 2004;
constexpr int kErrorUnexpectedResponse = 2005;
constexpr int kErrorSendFailed = 2006;
constexpr int kErrorReconnectFailed = 2010;
constexpr int kErrorCancelledByUser = 2012;
constexpr int kErrorNoBattery = 2013;
constexpr int kErrorAcPowerInIteration = 2016;
constexpr int kErrorRegistryWrite = 2017;
constexpr int kErrorUnexpectedReboot = 2018;
constexpr int kErrorSystemInformationInvalid = 2022;

// Request types the states send outside the run plan.
constexpr int kSettingsRequest = 4125;
constexpr int kPowerStateRequest = 4127;
constexpr int kBatteryConditionRequest = 4128;
constexpr int kWirelessRequest = 4129;
constexpr int kScenarioRequest = 4101;

// The run-state key "project_id".
int CurrentProjectId();

// Records a failure (code and text) on the current project.
void RecordError(int code, const std::string& text = std::string());

// "<company> <benchmark name> <version>", the title of the state's windows.
std::string BenchmarkTitle();

// An English text in the user-interface language.
std::string Translated(const std::string& english);

// Sends the record posted over the controller's channel; false when it
// cannot be sent (no channel, not connected).
bool SendRequest(IController* controller, const harness::MessageData& record);

}  // namespace controller
