#pragma once
// The system utilities in one include: simple questions to the emulated
// Windows machine and small, well-defined changes to it.

#include "system/dark_mode.h"
#include "system/folders_and_text.h"
#include "system/power_meter_library.h"
#include "system/processes.h"
#include "system/registry_values.h"
#include "system/security_state.h"
#include "system/windows_version.h"
