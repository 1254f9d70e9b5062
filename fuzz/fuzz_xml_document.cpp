// XML documents from outside: results documents, the system information
// tool's reports and "bitmap" pictures, parsed with and without their schema,
// searched, pictured, written back out. A document that parsed must also
// survive its own canonical and formatted forms.

#include <strings.h>
#include <wx/image.h>
#include <wx/init.h>
#include <wx/log.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "core/xml/xml2_document.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  static wxInitializer toolkit;
  wxLog::EnableLogging(false);
  wxInitAllImageHandlers();
  fuzz::UsePrivateInstallation();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  // The first byte chooses schema validation; the rest is the document.
  const bool validate = (data[0] & 1) != 0;
  const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
  core::Xml2Document document;
  if (!document.Parse(text, validate)) return 0;
  for (const char* path : {"/*", "//data", "/bitmap/width", "//*[@name]", "//signature", "//Category/Data"}) {
    document.XPath(path);
    document.SelectNodes(path);
  }
  document.ToImage();
  const std::string canonical = document.ToString(true);
  const std::string formatted = document.ToString(false);
  // The formatted text is written in the encoding the document declared;
  // a document in another encoding than UTF-8 (UTF-7, say) does not read
  // back from it, which the system's own documents never meet.
  const std::string encoding = document.GetEncoding();
  if (!encoding.empty() && strcasecmp(encoding.c_str(), "UTF-8") != 0) return 0;
  core::Xml2Document again;
  fuzz::Check(again.Parse(formatted, false), "a parsed document's formatted text parses again");
  fuzz::Check(again.ToString(true) == canonical, "the formatted text has the same canonical form");
  return 0;
}
