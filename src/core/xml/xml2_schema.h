#pragma once
// Xml2Schema: checks a document against the XML Schema that its root names
// in "schemaLocation" ("<namespace> <file name>"). The file name is looked
// up, as a plain file name, in the folders of the schema search path:
//   %BENCHMARK_DIR%/Config/Schema, ../Config/Schema, ../../Config/Schema, .
// (relative ones against the working directory). The path is built when a
// check first needs it and kept until FreeSearchPath.
//
// A document without a schema location, or with an empty or malformed one
// (logged as an error), counts as valid. One whose schema file cannot be
// found, does not parse, or rejects the document is invalid; libxml2's
// reasons are logged at verbose level. GUI thread only.

#include <string>
#include <vector>

namespace core {

class Xml2Document;

class Xml2Schema {
 public:
  // The document is borrowed and must outlive the check.
  explicit Xml2Schema(const Xml2Document* document);

  // The root element's "schemaLocation" attribute, whatever its prefix;
  // empty when there is none.
  std::string GetSchemaLocation() const;
  // The location is present and well formed: exactly one blank or tab.
  bool HasSchema() const;
  // The full path of the first search-path folder holding a regular file of
  // that name; empty when none does, and for anything but a plain file name
  // (a name with a slash, "." or ".."): a document never chooses a file
  // outside the search path.
  std::string FindSchemaFile(const std::string& file_name) const;
  bool Validate();
  bool IsValid() const { return valid_; }

  // Forgets the search path; the next check builds it again from the
  // environment of that moment. Always true.
  static bool FreeSearchPath();
  // The current search path (built if needed), for diagnostics and tests.
  static std::vector<std::string> SearchPath();

 private:
  // The location split into its two parts; false when malformed (logged).
  bool SplitLocation(std::string* file_name) const;

  const Xml2Document* document_;
  bool valid_ = false;
};

}  // namespace core
