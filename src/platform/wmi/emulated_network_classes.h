#pragma once
// Win32_NetworkAdapter and Win32_NetworkAdapterConfiguration over the
// emulated machine's network interfaces (platform/network_interfaces.h), so
// WMI describes the same adapters, by the same GUIDs, as the emulated netsh.

#include <vector>

#include "platform/wmi/wmi_provider.h"

namespace platform {

// One object per emulated interface, with the properties the Linux form of
// the class has (linux_wmi_classes.h); false, adding nothing, when the
// machine has no network interface table, and Linux then answers.
bool EmulatedNetworkObjects(const WmiSources& sources, bool configuration, std::vector<WmiObject>* objects);

}  // namespace platform
