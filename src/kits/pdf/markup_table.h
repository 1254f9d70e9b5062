#pragma once
// The layout engine's table, made through our container so that the laid-out
// grid can be read: the page breaker needs to know where rows begin and which
// rows a row span ties together.

#include <litehtml/litehtml.h>
#include <litehtml/el_table.h>

#include <initializer_list>
#include <memory>
#include <vector>

#include "kits/pdf/markup_units.h"

namespace kits::pdf {

class MarkupTable : public litehtml::el_table {
 public:
  explicit MarkupTable(const std::shared_ptr<litehtml::document>& doc) : litehtml::el_table(doc) {}

  // Where the page may break inside the laid-out table: the top of every row
  // but the first that no row span from above reaches into and that does not
  // follow a row leading into it (RowLeadsIntoNext), in units from the top of
  // the table's border box.
  std::vector<int> RowBreaks() const;
};

// Whether the element is one of `tags`.
bool IsTag(const litehtml::element::ptr& element, std::initializer_list<const char*> tags);
// Whether an element below this one is one of `tags`.
bool HoldsTag(const litehtml::element::ptr& element, std::initializer_list<const char*> tags);

// Whether a table row `height_units` high belongs on the page of the row
// after it: it holds a heading or a title table, or it is a spacer, a row no
// higher than kSpacerMaxPoints with nothing to read in it.
constexpr int kSpacerMaxPoints = 30;
bool RowLeadsIntoNext(const litehtml::element::ptr& row, int height_units);

}  // namespace kits::pdf
