#pragma once
// The text file in which the machine root describes objects that Windows
// would enumerate (WMI instances, graphics adapters, capture devices):
//
//   # comment
//   [ROOT\CIMV2 Win32_BaseBoard]      a new object: its scope and its class
//   Product = string:VB-100 & Co       name = type:value (value verbatim)
//   Index = i4:0
//   MUILanguages = string[]:en-US      each line adds one array element
//   Tags = string[]                    an empty array
//   InstallDate = null
//
// Types: empty, null, i2, i4, i8, ui1, ui2, ui4, r4, r8, bool (true/false),
// string, date, string[], other[]. A malformed line is an error naming it.

#include <string>
#include <vector>

#include "platform/status.h"
#include "platform/wmi/wmi_value.h"

namespace platform {

struct TypedObject {
  std::string scope;
  std::string class_name;
  WmiObject object;
};

Status ParseTypedObjects(const std::string& text, const std::string& source_name, std::vector<TypedObject>* objects);

// Reads the file; a missing file is NotFound.
Status ReadTypedObjectFile(const std::string& path, std::vector<TypedObject>* objects);

}  // namespace platform
