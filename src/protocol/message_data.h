#pragma once
// The record that travels between the run controller and the Harness: an
// integer type that says what kind of record it is, and named variables whose
// values are all text. A plain value, copied from memory to memory; it has no
// wire form.

#include <wx/string.h>

#include <map>

#include "protocol/record_types.h"
#include "protocol/request_types.h"

namespace core {
class Xml2Document;
}

namespace protocol {

class MessageData {
 public:
  // Record types and kind bits (record_types.h).
  static constexpr int kRequestBit = record::kRequestBit;
  static constexpr int kResponseBit = record::kResponseBit;
  static constexpr int kInterruptBit = record::kInterruptBit;
  static constexpr int kLogMessageBit = record::kLogMessageBit;
  static constexpr int kBatteryBit = record::kBatteryBit;
  static constexpr int kStatus = record::kStatus;
  static constexpr int kInterruptHalt = record::kInterruptHalt;
  static constexpr int kInterruptHaltAndReboot = record::kInterruptHaltAndReboot;
  static constexpr int kBattery = record::kBattery;

  MessageData() = default;
  explicit MessageData(int type) : type_(type) {}

  // Setters insert the variable or replace its value; they always succeed.
  bool SetString(const wxString& name, const wxString& text);
  bool SetInt(const wxString& name, int value);
  bool SetLong(const wxString& name, long value);
  bool SetDouble(const wxString& name, double value);  // "%f": 0.25 -> "0.250000"
  bool SetBool(const wxString& name, bool value);      // "true" / "false"
  // The document's formatted text.
  bool SetXml(const wxString& name, const core::Xml2Document& document);
  bool SetType(int type);

  // Getters answer false when the variable is missing (leaving `value` as it
  // was). The number getters store the text's leading number (0 when there is
  // none) and answer true only when the whole text is that number.
  bool GetString(const wxString& name, wxString* value) const;
  bool GetInt(const wxString& name, int* value) const;
  bool GetLong(const wxString& name, long* value) const;
  bool GetDouble(const wxString& name, double* value) const;
  // Only the exact words "true" and "false" count; anything else answers
  // false and leaves `value` as it was.
  bool GetBool(const wxString& name, bool* value) const;
  // Parses the text into `document` with schema validation; false when the
  // variable is missing or the document is not valid.
  bool GetXml(const wxString& name, core::Xml2Document* document) const;
  int GetType() const { return type_; }

  bool Has(const wxString& name) const { return variables_.count(name) != 0; }
  const std::map<wxString, wxString>& variables() const { return variables_; }

  // Predicates on the type: kind bits are tested one by one, except the
  // status record, whose type must match exactly.
  bool IsRequest() const { return (type_ & kRequestBit) != 0; }
  bool IsResponse() const { return (type_ & kResponseBit) != 0; }
  bool IsInterrupt() const { return (type_ & kInterruptBit) != 0; }
  bool IsLogMessage() const { return (type_ & kLogMessageBit) != 0; }
  bool IsBattery() const { return (type_ & kBatteryBit) != 0; }
  bool IsStatus() const { return type_ == kStatus; }
  bool IsResponseTo(int request_type) const {
    return (type_ & ~kResponseBit) == (request_type & ~kRequestBit);
  }

  // The response type of a request type (0x1000 replaced by 0x2000); 0 for a
  // type that is not a request.
  static int RequestToResponse(int type) {
    return (type & kRequestBit) != 0 ? ((type & ~kRequestBit) | kResponseBit) : 0;
  }
  // Reboot, off and sleep: the Harness closes the channel around their
  // follow-up work.
  static bool IsPowerAction(int type) {
    return type == request::kReboot || type == request::kOff || type == request::kSleep;
  }

 private:
  int type_ = 0;
  std::map<wxString, wxString> variables_;
};

}  // namespace protocol
