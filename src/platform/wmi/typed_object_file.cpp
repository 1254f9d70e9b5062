/*
 * Reads the line-based text into a list of typed objects, each a scope, a class name and its
 * properties. One pass over the lines keeps the object opened by the latest header at the back of
 * a local list, and each property line is split, matched to a type and stored in that object. The
 * file reader only fetches the text and passes its path on as the source name, so a message about
 * a malformed line starts with path and line number.
 */
#include "platform/wmi/typed_object_file.h"

#include <sstream>

#include "platform/files.h"
#include "platform/numbers.h"
#include "platform/text.h"

namespace platform {
namespace {

struct TypeName {
  const char* name;
  WmiType type;
};

// Names are matched exactly, case included, so "String" is an unknown type.
constexpr TypeName kTypes[] = {
    {"empty", WmiType::kEmpty}, {"null", WmiType::kNull},       {"i2", WmiType::kI2},
    {"i4", WmiType::kI4},       {"i8", WmiType::kI8},           {"ui1", WmiType::kUI1},
    {"ui2", WmiType::kUI2},     {"ui4", WmiType::kUI4},         {"r4", WmiType::kR4},
    {"r8", WmiType::kR8},       {"bool", WmiType::kBool},       {"string", WmiType::kString},
    {"date", WmiType::kDate},   {"string[]", WmiType::kStringArray}, {"other[]", WmiType::kOtherArray},
};

bool LookUpType(const std::string& name, WmiType* type) {
  for (const TypeName& t : kTypes) {
    if (name == t.name) {
      *type = t.type;
      return true;
    }
  }
  return false;
}

// Accepts an optional minus and then digits alone: "-12" passes, while "", "-", "+5" and "1 " do
// not.
bool IsWholeNumber(const std::string& text) {
  size_t i = (!text.empty() && text[0] == '-') ? 1 : 0;
  if (i == text.size()) return false;
  for (; i < text.size(); ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
  }
  return true;
}

// Sets or extends the property; false when the value does not fit the type.
bool AddValue(WmiObject* object, const std::string& name, WmiType type, bool has_value, const std::string& text) {
  const bool is_array = type == WmiType::kStringArray || type == WmiType::kOtherArray;
  // An array line extends what earlier lines built: the stored value is copied, lengthened and set
  // again. Two lines giving en-US and de-DE leave two elements. A line without a colon adds none
  // but still creates the property, and an earlier value of another type is dropped.
  if (is_array) {
    const WmiValue* existing = object->Find(name);
    WmiValue value = existing != nullptr && existing->type == type ? *existing : WmiValue::Of(type);
    if (has_value) value.strings.push_back(text);
    object->Set(name, std::move(value));
    return true;
  }
  WmiValue value = WmiValue::Of(type);
  switch (type) {
    case WmiType::kEmpty:
    case WmiType::kNull:
      // Even a bare colon counts as a value, so "null:" is refused.
      if (has_value) return false;
      break;
    case WmiType::kI2:
    case WmiType::kI4:
    case WmiType::kI8:
    case WmiType::kUI1:
    case WmiType::kUI2:
    case WmiType::kUI4:
      if (!IsWholeNumber(text)) return false;
      value.integer = ParseLeadingInt64(text);
      break;
    case WmiType::kR4:
    case WmiType::kR8:
      if (text.empty()) return false;
      value.real = ParseLeadingReal(text);
      break;
    case WmiType::kBool:
      if (text != "true" && text != "false") return false;
      value.flag = text == "true";
      break;
    // Strings and dates take the text unchecked; without a colon they are empty.
    default:
      value.text = text;
  }
  object->Set(name, std::move(value));
  return true;
}

}  // namespace

Status ParseTypedObjects(const std::string& text, const std::string& source_name, std::vector<TypedObject>* objects) {
  // Objects gather here and reach the caller only after the last line, so an error leaves the
  // caller's list as it was.
  std::vector<TypedObject> parsed;
  std::istringstream lines(text);
  std::string line;
  int number = 0;
  while (std::getline(lines, line)) {
    ++number;
    // getline splits at \n only; the \r of a CRLF file would otherwise end up inside a verbatim
    // value.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const std::string trimmed = Trim(line);
    if (trimmed.empty() || trimmed[0] == '#') continue;
    const std::string where = source_name + ":" + std::to_string(number);
    if (trimmed[0] == '[') {
      // The first space ends the scope. In "[ROOT\CIMV2 Win32_BaseBoard]" it is at index 11 of 28
      // characters, so the scope is the 10 from index 1 and the class the 15 from index 12.
      size_t blank = trimmed.find(' ');
      if (trimmed.back() != ']' || blank == std::string::npos) return Status::Corrupt(where + ": expected [scope class]");
      TypedObject object;
      object.scope = Trim(trimmed.substr(1, blank - 1));
      object.class_name = Trim(trimmed.substr(blank + 1, trimmed.size() - blank - 2));
      if (object.scope.empty() || object.class_name.empty()) return Status::Corrupt(where + ": expected [scope class]");
      parsed.push_back(std::move(object));
      continue;
    }
    if (parsed.empty()) return Status::Corrupt(where + ": property before the first [scope class]");
    // Splits the untrimmed line, so blanks at the end of a value survive. Only the first '=' and
    // the first ':' after it separate; later ones belong to the value.
    size_t equals = line.find('=');
    if (equals == std::string::npos) return Status::Corrupt(where + ": expected name = type:value");
    const std::string name = Trim(line.substr(0, equals));
    std::string rest = line.substr(equals + 1);
    size_t start = rest.find_first_not_of(" \t");
    rest = start == std::string::npos ? std::string() : rest.substr(start);
    size_t colon = rest.find(':');
    const bool has_value = colon != std::string::npos;
    const std::string type_name = Trim(has_value ? rest.substr(0, colon) : rest);
    const std::string value = has_value ? rest.substr(colon + 1) : std::string();
    WmiType type;
    if (name.empty() || !LookUpType(type_name, &type)) return Status::Corrupt(where + ": unknown type '" + type_name + "'");
    if (!AddValue(&parsed.back().object, name, type, has_value, value))
      return Status::Corrupt(where + ": value does not fit type " + type_name);
  }
  *objects = std::move(parsed);
  return Status::Ok();
}

Status ReadTypedObjectFile(const std::string& path, std::vector<TypedObject>* objects) {
  // Only "no such file" is a missing file: a refused look is an error.
  std::string text;
  Status s = ReadFile(path, &text);
  if (s.IsNotFound()) return Status::NotFound("no file " + path);
  if (!s.ok()) return s;
  return ParseTypedObjects(text, path, objects);
}

}  // namespace platform
