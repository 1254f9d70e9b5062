#pragma once
// What the two score pages (performance and energy) share: how stored
// numbers become texts, and the pieces of their tables - the column widths,
// the heading and colour strip rows, the iteration labels and the bold
// coloured cells.

#include <string>
#include <vector>

#include "core/xml/xml2_node.h"
#include "report/pages/page_markup.h"

namespace report {

// A score rounded for display: add 0.5, cut toward zero (1212.5 -> 1213,
// a failure code of -1 -> 0). A value that is no number counts as 0.
long long RoundScore(double score);

// "%.2f Wh".
std::string EnergyText(double watt_hours);

// The rowspan of the overall cell: the rating row and up to three
// iteration rows. At least 1, so that an unreadable iteration count never
// gives a span of 0, which would mean "to the end of the table".
int OverallRowSpan(int iterations);

// True when the project has an energy result worth a page: the overall
// energy, or else the first scenario energy that has one, is at least 1.
bool HasEnergyResults(int project_id);

// A scenario column of a score table.
struct ScoreColumn {
  int id = 0;
  std::string abbr;
  std::string name;  // the stored English name
};

// The "col" widths: 0.18 W for the labels, (0.6 / all_scenarios) W for each
// of the `shown` scenario columns, 0.22 W for the overall column.
void AddScoreColumns(core::Xml2Node table, double page_width, int shown, int all_scenarios);

// The heading row (translated scenario names in their colours, then the
// overall heading) and the colour strip row below it, both in the current
// colour.
void AddScoreHeadingRows(core::Xml2Node tbody, const RowColour& colour, const std::vector<ScoreColumn>& columns,
                         const std::string& overall_heading);

// "&nbsp;&nbsp;Iteration&nbsp;i" with the label translated.
std::string IterationLabel(int iteration);

// A cell holding a "font" of the colour (and the size, when one is given)
// that holds the text in bold. Returns the cell.
core::Xml2Node AddBoldCell(core::Xml2Node row, const std::string& text, const std::string& colour,
                           const std::string& size = std::string());

}  // namespace report
