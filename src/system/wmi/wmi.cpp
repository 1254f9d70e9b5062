/*
 * Runs WQL queries through a provider and turns the typed property values into text. Connect
 * prepares COM and the provider, ExecQuery fills a result list, and a cursor over that list feeds
 * GetValue and GetValues, which rewind it when done. A query needs a successful Connect first;
 * without one it fails and leaves an empty result.
 */
#include "system/wmi/wmi.h"

#include <wx/log.h>

#include <cinttypes>

#include "core/translation/ui_language.h"
#include "platform/com_apartment.h"
#include "platform/environment.h"
#include "platform/numbers.h"

namespace sys {
namespace {

// The operating system's language comes from the POSIX locale, as the UI
// language does: "de_AT.UTF-8" is "de-AT"; "C" and "POSIX" are English.
void SetLanguage(platform::WmiSources* sources) {
  const std::string locale = platform::env::MessagesLocale();
  // Cuts the encoding and modifier, so "de_DE@euro" leaves "de_DE"; a locale with neither is taken
  // whole.
  std::string tag = locale.substr(0, locale.find_first_of(".@"));
  if (tag.empty() || tag == "C" || tag == "POSIX") tag = "en_US";
  for (char& c : tag) {
    if (c == '_') c = '-';
  }
  sources->language_tag = tag;
  // The id is looked up from the uncut locale, not from the tag, and an unset locale is looked up
  // as "C".
  sources->language_id = core::LanguageIdForLocale(locale.empty() ? "C" : locale);
}

std::string ConvertValue(const platform::WmiValue& value) {
  using platform::WmiType;
  switch (value.type) {
    case WmiType::kString:
      return value.text;
    case WmiType::kI8:
    case WmiType::kI4:
    case WmiType::kI2:
      return platform::FormatInt(value.integer);
    case WmiType::kUI1:
      // The mask keeps the unsigned byte range 0 to 255, so a stored -1 prints as 255.
      return platform::FormatInt(value.integer & 0xFF);
    case WmiType::kR4:
      return platform::FormatReal(static_cast<float>(value.real));
    case WmiType::kR8:
      return platform::FormatReal(value.real);
    case WmiType::kBool:
      return value.flag ? "true" : "false";
    case WmiType::kStringArray:
      return value.strings.empty() ? std::string() : value.strings.front();
    default:
      // VT_EMPTY, VT_NULL, VT_UI2, VT_UI4, VT_DATE and arrays of other types.
      return std::string();
  }
}

}  // namespace

WMIBase::WMIBase(std::string name_space) : namespace_(std::move(name_space)) {}

WMIBase::~WMIBase() { Disconnect(); }

bool WMIBase::Connect() {
  // One initialisation per client, however often it connects.
  if (!com_initialized_) {
    platform::ComInitialize();
    com_initialized_ = true;
  }
  platform::WmiSources sources = platform::WmiSources::ForMachine();
  SetLanguage(&sources);
  const int32_t result = provider_.Connect(namespace_, sources);
  if (result != platform::kWbemNoError) {
    wxLogVerbose("Cannot connect to WMI server: %d", static_cast<int>(result));
    // Also undoes the COM initialisation made above, so a failed attempt leaves nothing to balance
    // and a later Connect starts afresh.
    Disconnect();
    return false;
  }
  connected_ = true;
  return true;
}

bool WMIBase::ExecQuery(const std::string& wql) {
  wxLogVerbose("Executing WMI Query: %s", wql);
  // The old result goes before the connection is checked, so a failed query cannot leave earlier
  // objects to be read as its answer.
  results_.clear();
  position_ = 0;
  has_result_ = false;
  if (!connected_) {
    wxLogVerbose("WMI not initialized: location is NULL");
    return false;
  }
  const int32_t result = provider_.ExecQuery(wql, &results_);
  if (result != platform::kWbemNoError) {
    wxLogVerbose("Failed to execute WMI Query: %s: %d", wql, static_cast<int>(result));
    results_.clear();
    return false;
  }
  has_result_ = true;
  wxLogVerbose("Done executing WMI Query");
  return true;
}

std::string WMIBase::GetPropertyString(const platform::WmiObject& object, const std::string& property) const {
  const platform::WmiValue* value = object.Find(property);
  return value == nullptr ? std::string() : ConvertValue(*value);
}

void WMIBase::Disconnect() {
  connected_ = false;
  // Replacing the provider drops the old one while COM is still initialised; uninitialising first
  // would reverse that order.
  provider_ = platform::WmiProvider();
  // The flag lets Disconnect run twice, as after a failed Connect followed by the destructor,
  // without a second uninitialise.
  if (com_initialized_) {
    platform::ComUninitialize();
    com_initialized_ = false;
  }
}

// The pointer handed out points into results_, so it must not be used after the next ExecQuery or
// the client's end.
bool WMIBase::NextObject(const platform::WmiObject** object) {
  if (!has_result_ || position_ >= results_.size()) return false;
  *object = &results_[position_++];
  return true;
}

// The base's flag is private, so WMI keeps its own connected_, which records the outcome of this
// first attempt.
WMI::WMI(std::string name_space) : WMIBase(std::move(name_space)) { connected_ = Connect(); }

// Objects whose property is missing or converts to an empty text are passed over: "", "A", "B"
// gives "A". If none has a value, the result is empty.
std::string WMI::GetValue(const std::string& property) {
  std::string value;
  const platform::WmiObject* object = nullptr;
  while (value.empty() && NextObject(&object)) value = GetPropertyString(*object, property);
  // Each read starts again at the first object.
  ResetEnumerator();
  return value;
}

std::vector<std::string> WMI::GetValues(const std::string& property) {
  std::vector<std::string> values;
  const platform::WmiObject* object = nullptr;
  while (NextObject(&object)) values.push_back(GetPropertyString(*object, property));
  // Rewinding lets another property be read from the same result without running the query again.
  ResetEnumerator();
  return values;
}

}  // namespace sys
