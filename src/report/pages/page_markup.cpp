/*
 * Supplies the parts the page builders share, from sizes and labels to the markup document itself.
 * Widths stay floating-point through PageWidth and become text in WidthText, so fractions survive
 * until the last step. MarkupPage sets up its tree in the constructor; builders then append to it
 * and call Text() last.
 */
#include "report/pages/page_markup.h"

#include <cmath>
#include <cstdio>

#include "core/tables/scenario.h"
#include "core/translation/language.h"
#include "kits/pdf/pdf_document.h"
#include "platform/numbers.h"

namespace report {

double PageWidth(double width_factor) {
  // A document that is never written: it only knows the page and margins.
  kits::pdf::PdfDocument scratch(kits::pdf::Orientation::kPortrait, "pt", kits::pdf::PaperSize::kLetter);
  return (scratch.GetPageWidth() - scratch.GetLeftMargin() - scratch.GetRightMargin()) * width_factor;
}

std::string WidthText(double width) {
  // A width that is no number would make the conversion undefined.
  if (!std::isfinite(width)) return "0";
  return platform::FormatInt(static_cast<long long>(std::trunc(width)));
}

std::string Label(const std::string& english) {
  return core::Language::Translate(english, core::Language::kEnglish, core::Language::GetLanguage());
}

core::Xml2Node AddData(core::Xml2Node parent, const std::string& name, const std::string& text) {
  if (text.empty()) return parent.AddChild(name);
  return parent.AddTextChild(name, text);
}

void RowColour::Flip() {
  if (red_ == 239 && green_ == 239 && blue_ == 239) {
    red_ = 245, green_ = 247, blue_ = 248;
  } else {
    red_ = green_ = blue_ = 239;
  }
}

std::string RowColour::Html() const {
  char text[16];
  // The masks keep each component to two digits, so the text always fits the buffer: 256 prints as
  // 00.
  std::snprintf(text, sizeof text, "#%02X%02X%02X", red_ & 0xff, green_ & 0xff, blue_ & 0xff);
  return text;
}

MarkupPage::MarkupPage(bool with_body) {
  core::Xml2Node html(document_, "html");
  document_.SetRoot(html);
  // Taken back from the document, so later children go under the root it holds.
  root_ = document_.GetRoot();
  // Without a body, body_ stays a default node and the builder must append to root() instead.
  if (with_body) body_ = root_.AddChild("body");
}

namespace Results {

std::string GetScenarioColour(int scenario_id) {
  const std::string name = core::Scenario::GetName(scenario_id, 0);
  if (name == "Productivity") return "#f5a623";
  if (name == "Creativity") return "#737cb3";
  if (name == "Responsiveness") return "#4ad09a";
  return std::string();
}

void AddSpacerRows(core::Xml2Node table, const std::string& span, const std::string& colour, int count) {
  for (int i = 0; i < count; ++i) {
    table.AddChild("tr").AddChild("td").AddAttribute("bgcolor", colour).AddAttribute("colspan", span);
  }
}

}  // namespace Results
}  // namespace report
