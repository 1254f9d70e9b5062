#include "controller/run_report.h"

#include <wx/log.h>

#include "core/tables/project.h"
#include "core/texts/message_codes.h"
#include "core/translation/language.h"
#include "report/report_path.h"
#include "report/save_results.h"

namespace controller {

void WriteRunReport(int project_id) {
  report::MarkReportDue(project_id, true);
  std::string pdf;
  std::string failure;
  report::SaveResults(project_id, core::Language::GetLanguage(), &pdf, &failure);
  if (!pdf.empty()) {
    report::StoreReportPath(project_id, pdf);
  } else if (core::Project::GetErrorNumber(project_id) <= 0) {
    // A run without its report has not ended well; the user is told why.
    core::Project::SetError(project_id, core::status::kUnknownControllerError, failure);
  }
  report::MarkReportDue(project_id, false);
}

void FinishDueReport(int project_id) {
  if (!report::IsReportDue(project_id)) return;
  wxLogMessage("The run ended before its report was written: writing it now");
  WriteRunReport(project_id);
}

}  // namespace controller
