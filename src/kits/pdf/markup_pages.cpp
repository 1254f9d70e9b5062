#include "kits/pdf/markup_pages.h"

#include <algorithm>

#include "kits/pdf/markup_table.h"

namespace kits::pdf {
namespace {

// Offset of the element's content box from the top of the strip.
int ContentTop(const litehtml::element::ptr& element) {
  int y = 0;
  for (litehtml::element::ptr e = element; e; e = e->parent()) y += e->get_position().y;
  return y;
}

}  // namespace

std::vector<int> BreakOffsets(litehtml::document& doc, int page_room) {
  std::vector<int> offsets;
  litehtml::element::ptr root = doc.root();
  if (!root) return offsets;
  litehtml::element::ptr body = root->select_one("body");
  if (!body) return offsets;
  bool led = false;  // the block above leads into this one
  for (size_t i = 0; i < body->get_children_count(); ++i) {
    litehtml::element::ptr child = body->get_child(static_cast<int>(i));
    if (!child || !child->is_visible()) continue;
    const int border_top = ContentTop(child) - child->padding_top() - child->border_top();
    if (!led) offsets.push_back(border_top);
    led = IsTag(child, {"h1", "h2", "h3", "br"});
    // A table that fits on a page of its own is not cut.
    const int border_height = child->height() - child->margin_top() - child->margin_bottom();
    if (border_height <= page_room) continue;
    if (auto table = std::dynamic_pointer_cast<MarkupTable>(child)) {
      for (int row : table->RowBreaks()) offsets.push_back(border_top + row);
    }
  }
  std::sort(offsets.begin(), offsets.end());
  offsets.erase(std::unique(offsets.begin(), offsets.end()), offsets.end());
  offsets.erase(std::remove_if(offsets.begin(), offsets.end(), [](int y) { return y <= 0; }), offsets.end());
  return offsets;
}

std::vector<Slice> CutIntoPages(const std::vector<int>& breaks, int height, int first_room, bool first_fresh,
                                int page_room) {
  std::vector<Slice> slices;
  page_room = std::max(page_room, 1);
  int top = 0;
  int room = first_room;
  bool fresh = first_fresh;
  while (top < height) {
    if (height - top <= room) {
      slices.push_back({top, height, false});
      break;
    }
    // The lowest place to cut that still fits.
    auto after = std::upper_bound(breaks.begin(), breaks.end(), top + room);
    int bottom = after != breaks.begin() ? *(after - 1) : top;
    if (bottom <= top) {
      // Nothing fits whole: a page with something on it ends here; on a page
      // of its own the piece is cut where the page ends.
      bottom = fresh ? top + std::max(room, 1) : top;
    }
    slices.push_back({top, bottom, true});
    top = bottom;
    room = page_room;
    fresh = true;
  }
  return slices;
}

}  // namespace kits::pdf
