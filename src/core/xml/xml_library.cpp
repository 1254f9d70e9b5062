#include "core/xml/xml_library.h"

#include <libxml/parser.h>
#include <libxml/xmlIO.h>
#include <libxml/xmlerror.h>
#include <wx/log.h>

#include <cstdio>
#include <string>

namespace core {
namespace xml_internal {
namespace {

constexpr size_t kMessageBuffer = 5000;

void Gather(std::string* pending, const char* format, va_list args) {
  char buffer[kMessageBuffer];
  int length = std::vsnprintf(buffer, sizeof buffer, format, args);
  if (length < 0) return;
  pending->append(buffer);  // a longer message is cut at the buffer's size
  if (!pending->empty() && pending->back() == '\n') {
    pending->pop_back();
    wxLogVerbose("%s", wxString::FromUTF8(pending->data(), pending->size()));
    pending->clear();
  }
}

}  // namespace

void InitXmlLibrary() {
  xmlInitParser();
  xmlSetGenericErrorFunc(nullptr, GatherGenericMessage);
  // Schemas may include or import others; none of them may come from the
  // network, and neither may DTDs or entities of parsed documents.
  xmlSetExternalEntityLoader(xmlNoNetExternalEntityLoader);
}

void GatherGenericMessage(void* /*context*/, const char* format, ...) {
  static std::string pending;
  va_list args;
  va_start(args, format);
  Gather(&pending, format, args);
  va_end(args);
}

void GatherSchemaMessage(void* /*context*/, const char* format, ...) {
  static std::string pending;
  va_list args;
  va_start(args, format);
  Gather(&pending, format, args);
  va_end(args);
}

}  // namespace xml_internal
}  // namespace core
