#pragma once
// The WMI classes that honest Linux facts answer (see wmi_provider.h).

#include <string>
#include <vector>

#include "platform/wmi/wmi_provider.h"

namespace platform {

// The class's property names when Linux answers it in that namespace
// (names compared without regard to case); false otherwise.
bool LinuxWmiClassSchema(const std::string& name_space, const std::string& class_name, std::vector<std::string>* schema);

// Every instance of such a class, each with every property of its schema.
void LinuxWmiObjects(const std::string& name_space, const std::string& class_name, const WmiSources& sources,
                     std::vector<WmiObject>* objects);

}  // namespace platform
