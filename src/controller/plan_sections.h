#pragma once
// Where a row of the run plan lies: in the main plan, or in the error or
// fatal plan that follow their marker rows.

namespace controller {

enum class PlanSection { kMain, kError, kFatal };

// The section of row `id`, from the marker rows' ids.
PlanSection SectionOf(int id);

// Whether `row`, the run's place, is the main plan's last row: the plan
// reached its end. Read again once when the disk refuses a read; false
// when the plan cannot be read (`*at_end` is then not set).
bool ReadPlanEndReached(int row, bool* at_end);

}  // namespace controller
