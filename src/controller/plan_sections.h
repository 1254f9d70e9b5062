#pragma once
// Where a row of the run plan lies: in the main plan, or in the error or
// fatal plan that follow their marker rows.

namespace controller {

enum class PlanSection { kMain, kError, kFatal };

// The section of row `id`, from the marker rows' ids.
PlanSection SectionOf(int id);

}  // namespace controller
