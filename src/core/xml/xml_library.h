#pragma once
// libxml2's process-wide set-up for the XML layer, and the gathering of its
// messages into log lines.

#include <cstdarg>

namespace core {
namespace xml_internal {

// Initialises the parser, installs the gathering error handler and forbids
// network access for every entity, DTD and schema that libxml2 would load.
// Cheap to call again.
void InitXmlLibrary();

// libxml2 reports messages in pieces; these append each formatted piece
// (at most 4999 characters) to a text of their own and log the text at
// verbose level as one line once it ends with a line feed. One for the
// parser and tree, one for schema parsing and validation.
void GatherGenericMessage(void* context, const char* format, ...);
void GatherSchemaMessage(void* context, const char* format, ...);

}  // namespace xml_internal
}  // namespace core
