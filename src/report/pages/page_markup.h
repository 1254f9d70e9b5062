#pragma once
// What every page builder of the report shares: the markup document with
// its "html" root and "body", the page width W the tables are sized to, the
// labels translated into the user-interface language, the alternating row
// colours, the scenario colours and the spacer rows.
//
// Texts given to Xml2Node::AddChild are literal except "&nbsp;", which the
// builders write as markup (a non-breaking space). Texts that come from the
// database or the machine go in through AddData, so that even a "&nbsp;" in
// them stays the characters it is.

#include <string>

#include "core/xml/xml2_document.h"
#include "core/xml/xml2_node.h"

namespace report {

// The usable width of a portrait Letter page in points with the PDF kit's
// default margins (555.31), times the factor.
double PageWidth(double width_factor);

// "%d" of the width truncated toward zero.
std::string WidthText(double width);

// The English label in the user-interface language (itself when there is
// no translation).
std::string Label(const std::string& english);

// Appends an element whose text is `text` exactly as given.
core::Xml2Node AddData(core::Xml2Node parent, const std::string& name, const std::string& text);

// The alternating background of table rows: (239, 239, 239) and
// (245, 247, 248). A flip from the first gives the second; from anything
// else, the first.
class RowColour {
 public:
  RowColour() = default;
  RowColour(int red, int green, int blue) : red_(red), green_(green), blue_(blue) {}
  void Flip();
  // "#RRGGBB", upper-case: "#EFEFEF" or "#F5F7F8".
  std::string Html() const;
  int red() const { return red_; }
  int green() const { return green_; }
  int blue() const { return blue_; }

 private:
  int red_ = 239, green_ = 239, blue_ = 239;
};

// One page's markup document: root "html" holding "body" (unless the page
// asks for none).
class MarkupPage {
 public:
  explicit MarkupPage(bool with_body = true);
  MarkupPage(const MarkupPage&) = delete;
  MarkupPage& operator=(const MarkupPage&) = delete;

  core::Xml2Node root() const { return root_; }
  core::Xml2Node body() const { return body_; }
  // The formatted text; the empty text when the document is not usable.
  std::string Text() const { return document_.ToString(false); }

 private:
  core::Xml2Document document_;
  core::Xml2Node root_;
  core::Xml2Node body_;
};

namespace Results {

// "#f5a623" for "Productivity", "#737cb3" for "Creativity", "#4ad09a" for
// "Responsiveness" (the scenario's stored English name, exactly); the
// empty text for any other scenario.
std::string GetScenarioColour(int scenario_id);

// Appends `count` rows, each one empty cell with "bgcolor" `colour` and
// "colspan" `span`. Nothing for a count of 0 or less.
void AddSpacerRows(core::Xml2Node table, const std::string& span, const std::string& colour, int count);

}  // namespace Results
}  // namespace report
