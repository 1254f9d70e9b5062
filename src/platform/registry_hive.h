#pragma once
// In-memory form of one registry hive and its text file format. Internal to
// the registry; see registry.h.

#include <map>
#include <string>
#include <vector>

#include "platform/registry.h"
#include "platform/status.h"

namespace platform {

class RegistryHive {
 public:
  using Value = RegNamedValue;
  // Its path as first spelled, relative to the hive.
  using Key = RegTreeKey;

  Status Parse(const std::string& text, const std::string& source_name);
  std::string Serialize() const;
  // The file format of any list of keys, and back.
  static std::string SerializeKeys(const std::vector<Key>& keys);
  static Status ParseKeys(const std::string& text, const std::string& source_name, std::vector<Key>* keys);
  static const char* Header();

  // Every key in creation order (a parent before its subkeys).
  const std::vector<Key>& keys() const { return keys_; }

  Key* FindKey(const std::string& path);
  const Key* FindKey(const std::string& path) const;
  Key* CreateKey(const std::string& path);  // with every missing parent
  bool DeleteKey(const std::string& path);   // with its subtree
  std::vector<std::string> Subkeys(const std::string& path) const;

  static Value* FindValue(Key* key, const std::string& name);

 private:
  // Keys in creation order; lookups compare lower-cased paths.
  std::vector<Key> keys_;
};

}  // namespace platform
