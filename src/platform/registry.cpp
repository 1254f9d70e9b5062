/*
 * Carries out each registry call as a separate trip to a hive file; no hive stays in memory
 * between calls. The key's text is first split into a hive and a path inside it. Reads load the
 * hive and hand it to a lambda, while changes lock, load, run the lambda and write the file only
 * when the lambda succeeds and reports a change. The lambda's status becomes the call's own, so a
 * failed lookup inside it reaches the caller. A change that meets an I/O error starts over from
 * the file, so its lambda may run more than once.
 */
#include "platform/registry.h"

#include <utility>

#include "platform/files.h"
#include "platform/machine_root.h"
#include "platform/registry_hive.h"
#include "platform/text.h"
#include "platform/try_again.h"

namespace platform {
namespace {

struct HiveName {
  const char* full;
  const char* shortName;
};
constexpr HiveName kHives[] = {
    {"HKEY_LOCAL_MACHINE", "HKLM"}, {"HKEY_CURRENT_USER", "HKCU"}, {"HKEY_CLASSES_ROOT", "HKCR"},
    {"HKEY_USERS", "HKU"},          {"HKEY_CURRENT_CONFIG", "HKCC"},
};

// A key split into its hive's file name and the path inside the hive, with
// empty components dropped ("A\\\\B\\" is "A\\B").
struct KeyLocation {
  std::string hive;
  std::string path;
};

Status Locate(const std::string& key, KeyLocation* location) {
  std::vector<std::string> parts;
  size_t start = 0;
  for (;;) {
    size_t slash = key.find('\\', start);
    std::string part = key.substr(start, slash - start);
    if (!part.empty()) parts.push_back(part);
    if (slash == std::string::npos) break;
    start = slash + 1;
  }
  if (parts.empty()) return Status::InvalidArgument("empty registry key");
  for (const HiveName& hive : kHives) {
    if (EqualsIgnoringAsciiCase(parts[0], hive.full) || EqualsIgnoringAsciiCase(parts[0], hive.shortName)) {
      // The full name is kept whichever form the key used, so "HKLM\\X" and
      // "HKEY_LOCAL_MACHINE\\X" lead to the same file and the same lock.
      location->hive = hive.full;
      // Stays empty when the key names only the hive; callers take an empty path to mean the hive
      // itself.
      location->path.clear();
      for (size_t i = 1; i < parts.size(); ++i) {
        if (i > 1) location->path += '\\';
        location->path += parts[i];
      }
      return Status::Ok();
    }
  }
  return Status::InvalidArgument("unknown registry hive in key " + key);
}

std::string HiveFile(const std::string& root, const std::string& hive) {
  return JoinPath(JoinPath(root, "registry"), hive + ".reg");
}

// Only a hive the disk says is not there is empty: a hive whose open, read
// or stat is refused is an error, never an empty hive a change writes back.
Status LoadHive(const std::string& file, RegistryHive* hive) {
  std::string text;
  Status s = ReadFile(file, &text);
  if (s.IsNotFound()) return Status::Ok();  // a hive never written is empty
  if (!s.ok()) return s;
  return hive->Parse(text, file);
}

// Runs `change` on the hive under the hive's lock and writes the result back
// when the change reports that it changed something.
template <typename Change>
Status ModifyHiveOnce(const std::string& root, const std::string& key, Change& change) {
  // A default-constructed Registry has an empty root and is turned away here, before a folder or
  // lock file is made.
  if (root.empty()) return Status::NotFound("no machine root for the registry");
  KeyLocation location;
  Status s = Locate(key, &location);
  if (!s.ok()) return s;
  std::string folder = JoinPath(root, "registry");
  s = MakeDirectories(folder);
  if (!s.ok()) return s;
  std::string file = HiveFile(root, location.hive);
  FileLock lock;
  // Held from before the load until after the write. If two writers loaded first and locked later,
  // the second would write back a hive without the first one's change.
  s = FileLock::Acquire(file + ".lock", &lock);
  if (!s.ok()) return s;
  RegistryHive hive;
  s = LoadHive(file, &hive);  // a damaged hive is reported, never overwritten
  if (!s.ok()) return s;
  bool changed = false;
  s = change(hive, location.path, &changed);
  // The change worked on the copy in memory, so an error drops its edits and the file stays as it
  // was.
  if (!s.ok() || !changed) return s;
  return WriteFileAtomically(file, hive.Serialize());
}

// The same, made again from the hive on disk when the disk refused an open,
// a read, the lock or the write: a passing fault must not decide what the
// machine keeps.
template <typename Change>
Status ModifyHive(const std::string& root, const std::string& key, Change change) {
  Status s;
  TryUpToThreeTimes([&] {
    // `change` is passed by reference and shared by all tries, while the hive it works on is
    // loaded anew for each.
    s = ModifyHiveOnce(root, key, change);
    return s.code() != Status::Code::kIOError;
  });
  return s;
}

// Takes no lock: writers replace the file as a whole, so a reader finds either the old or the new
// hive. A hive file that does not exist loads as an empty hive, and it is then up to `read` to
// report the key as missing.
template <typename Read>
Status ReadHive(const std::string& root, const std::string& key, Read read) {
  if (root.empty()) return Status::NotFound("no machine root for the registry");
  KeyLocation location;
  Status s = Locate(key, &location);
  if (!s.ok()) return s;
  RegistryHive hive;
  s = LoadHive(HiveFile(root, location.hive), &hive);
  if (!s.ok()) return s;
  return read(hive, location.path);
}

Status KeyNotFound(const std::string& key) { return Status::NotFound("registry key not found: " + key); }

}  // namespace

// Like the other factories, sets the type and the one field that type uses. The rest keep their
// defaults, which equality depends on.
RegValue RegValue::String(std::string text) {
  RegValue v;
  v.type = RegType::kSz;
  v.text = std::move(text);
  return v;
}
RegValue RegValue::ExpandString(std::string text) {
  RegValue v = String(std::move(text));
  v.type = RegType::kExpandSz;
  return v;
}
RegValue RegValue::Dword(uint32_t value) {
  RegValue v;
  v.type = RegType::kDword;
  v.number = value;
  return v;
}
RegValue RegValue::Qword(uint64_t value) {
  RegValue v;
  v.type = RegType::kQword;
  v.number = value;
  return v;
}
RegValue RegValue::MultiString(std::vector<std::string> strings) {
  RegValue v;
  v.type = RegType::kMultiSz;
  v.strings = std::move(strings);
  return v;
}
RegValue RegValue::Binary(std::string bytes) {
  RegValue v;
  v.type = RegType::kBinary;
  v.bytes = std::move(bytes);
  return v;
}
// Fields the type does not use count as well: a kSz value with a leftover `number` of 5 differs
// from String() of the same text. Text is compared with regard to case, unlike names.
bool RegValue::operator==(const RegValue& o) const {
  return type == o.type && text == o.text && strings == o.strings && number == o.number && bytes == o.bytes;
}

std::string FormatRegTree(const RegTree& tree) { return RegistryHive::SerializeKeys(tree); }

Status ParseRegTree(const std::string& text, RegTree* tree) {
  return RegistryHive::ParseKeys(text, "saved registry key", tree);
}

bool IsRegTreeText(const std::string& text) {
  // The line break belongs to the test, so a first line that only begins with the header does not
  // pass. A text shorter than the header compares unequal.
  const std::string header = std::string(RegistryHive::Header()) + "\n";
  return text.compare(0, header.size(), header) == 0;
}

Registry::Registry(std::string machine_root) : root_(std::move(machine_root)) {}

Status Registry::OpenDefault(Registry* registry) {
  std::string root;
  Status s = GetMachineRoot(&root);
  if (!s.ok()) return s;
  *registry = Registry(root);
  return Status::Ok();
}

Status Registry::CreateKey(const std::string& key) {
  // Existence is looked up before the key is made; creating a key that is already there reports no
  // change and leaves the file unwritten.
  return ModifyHive(root_, key, [](RegistryHive& hive, const std::string& path, bool* changed) {
    *changed = hive.FindKey(path) == nullptr;
    hive.CreateKey(path);
    return Status::Ok();
  });
}

bool Registry::KeyExists(const std::string& key) const { return CheckKey(key).ok(); }

Status Registry::CheckKey(const std::string& key) const {
  return ReadHive(root_, key, [&](const RegistryHive& hive, const std::string& path) {
    return hive.FindKey(path) ? Status::Ok() : KeyNotFound(key);
  });
}

Status Registry::GetValue(const std::string& key, const std::string& name, RegValue* value) const {
  return ReadHive(root_, key, [&](const RegistryHive& hive, const std::string& path) {
    const RegistryHive::Key* found = hive.FindKey(path);
    if (found == nullptr) return KeyNotFound(key);
    // The cast only serves FindValue's parameter type; nothing is modified. The data is copied out
    // because the hive ends with this call.
    auto* entry = RegistryHive::FindValue(const_cast<RegistryHive::Key*>(found), name);
    if (entry == nullptr) return Status::NotFound("registry value not found: " + key + "\\" + name);
    *value = entry->data;
    return Status::Ok();
  });
}

Status Registry::SetValue(const std::string& key, const std::string& name, const RegValue& value) {
  // `number` is 64 bits wide for every type: 0xffffffff passes, 0x100000000 is refused before the
  // hive is touched.
  if (value.type == RegType::kDword && value.number > 0xffffffffull) {
    return Status::InvalidArgument("REG_DWORD value out of range for " + name);
  }
  return ModifyHive(root_, key, [&](RegistryHive& hive, const std::string& path, bool* changed) {
    RegistryHive::Key* node = hive.CreateKey(path);
    if (RegistryHive::Value* existing = RegistryHive::FindValue(node, name)) {
      // Only the data is replaced, so the value keeps its first spelling and its place; a new name
      // goes to the end, which keeps the values in creation order.
      existing->data = value;
    } else {
      node->values.push_back(RegistryHive::Value{name, value});
    }
    *changed = true;
    return Status::Ok();
  });
}

Status Registry::DeleteValue(const std::string& key, const std::string& name) {
  return ModifyHive(root_, key, [&](RegistryHive& hive, const std::string& path, bool* changed) {
    RegistryHive::Key* node = hive.FindKey(path);
    if (node == nullptr) return KeyNotFound(key);
    std::string wanted = AsciiLower(name);
    for (auto it = node->values.begin(); it != node->values.end(); ++it) {
      if (AsciiLower(it->name) == wanted) {
        node->values.erase(it);
        *changed = true;
        // Returns at once, as the erase has made `it` invalid for another step of the loop.
        return Status::Ok();
      }
    }
    return Status::NotFound("registry value not found: " + key + "\\" + name);
  });
}

Status Registry::DeleteKey(const std::string& key) {
  return ModifyHive(root_, key, [&](RegistryHive& hive, const std::string& path, bool* changed) {
    // A key such as "HKLM" or "HKLM\\" has an empty path.
    if (path.empty()) return Status::InvalidArgument("a hive cannot be deleted: " + key);
    *changed = hive.DeleteKey(path);
    return *changed ? Status::Ok() : KeyNotFound(key);
  });
}

Status Registry::ListSubkeys(const std::string& key, std::vector<std::string>* names) const {
  return ReadHive(root_, key, [&](const RegistryHive& hive, const std::string& path) {
    // The hive itself is listed without a lookup, so "HKLM" is never reported as missing here.
    if (!path.empty() && hive.FindKey(path) == nullptr) return KeyNotFound(key);
    *names = hive.Subkeys(path);
    return Status::Ok();
  });
}

Status Registry::ListValues(const std::string& key, std::vector<std::string>* names) const {
  return ReadHive(root_, key, [&](const RegistryHive& hive, const std::string& path) {
    const RegistryHive::Key* found = hive.FindKey(path);
    if (found == nullptr) return KeyNotFound(key);
    // Cleared only once the key is found; after an error the caller's list is unchanged.
    names->clear();
    for (const auto& value : found->values) names->push_back(value.name);
    return Status::Ok();
  });
}

Status Registry::ReadTree(const std::string& key, RegTree* tree) const {
  return ReadHive(root_, key, [&](const RegistryHive& hive, const std::string& path) {
    if (hive.FindKey(path) == nullptr) return KeyNotFound(key);
    // Lowering ASCII letters keeps the length, so positions found in the lowered path also fit the
    // original spelling that is cut below.
    const std::string wanted = AsciiLower(path);
    tree->clear();
    for (const RegistryHive::Key& node : hive.keys()) {
      const std::string lower = AsciiLower(node.path);
      if (lower == wanted) {
        tree->push_back(RegTreeKey{std::string(), node.values});
      } else if (wanted.empty() && !lower.empty()) {
        // Seen from the hive itself every stored path is already relative, so the key is copied as
        // it is.
        tree->push_back(node);
      } else if (!wanted.empty() && lower.size() > wanted.size() && lower.compare(0, wanted.size(), wanted) == 0 &&
                 lower[wanted.size()] == '\\') {
        // The backslash test keeps out siblings that share the prefix. With "a\\b" wanted, "a\\bc"
        // has 'c' where the separator must be, while "a\\b\\c" passes and is stored as "c".
        tree->push_back(RegTreeKey{node.path.substr(wanted.size() + 1), node.values});
      }
    }
    return Status::Ok();
  });
}

Status Registry::WriteTree(const std::string& key, const RegTree& tree) {
  // The whole tree is checked before the hive is locked, so one bad number refuses all of it.
  for (const RegTreeKey& node : tree) {
    for (const RegNamedValue& value : node.values) {
      if (value.data.type == RegType::kDword && value.data.number > 0xffffffffull) {
        return Status::InvalidArgument("REG_DWORD value out of range for " + value.name);
      }
    }
  }
  return ModifyHive(root_, key, [&](RegistryHive& hive, const std::string& path, bool* changed) {
    // Makes the key even when the tree is empty or has no entry for the key itself.
    hive.CreateKey(path);
    for (const RegTreeKey& node : tree) {
      // Under path "A", node "B" becomes "A\\B" and node "" becomes "A"; under the hive itself,
      // "B" stays "B" with no leading backslash.
      const std::string full = node.path.empty() ? path : path.empty() ? node.path : path + "\\" + node.path;
      // (Each lookup after CreateKey: creating a key may move the others.)
      RegistryHive::Key* target = hive.CreateKey(full);
      for (const RegNamedValue& value : node.values) {
        // Looked up again for each value, so a name that occurs twice in a node ends as one value
        // with the later data.
        if (RegistryHive::Value* existing = RegistryHive::FindValue(target, value.name)) {
          existing->data = value.data;
        } else {
          target->values.push_back(value);
        }
      }
    }
    *changed = true;
    return Status::Ok();
  });
}

}  // namespace platform
