#include "kits/pdf/markup_html.h"

#include <libxml/parser.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstring>
#include <memory>
#include <optional>
#include <vector>

namespace kits::pdf {
namespace {

// Beyond this a span is surely a mistake; the engine would allocate its grid for it.
constexpr int kMaxSpan = 1000;

struct Length {
  double value = 0;
  bool percent = false;
};

std::string Attribute(const xmlNode* node, const char* name) {
  xmlChar* value = xmlGetProp(node, reinterpret_cast<const xmlChar*>(name));
  if (value == nullptr) return "";
  std::string text(reinterpret_cast<const char*>(value));
  xmlFree(value);
  return text;
}

bool Is(const xmlNode* node, const char* name) {
  return node->type == XML_ELEMENT_NODE && std::strcmp(reinterpret_cast<const char*>(node->name), name) == 0;
}

// A number of points, or a percentage; the leading number counts, whatever the
// locale, and what follows it is ignored but a "%".
std::optional<Length> ParseLength(const std::string& text) {
  const char* begin = text.c_str();
  while (*begin == ' ') ++begin;
  const char* end = text.c_str() + text.size();
  Length length;
  auto [rest, error] = std::from_chars(begin, end, length.value);
  if (error != std::errc() || !std::isfinite(length.value) || length.value < 0) return std::nullopt;
  length.percent = rest != end && *rest == '%';
  return length;
}

int Units(double points) { return static_cast<int>(std::lround(std::min(points, 1e6) * kUnitsPerPoint)); }

std::string CssLength(const Length& length) {
  if (length.percent) return std::to_string(static_cast<int>(std::lround(std::min(length.value, 100.0)))) + "%";
  return std::to_string(Units(length.value)) + "px";
}

int ParseSpan(const std::string& text) {
  int value = 1;
  auto [rest, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  (void)rest;
  if (error != std::errc() || value < 1) return 1;  // "0" and junk count as one
  return std::min(value, kMaxSpan);
}

// "#rgb", "#rrggbb" or a colour name; anything else (an empty text included)
// sets no colour rather than the engine's guess.
bool IsColour(const std::string& text) {
  if (text.empty()) return false;
  if (text[0] == '#') {
    if (text.size() != 4 && text.size() != 7) return false;
    return std::all_of(text.begin() + 1, text.end(), [](char c) { return std::isxdigit(static_cast<unsigned char>(c)); });
  }
  return text.size() <= 24 &&
         std::all_of(text.begin(), text.end(), [](char c) { return std::isalpha(static_cast<unsigned char>(c)); });
}

std::string TextAlign(const std::string& align) {
  if (align == "left" || align == "right" || align == "center" || align == "justify") return "text-align:" + align + ";";
  return "";
}

// The report writes "center" for the middle; a horizontal keyword such as
// "left" means nothing vertically and leaves the default.
std::string VerticalAlign(const std::string& valign) {
  if (valign == "center" || valign == "middle") return "vertical-align:middle;";
  if (valign == "top" || valign == "bottom" || valign == "baseline") return "vertical-align:" + valign + ";";
  return "";
}

void AppendEscaped(const std::string& text, std::string* out) {
  for (char c : text) {
    switch (c) {
      case '&': *out += "&amp;"; break;
      case '<': *out += "&lt;"; break;
      case '>': *out += "&gt;"; break;
      case '"': *out += "&quot;"; break;
      default: *out += c;
    }
  }
}

// White space that holds a line break is the indentation of formatted
// markup; blanks alone are content (a cell of one blank is a line high).
bool IsIndentation(const std::string& text) {
  return text.find('\n') != std::string::npos &&
         std::all_of(text.begin(), text.end(), [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; });
}

// A blank that HTML would fold away (at the start of a text or after another
// blank) becomes a no-break space, so the blanks a text was written with show.
std::string KeepBlanks(const std::string& text) {
  std::string out;
  bool after_blank = true;
  for (char c : text) {
    if (c == ' ' && after_blank) {
      out += "\xC2\xA0";
    } else {
      out += c;
    }
    after_blank = c == ' ';
  }
  return out;
}

// What a table hands its rows and cells: the column widths, spacing and
// padding in units, and which columns earlier rows' row spans still hold.
struct TableContext {
  std::vector<int> column_units;  // -1: no width given
  int spacing = 0;
  int padding = 0;
  int border = 0;
  int inner_room = -1;  // units inside the table's edges: a bound for any cell, when known
  std::vector<int> held_rows;  // per column: rows still covered from above
  size_t next_column = 0;
  std::string row_colour;
};

// Shrinks the columns, keeping their proportions, until they and the
// spacing around them fit the table's width in units. Columns without a
// width are left to the engine.
void FitColumns(int table_units, TableContext* table) {
  const int count = static_cast<int>(table->column_units.size());
  if (count == 0) return;
  long long sum = 0;
  for (int width : table->column_units) {
    if (width < 0) return;
    sum += width;
  }
  const long long room = table_units - static_cast<long long>(count + 1) * table->spacing - 2LL * table->border;
  if (sum <= room || sum == 0) return;
  for (int& width : table->column_units) width = static_cast<int>(std::max(0LL, room) * width / sum);
}

// The widest picture of a cell, in units, from its own "width" (not one of a
// table nested in it); 0 when it has none.
int PictureUnits(const xmlNode* node) {
  int widest = 0;
  for (const xmlNode* child = node->children; child != nullptr; child = child->next) {
    if (Is(child, "table")) continue;
    if (Is(child, "img")) {
      auto width = ParseLength(Attribute(child, "width"));
      if (width && !width->percent) widest = std::max(widest, Units(width->value));
    }
    widest = std::max(widest, PictureUnits(child));
  }
  return widest;
}

// A picture shown at the size the markup gives it may need more room than
// its cell's columns have: those columns take it from the table's others,
// which give in proportion to their widths and keep at least half of them.
void WidenForPictures(const xmlNode* table_node, TableContext* table) {
  std::vector<int>& columns = table->column_units;
  if (columns.empty() || std::any_of(columns.begin(), columns.end(), [](int w) { return w < 0; })) return;
  std::vector<const xmlNode*> rows;
  for (const xmlNode* child = table_node->children; child != nullptr; child = child->next) {
    if (Is(child, "tr")) rows.push_back(child);
    if (!Is(child, "tbody")) continue;
    for (const xmlNode* row = child->children; row != nullptr; row = row->next) {
      if (Is(row, "tr")) rows.push_back(row);
    }
  }
  std::vector<int> held(columns.size(), 0);
  for (const xmlNode* row : rows) {
    size_t column = 0;
    for (const xmlNode* cell = row->children; cell != nullptr; cell = cell->next) {
      if (!Is(cell, "td")) continue;
      while (column < columns.size() && held[column] > 0) ++column;
      if (column >= columns.size()) break;
      const size_t span = std::min<size_t>(ParseSpan(Attribute(cell, "colspan")), columns.size() - column);
      const int rowspan = ParseSpan(Attribute(cell, "rowspan"));
      int have = static_cast<int>(span - 1) * table->spacing - 2 * table->padding;
      for (size_t c = column; c < column + span; ++c) have += columns[c];
      const int deficit = PictureUnits(cell) - have;
      int others = 0;
      for (size_t c = 0; c < columns.size(); ++c) others += c < column || c >= column + span ? columns[c] : 0;
      if (deficit > 0 && others > 0) {
        const int take = std::min(deficit, others / 2);
        int taken = 0;
        for (size_t c = 0; c < columns.size(); ++c) {
          if (c >= column && c < column + span) continue;
          const int give = static_cast<int>(static_cast<long long>(take) * columns[c] / others);
          columns[c] -= give;
          taken += give;
        }
        columns[column + span - 1] += taken;
      }
      for (size_t c = column; c < column + span; ++c) held[c] = rowspan;
      column += span;
    }
    for (int& h : held) h = std::max(h - 1, 0);
  }
}

class HtmlWriter {
 public:
  explicit HtmlWriter(int width_units) : width_units_(width_units) {}

  std::string Write(const xmlNode* root) {
    out_ = "<html><body>";
    Children(root);
    out_ += "</body></html>";
    return out_;
  }

 private:
  void Children(const xmlNode* node) {
    for (const xmlNode* child = node->children; child != nullptr; child = child->next) Node(child);
  }

  void Open(const char* tag, const std::string& style, const std::string& attributes = "") {
    out_ += '<';
    out_ += tag;
    out_ += attributes;
    if (!style.empty()) {
      out_ += " style=\"";
      AppendEscaped(style, &out_);
      out_ += '"';
    }
    out_ += '>';
  }

  void Wrapped(const xmlNode* node, const char* tag, const std::string& style) {
    Open(tag, style);
    Children(node);
    out_ += "</";
    out_ += tag;
    out_ += '>';
  }

  void Node(const xmlNode* node) {
    if (node->type == XML_TEXT_NODE || node->type == XML_CDATA_SECTION_NODE) {
      const std::string text(reinterpret_cast<const char*>(node->content));
      if (!IsIndentation(text)) AppendEscaped(KeepBlanks(text), &out_);
      return;
    }
    if (node->type != XML_ELEMENT_NODE) return;
    const std::string name(reinterpret_cast<const char*>(node->name));
    if (name == "table") {
      Table(node);
    } else if (name == "tbody") {
      Wrapped(node, "tbody", "");
    } else if (name == "tr") {
      Row(node);
    } else if (name == "td") {
      Cell(node);
    } else if (name == "font") {
      std::string style;
      const std::string colour = Attribute(node, "color");
      if (IsColour(colour)) style += "color:" + colour + ";";
      auto size = ParseLength(Attribute(node, "size"));
      if (size && !size->percent && size->value > 0) style += "font-size:" + CssLength(*size) + ";";
      Wrapped(node, "span", style);
    } else if (name == "b") {
      Wrapped(node, "b", "");
    } else if (name == "h1" || name == "h2" || name == "h3") {
      Wrapped(node, name.c_str(), TextAlign(Attribute(node, "align")));
    } else if (name == "br") {
      out_ += "<br>";
    } else if (name == "img") {
      Image(node);
    } else if (name == "colgroup" || name == "col") {
      // Read by the table they belong to.
    } else {
      Children(node);
    }
  }

  void Image(const xmlNode* node) {
    std::string style;
    auto width = ParseLength(Attribute(node, "width"));
    auto height = ParseLength(Attribute(node, "height"));
    if (width && width->percent) width.reset();
    if (height && height->percent) height.reset();
    // A picture wider than the cell it sits in would widen that column and
    // push the table past the page's edge: it is shrunk to the cell instead,
    // keeping its proportions.
    const int room = cell_room_.empty() ? -1 : cell_room_.back();
    if (width && room > 0 && Units(width->value) > room) {
      const double scale = room / (width->value * kUnitsPerPoint);
      width->value *= scale;
      if (height) height->value *= scale;
    }
    if (width) style += "width:" + CssLength(*width) + ";";
    if (height) style += "height:" + CssLength(*height) + ";";
    if (Attribute(node, "align") == "center") style += "vertical-align:middle;";
    std::string attributes = " src=\"";
    AppendEscaped(Attribute(node, "src"), &attributes);
    attributes += '"';
    Open("img", style, attributes);
  }

  static void ReadColumns(const xmlNode* table, TableContext* context) {
    auto add = [context](const xmlNode* col) {
      auto width = ParseLength(Attribute(col, "width"));
      context->column_units.push_back(width && !width->percent ? Units(width->value) : -1);
    };
    for (const xmlNode* child = table->children; child != nullptr; child = child->next) {
      if (Is(child, "col")) add(child);
      if (!Is(child, "colgroup")) continue;
      for (const xmlNode* col = child->children; col != nullptr; col = col->next) {
        if (Is(col, "col")) add(col);
      }
    }
  }

  void Table(const xmlNode* node) {
    TableContext context;
    ReadColumns(node, &context);
    std::string style;
    if (auto spacing = ParseLength(Attribute(node, "cellspacing")); spacing && !spacing->percent) {
      context.spacing = Units(spacing->value);
    }
    if (auto padding = ParseLength(Attribute(node, "cellpadding")); padding && !padding->percent) {
      context.padding = Units(padding->value);
    }
    if (auto border = ParseLength(Attribute(node, "border")); border && !border->percent) {
      context.border = Units(border->value);
    }
    style += "border-spacing:" + std::to_string(context.spacing) + "px;";
    if (context.border > 0) style += "border:" + std::to_string(context.border) + "px solid #000;";
    // The room is the page's, or that of the cell the table sits in.
    const int room = !cell_room_.empty() && cell_room_.back() > 0 ? cell_room_.back() : width_units_;
    int table_units = -1;
    if (auto width = ParseLength(Attribute(node, "width"))) {
      table_units = width->percent ? static_cast<int>(room * std::min(width->value, 100.0) / 100) : Units(width->value);
    }
    if (room > 0 && table_units > room) table_units = room;
    if (table_units < 0 && room > 0) {
      // Without a width of its own the table may still not grow past its room.
      long long needed = static_cast<long long>(context.column_units.size() + 1) * context.spacing + 2LL * context.border;
      for (int column : context.column_units) needed += std::max(column, 0);
      if (needed > room) table_units = room;
    }
    // A table as wide as its room without a background of its own shows only
    // its cells: the spacing round them goes past its edges, so that the
    // cells line up with the edges of a shaded table above or below.
    const std::string colour = Attribute(node, "bgcolor");
    // (A width truncated to whole points is within a point of the room.)
    const bool bare_full_width = room > 0 && table_units <= room && table_units + kUnitsPerPoint > room &&
                                 !IsColour(colour) && context.spacing > 0;
    if (bare_full_width) table_units += 2 * context.spacing;
    if (table_units >= 0) {
      FitColumns(table_units, &context);
      style += "width:" + std::to_string(table_units) + "px;";
    }
    const int edge_units = table_units >= 0 ? table_units : room;
    context.inner_room = edge_units - 2 * context.spacing - 2 * context.border - 2 * context.padding;
    WidenForPictures(node, &context);
    if (IsColour(colour)) style += "background-color:" + colour + ";";
    const std::string align = Attribute(node, "align");
    if (bare_full_width) {
      const std::string outside = "-" + std::to_string(context.spacing) + "px;";
      style += "margin-left:" + outside + "margin-right:" + outside;
    } else if (align == "center") {
      style += "margin-left:auto;margin-right:auto;";
    } else if (align == "right") {
      style += "margin-left:auto;margin-right:0;";
    }
    tables_.push_back(std::move(context));
    Wrapped(node, "table", style);
    tables_.pop_back();
  }

  void Row(const xmlNode* node) {
    if (tables_.empty()) {  // a row outside any table: keep its text
      Children(node);
      return;
    }
    tables_.back().next_column = 0;
    const std::string colour = Attribute(node, "bgcolor");
    tables_.back().row_colour = IsColour(colour) ? colour : "";
    Wrapped(node, "tr", "");  // may add nested tables: no reference into tables_ lives across it
    for (int& held : tables_.back().held_rows) held = std::max(held - 1, 0);
  }

  // Width of the columns [first, first + span), when every one of them has a
  // width: the engine takes a cell's width as its whole width, padding included.
  static std::optional<int> SpannedWidth(const TableContext& table, size_t first, int span) {
    if (first + span > table.column_units.size()) return std::nullopt;
    int width = (span - 1) * table.spacing;
    for (size_t c = first; c < first + span; ++c) {
      if (table.column_units[c] < 0) return std::nullopt;
      width += table.column_units[c];
    }
    return width;
  }

  void Cell(const xmlNode* node) {
    if (tables_.empty()) {
      Children(node);
      return;
    }
    TableContext& table = tables_.back();
    const int colspan = ParseSpan(Attribute(node, "colspan"));
    const int rowspan = ParseSpan(Attribute(node, "rowspan"));
    size_t column = table.next_column;
    while (column < table.held_rows.size() && table.held_rows[column] > 0) ++column;
    if (table.held_rows.size() < column + colspan) table.held_rows.resize(column + colspan, 0);
    for (size_t c = column; c < column + colspan; ++c) table.held_rows[c] = rowspan;
    table.next_column = column + colspan;

    std::string style = "padding:" + std::to_string(table.padding) + "px;";
    if (table.border > 0) style += "border:" + std::to_string(kUnitsPerPoint) + "px solid #000;";
    int room = -1;  // the content's width in units, when the cell's is known
    if (auto width = ParseLength(Attribute(node, "width"))) {
      style += "width:" + CssLength(*width) + ";";
      if (!width->percent) room = Units(width->value) - 2 * table.padding;
    } else if (auto spanned = SpannedWidth(table, column, colspan)) {
      style += "width:" + std::to_string(*spanned) + "px;";
      room = *spanned - 2 * table.padding;
    } else if (table.inner_room > 0) {
      room = table.inner_room;  // no wider than the table, at least
    }
    if (auto height = ParseLength(Attribute(node, "height")); height && !height->percent) {
      style += "height:" + CssLength(*height) + ";";
    }
    style += TextAlign(Attribute(node, "align"));
    style += VerticalAlign(Attribute(node, "valign"));
    const std::string own = Attribute(node, "bgcolor");
    const std::string& colour = IsColour(own) ? own : table.row_colour;
    if (!colour.empty()) style += "background-color:" + colour + ";";
    std::string attributes;
    if (colspan > 1) attributes += " colspan=\"" + std::to_string(colspan) + "\"";
    if (rowspan > 1) attributes += " rowspan=\"" + std::to_string(rowspan) + "\"";
    Open("td", style, attributes);
    cell_room_.push_back(room);
    Children(node);
    cell_room_.pop_back();
    out_ += "</td>";
  }

  int width_units_;
  std::string out_;
  std::vector<TableContext> tables_;
  std::vector<int> cell_room_;  // per open cell: its content's width in units, or -1
};

struct DocumentDeleter {
  void operator()(xmlDoc* doc) const { xmlFreeDoc(doc); }
};
struct ContextDeleter {
  void operator()(xmlParserCtxt* context) const { xmlFreeParserCtxt(context); }
};

}  // namespace

bool MarkupToHtml(const std::string& markup, int width_units, std::string* html, std::string* error) {
  // The markup is a sequence of elements; a root of our own makes it a document.
  const std::string text = "<markup>" + markup + "</markup>";
  std::unique_ptr<xmlParserCtxt, ContextDeleter> context(xmlNewParserCtxt());
  if (!context) {
    *error = "cannot create an XML parser";
    return false;
  }
  std::unique_ptr<xmlDoc, DocumentDeleter> doc(xmlCtxtReadMemory(
      context.get(), text.data(), static_cast<int>(text.size()), nullptr, "UTF-8",
      XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING));
  if (!doc || context->wellFormed == 0) {
    const xmlError* last = xmlCtxtGetLastError(context.get());
    std::string reason = last != nullptr && last->message != nullptr ? last->message : "not well-formed";
    while (!reason.empty() && reason.back() == '\n') reason.pop_back();
    *error = "the markup is not well-formed XML";
    if (last != nullptr) *error += " (line " + std::to_string(last->line) + "): " + reason;
    return false;
  }
  *html = HtmlWriter(width_units).Write(xmlDocGetRootElement(doc.get()));
  return true;
}

}  // namespace kits::pdf
