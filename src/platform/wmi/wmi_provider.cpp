/*
 * Answers queries over one connected namespace. Connecting checks the namespace and that the
 * fixture parses, then keeps the name and the sources for later queries. A query is parsed, its
 * class is looked up in the freshly read fixture and, failing that, among the Linux classes;
 * either way the outcome is a schema and a list of instances. The query's names are checked
 * against that schema before the instances are filtered and copied out column by column.
 */
#include "platform/wmi/wmi_provider.h"

#include "platform/machine_root.h"
#include "platform/numbers.h"
#include "platform/text.h"
#include "platform/windows_identity.h"
#include "platform/wmi/linux_wmi_classes.h"
#include "platform/wmi/typed_object_file.h"
#include "platform/wmi/wql.h"

namespace platform {
namespace {

bool HasNamespace(const std::string& name_space) {
  return EqualsIgnoringAsciiCase(name_space, kCimv2Namespace) ||
         EqualsIgnoringAsciiCase(name_space, kVolumeEncryptionNamespace);
}

bool Contains(const std::vector<std::string>& names, const std::string& name) {
  for (const std::string& n : names) {
    if (EqualsIgnoringAsciiCase(n, name)) return true;
  }
  return false;
}

// The text a WHERE literal is compared with; false for values that never
// compare equal (NULL, arrays).
bool ComparableText(const WmiValue& value, std::string* text) {
  switch (value.type) {
    case WmiType::kString:
    case WmiType::kDate:
      *text = value.text;
      return true;
    case WmiType::kI2:
    case WmiType::kI4:
    case WmiType::kI8:
    case WmiType::kUI1:
    case WmiType::kUI2:
    case WmiType::kUI4:
      *text = FormatInt(value.integer);
      return true;
    case WmiType::kR4:
    case WmiType::kR8:
      *text = FormatReal(value.real);
      return true;
    case WmiType::kBool:
      *text = value.flag ? "TRUE" : "FALSE";
      return true;
    default:
      return false;
  }
}

}  // namespace

// Fields not set here keep their defaults from the struct: the /sys and mountinfo paths and the
// language.
WmiSources WmiSources::ForMachine() {
  WmiSources sources;
  sources.fixture_path = MachinePath("windows/wmi");
  sources.identity_path = WindowsIdentity::DefaultPath();
  GetMachineRoot(&sources.machine_root);
  return sources;
}

int32_t WmiProvider::Connect(const std::string& name_space, const WmiSources& sources) {
  // Cleared first, so a failed reconnect also ends the earlier connection.
  connected_ = false;
  if (!HasNamespace(name_space)) return kWbemInvalidNamespace;
  std::vector<TypedObject> fixture;
  // An empty path is turned into NotFound, which the next check lets through as "no fixture". The
  // objects read here are dropped; only the status counts.
  Status s = sources.fixture_path.empty() ? Status::NotFound("") : ReadTypedObjectFile(sources.fixture_path, &fixture);
  if (!s.ok() && !s.IsNotFound()) return kWbemFailed;
  namespace_ = name_space;
  sources_ = sources;
  connected_ = true;
  return kWbemNoError;
}

int32_t WmiProvider::ExecQuery(const std::string& wql, std::vector<WmiObject>* results) const {
  results->clear();
  if (!connected_) return kWbemFailed;
  WqlQuery query;
  if (!ParseWql(wql, &query)) return kWbemInvalidQuery;

  // The fixture is read at each query, so a test may change the machine
  // between two queries.
  std::vector<TypedObject> fixture;
  Status s = sources_.fixture_path.empty() ? Status::NotFound("") : ReadTypedObjectFile(sources_.fixture_path, &fixture);
  if (!s.ok() && !s.IsNotFound()) return kWbemFailed;

  std::vector<WmiObject> instances;
  std::vector<std::string> schema;
  // Set by the first fixture object of the class, even one without properties, and enough to keep
  // the Linux facts out.
  bool known = false;
  for (TypedObject& object : fixture) {
    if (!EqualsIgnoringAsciiCase(object.scope, namespace_) || !EqualsIgnoringAsciiCase(object.class_name, query.class_name))
      continue;
    known = true;
    // The schema is the union over the instances in order of first appearance: {A, B} and {B, C}
    // give A, B, C. It has to be gathered before the object is moved away below.
    for (const auto& property : object.object.properties()) {
      if (!Contains(schema, property.first)) schema.push_back(property.first);
    }
    instances.push_back(std::move(object.object));
  }
  if (!known) {
    if (!LinuxWmiClassSchema(namespace_, query.class_name, &schema)) return kWbemInvalidClass;
    LinuxWmiObjects(namespace_, query.class_name, sources_, &instances);
  }

  // Checked before any instance is looked at, so an unknown property is an error even when the
  // class has no instances.
  for (const std::string& column : query.columns) {
    if (!Contains(schema, column)) return kWbemInvalidQuery;
  }
  if (query.has_condition && !Contains(schema, query.condition_property)) return kWbemInvalidQuery;

  for (const WmiObject& instance : instances) {
    if (query.has_condition) {
      const WmiValue* value = instance.Find(query.condition_property);
      std::string text;
      // Texts are compared, not numbers or truth values. Case is ignored, so a true flag matches
      // 'true' as well as 'TRUE'.
      if (value == nullptr || !ComparableText(*value, &text) ||
          !EqualsIgnoringAsciiCase(text, query.condition_literal))
        continue;
    }
    WmiObject result;
    const std::vector<std::string>& names = query.columns.empty() ? schema : query.columns;
    for (const std::string& name : names) {
      const WmiValue* value = instance.Find(name);
      // An instance may lack a property that another one brought into the schema; Null fills the
      // gap, so the results of one query share the same columns.
      result.Set(name, value != nullptr ? *value : WmiValue::Null());
    }
    results->push_back(std::move(result));
  }
  return kWbemNoError;
}

}  // namespace platform
