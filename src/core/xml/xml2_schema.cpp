/*
 * Finds and applies the schema that a document's root element names, using libxml2. Validate
 * drives the work: SplitLocation takes the location from GetSchemaLocation and cuts out the file
 * name, FindSchemaFile turns that into a path, and libxml2 parses the file and checks the tree
 * against it. The folder list is one per process, shared by all Xml2Schema objects and rebuilt on
 * demand after FreeSearchPath. An object keeps only the verdict of its last Validate.
 */
#include "core/xml/xml2_schema.h"

#include <libxml/tree.h>
#include <libxml/xmlschemas.h>
#include <sys/stat.h>
#include <wx/log.h>

#include <memory>

#include "core/xml/xml2_document.h"
#include "core/xml/xml_library.h"
#include "platform/expand_path.h"
#include "platform/files.h"

namespace core {
namespace {

constexpr char kSearchPath[] = "%BENCHMARK_DIR%/Config/Schema:../Config/Schema:../../Config/Schema:.";
constexpr char kLocationAttribute[] = "schemaLocation";

// The process's search path; empty means not built.
std::unique_ptr<std::vector<std::string>>& SearchPathStore() {
  static std::unique_ptr<std::vector<std::string>> store;
  return store;
}

void BuildSearchPathIfMissing() {
  auto& store = SearchPathStore();
  if (store) return;
  store = std::make_unique<std::vector<std::string>>();
  // Split before expanding, so that a ':' inside the installation's path
  // cannot break the list.
  std::string list = kSearchPath;
  size_t start = 0;
  // The last entry has no colon after it, so colon becomes the list's length and start moves past
  // it, which ends the loop. Empty entries are dropped: "a::b" yields "a" and "b".
  while (start <= list.size()) {
    size_t colon = list.find(':', start);
    if (colon == std::string::npos) colon = list.size();
    if (colon > start) store->push_back(platform::ExpandPath(list.substr(start, colon - start)));
    start = colon + 1;
  }
}

// A zero byte is refused as well, since C calls that take the path would stop reading there.
bool IsPlainFileName(const std::string& name) {
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
         name.find('\\') == std::string::npos && name.find('\0') == std::string::npos;
}

wxString W(const std::string& text) { return wxString::FromUTF8(text.data(), text.size()); }

struct SchemaParserDeleter {
  void operator()(xmlSchemaParserCtxtPtr p) const { xmlSchemaFreeParserCtxt(p); }
};
struct SchemaDeleter {
  void operator()(xmlSchemaPtr p) const { xmlSchemaFree(p); }
};
struct SchemaValidatorDeleter {
  void operator()(xmlSchemaValidCtxtPtr p) const { xmlSchemaFreeValidCtxt(p); }
};

}  // namespace

Xml2Schema::Xml2Schema(const Xml2Document* document) : document_(document) {
  xml_internal::InitXmlLibrary();
  BuildSearchPathIfMissing();
}

bool Xml2Schema::FreeSearchPath() {
  SearchPathStore().reset();
  return true;
}

std::vector<std::string> Xml2Schema::SearchPath() {
  BuildSearchPathIfMissing();
  return *SearchPathStore();
}

std::string Xml2Schema::GetSchemaLocation() const {
  if (document_ == nullptr || !document_->IsOk()) return std::string();
  xmlNodePtr root = xmlDocGetRootElement(document_->raw());
  if (root == nullptr) return std::string();
  xmlAttrPtr attribute = xmlHasProp(root, reinterpret_cast<const xmlChar*>(kLocationAttribute));
  // xmlHasProp can also answer with a default declared in the DTD, which is an attribute
  // declaration cast to xmlAttr and must not be read as a real attribute.
  if (attribute == nullptr || attribute->type != XML_ATTRIBUTE_NODE) return std::string();
  // The 1 has entity references replaced by their text. The result is a copy to be freed, or null
  // when the attribute has no children.
  xmlChar* raw_value = xmlNodeListGetString(root->doc, attribute->children, 1);
  std::string value = raw_value != nullptr ? reinterpret_cast<const char*>(raw_value) : "";
  xmlFree(raw_value);
  if (value.empty()) {
    wxLogError("Xml2Schema::HasSchema attribute %s in %s is empty", kLocationAttribute,
               W(reinterpret_cast<const char*>(root->name)));
  }
  return value;
}

bool Xml2Schema::SplitLocation(std::string* file_name) const {
  const std::string location = GetSchemaLocation();
  if (location.empty()) return false;
  size_t separator = location.find_first_of(" \t");
  // Exactly one separator is accepted: "urn:a b.xsd" splits at 5 and gives "b.xsd", while "urn:a b
  // c.xsd" has a second one at 7 and is refused.
  if (separator == std::string::npos || location.find_first_of(" \t", separator + 1) != std::string::npos) {
    // A non-empty location was read from the root, so the root exists here.
    xmlNodePtr root = xmlDocGetRootElement(document_->raw());
    wxLogError("Xml2Schema::HasSchema attribute %s in %s has invalid format: '%s'", kLocationAttribute,
               W(reinterpret_cast<const char*>(root->name)), W(location));
    return false;
  }
  *file_name = location.substr(separator + 1);
  return true;
}

bool Xml2Schema::HasSchema() const {
  std::string file_name;
  return SplitLocation(&file_name);
}

std::string Xml2Schema::FindSchemaFile(const std::string& file_name) const {
  if (!IsPlainFileName(file_name)) return std::string();
  BuildSearchPathIfMissing();
  for (const std::string& folder : *SearchPathStore()) {
    std::string candidate = platform::JoinPath(folder, file_name);
    if (platform::IsRegularFile(candidate)) return candidate;
  }
  return std::string();
}

bool Xml2Schema::Validate() {
  // Reset first, so that returning early when the schema cannot be found, parsed or prepared
  // leaves the document invalid even if an earlier check passed.
  valid_ = false;
  std::string file_name;
  if (!SplitLocation(&file_name)) {
    valid_ = true;
    return valid_;
  }
  const std::string path = FindSchemaFile(file_name);
  if (path.empty()) return valid_;

  std::unique_ptr<xmlSchemaParserCtxt, SchemaParserDeleter> parser(xmlSchemaNewParserCtxt(path.c_str()));
  if (!parser) return valid_;
  xmlSchemaSetParserErrors(parser.get(), xml_internal::GatherSchemaMessage, xml_internal::GatherSchemaMessage,
                           nullptr);
  std::unique_ptr<xmlSchema, SchemaDeleter> schema(xmlSchemaParse(parser.get()));
  if (!schema) return valid_;

  if (document_->IsOk()) {
    std::unique_ptr<xmlSchemaValidCtxt, SchemaValidatorDeleter> validator(xmlSchemaNewValidCtxt(schema.get()));
    if (!validator) return valid_;
    xmlSchemaSetValidErrors(validator.get(), xml_internal::GatherSchemaMessage, xml_internal::GatherSchemaMessage,
                            nullptr);
    // Zero means valid; a positive error code and the -1 of an internal failure both count as
    // invalid.
    valid_ = xmlSchemaValidateDoc(validator.get(), document_->raw()) == 0;
  }
  return valid_;
}

}  // namespace core
