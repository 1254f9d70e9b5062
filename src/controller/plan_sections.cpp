/*
 * Places a plan row by comparing its id with the marker rows' ids, and uses that to recognise the
 * main plan's last row.
 */
#include "controller/plan_sections.h"

#include "core/database/read_again.h"
#include "core/tables/aggregation.h"

namespace controller {

PlanSection SectionOf(int id) {
  const int error_begin = core::Aggregation::GetErrorBegin();
  const int fatal_begin = core::Aggregation::GetFatalBegin();
  // The nearer marker before the row decides.
  const int after_error = error_begin > 0 && id > error_begin ? error_begin : 0;
  const int after_fatal = fatal_begin > 0 && id > fatal_begin ? fatal_begin : 0;
  // With markers at 10 and 20, row 15 compares 0 with 10 (error) and row 25 compares 20 with 10
  // (fatal).
  if (after_error == 0 && after_fatal == 0) return PlanSection::kMain;
  return after_fatal > after_error ? PlanSection::kFatal : PlanSection::kError;
}

bool ReadPlanEndReached(int row, bool* at_end) {
  if (row <= 0) {
    *at_end = false;
    return true;
  }
  return core::ReadAgainOnce([row, at_end] {
    const int next = core::Aggregation::GetNextId(row);
    // A negative id is a failed read; 0 means no row follows.
    if (next < 0) return false;
    *at_end = next == 0 && SectionOf(row) == PlanSection::kMain;
    return true;
  });
}

}  // namespace controller
