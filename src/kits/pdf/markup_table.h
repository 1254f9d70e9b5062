#pragma once
// The layout engine's table, made through our container so that the laid-out
// grid can be read: the page breaker needs to know where rows begin and which
// rows a row span ties together.

#include <litehtml/litehtml.h>
#include <litehtml/el_table.h>

#include <memory>
#include <vector>

namespace kits::pdf {

class MarkupTable : public litehtml::el_table {
 public:
  explicit MarkupTable(const std::shared_ptr<litehtml::document>& doc) : litehtml::el_table(doc) {}

  // Where the page may break inside the laid-out table: the top of every row
  // that no row span from above reaches into, in units from the top of the
  // table's border box. The first row's top is included.
  std::vector<int> RowBreaks() const;
};

}  // namespace kits::pdf
