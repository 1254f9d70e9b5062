#pragma once
// The typed values and result objects of the emulated WMI provider. A value
// keeps the type WMI would deliver (an unsigned 64-bit number arrives as a
// string, as WMI sends it), so the client's conversion rules see the same
// types as on Windows. Texts are UTF-8 and never cut.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace platform {

enum class WmiType { kEmpty, kNull, kI2, kI4, kI8, kUI1, kUI2, kUI4, kR4, kR8, kBool, kString, kDate, kStringArray, kOtherArray };

struct WmiValue {
  WmiType type = WmiType::kEmpty;
  int64_t integer = 0;               // kI2, kI4, kI8, kUI1, kUI2, kUI4
  double real = 0.0;                 // kR4, kR8
  bool flag = false;                 // kBool
  std::string text;                  // kString, kDate
  std::vector<std::string> strings;  // kStringArray (kOtherArray keeps its elements as text)

  static WmiValue Of(WmiType type) {
    WmiValue v;
    v.type = type;
    return v;
  }
  static WmiValue Null() { return Of(WmiType::kNull); }
  static WmiValue String(std::string text);
  static WmiValue Int32(int64_t value);
  static WmiValue Bool(bool value);
  static WmiValue StringArray(std::vector<std::string> strings);
};

// One result object: its properties in the order the class lists them.
// Property names compare without regard to case, as WMI's do.
class WmiObject {
 public:
  void Set(const std::string& name, WmiValue value);
  // Null when the object lacks the property.
  const WmiValue* Find(const std::string& name) const;
  const std::vector<std::pair<std::string, WmiValue>>& properties() const { return properties_; }

 private:
  std::vector<std::pair<std::string, WmiValue>> properties_;
};

}  // namespace platform
