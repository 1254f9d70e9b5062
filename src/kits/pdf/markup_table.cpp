#include "kits/pdf/markup_table.h"

#include <algorithm>

namespace kits::pdf {

std::vector<int> MarkupTable::RowBreaks() const {
  std::vector<int> breaks;
  if (!m_grid) return breaks;
  const int rows = m_grid->rows_count();
  const int columns = m_grid->cols_count();
  // Rows [r, reach) are tied together by a cell starting in a row above r.
  int reach = 0;
  for (int r = 0; r < rows; ++r) {
    if (r >= reach) {
      // Cells and rows are placed relative to the table's content box.
      breaks.push_back(m_grid->row(r).top + content_margins_top() - m_grid->row(r).border_top);
    }
    for (int c = 0; c < columns; ++c) {
      litehtml::table_cell* cell = m_grid->cell(c, r);
      if (cell != nullptr && cell->el) reach = std::max(reach, r + std::max(cell->rowspan, 1));
    }
  }
  return breaks;
}

}  // namespace kits::pdf
