#pragma once
// The emulated Windows registry of the machine root. Each hive is one file
// under "<machine root>/registry"; key and value names compare without regard
// to case and keep the spelling they were created with. Every change is a
// read-modify-write of the hive under an exclusive file lock, replaced
// atomically, so a process killed mid-write leaves the old or the new hive and
// other processes may read at any time.
//
// Keys are written as Windows spells them: "HKEY_LOCAL_MACHINE\\SOFTWARE\\X"
// (the short hive names HKLM, HKCU, HKCR, HKU and HKCC are accepted too).

#include <cstdint>
#include <string>
#include <vector>

#include "platform/status.h"

namespace platform {

enum class RegType : uint32_t {
  kSz = 1,
  kExpandSz = 2,
  kBinary = 3,
  kDword = 4,
  kMultiSz = 7,
  kQword = 11,
};

struct RegValue {
  RegType type = RegType::kSz;
  std::string text;                  // kSz, kExpandSz (UTF-8)
  std::vector<std::string> strings;  // kMultiSz
  uint64_t number = 0;               // kDword (32 bits), kQword
  std::string bytes;                 // kBinary

  static RegValue String(std::string text);
  static RegValue ExpandString(std::string text);
  static RegValue Dword(uint32_t value);
  static RegValue Qword(uint64_t value);
  static RegValue MultiString(std::vector<std::string> strings);
  static RegValue Binary(std::string bytes);
  bool operator==(const RegValue& other) const;
};

// A named value, and a key with its values inside a subtree of keys.
struct RegNamedValue {
  std::string name;
  RegValue data;
};
struct RegTreeKey {
  std::string path;  // below the subtree's own key, "" for that key itself
  std::vector<RegNamedValue> values;
};
// A key and everything below it, each key after its parent.
using RegTree = std::vector<RegTreeKey>;

// A tree as text that keeps every name and every value of every type
// verbatim (the hive file's own format), and back: Corrupt for a text that
// is not such a form.
std::string FormatRegTree(const RegTree& tree);
Status ParseRegTree(const std::string& text, RegTree* tree);
// True when `text` starts as FormatRegTree's texts do.
bool IsRegTreeText(const std::string& text);

class Registry {
 public:
  // A registry over the given machine root.
  explicit Registry(std::string machine_root);
  // A registry over the machine named by VANTREL_MACHINE.
  static Status OpenDefault(Registry* registry);
  Registry() = default;

  // Creates the key and every missing parent; an existing key is fine.
  Status CreateKey(const std::string& key);
  // False both when the key is not there and when its hive cannot be read:
  // for callers to which the two mean the same. A caller that would save,
  // write or delete on the key's absence asks CheckKey.
  bool KeyExists(const std::string& key) const;
  // Ok when the key exists, NotFound when it does not, any other error when
  // its hive cannot be read (the key may well be there).
  Status CheckKey(const std::string& key) const;
  // NotFound when the key or the value does not exist.
  Status GetValue(const std::string& key, const std::string& name, RegValue* value) const;
  // Creates the key when needed, then sets the value.
  Status SetValue(const std::string& key, const std::string& name, const RegValue& value);
  // NotFound when there was nothing to delete.
  Status DeleteValue(const std::string& key, const std::string& name);
  // Deletes the key with all its subkeys and values.
  Status DeleteKey(const std::string& key);
  // Names of the direct subkeys / the values, in the order they were created.
  Status ListSubkeys(const std::string& key, std::vector<std::string>* names) const;
  Status ListValues(const std::string& key, std::vector<std::string>* names) const;

  // The key with every key and value below it, in creation order. NotFound
  // when the key does not exist.
  Status ReadTree(const std::string& key, RegTree* tree) const;
  // Creates the keys of `tree` below `key` and sets their values, all in one
  // change of the hive (other processes see all of it or nothing); values
  // and keys the tree does not name stay as they are.
  Status WriteTree(const std::string& key, const RegTree& tree);

 private:
  std::string root_;
};

}  // namespace platform
