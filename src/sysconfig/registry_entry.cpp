#include "sysconfig/registry_entry.h"

#include <wx/base64.h>

#include <cstdio>
#include <sstream>
#include <vector>

#include "platform/expand_path.h"
#include "platform/numbers.h"
#include "platform/text.h"
#include "sysconfig/config_row.h"
#include "sysconfig/tables.h"

namespace sysconfig {
namespace {

using platform::RegType;
using platform::RegValue;

const char* TypeName(uint32_t type) {
  static const char* const kNames[] = {"none",         "reg_sz",        "reg_expanded_sz", "reg_binary",
                                       "reg_dword",    "reg_qword",     "link",            "reg_multi_sz",
                                       "reg_res_list", "reg_full_res_desc", "reg_res_req_list"};
  return type < sizeof kNames / sizeof kNames[0] ? kNames[type] : "";
}

std::string Base64(const std::string& bytes) { return wxBase64Encode(bytes.data(), bytes.size()).ToStdString(); }

bool FromBase64(const std::string& text, std::string* bytes) {
  wxMemoryBuffer buffer = wxBase64Decode(text.data(), text.size(), wxBase64DecodeMode_Strict);
  if (buffer.IsEmpty() && !text.empty()) return false;
  bytes->assign(static_cast<const char*>(buffer.GetData()), buffer.GetDataLen());
  return true;
}

// The value's data as the entry saves it.
std::string DataText(const RegValue& v) {
  switch (v.type) {
    case RegType::kDword: return platform::FormatInt(static_cast<int32_t>(v.number));
    case RegType::kBinary: return Base64(v.bytes);
    case RegType::kExpandSz: return platform::ExpandPath(v.text);
    case RegType::kMultiSz: {
      std::string joined;
      for (const std::string& s : v.strings) joined += (joined.empty() ? "" : ",") + s;
      return joined;
    }
    case RegType::kQword: return platform::FormatInt(static_cast<long long>(v.number));
    default: return v.text;
  }
}

bool IsDecimal32(const std::string& text) {
  size_t i = !text.empty() && text[0] == '-' ? 1 : 0;
  if (i == text.size() || text.size() > 11 || text.find_first_not_of("0123456789", i) != std::string::npos) {
    return false;
  }
  const long long n = platform::ParseLeadingInt64(text);
  return n >= -2147483648LL && n <= 4294967295LL;
}

std::vector<std::string> SplitCommas(const std::string& text) {
  std::vector<std::string> parts;
  std::stringstream in(text);
  std::string part;
  while (std::getline(in, part, ',')) parts.push_back(platform::Trim(part));
  return parts;
}

bool IsKnownRoot(const std::string& hkey) {
  for (const char* root : {"HKEY_LOCAL_MACHINE", "HKLM", "HKEY_CURRENT_USER", "HKCU", "HKEY_CLASSES_ROOT", "HKCR",
                           "HKEY_USERS", "HKU", "HKEY_CURRENT_CONFIG", "HKCC"}) {
    if (hkey == root) return true;
  }
  return false;
}

void DumpInto(const platform::Registry& registry, const std::string& key, std::string* out) {
  *out += "REGKEY$" + key + "\n";
  std::vector<std::string> subkeys, values;
  registry.ListSubkeys(key, &subkeys);
  registry.ListValues(key, &values);
  auto dump_values = [&] {
    for (const std::string& name : values) {
      RegValue v;
      if (!registry.GetValue(key, name, &v).ok()) continue;
      *out += "VALUENAME$" + key + "$" + (name.empty() ? "(Default)" : name) + "=" +
              TypeName(static_cast<uint32_t>(v.type)) + ":" + DataText(v) + "\n";
    }
  };
  if (!subkeys.empty()) DumpInto(registry, key + "\\" + subkeys[0], out);
  dump_values();
  for (size_t i = 1; i < subkeys.size(); ++i) DumpInto(registry, key + "\\" + subkeys[i], out);
}

}  // namespace

void SystemConfigItemWindowsRegistry::SetField(const std::string& column, const std::string& value) {
  using Entry = SystemConfigItemWindowsRegistry;
  static const ConfigColumn<Entry> kColumns[] = {
      {"sysconfig_id", &Entry::sysconfig_id_},
      {"sysconfig_name", &Entry::sysconfig_name_},
      {"is_regkey", &Entry::is_regkey_},
      {"hkey", &Entry::hkey_},
      {"key_name", &Entry::key_name_},
      {"value_name", &Entry::value_name_},
      {"new_value", &Entry::new_value_},
      {"value_type", &Entry::value_type_},
      {"operation", &Entry::operation_},
      {"orig_value", &Entry::orig_value_},
      {"orig_status", &Entry::orig_status_},
  };
  ReadConfigColumn(kColumns, column, value, this);
}

bool SystemConfigItemWindowsRegistry::TypeMatches(RegType type) const {
  if (value_type_ == "REG_DWORD") return type == RegType::kDword;
  if (value_type_ == "REG_BINARY") return type == RegType::kBinary;
  if (value_type_ == "REG_EXPAND_SZ") return type == RegType::kExpandSz;
  return type == RegType::kSz;
}

std::string SystemConfigItemWindowsRegistry::DumpKey(const platform::Registry& registry, const std::string& key) {
  std::string out;
  DumpInto(registry, platform::Trim(key), &out);
  return out;
}

bool SystemConfigItemWindowsRegistry::LoadDump(platform::Registry* registry, const std::string& dump) {
  std::vector<std::string> keys;
  std::istringstream in(dump);
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind("REGKEY$", 0) == 0) {
      keys.push_back(line.substr(7));
      if (!registry->CreateKey(keys.back()).ok()) return false;
      continue;
    }
    if (line.rfind("VALUENAME$", 0) != 0) return false;
    // The longest key already seen that the line continues with "$".
    const std::string rest = line.substr(10);
    std::string key;
    for (const std::string& k : keys) {
      if (k.size() > key.size() && rest.compare(0, k.size(), k) == 0 && rest.size() > k.size() && rest[k.size()] == '$') {
        key = k;
      }
    }
    if (key.empty()) return false;
    const std::string tail = rest.substr(key.size() + 1);
    size_t eq = std::string::npos;
    std::string type_name;
    for (const char* t : {"reg_sz", "reg_expanded_sz", "reg_binary", "reg_dword", "reg_qword", "reg_multi_sz"}) {
      const size_t at = tail.find(std::string("=") + t + ":");
      if (at != std::string::npos && (eq == std::string::npos || at < eq)) {
        eq = at;
        type_name = t;
      }
    }
    if (eq == std::string::npos) return false;
    std::string name = tail.substr(0, eq);
    if (name == "(Default)") name.clear();
    const std::string data = tail.substr(eq + type_name.size() + 2);
    RegValue v;
    if (type_name == "reg_dword") {
      v = RegValue::Dword(static_cast<uint32_t>(platform::ParseLeadingInt64(data)));
    } else if (type_name == "reg_binary") {
      std::string bytes;
      if (!FromBase64(data, &bytes)) return false;
      v = RegValue::Binary(bytes);
    } else if (type_name == "reg_qword") {
      v = RegValue::Qword(static_cast<uint64_t>(platform::ParseLeadingInt64(data)));
    } else if (type_name == "reg_multi_sz") {
      v = RegValue::MultiString(SplitCommas(data));
    } else if (type_name == "reg_expanded_sz") {
      v = RegValue::ExpandString(data);
    } else {
      v = RegValue::String(data);
    }
    if (!registry->SetValue(key, name, v).ok()) return false;
  }
  return true;
}

bool SystemConfigItemWindowsRegistry::BuildBinary(const std::string& new_value, const std::string* present,
                                                  std::string* bytes) {
  std::vector<std::string> tokens = SplitCommas(new_value);
  if (tokens.empty()) return false;
  if (tokens[0] == "DWORDS") {
    bytes->clear();
    for (size_t i = 1; i < tokens.size(); ++i) {
      if (!IsDecimal32(tokens[i])) return false;
      const uint32_t n = static_cast<uint32_t>(platform::ParseLeadingInt64(tokens[i]));
      for (int b = 0; b < 4; ++b) *bytes += static_cast<char>((n >> (8 * b)) & 0xff);
    }
    return true;
  }
  if (tokens[0] != "BYTES") return false;
  *bytes = present != nullptr ? *present : std::string(tokens.size() - 1, '\0');
  for (size_t i = 1; i < tokens.size(); ++i) {
    const size_t colon = tokens[i].find(':');
    if (colon == std::string::npos) return false;
    const std::string index_text = tokens[i].substr(0, colon);
    const std::string hex = tokens[i].substr(colon + 1);
    if (index_text.empty() || index_text.find_first_not_of("0123456789") != std::string::npos || hex.empty() ||
        hex.size() > 8 || hex.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos) {
      return false;
    }
    const long long index = platform::ParseLeadingInt64(index_text);
    if (index >= static_cast<long long>(bytes->size())) return false;
    (*bytes)[static_cast<size_t>(index)] = static_cast<char>(std::stoul(hex, nullptr, 16) & 0xff);
  }
  return true;
}

int SystemConfigItemWindowsRegistry::Store() {
  const int rc =
      IsValueEntry()
          ? Sysconfig::SaveRegistryOriginal(sysconfig_id_, hkey_, key_name_, value_name_, orig_value_, orig_status_)
          : Sysconfig::SaveRegistryKeyOriginal(sysconfig_id_, hkey_, key_name_, orig_value_, orig_status_);
  return rc == 0 ? 0 : 1;
}

int SystemConfigItemWindowsRegistry::Save() {
  if (!orig_status_.empty()) {
    std::printf("Registry %s already saved (%s)\n", FullKey().c_str(), orig_status_.c_str());
    return 0;
  }
  platform::Registry registry;
  if (!platform::Registry::OpenDefault(&registry).ok()) return 1;
  // A template that Set could not apply fails here, before anything changes.
  if (!IsKnownRoot(hkey_)) {
    std::printf("Registry entry names no registry root: '%s'\n", hkey_.c_str());
    return 1;
  }
  if (IsValueEntry() && operation_ == "add_modify") {
    if (value_type_ == "REG_DWORD" && !IsDecimal32(new_value_)) {
      std::printf("Registry %s\\%s: '%s' is no DWORD\n", FullKey().c_str(), value_name_.c_str(), new_value_.c_str());
      return 1;
    }
  }
  const std::string key = FullKey();
  std::string status = "exist", value;
  if (!registry.KeyExists(key)) {
    status = "not_exist";
  } else if (!IsValueEntry()) {
    if (operation_ == "delete") value = DumpKey(registry, key);
  } else {
    RegValue v;
    platform::Status s = registry.GetValue(key, value_name_, &v);
    if (s.IsNotFound()) {
      status = "not_exist";
    } else if (!s.ok()) {
      return 1;
    } else if (!TypeMatches(v.type)) {
      std::printf("Registry %s\\%s holds a %s, not a %s\n", key.c_str(), value_name_.c_str(),
                  TypeName(static_cast<uint32_t>(v.type)), value_type_.c_str());
      return 1;
    } else {
      value = v.type == RegType::kExpandSz ? v.text : DataText(v);
    }
  }
  if (IsValueEntry() && operation_ == "add_modify" && value_type_ == "REG_BINARY") {
    std::string present_bytes, built;
    FromBase64(value, &present_bytes);
    if (!BuildBinary(new_value_, status == "exist" ? &present_bytes : nullptr, &built)) {
      std::printf("Registry %s\\%s: binary form '%s' does not fit\n", key.c_str(), value_name_.c_str(),
                  new_value_.c_str());
      return 1;
    }
  }
  orig_status_ = status;
  orig_value_ = value;
  return Store();
}

int SystemConfigItemWindowsRegistry::Set() {
  platform::Registry registry;
  if (!platform::Registry::OpenDefault(&registry).ok()) return 1;
  const std::string key = FullKey();
  if (!IsValueEntry()) {
    if (operation_ == "delete") return !registry.KeyExists(key) || registry.DeleteKey(key).ok() ? 0 : 1;
    if (operation_ == "add_modify") return registry.CreateKey(key).ok() ? 0 : 1;
    return 0;
  }
  if (operation_ == "delete") {
    if (!registry.KeyExists(key)) return 1;
    platform::Status s = registry.DeleteValue(key, value_name_);
    return s.ok() || s.IsNotFound() ? 0 : 1;
  }
  if (operation_ != "add_modify") return 0;
  if (!registry.KeyExists(key)) return 1;  // a missing key is not created
  RegValue v;
  if (value_type_ == "REG_DWORD") {
    if (!IsDecimal32(new_value_)) return 1;
    v = RegValue::Dword(static_cast<uint32_t>(platform::ParseLeadingInt64(new_value_)));
  } else if (value_type_ == "REG_BINARY") {
    RegValue present;
    const bool has = registry.GetValue(key, value_name_, &present).ok() && present.type == RegType::kBinary;
    std::string bytes;
    if (!BuildBinary(new_value_, has ? &present.bytes : nullptr, &bytes)) return 1;
    v = RegValue::Binary(bytes);
  } else if (value_type_ == "REG_EXPAND_SZ") {
    v = RegValue::ExpandString(new_value_);
  } else {
    v = RegValue::String(new_value_);
  }
  return registry.SetValue(key, value_name_, v).ok() ? 0 : 1;
}

int SystemConfigItemWindowsRegistry::Restore() {
  if (orig_status_.empty()) {
    std::printf("Registry %s was never saved; nothing to restore\n", FullKey().c_str());
    return 0;
  }
  platform::Registry registry;
  if (!platform::Registry::OpenDefault(&registry).ok()) return 1;
  const std::string key = FullKey();
  if (!IsValueEntry()) {
    if (orig_status_ == "not_exist") return !registry.KeyExists(key) || registry.DeleteKey(key).ok() ? 0 : 1;
    if (!orig_value_.empty() && !registry.KeyExists(key)) return LoadDump(&registry, orig_value_) ? 0 : 1;
    return registry.CreateKey(key).ok() ? 0 : 1;
  }
  if (orig_status_ == "not_exist") {
    if (!registry.KeyExists(key)) return 0;
    platform::Status s = registry.DeleteValue(key, value_name_);
    return s.ok() || s.IsNotFound() ? 0 : 1;
  }
  if (!registry.KeyExists(key)) return 1;
  RegValue v;
  if (value_type_ == "REG_DWORD") {
    v = RegValue::Dword(static_cast<uint32_t>(platform::ParseLeadingInt64(orig_value_)));
  } else if (value_type_ == "REG_BINARY") {
    std::string bytes;
    if (!FromBase64(orig_value_, &bytes)) return 1;
    v = RegValue::Binary(bytes);
  } else if (value_type_ == "REG_EXPAND_SZ") {
    v = RegValue::ExpandString(orig_value_);
  } else {
    v = RegValue::String(orig_value_);
  }
  return registry.SetValue(key, value_name_, v).ok() ? 0 : 1;
}

}  // namespace sysconfig
