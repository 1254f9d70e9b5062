#include "controller/plan_sections.h"

#include "core/tables/aggregation.h"

namespace controller {

PlanSection SectionOf(int id) {
  const int error_begin = core::Aggregation::GetErrorBegin();
  const int fatal_begin = core::Aggregation::GetFatalBegin();
  // The nearer marker before the row decides.
  const int after_error = error_begin > 0 && id > error_begin ? error_begin : 0;
  const int after_fatal = fatal_begin > 0 && id > fatal_begin ? fatal_begin : 0;
  if (after_error == 0 && after_fatal == 0) return PlanSection::kMain;
  return after_fatal > after_error ? PlanSection::kFatal : PlanSection::kError;
}

}  // namespace controller
