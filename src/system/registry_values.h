#pragma once
// Registry reads of the emulated machine, and the product's "Component"
// values that the workload scripts read. Reads never report: a missing key
// or value is an empty text.

#include <string>

namespace sys {

// Value name the run controller writes before each scenario request.
constexpr const char* kPowerMeterTestEnabled = "POWER_METER_TEST_ENABLED";

// A string value by full key name ("HKCU\\Software\\...", short or long root
// name); an expandable string comes back expanded. Empty when missing.
std::string ReadRegistryString(const std::string& key, const std::string& name);

// A DWORD value as signed decimal text; empty when missing or of another type.
std::string ReadRegistryDword(const std::string& key, const std::string& name);

// The key HKEY_LOCAL_MACHINE "SOFTWARE\<company>\<benchmark_name_ns>\Component"
// from table benchmark.
std::string ComponentKey();

// Sets a string value below the Component key, which must already exist (it
// is never created), and answers whether reading it back gives `text`.
bool WriteComponentValue(const std::string& name, const std::string& text);

// POWER_METER_TEST_ENABLED = "0".
bool ClearPowerMeterTestFlag();

}  // namespace sys
