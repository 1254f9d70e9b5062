/*
 * Keeps a hive as one flat list of keys, where the backslashes in the paths make the tree and the
 * empty path is its root. Serializing writes a header, then a K line per key followed by its V
 * lines; parsing relies on that order, because a V line belongs to the last K line before it.
 * Payload encoding and decoding mirror each other type by type, so a change to one needs the same
 * change to the other.
 */
#include "platform/registry_hive.h"

#include <charconv>
#include <sstream>

#include "platform/numbers.h"
#include "platform/record_file.h"
#include "platform/text.h"

namespace platform {
namespace {

constexpr const char* kHeader = "vantrel-registry 1";

std::string Escape(const std::string& text) { return EscapeField(text); }
bool Unescape(const std::string& text, std::string* out) { return UnescapeField(text, out); }

// Two lower-case digits per byte. The loop variable is unsigned so that a byte such as 0xab gives
// the indexes 10 and 11, where a signed char could give a negative one.
std::string ToHex(const std::string& bytes) {
  static const char* digits = "0123456789abcdef";
  std::string hex;
  for (unsigned char b : bytes) {
    hex += digits[b >> 4];
    hex += digits[b & 0xf];
  }
  return hex;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Reads two digits per byte in either case: "4F" is 4 * 16 + 15 = 79. On a bad digit, `bytes`
// holds what was decoded up to there.
bool FromHex(const std::string& hex, std::string* bytes) {
  if (hex.size() % 2 != 0) return false;
  bytes->clear();
  for (size_t i = 0; i < hex.size(); i += 2) {
    int hi = HexDigit(hex[i]), lo = HexDigit(hex[i + 1]);
    if (hi < 0 || lo < 0) return false;
    *bytes += static_cast<char>(hi * 16 + lo);
  }
  return true;
}

// Digits only, and a value that fits 64 bits; false for anything else.
bool ParseDecimal(const std::string& text, uint64_t* value) {
  if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos) return false;
  // The digits are known good here, so the error code catches overflow: 18446744073709551615
  // passes and 18446744073709551616 does not.
  auto result = std::from_chars(text.data(), text.data() + text.size(), *value);
  return result.ec == std::errc() && result.ptr == text.data() + text.size();
}

std::string EncodePayload(const RegValue& v) {
  switch (v.type) {
    case RegType::kSz:
    case RegType::kExpandSz:
      return Escape(v.text);
    case RegType::kDword:
    case RegType::kQword:
      return std::to_string(v.number);
    case RegType::kBinary:
      return ToHex(v.bytes);
    case RegType::kMultiSz: {
      std::string joined;
      for (size_t i = 0; i < v.strings.size(); ++i) {
        // A zero character goes between texts, not after the last, so {"a", "b"} has one separator
        // and the decoder must not expect a closing one.
        if (i > 0) joined += '\0';
        joined += v.strings[i];
      }
      // A leading marker keeps an empty list apart from a list of one empty text.
      return (v.strings.empty() ? "-" : "+") + Escape(joined);
    }
  }
  return std::string();
}

bool DecodePayload(uint32_t type, const std::string& payload, RegValue* v) {
  v->type = static_cast<RegType>(type);
  switch (v->type) {
    case RegType::kSz:
    case RegType::kExpandSz:
      return Unescape(payload, &v->text);
    case RegType::kDword:
      // Parsed as 64 bits first, then held to 32: 4294967295 is accepted, 4294967296 refused.
      return ParseDecimal(payload, &v->number) && v->number <= 0xffffffffull;
    case RegType::kQword:
      return ParseDecimal(payload, &v->number);
    case RegType::kBinary:
      return FromHex(payload, &v->bytes);
    case RegType::kMultiSz: {
      if (payload.empty() || (payload[0] != '-' && payload[0] != '+')) return false;
      v->strings.clear();
      // The empty-list marker must stand alone; anything after it is malformed.
      if (payload[0] == '-') return payload.size() == 1;
      std::string joined;
      if (!Unescape(payload.substr(1), &joined)) return false;
      size_t start = 0;
      for (;;) {
        size_t zero = joined.find('\0', start);
        // On the last piece `zero` is npos, and substr cuts the huge count to what is left.
        // "a\0\0b" gives "a", "" and "b"; a payload of just "+" gives one empty text.
        v->strings.push_back(joined.substr(start, zero - start));
        if (zero == std::string::npos) break;
        start = zero + 1;
      }
      return true;
    }
  }
  return false;
}

// Keeps empty fields and returns at least one field even for an empty line, which lets ParseKeys
// read fields[0] unchecked.
std::vector<std::string> SplitTabs(const std::string& line) {
  std::vector<std::string> fields;
  size_t start = 0;
  for (;;) {
    size_t tab = line.find('\t', start);
    fields.push_back(line.substr(start, tab - start));
    if (tab == std::string::npos) break;
    start = tab + 1;
  }
  return fields;
}

// "A\B" gives "A"; a top-level "A" gives the empty root path, and so does the root itself.
std::string ParentPath(const std::string& path) {
  size_t slash = path.find_last_of('\\');
  return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

}  // namespace

// A linear search that folds ASCII case on both sides. The pointer leads into `keys_`, so creating
// or deleting keys, or a successful Parse, can leave it dangling.
RegistryHive::Key* RegistryHive::FindKey(const std::string& path) {
  std::string wanted = AsciiLower(path);
  for (Key& key : keys_) {
    if (AsciiLower(key.path) == wanted) return &key;
  }
  return nullptr;
}

const RegistryHive::Key* RegistryHive::FindKey(const std::string& path) const {
  // The cast is sound because the other overload changes nothing, and the result is const again.
  return const_cast<RegistryHive*>(this)->FindKey(path);
}

RegistryHive::Key* RegistryHive::CreateKey(const std::string& path) {
  if (Key* existing = FindKey(path)) return existing;
  // Recursion puts ancestors in first and ends at the empty path: "A\B" in an empty hive adds "",
  // "A" and "A\B" in that order. The parent's pointer is dropped, since the push_back below may
  // move the keys.
  if (!path.empty()) CreateKey(ParentPath(path));
  keys_.push_back(Key{path, {}});
  return &keys_.back();
}

bool RegistryHive::DeleteKey(const std::string& path) {
  std::string wanted = AsciiLower(path);
  // The trailing backslash limits the match to real descendants: deleting "a\b" takes "a\b\c" but
  // leaves "a\bc".
  std::string prefix = wanted + "\\";
  size_t before = keys_.size();
  std::vector<Key> kept;
  for (Key& key : keys_) {
    std::string lower = AsciiLower(key.path);
    // An empty path means the root, and with it every key goes, the root entry included.
    bool inside = lower == wanted || wanted.empty() || lower.compare(0, prefix.size(), prefix) == 0;
    if (!inside) kept.push_back(std::move(key));
  }
  keys_ = std::move(kept);
  return keys_.size() != before;
}

std::vector<std::string> RegistryHive::Subkeys(const std::string& path) const {
  std::vector<std::string> names;
  std::string wanted = AsciiLower(path);
  for (const Key& key : keys_) {
    // The root is skipped because its ParentPath is also empty, which would list it as its own
    // subkey.
    if (key.path.empty() || AsciiLower(ParentPath(key.path)) != wanted) continue;
    // For a top-level key find_last_of gives npos, and npos + 1 wraps to 0, so the whole path is
    // the name.
    names.push_back(key.path.substr(key.path.find_last_of('\\') + 1));
  }
  return names;
}

RegistryHive::Value* RegistryHive::FindValue(Key* key, const std::string& name) {
  std::string wanted = AsciiLower(name);
  for (Value& value : key->values) {
    if (AsciiLower(value.name) == wanted) return &value;
  }
  return nullptr;
}

const char* RegistryHive::Header() { return kHeader; }

std::string RegistryHive::Serialize() const { return SerializeKeys(keys_); }

Status RegistryHive::Parse(const std::string& text, const std::string& source_name) {
  std::vector<Key> keys;
  Status s = ParseKeys(text, source_name, &keys);
  // The keys are replaced only after the whole text has parsed, so a malformed file leaves the
  // hive as it was.
  if (s.ok()) keys_ = std::move(keys);
  return s;
}

std::string RegistryHive::SerializeKeys(const std::vector<Key>& keys) {
  std::string text = std::string(kHeader) + "\n";
  for (const Key& key : keys) {
    text += "K\t" + Escape(key.path) + "\n";
    for (const Value& value : key.values) {
      text += "V\t" + Escape(value.name) + "\t" + std::to_string(static_cast<uint32_t>(value.data.type)) + "\t" +
              EncodePayload(value.data) + "\n";
    }
  }
  return text;
}

Status RegistryHive::ParseKeys(const std::string& text, const std::string& source_name, std::vector<Key>* parsed) {
  std::vector<Key> keys;
  std::istringstream in(text);
  std::string line;
  int number = 0;
  // Captures `number` by reference, so each message carries the line reached at the time of the
  // call.
  auto fail = [&](const std::string& why) {
    return Status::Corrupt("malformed registry file " + source_name + " line " + std::to_string(number) + ": " + why);
  };
  if (!std::getline(in, line) || line != kHeader) {
    number = 1;
    return fail("missing header \"" + std::string(kHeader) + "\"");
  }
  number = 1;
  while (std::getline(in, line)) {
    ++number;
    // Splitting comes before unescaping, so a tab that belongs to a name or text has to be in
    // escaped form in the file.
    std::vector<std::string> fields = SplitTabs(line);
    if (fields[0] == "K" && fields.size() == 2) {
      std::string path;
      if (!Unescape(fields[1], &path)) return fail("bad escape in key name");
      keys.push_back(Key{path, {}});
    } else if (fields[0] == "V" && fields.size() == 4) {
      if (keys.empty()) return fail("value before any key");
      Value value;
      if (!Unescape(fields[1], &value.name)) return fail("bad escape in value name");
      uint64_t type = 0;
      if (!ParseDecimal(fields[2], &type)) return fail("bad value type");
      // Tested at full width before the cast below; otherwise 4294967297 would narrow to 1 and
      // pass as a known type.
      if (type != 1 && type != 2 && type != 3 && type != 4 && type != 7 && type != 11) {
        return fail("unknown value type " + fields[2]);
      }
      if (!DecodePayload(static_cast<uint32_t>(type), fields[3], &value.data))
        return fail("bad data for value " + value.name);
      keys.back().values.push_back(std::move(value));
    } else if (!line.empty()) {
      return fail("unrecognised line");
    }
  }
  *parsed = std::move(keys);
  return Status::Ok();
}

}  // namespace platform
