// The about page: two shaded boxes of texts that the translation table
// holds under fixed keys, the same for every project.
#include "core/translation/language.h"
#include "report/pages/page_builders.h"
#include "report/pages/page_markup.h"

namespace report {
namespace {

// The text stored under the key, in the user-interface language; the key
// itself when there is none. The texts are the installation's own, like the
// labels: a "&nbsp;" in them is markup.
std::string KeyedText(const std::string& key) {
  return core::Language::Translate(key, "original", core::Language::GetLanguage());
}

core::Xml2Node AddBox(core::Xml2Node body, const std::string& width) {
  core::Xml2Node table = body.AddChild("table");
  table.AddAttribute("border", "0").AddAttribute("cellspacing", "5").AddAttribute("cellpadding", "5")
      .AddAttribute("align", "left").AddAttribute("bgcolor", "#ecf0f1").AddAttribute("width", width);
  return table.AddChild("tbody");
}

void AddTitleRow(core::Xml2Node tbody, const std::string& key) {
  core::Xml2Node cell = tbody.AddChild("tr").AddChild("td");
  cell.AddChild("b", KeyedText(key));
  cell.AddAttribute("align", "left");
}

core::Xml2Node AddTextRow(core::Xml2Node tbody, const std::string& key) {
  core::Xml2Node cell = tbody.AddChild("tr").AddChild("td");
  cell.AddChild("font", KeyedText(key)).AddAttribute("size", "9");
  return cell;
}

}  // namespace

namespace Results {

std::string BuildAboutPage(int /*project_id*/, double width_factor, bool /*fixed_image_size*/) {
  MarkupPage page;
  const std::string width = WidthText(PageWidth(width_factor));
  core::Xml2Node body = page.body();
  body.AddChild("br");

  core::Xml2Node first = AddBox(body, width);
  AddTitleRow(first, "ZELKO_MISSION");
  AddTextRow(first, "ZELKO_CHARTER").AddAttribute("valign", "left").AddAttribute("align", "left");

  for (int i = 0; i < 3; ++i) body.AddChild("br");

  core::Xml2Node second = AddBox(body, width);
  AddTitleRow(second, "ABOUT_CAL_TITLE");
  AddTextRow(second, "ABOUT_CAL1").AddAttribute("valign", "left").AddAttribute("align", "left");
  AddTextRow(second, "ABOUT_CAL2").AddAttribute("align", "left").AddAttribute("valign", "left");
  return page.Text();
}

}  // namespace Results
}  // namespace report
