#include "kits/pdf/markup_table.h"

#include <algorithm>
#include <cstring>

namespace kits::pdf {

bool IsTag(const litehtml::element::ptr& element, std::initializer_list<const char*> tags) {
  const char* name = element->get_tagName();
  if (name == nullptr) return false;
  for (const char* tag : tags) {
    if (std::strcmp(name, tag) == 0) return true;
  }
  return false;
}

bool HoldsTag(const litehtml::element::ptr& element, std::initializer_list<const char*> tags) {
  for (size_t i = 0; i < element->get_children_count(); ++i) {
    litehtml::element::ptr child = element->get_child(static_cast<int>(i));
    if (child && (IsTag(child, tags) || HoldsTag(child, tags))) return true;
  }
  return false;
}

bool RowLeadsIntoNext(const litehtml::element::ptr& row, int height_units) {
  // A heading, or a title drawn as a table of its own (an icon beside a title).
  if (HoldsTag(row, {"h1", "h2", "h3", "table"})) return true;
  if (HoldsTag(row, {"img"}) || height_units > kSpacerMaxPoints * kUnitsPerPoint) return false;
  // A spacer: a low row with nothing to read in it.
  litehtml::tstring text;
  row->get_text(text);
  return std::all_of(text.begin(), text.end(), [](char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || static_cast<unsigned char>(c) == 0xC2 ||
           static_cast<unsigned char>(c) == 0xA0;
  });
}

std::vector<int> MarkupTable::RowBreaks() const {
  std::vector<int> breaks;
  if (!m_grid) return breaks;
  const int rows = m_grid->rows_count();
  const int columns = m_grid->cols_count();
  // Rows [r, reach) are tied together by a cell starting in a row above r.
  int reach = 0;
  for (int r = 0; r < rows; ++r) {
    const litehtml::table_row* above = r > 0 ? &m_grid->row(r - 1) : nullptr;
    const bool led = above != nullptr && above->el_row && RowLeadsIntoNext(above->el_row, above->height);
    if (r > 0 && r >= reach && !led) {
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
