/*
 * Saves, changes and restores one registry key or one registry value. Columns of the entry's row
 * arrive through SetField; Save then checks that the change can be made and undone, records what
 * the machine holds and stores it, Set makes the change, and Restore undoes it. Save has to come
 * before Set, because neither Set nor Restore reads the original state again. The link between
 * them is orig_status_ (empty until saved, then "exist" or "not_exist") and orig_value_, the old
 * data as text. The helpers convert that text to typed data and back, and check a deleted key's
 * tree after it is rewritten.
 */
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

// Serves the message Save prints about a value of the wrong type. The table ends at index 10, so
// type 4 gives "reg_dword" while 11 and above give an empty text instead of reading past the end.
const char* TypeName(uint32_t type) {
  static const char* const kNames[] = {"none",         "reg_sz",        "reg_expanded_sz", "reg_binary",
                                       "reg_dword",    "reg_qword",     "link",            "reg_multi_sz",
                                       "reg_res_list", "reg_full_res_desc", "reg_res_req_list"};
  return type < sizeof kNames / sizeof kNames[0] ? kNames[type] : "";
}

std::string Base64(const std::string& bytes) { return wxBase64Encode(bytes.data(), bytes.size()).ToStdString(); }

// Strict decoding yields an empty buffer for malformed text, but also for empty text, which is
// valid and means zero bytes. The input's own emptiness tells the two apart. On failure `bytes`
// keeps what it held.
bool FromBase64(const std::string& text, std::string* bytes) {
  wxMemoryBuffer buffer = wxBase64Decode(text.data(), text.size(), wxBase64DecodeMode_Strict);
  if (buffer.IsEmpty() && !text.empty()) return false;
  bytes->assign(static_cast<const char*>(buffer.GetData()), buffer.GetDataLen());
  return true;
}

// The data of a value entry's value as the entry saves it.
std::string DataText(const RegValue& v) {
  switch (v.type) {
    // Written as signed, so 4294967295 is saved as "-1". Restore parses that as 64 bits and casts
    // to uint32_t, which gives the same 32 bits back.
    case RegType::kDword: return platform::FormatInt(static_cast<int32_t>(v.number));
    case RegType::kBinary: return Base64(v.bytes);
    default: return v.text;
  }
}

// Accepts the signed and the unsigned spelling of a DWORD: "-1" and "4294967295" both pass and end
// up as the same bits once cast to uint32_t. Signs other than a leading minus, spaces and hex
// fail.
bool IsDecimal32(const std::string& text) {
  size_t i = !text.empty() && text[0] == '-' ? 1 : 0;
  // An empty text or a lone "-" has no digits left at i and is refused. Eleven characters is the
  // length of "-2147483648", the longest valid text, so the parse below never meets a number too
  // large for 64 bits.
  if (i == text.size() || text.size() > 11 || text.find_first_not_of("0123456789", i) != std::string::npos) {
    return false;
  }
  const long long n = platform::ParseLeadingInt64(text);
  return n >= -2147483648LL && n <= 4294967295LL;
}

// Each part is trimmed, so "BYTES, 3:ff" reads like "BYTES,3:ff". An empty text gives no parts, a
// comma at the very end adds no empty part, and two commas in a row do give one, which BuildBinary
// then refuses.
std::vector<std::string> SplitCommas(const std::string& text) {
  std::vector<std::string> parts;
  std::stringstream in(text);
  std::string part;
  while (std::getline(in, part, ',')) parts.push_back(platform::Trim(part));
  return parts;
}

// The comparison is exact, so "hklm" is not a known root. Save asks this before it reads the
// registry.
bool IsKnownRoot(const std::string& hkey) {
  for (const char* root : {"HKEY_LOCAL_MACHINE", "HKLM", "HKEY_CURRENT_USER", "HKCU", "HKEY_CLASSES_ROOT", "HKCR",
                           "HKEY_USERS", "HKU", "HKEY_CURRENT_CONFIG", "HKCC"}) {
    if (hkey == root) return true;
  }
  return false;
}

// A whole decimal number that fits 64 bits, signed or not.
bool IsDecimal64(const std::string& text) {
  const size_t start = !text.empty() && text[0] == '-' ? 1 : 0;
  return start < text.size() && text.size() - start <= 20 &&
         text.find_first_not_of("0123456789", start) == std::string::npos;
}

// One value line of the earlier line form, before its data is converted.
struct LineValue {
  size_t key;  // index of its key line
  std::string name, type_name, data;
};

// Reads "VALUENAME$<key>$<name>=<type>:<data>" when <key> is one of `keys`
// (the longest that fits) and <type> a type name that form used. The
// earlier writer gave a 64-bit value (type 11) the empty type name.
bool ReadValueLine(const std::string& line, const std::vector<std::string>& keys, LineValue* value) {
  // Every path that returns false leaves *value untouched, and ReadLineDump then treats the line
  // as a possible continuation of the text before it.
  if (line.rfind("VALUENAME$", 0) != 0) return false;
  const std::string rest = line.substr(10);
  // keys.size() stands for "no key fits yet", as it is never a valid index.
  size_t best = keys.size();
  for (size_t i = 0; i < keys.size(); ++i) {
    const std::string& k = keys[i];
    // Key names may themselves hold a "$", so the first one cannot be taken as the separator. With
    // the keys "A" and "A$B", the rest "A$B$n=reg_sz:x" fits both; the longer one wins and the
    // value's name is "n", not "B$n".
    if (rest.size() > k.size() && rest.compare(0, k.size(), k) == 0 && rest[k.size()] == '$' &&
        (best == keys.size() || k.size() > keys[best].size())) {
      best = i;
    }
  }
  if (best == keys.size()) return false;
  const std::string tail = rest.substr(keys[best].size() + 1);
  size_t eq = std::string::npos;
  std::string type_name;
  for (const char* t : {"reg_sz", "reg_expanded_sz", "reg_binary", "reg_dword", "reg_qword", "reg_multi_sz", ""}) {
    // The marker nearest the start wins, whichever type it names. A name may hold "=", as in
    // "a=b=reg_sz:x" (name "a=b"), and data may hold a marker of its own, as in
    // "n=reg_sz:a=reg_dword:1" (data "a=reg_dword:1"). The empty type name looks for "=:".
    const size_t at = tail.find(std::string("=") + t + ":");
    if (at != std::string::npos && (eq == std::string::npos || at < eq)) {
      eq = at;
      type_name = t;
    }
  }
  if (eq == std::string::npos) return false;
  value->key = best;
  value->name = tail.substr(0, eq);
  // The unnamed default value of a key has an empty name in the registry; "(Default)" is only how
  // it is displayed.
  if (value->name == "(Default)") value->name.clear();
  value->type_name = type_name;
  // The 2 covers the "=" and the ":" around the type name. In "n=reg_sz:x" eq is 1, so the data
  // starts at 1 + 6 + 2 = 9.
  value->data = tail.substr(eq + type_name.size() + 2);
  return true;
}

// The typed value of a line-form value; false when its data does not fit.
bool ConvertLineValue(const LineValue& line, RegValue* v) {
  const std::string& t = line.type_name;
  if (t == "reg_dword") {
    if (!IsDecimal32(line.data)) return false;
    *v = RegValue::Dword(static_cast<uint32_t>(platform::ParseLeadingInt64(line.data)));
  } else if (t == "reg_qword" || t.empty()) {
    if (!IsDecimal64(line.data)) return false;
    *v = RegValue::Qword(static_cast<uint64_t>(platform::ParseLeadingInt64(line.data)));
  } else if (t == "reg_binary") {
    std::string bytes;
    // Malformed base64 rejects the value, so that no shortened data is written in its place.
    if (!FromBase64(line.data, &bytes)) return false;
    *v = RegValue::Binary(bytes);
  } else if (t == "reg_multi_sz") {
    // Items were joined with ","; an item that held one comes back split.
    std::vector<std::string> items;
    // The loop is skipped for empty data, which gives a list without items, and otherwise ends at
    // the break after the last item. "a,b" gives two items and "a," gives "a" and an empty one.
    // For the last item the count is huge, and substr cuts it at the end of the text.
    for (size_t start = 0; !line.data.empty();) {
      const size_t comma = line.data.find(',', start);
      items.push_back(line.data.substr(start, comma - start));
      if (comma == std::string::npos) break;
      start = comma + 1;
    }
    *v = RegValue::MultiString(items);
  } else if (t == "reg_expanded_sz") {
    *v = RegValue::ExpandString(line.data);
  } else {
    *v = RegValue::String(line.data);
  }
  return true;
}

// The line form of earlier versions as a tree below its first key. A line
// that starts neither a key nor a value continues the text of the value
// before it (that form wrote line breaks of texts as they were). False when
// something could not be read; the rest is in the tree all the same.
bool ReadLineDump(const std::string& dump, platform::RegTree* tree) {
  // Values are collected first and converted only after the last line, because a later line may
  // still add to a value's text.
  std::vector<std::string> keys;
  std::vector<LineValue> values;
  bool complete = true;
  bool text_before = false;
  std::istringstream in(dump);
  std::string line;
  while (std::getline(in, line)) {
    LineValue value;
    if (line.rfind("REGKEY$", 0) == 0) {
      keys.push_back(line.substr(7));
      text_before = false;
    } else if (ReadValueLine(line, keys, &value)) {
      values.push_back(value);
      const std::string& t = value.type_name;
      // Only text types can run over several lines. A stray line after a number or binary value,
      // or straight after a key line, belongs to nothing and makes the result incomplete.
      text_before = t == "reg_sz" || t == "reg_expanded_sz" || t == "reg_multi_sz";
    } else if (text_before) {
      // getline removed the line break, so it is put back here. text_before is set only after a
      // value has been pushed, so back() has an element.
      values.back().data += "\n" + line;
    } else {
      complete = false;
    }
  }
  tree->clear();
  // Without a key line there is no base to place values under. The tree stays empty, which
  // LoadDump takes as nothing to write.
  if (keys.empty()) return false;
  const std::string& base = keys[0];
  // Maps each key line to its node in the tree. The start value keys.size() is no valid node and
  // marks a key that was left out.
  std::vector<size_t> node_of_key(keys.size(), keys.size());
  for (size_t i = 0; i < keys.size(); ++i) {
    std::string path;
    // Paths are relative to the first key, which gets the empty path. The backslash test below
    // keeps siblings out: with the base "HKLM\A", "HKLM\A\B" becomes "B", while "HKLM\AB" is not
    // below it.
    if (platform::EqualsIgnoringAsciiCase(keys[i], base)) {
      path.clear();
    } else if (keys[i].size() > base.size() + 1 && keys[i][base.size()] == '\\' &&
               platform::EqualsIgnoringAsciiCase(keys[i].substr(0, base.size()), base)) {
      path = keys[i].substr(base.size() + 1);
    } else {
      complete = false;  // not below the saved key
      continue;
    }
    node_of_key[i] = tree->size();
    tree->push_back(platform::RegTreeKey{path, {}});
  }
  for (const LineValue& line_value : values) {
    RegValue v;
    // A value under a left-out key, or with data that does not convert, is dropped alone. The loop
    // goes on so that the remaining values still come back.
    if (node_of_key[line_value.key] == keys.size() || !ConvertLineValue(line_value, &v)) {
      complete = false;
      continue;
    }
    (*tree)[node_of_key[line_value.key]].values.push_back(platform::RegNamedValue{line_value.name, v});
  }
  return complete;
}

// Whether the machine's tree holds every key and value of the saved one
// (names compare without regard to case, data exactly).
bool TreeHolds(const platform::RegTree& machine, const platform::RegTree& saved) {
  // The check runs one way: keys and values that only the machine has are accepted. An empty saved
  // tree would pass at once, which is why LoadDump refuses one beforehand.
  for (const platform::RegTreeKey& node : saved) {
    const platform::RegTreeKey* found = nullptr;
    for (const platform::RegTreeKey& m : machine) {
      if (platform::EqualsIgnoringAsciiCase(m.path, node.path)) found = &m;
    }
    if (found == nullptr) return false;
    for (const platform::RegNamedValue& value : node.values) {
      bool same = false;
      for (const platform::RegNamedValue& m : found->values) {
        if (platform::EqualsIgnoringAsciiCase(m.name, value.name)) same = m.data == value.data;
      }
      if (!same) return false;
    }
  }
  return true;
}

}  // namespace

// The orig_ columns are read like the others. An entry loaded from a row that already holds its
// original therefore counts as saved: Save leaves it alone and Restore can run without a Save in
// the same process.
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

// A value_type_ other than the three named counts as a plain string, the same fallback Set and
// Restore use. A new type has to be added in all three places, or Restore would write the data
// back as another type.
bool SystemConfigItemWindowsRegistry::TypeMatches(RegType type) const {
  if (value_type_ == "REG_DWORD") return type == RegType::kDword;
  if (value_type_ == "REG_BINARY") return type == RegType::kBinary;
  if (value_type_ == "REG_EXPAND_SZ") return type == RegType::kExpandSz;
  return type == RegType::kSz;
}

// `dump` is assigned only when the whole read succeeded, so a failed read never leaves a partial
// dump to be stored as the original.
platform::Status SystemConfigItemWindowsRegistry::DumpKey(const platform::Registry& registry, const std::string& key,
                                                         std::string* dump) {
  platform::RegTree tree;
  platform::Status s = registry.ReadTree(platform::Trim(key), &tree);
  if (s.ok()) *dump = platform::FormatRegTree(tree);
  return s;
}

bool SystemConfigItemWindowsRegistry::LoadDump(platform::Registry* registry, const std::string& key,
                                               const std::string& dump) {
  platform::RegTree tree;
  const bool complete =
      platform::IsRegTreeText(dump) ? platform::ParseRegTree(dump, &tree).ok() : ReadLineDump(dump, &tree);
  // Nothing readable means nothing is written; the registry stays as it is and the restore fails.
  if (tree.empty()) return false;
  platform::Status s = registry->WriteTree(key, tree);
  if (!s.ok()) {
    std::printf("Registry %s: the saved key cannot be written back: %s\n", key.c_str(), s.ToString().c_str());
    return false;
  }
  platform::RegTree now;
  // The write's own status is not enough to report success. The key is read again and compared, so
  // data that did not arrive is noticed.
  if (!registry->ReadTree(key, &now).ok() || !TreeHolds(now, tree)) {
    std::printf("Registry %s does not hold the saved key after writing it back\n", key.c_str());
    return false;
  }
  // What could be read is already in the registry at this point. The false result still makes
  // Restore return 1, so the caller learns that the key is not complete.
  if (!complete) std::printf("Registry %s: part of the saved key could not be read back\n", key.c_str());
  return complete;
}

// Save calls this as a trial and throws the bytes away; Set calls it again for the real write. On
// false `bytes` may be partly changed, so callers must not use it then.
bool SystemConfigItemWindowsRegistry::BuildBinary(const std::string& new_value, const std::string* present,
                                                  std::string* bytes) {
  std::vector<std::string> tokens = SplitCommas(new_value);
  if (tokens.empty()) return false;
  // Builds the data from scratch and ignores the present bytes. "DWORDS,1,258" gives the eight
  // bytes 01 00 00 00 02 01 00 00.
  if (tokens[0] == "DWORDS") {
    bytes->clear();
    for (size_t i = 1; i < tokens.size(); ++i) {
      if (!IsDecimal32(tokens[i])) return false;
      const uint32_t n = static_cast<uint32_t>(platform::ParseLeadingInt64(tokens[i]));
      for (int b = 0; b < 4; ++b) *bytes += static_cast<char>((n >> (8 * b)) & 0xff);
    }
    return true;
  }
  // "BYTES" edits a copy of the present data. Without present data it starts from as many zero
  // bytes as there are pairs, so "BYTES,0:0a,1:ff" gives 0a ff, while "BYTES,2:ff" fails because
  // index 2 lies beyond its single byte.
  if (tokens[0] != "BYTES") return false;
  *bytes = present != nullptr ? *present : std::string(tokens.size() - 1, '\0');
  for (size_t i = 1; i < tokens.size(); ++i) {
    const size_t colon = tokens[i].find(':');
    if (colon == std::string::npos) return false;
    const std::string index_text = tokens[i].substr(0, colon);
    const std::string hex = tokens[i].substr(colon + 1);
    // Eight hex digits fit the unsigned long that stoul returns, and the digit check keeps it from
    // throwing. Only the low byte is stored: "1ff" writes ff.
    if (index_text.empty() || index_text.find_first_not_of("0123456789") != std::string::npos || hex.empty() ||
        hex.size() > 8 || hex.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos) {
      return false;
    }
    const long long index = platform::ParseLeadingInt64(index_text);
    // Data never grows: an index at or past the end fails the whole form.
    if (index >= static_cast<long long>(bytes->size())) return false;
    (*bytes)[static_cast<size_t>(index)] = static_cast<char>(std::stoul(hex, nullptr, 16) & 0xff);
  }
  return true;
}

namespace {

// Deletes the key when it is there: 0 when it is gone, 1 when it could not
// be deleted or its hive cannot be read (it may still be there).
int DeleteKeyIfThere(platform::Registry* registry, const std::string& key) {
  // A key already gone counts as success, so a Set or Restore that is repeated does not fail on
  // its own earlier work.
  const platform::Status seen = registry->CheckKey(key);
  if (seen.IsNotFound()) return 0;
  if (!seen.ok()) return 1;
  return registry->DeleteKey(key).ok() ? 0 : 1;
}

}  // namespace

// Reads orig_value_ and orig_status_, so both must be filled before the call. Any error from the
// database becomes 1.
int SystemConfigItemWindowsRegistry::Store() {
  const int rc =
      IsValueEntry()
          ? Sysconfig::SaveRegistryOriginal(sysconfig_id_, hkey_, key_name_, value_name_, orig_value_, orig_status_)
          : Sysconfig::SaveRegistryKeyOriginal(sysconfig_id_, hkey_, key_name_, orig_value_, orig_status_);
  return rc == 0 ? 0 : 1;
}

int SystemConfigItemWindowsRegistry::Save() {
  // A second save must not read the machine again: after Set it would record the changed state as
  // the original.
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
  // Only add_modify uses new_value_, so a delete entry is not checked. Binary forms wait until the
  // present bytes are known, since whether an index fits depends on them.
  if (IsValueEntry() && operation_ == "add_modify") {
    if (value_type_ == "REG_DWORD" && !IsDecimal32(new_value_)) {
      std::printf("Registry %s\\%s: '%s' is no DWORD\n", FullKey().c_str(), value_name_.c_str(), new_value_.c_str());
      return 1;
    }
  }
  const std::string key = FullKey();
  std::string status = "exist", value;
  // Only a key or value the registry says is not there is saved as absent:
  // one whose hive cannot be read fails the save, for the restore would
  // delete it.
  const platform::Status key_seen = registry.CheckKey(key);
  if (!key_seen.ok() && !key_seen.IsNotFound()) {
    std::printf("Registry %s cannot be read: %s\n", key.c_str(), key_seen.message().c_str());
    return 1;
  }
  if (key_seen.IsNotFound()) {
    status = "not_exist";
  } else if (!IsValueEntry()) {
    // The contents matter only when Set will delete the key. For add_modify an existing key is
    // saved with an empty orig_value_, which tells Restore that the key merely has to be there.
    if (operation_ == "delete" && !DumpKey(registry, key, &value).ok()) return 1;
  } else {
    RegValue v;
    platform::Status s = registry.GetValue(key, value_name_, &v);
    if (s.IsNotFound()) {
      status = "not_exist";
    } else if (!s.ok()) {
      std::printf("Registry %s\\%s cannot be read: %s\n", key.c_str(), value_name_.c_str(), s.message().c_str());
      return 1;
    } else if (!TypeMatches(v.type)) {
      // Restore picks the type to write from value_type_, not from what was found. A value of
      // another type would come back changed, so the save is refused.
      std::printf("Registry %s\\%s holds a %s, not a %s\n", key.c_str(), value_name_.c_str(),
                  TypeName(static_cast<uint32_t>(v.type)), value_type_.c_str());
      return 1;
    } else {
      value = v.type == RegType::kExpandSz ? v.text : DataText(v);
    }
  }
  if (IsValueEntry() && operation_ == "add_modify" && value_type_ == "REG_BINARY") {
    std::string present_bytes, built;
    // Turns the base64 made above back into bytes for the trial. For an absent value the text is
    // empty, and the null pointer below tells BuildBinary to start from zeros.
    FromBase64(value, &present_bytes);
    if (!BuildBinary(new_value_, status == "exist" ? &present_bytes : nullptr, &built)) {
      std::printf("Registry %s\\%s: binary form '%s' does not fit\n", key.c_str(), value_name_.c_str(),
                  new_value_.c_str());
      return 1;
    }
  }
  orig_status_ = status;
  orig_value_ = value;
  if (Store() == 0) return 0;
  // Held here only once the database holds it: a save asked again must
  // not take an original it never stored for one saved.
  orig_status_.clear();
  orig_value_.clear();
  return 1;
}

// Does not check that Save ran; the caller has to keep that order. Returns 0 when the change is
// made, and also for an operation that is neither "delete" nor "add_modify", which changes
// nothing.
int SystemConfigItemWindowsRegistry::Set() {
  platform::Registry registry;
  if (!platform::Registry::OpenDefault(&registry).ok()) return 1;
  const std::string key = FullKey();
  if (!IsValueEntry()) {
    if (operation_ == "delete") return DeleteKeyIfThere(&registry, key);
    if (operation_ == "add_modify") return registry.CreateKey(key).ok() ? 0 : 1;
    return 0;
  }
  if (operation_ == "delete") {
    // A missing key is an error here, while a value missing from an existing key is already in the
    // wanted state and gives 0.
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
    const platform::Status read = registry.GetValue(key, value_name_, &present);
    if (!read.ok() && !read.IsNotFound()) return 1;  // the bytes kept are unknown
    // A value of another type counts as no value, so its bytes are not mixed into the new data.
    const bool has = read.ok() && present.type == RegType::kBinary;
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
  // An entry whose save failed, or never ran, has no original to go back to. That is reported as
  // success, so it does not make the restore as a whole fail.
  if (orig_status_.empty()) {
    std::printf("Registry %s was never saved; nothing to restore\n", FullKey().c_str());
    return 0;
  }
  platform::Registry registry;
  if (!platform::Registry::OpenDefault(&registry).ok()) return 1;
  const std::string key = FullKey();
  if (!IsValueEntry()) {
    if (orig_status_ == "not_exist") return DeleteKeyIfThere(&registry, key);
    // A key Set deleted comes back with everything it held, whatever stands
    // there now (a restore that failed half way, an empty key made since).
    if (!orig_value_.empty()) return LoadDump(&registry, key, orig_value_) ? 0 : 1;
    // The key existed and was not due for deletion, so only its presence is restored, not its
    // contents.
    return registry.CreateKey(key).ok() ? 0 : 1;
  }
  if (orig_status_ == "not_exist") {
    const platform::Status key_seen = registry.CheckKey(key);
    // With the key gone the value is gone too, which is what "not_exist" asks for.
    if (key_seen.IsNotFound()) return 0;
    if (!key_seen.ok()) return 1;  // not known to be gone
    platform::Status s = registry.DeleteValue(key, value_name_);
    return s.ok() || s.IsNotFound() ? 0 : 1;
  }
  // As in Set, a missing key is not created for a single value; the restore fails instead.
  if (!registry.KeyExists(key)) return 1;
  RegValue v;
  if (value_type_ == "REG_DWORD") {
    v = RegValue::Dword(static_cast<uint32_t>(platform::ParseLeadingInt64(orig_value_)));
  } else if (value_type_ == "REG_BINARY") {
    std::string bytes;
    // A saved text that does not decode ends the restore before anything is written, so the
    // present value stays.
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
