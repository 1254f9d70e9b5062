#pragma once
// The results XML document of one finished project: the benchmark's
// identity, the run's settings and outcome, every score, the system
// configuration items, the stored system description, the disclaimer and
// the keyed signature that makes the document tamper-evident. It is the form
// in which results leave the machine, attached to the PDF report.

#include <string>

namespace report::Results {

// The signed document as formatted text (UTF-8, with the XML declaration),
// or the empty text when it cannot be built; the cause is logged. Data
// texts (project name, messages, the machine's description) are written
// literally: "&", "<" and quotes read back as they were. GUI thread only.
std::string GenerateXML(int project_id);

// The file name of the document's schema, as the document names it and as
// the installation ships it below Config/Schema.
constexpr const char* kResultsSchemaFile = "Results.xsd";

}  // namespace report::Results
