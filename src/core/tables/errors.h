#pragma once
// Failed steps of a run, table "errors", addressed by the four run
// identifiers. The workload side writes the rows; the program reads the
// message and attaches the screen at the error as a "bitmap" document.

#include <string>

#include "core/database/run_rows.h"

namespace core {

class Xml2Document;

class Errors {
 public:
  static constexpr const char* kTable = run_table::kErrors;

  // The row's error_message; "" when none or on an SQL error.
  static std::string GetErrorMessage(int project_id, int scenario_id, int iteration, int retry_count);
  // Stores the document's text as the row's screenshot (its UTF-8 bytes as a
  // blob). 0, also when no such row exists; -1 on an SQL error.
  // The document's formatted text as the screenshot; the caller keeps the
  // document.
  static int SetScreenshot(int project_id, int scenario_id, int iteration, int retry_count,
                           const Xml2Document& document);
  static int SetScreenshotText(int project_id, int scenario_id, int iteration, int retry_count,
                               const std::string& document_text);
};

}  // namespace core
