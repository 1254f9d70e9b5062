/*
 * Builds typed values, each filling just the field its type uses, and keeps an object's properties
 * in an ordered list searched from front to back.
 */
#include "platform/wmi/wmi_value.h"

#include "platform/text.h"

namespace platform {

WmiValue WmiValue::String(std::string text) {
  WmiValue v = WmiValue::Of(WmiType::kString);
  v.text = std::move(text);
  return v;
}

WmiValue WmiValue::Int32(int64_t value) {
  WmiValue v = WmiValue::Of(WmiType::kI4);
  v.integer = value;
  return v;
}

WmiValue WmiValue::Bool(bool value) {
  WmiValue v = WmiValue::Of(WmiType::kBool);
  v.flag = value;
  return v;
}

WmiValue WmiValue::StringArray(std::vector<std::string> strings) {
  WmiValue v = WmiValue::Of(WmiType::kStringArray);
  v.strings = std::move(strings);
  return v;
}

// Replacing keeps the property's position and the spelling it was first set with; a new name goes
// to the end.
void WmiObject::Set(const std::string& name, WmiValue value) {
  for (auto& property : properties_) {
    if (EqualsIgnoringAsciiCase(property.first, name)) {
      property.second = std::move(value);
      return;
    }
  }
  properties_.emplace_back(name, std::move(value));
}

// The pointer refers into the list, so a later Set may change the value or invalidate the pointer.
const WmiValue* WmiObject::Find(const std::string& name) const {
  for (const auto& property : properties_) {
    if (EqualsIgnoringAsciiCase(property.first, name)) return &property.second;
  }
  return nullptr;
}

}  // namespace platform
