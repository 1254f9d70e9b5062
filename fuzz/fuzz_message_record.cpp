// The message record as a Harness receives it from the other end of the
// channel: a type and named texts. Every reader of the record (the typed
// getters, the carried XML document) and the action factory, which builds the
// action for any type and has it read its request, on any record.

#include <fuzzer/FuzzedDataProvider.h>
#include <wx/event.h>
#include <wx/init.h>
#include <wx/log.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "core/xml/xml2_document.h"
#include "fuzz_support.h"
#include "harness/action_factory.h"
#include "protocol/message_data.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  static wxInitializer toolkit;
  wxLog::EnableLogging(false);
  fuzz::UsePrivateInstallation();
  return 0;
}

// The names the actions read, so that the fuzzer need not guess them.
constexpr const char* kNames[] = {"seconds",  "name",  "path",     "scenario", "script", "iteration", "retry",
                                  "timeout",  "value", "state",    "file",     "label",  "xml",       "status",
                                  "nosysinfo", "time", "project",  "message",  "count",  "enable",    "mode"};

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider input(data, size);
  // Mostly the request types the controller sends, sometimes any number.
  const int type = input.ConsumeBool() ? 0x1000 | input.ConsumeIntegralInRange<int>(0, 0x40)
                                       : input.ConsumeIntegral<int>();
  protocol::MessageData record(type);
  while (input.remaining_bytes() > 0) {
    const bool known = input.ConsumeBool();
    const std::string name = known ? kNames[input.ConsumeIntegralInRange<size_t>(0, std::size(kNames) - 1)]
                                   : input.ConsumeRandomLengthString(16);
    const std::string value = input.ConsumeRandomLengthString(256);
    record.SetString(wxString::FromUTF8(name), wxString::FromUTF8(value));
  }
  for (const auto& variable : record.variables()) {
    wxString text;
    int number = 0;
    long long_number = 0;
    double real = 0;
    bool flag = false;
    record.GetString(variable.first, &text);
    record.GetInt(variable.first, &number);
    record.GetLong(variable.first, &long_number);
    record.GetDouble(variable.first, &real);
    record.GetBool(variable.first, &flag);
    core::Xml2Document document;
    record.GetXml(variable.first, &document);
  }
  wxEvtHandler handler;
  std::unique_ptr<harness::Action> action(harness::ActionFactory::Create(record, &handler, 1));
  fuzz::Check(action != nullptr, "the factory makes an action for every record");
  return 0;
}
