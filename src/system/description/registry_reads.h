#pragma once
// The registry reads of the section writers: a value that cannot be read (no
// key, no value, another type) is simply absent, and the writer uses its
// fallback.

#include <cstdint>
#include <string>
#include <vector>

namespace sys {

bool ReadRegistryNumber(const std::string& key, const std::string& name, uint32_t* value);
bool ReadRegistryText(const std::string& key, const std::string& name, std::string* value);
bool ReadRegistryBytes(const std::string& key, const std::string& name, std::string* value);
bool RegistryKeyExists(const std::string& key);
// False when the key does not open.
bool ListRegistrySubkeys(const std::string& key, std::vector<std::string>* names);

}  // namespace sys
