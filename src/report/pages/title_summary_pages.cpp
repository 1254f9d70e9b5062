// The report's banner (the title page) and the test summary below it: the
// project's facts as label and value rows.
#include <wx/datetime.h>

#include "core/tables/benchmark.h"
#include "core/tables/project.h"
#include "core/tables/settings.h"
#include "core/translation/language.h"
#include "platform/numbers.h"
#include "report/pages/page_builders.h"
#include "report/pages/page_markup.h"

namespace report {
namespace {

// A label cell and a value cell in the current row colour.
void AddSummaryRow(core::Xml2Node tbody, const RowColour& colour, const std::string& label,
                   const std::string& value) {
  core::Xml2Node row = tbody.AddChild("tr");
  // The label is translated here, so callers pass the English text. AddChild returns the new node,
  // so the attributes after it land on the font, while the background set before it belongs to the
  // cell.
  row.AddChild("td").AddAttribute("bgcolor", colour.Html()).AddChild("font", Label(label))
      .AddAttribute("color", "#6d7b8a").AddAttribute("size", "10");
  // The value is not translated; a caller that wants a translated word, such as True or False, has
  // to translate it first.
  AddData(row.AddChild("td").AddAttribute("bgcolor", colour.Html()), "font", value)
      .AddAttribute("color", "#3d4a59").AddAttribute("size", "12");
}

// A run that never reached its end (cancelled, or reported before the done
// state) has no end time: its date is empty rather than an invalid one.
std::string CompletionDate(int project_id) {
  const wxDateTime end = core::Project::GetEndTime(project_id);
  if (!end.IsValid()) return std::string();
  // Format uses the local time zone unless told otherwise, so the date shows the time of the
  // machine that writes the report. The result is UTF-8.
  return end.Format("%Y-%m-%d %H:%M:%S").utf8_string();
}

std::string ErrorText(int project_id, int error_number) {
  // Only the sentence is translated. Error 12 with the message "disk full" ends in "12: disk
  // full"; without a message the text stops after the number, with no colon left hanging.
  std::string text = Label("The project finished with an error") + " " + platform::FormatInt(error_number);
  const std::string message = core::Project::GetErrorMessage(project_id);
  if (!message.empty()) text += ": " + message;
  return text;
}

}  // namespace

namespace Results {

// The banner does not depend on the project: it shows a logo on the left and the benchmark's name
// on the right. Both parameters left unnamed are there for the signature and change nothing.
std::string BuildTitlePage(int /*project_id*/, double width_factor, bool /*fixed_image_size*/) {
  const std::string image_folder = core::Language::GetImageFolder();
  MarkupPage page;
  const double w = PageWidth(width_factor);
  core::Xml2Node table = page.body().AddChild("table");
  table.AddAttribute("border", "0").AddAttribute("align", "center").AddAttribute("bgcolor", "#e5f4ff")
      .AddAttribute("cellspacing", "5").AddAttribute("cellpadding", "5").AddAttribute("width", WidthText(w));
  core::Xml2Node columns = table.AddChild("colgroup");
  // Two equal halves, one for the logo and one for the name.
  for (int i = 0; i < 2; ++i) columns.AddChild("col").AddAttribute("width", WidthText(w * 0.5));
  core::Xml2Node row = table.AddChild("tbody").AddChild("tr");
  // The size is given in fixed numbers, so the logo does not grow with the width factor as the
  // table does.
  row.AddChild("td").AddAttribute("valign", "center").AddAttribute("align", "left").AddChild("img")
      .AddAttribute("src", image_folder + "/zelko_new.png").AddAttribute("height", "27").AddAttribute("width", "119");
  core::Xml2Node heading =
      row.AddChild("td").AddAttribute("valign", "center").AddAttribute("align", "right").AddChild("h1");
  heading.AddAttribute("align", "right");
  // The name is a stored value and not a label, so it is added as data and is not translated.
  AddData(heading, "font", core::Benchmark::GetValue("benchmark_name"))
      .AddAttribute("color", "#61b9f9").AddAttribute("size", "24");
  return page.Text();
}

// Reads the project's facts and writes one row for each that applies. Some rows appear only in
// special cases, so the number of rows varies from project to project.
std::string BuildTestSummaryPage(int project_id, double width_factor, bool /*fixed_image_size*/) {
  // Translated once here because the row helper translates labels but not values.
  const std::string yes = Label("True");
  const std::string no = Label("False");
  const bool energy_test = core::Project::IsEnergyTest(project_id);
  const bool valid = core::Project::IsValid(project_id);
  const std::string version = core::Benchmark::GetValue("version");

  MarkupPage page;
  const double w = PageWidth(width_factor);
  page.body().AddChild("h2", Label("Test Summary"));
  page.body().AddChild("br");
  core::Xml2Node table = page.body().AddChild("table");
  table.AddAttribute("border", "0").AddAttribute("cellspacing", "5").AddAttribute("cellpadding", "5")
      .AddAttribute("align", "center").AddAttribute("width", WidthText(w));
  core::Xml2Node columns = table.AddChild("colgroup");
  columns.AddChild("col").AddAttribute("width", WidthText(w * 0.25));
  columns.AddChild("col").AddAttribute("width", WidthText(w * 0.75));
  core::Xml2Node tbody = table.AddChild("tbody");

  RowColour colour;
  bool first = true;
  // The colour flips before a row and not after it, and only when a row is really written. The
  // first row thus keeps the starting colour, and leaving out an optional row does not put two
  // rows of the same colour together.
  auto row = [&](const std::string& label, const std::string& value) {
    if (!first) colour.Flip();
    first = false;
    AddSummaryRow(tbody, colour, label, value);
  };
  const int iterations = core::Project::GetIterations(project_id);
  row("Project Name", core::Project::GetName(project_id));
  row("Benchmark Version", version);
  row("Completion Date", CompletionDate(project_id));
  // Two whole labels instead of an added "s", so that each can be translated by itself. 3 gives
  // the plural; 1, and also 0, give the singular.
  row(iterations > 1 ? "Iterations" : "Iteration", platform::FormatInt(iterations));
  row("System Conditioning", core::Settings::GetBool("conditioning_run", project_id) ? yes : no);
  row("Process Idle Tasks", core::Settings::GetBool("process_idle_task", project_id) ? yes : no);
  // These two rows speak up only for the unusual case: an ordinary valid project without an energy
  // test shows neither.
  if (energy_test) row("Energy Test Enabled", yes);
  if (!valid) row("Valid Project", no);

  const int error_number = core::Project::GetErrorNumber(project_id);
  // Zero and negative numbers give no error row.
  if (error_number > 0) {
    // This row has one cell across both columns, so it cannot go through the row helper and flips
    // the colour itself. Rows always come before it, so no check for the first row is needed.
    colour.Flip();
    core::Xml2Node cell = tbody.AddChild("tr").AddChild("td");
    cell.AddAttribute("bgcolor", colour.Html()).AddAttribute("colspan", "2");
    AddData(cell, "font", ErrorText(project_id, error_number)).AddAttribute("color", "#c00000");
  }
  return page.Text();
}

}  // namespace Results
}  // namespace report
