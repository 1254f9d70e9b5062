#pragma once
// Paged layout for the markup writer. The layout engine lays the markup out
// as one long strip; the strip is cut into pages only where a cut hurts
// nothing: above a top-level block, or, in a top-level table taller than a
// page, between two rows that no row span ties together. A heading stays on
// the page of what follows it (so does a spacer row, and a line break). Only
// a piece taller than a whole page is cut where the page ends.

#include <litehtml/litehtml.h>

#include <vector>

namespace kits::pdf {

// The offsets (units from the top of the strip, ascending, without 0) where
// the laid-out document may be cut; `page_room` is a whole page's room.
std::vector<int> BreakOffsets(litehtml::document& doc, int page_room);

// One piece of the strip, [top, bottom), and whether a new page follows it.
struct Slice {
  int top = 0;
  int bottom = 0;
  bool page_break_after = false;
};

// Cuts a strip of `height` units into slices: the first page has `first_room`
// units left (`first_fresh`: nothing is on it yet), every further page
// `page_room`. A slice of zero height means the first piece did not fit the
// rest of the first page and starts on the next.
std::vector<Slice> CutIntoPages(const std::vector<int>& breaks, int height, int first_room, bool first_fresh,
                                int page_room);

}  // namespace kits::pdf
