#pragma once
// Saving a project's results: the protected PDF report in the folder
// "Results" on the user's desktop, with the signed results XML document
// attached as "results.xml". The XML passes through a temporary file, in a
// folder of its own that the process holds while it writes (a killed
// process's folder goes with the next report), removed before SaveResults
// returns, so it survives only inside the PDF.
// Every call builds everything afresh and keeps nothing. GUI thread only.

#include <string>

#include "kits/pdf/pdf_finisher.h"

namespace report {

// Writes the project's report in the language of the translation table
// (such as "english"). False only when the results folder cannot be made;
// true otherwise, whatever happened to the XML and the PDF. A report never
// replaces an earlier one: the name is the project's, or the first free one
// with "_01", "_02"... The report is made only from reads of the database
// that succeeded, and takes its name only once it is noted there
// (StoreReportPlacing): a read that fails while it is made, or a note the
// database refuses, leaves nothing under a report's name. When
// `pdf_written` is given it receives the path of the PDF written, or the
// empty text when none was; `failure` then receives what went wrong (empty
// after a report was written).
bool SaveResults(int project_id, const std::string& language, std::string* pdf_written = nullptr,
                 std::string* failure = nullptr);

// Removes what processes killed while they wrote the project's report
// left (beside the report's names, and in the temporary folder), for a
// report that is given up. Only what no living process holds goes.
void RemoveAbandonedReportParts(int project_id);

// The same for the report's parts in the temporary folder alone (the
// results XML's folders and the charts' folders), whatever their project.
void RemoveAbandonedTemporaryParts();

namespace Results {

// Writes the results XML (GenerateXML) into `xml_file`, readable by its
// owner only. True when the whole text was written.
bool SaveXML(int project_id, const std::string& xml_file);

// Builds the report's pages, attaches `xml_file` as "results.xml", protects
// the document (anyone may open, print and copy it; nobody knows the owner
// password) and saves it as `pdf_file`, which appears complete or not at
// all. True when the XML was attached and the PDF saved. A chart that could
// not be drawn fails it before anything is saved, with the reason in
// `failure` when given. `before_placing`, when given, sees the finished
// bytes before any is written (kits::pdf::FinishPdf).
bool SavePDF(int project_id, const std::string& pdf_file, const std::string& xml_file, const std::string& language,
             std::string* failure = nullptr, const kits::pdf::BeforePlacing& before_placing = nullptr);

}  // namespace Results
}  // namespace report
