/*
 * Keeps a record's variables as text and converts them back to numbers, flags or XML on request.
 * The value setters all go through SetString, which replaces an earlier value of the same name.
 * The getters look the name up first and return before touching the output when it is absent. The
 * number getters then read the UTF-8 text twice: a lenient parse fills the output, and a strict
 * helper decides the answer.
 */
#include "protocol/message_data.h"

#include <charconv>
#include <limits>
#include <string>

#include "core/xml/xml2_document.h"
#include "platform/numbers.h"
#include "platform/text.h"

namespace protocol {
namespace {

// Whether the whole text is one base-10 whole number (optional sign) that
// fits between `min` and `max`.
bool IsWholeInteger(const std::string& text, long long min, long long max) {
  const char* begin = text.data();
  const char* end = text.data() + text.size();
  if (begin != end && *begin == '+') ++begin;  // from_chars takes only '-'
  // Refuses an empty text, a lone "+" and a second sign. For "+-3" the plus is already skipped, so
  // from_chars would otherwise read -3 and accept it.
  if (begin == end || *begin == '+' || (*begin == '-' && text[0] == '+')) return false;
  long long value = 0;
  auto result = std::from_chars(begin, end, value, 10);
  // Text left over, as in "12ms", stops ptr short of end. A number too big for long long sets ec,
  // while 3000000000 parses but exceeds an int's max.
  return result.ec == std::errc() && result.ptr == end && value >= min && value <= max;
}

// Whether the whole text is one real number in decimal or exponent form.
bool IsWholeReal(const std::string& text) {
  // The sign is stepped over, not applied: value only shows whether the rest parses and is then
  // dropped.
  size_t i = (!text.empty() && (text[0] == '+' || text[0] == '-')) ? 1 : 0;
  if (i == text.size() || text[i] == '+' || text[i] == '-') return false;
  double value = 0.0;
  auto result = std::from_chars(text.data() + i, text.data() + text.size(), value, std::chars_format::general);
  return result.ec == std::errc() && result.ptr == text.data() + text.size();
}

}  // namespace

bool MessageData::SetString(const wxString& name, const wxString& text) {
  variables_[name] = text;
  return true;
}

bool MessageData::SetInt(const wxString& name, int value) {
  return SetString(name, platform::FromUtf8(platform::FormatInt(value)));
}

bool MessageData::SetLong(const wxString& name, long value) {
  return SetString(name, platform::FromUtf8(platform::FormatInt(value)));
}

// Digits past the sixth decimal are lost: 0.0000001 is stored as "0.000000" and reads back as 0.
bool MessageData::SetDouble(const wxString& name, double value) {
  return SetString(name, platform::FromUtf8(platform::FormatReal(value, 6)));
}

// GetBool compares with these exact words, so both must change together.
bool MessageData::SetBool(const wxString& name, bool value) { return SetString(name, value ? "true" : "false"); }

bool MessageData::SetXml(const wxString& name, const core::Xml2Document& document) {
  return SetString(name, platform::FromUtf8(document.ToString(false)));
}

bool MessageData::GetXml(const wxString& name, core::Xml2Document* document) const {
  auto it = variables_.find(name);
  if (it == variables_.end()) return false;
  return document->Parse(platform::ToUtf8(it->second), true);
}

bool MessageData::SetType(int type) {
  type_ = type;
  return true;
}

bool MessageData::GetString(const wxString& name, wxString* value) const {
  auto it = variables_.find(name);
  if (it == variables_.end()) return false;
  *value = it->second;
  return true;
}

bool MessageData::GetInt(const wxString& name, int* value) const {
  auto it = variables_.find(name);
  if (it == variables_.end()) return false;
  const std::string text = platform::ToUtf8(it->second);
  *value = platform::ParseLeadingInt(text);
  // On false the output may already have changed: "12ms" leaves 12 in it.
  return IsWholeInteger(text, std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
}

bool MessageData::GetLong(const wxString& name, long* value) const {
  auto it = variables_.find(name);
  if (it == variables_.end()) return false;
  const std::string text = platform::ToUtf8(it->second);
  *value = static_cast<long>(platform::ParseLeadingInt64(text));
  // Where long has 32 bits the cast above can cut the number; the range check then answers false.
  return IsWholeInteger(text, std::numeric_limits<long>::min(), std::numeric_limits<long>::max());
}

bool MessageData::GetDouble(const wxString& name, double* value) const {
  auto it = variables_.find(name);
  if (it == variables_.end()) return false;
  const std::string text = platform::ToUtf8(it->second);
  // A second sign ("+-3") starts no number.
  const bool second_sign = text.size() > 1 && (text[0] == '+' || text[0] == '-') && (text[1] == '+' || text[1] == '-');
  *value = second_sign ? 0.0 : platform::ParseLeadingReal(text);
  return IsWholeReal(text);
}

bool MessageData::GetBool(const wxString& name, bool* value) const {
  auto it = variables_.find(name);
  if (it == variables_.end()) return false;
  if (it->second == "true") {
    *value = true;
    return true;
  }
  if (it->second == "false") {
    *value = false;
    return true;
  }
  return false;
}

}  // namespace protocol
