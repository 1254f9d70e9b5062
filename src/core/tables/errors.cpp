/*
 * Reads a failed step's message and attaches its screenshot, choosing the row by project,
 * scenario, iteration and retry; the document variant only makes the text and leaves the write to
 * the text variant.
 */
#include "core/tables/errors.h"

#include "core/database/database.h"
#include "core/database/sql_text.h"
#include "core/tables/query.h"
#include "core/xml/xml2_document.h"

namespace core {

std::string Errors::GetErrorMessage(int project_id, int scenario_id, int iteration, int retry_count) {
  return query::Text(WithTable("SELECT error_message FROM '%s' WHERE project_id = ?1 AND scenario_id = ?2 AND "
                               "iteration = ?3 AND retry_count = ?4",
                               kTable),
                     {SqlArg::Int(project_id), SqlArg::Int(scenario_id), SqlArg::Int(iteration),
                      SqlArg::Int(retry_count)});
}

int Errors::SetScreenshot(int project_id, int scenario_id, int iteration, int retry_count,
                          const Xml2Document& document) {
  return SetScreenshotText(project_id, scenario_id, iteration, retry_count, document.ToString(false));
}

int Errors::SetScreenshotText(int project_id, int scenario_id, int iteration, int retry_count,
                              const std::string& document_text) {
  // The blob takes ?1 and the listed arguments follow from ?2, so project_id is ?2 and retry_count
  // ?5; a changed placeholder order must be matched in the list.
  int rc = ExecuteSqlWithBlob(
      WithTable("UPDATE '%s' set screenshot=?1 where project_id=?2 and scenario_id=?3 and iteration=?4 and "
                "retry_count=?5",
                kTable),
      document_text,
      {SqlArg::Int(project_id), SqlArg::Int(scenario_id), SqlArg::Int(iteration), SqlArg::Int(retry_count)});
  // Folds each nonzero database code into the -1 that the table setters share.
  return rc == 0 ? 0 : -1;
}

}  // namespace core
