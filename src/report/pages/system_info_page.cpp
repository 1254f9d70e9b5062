// The system information comparison page: the tested machine's hardware
// and software facts, read from the description stored for the project,
// beside the calibration system's fixed facts.
#include <memory>
#include <vector>

#include "core/tables/benchmark.h"
#include "core/tables/sysinfo.h"
#include "core/translation/language.h"
#include "core/xml/xml2_document.h"
#include "platform/numbers.h"
#include "report/pages/page_builders.h"
#include "report/pages/page_markup.h"
#include "system/description/msinfo32.h"

namespace report {
namespace {

// The rows of the page's one table, in their shared colour.
class ComparisonTable {
 public:
  ComparisonTable(core::Xml2Node tbody, double page_width, std::string image_folder)
      : tbody_(tbody), page_width_(page_width), image_folder_(std::move(image_folder)) {}

  void AddHeading() {
    core::Xml2Node row = tbody_.AddChild("tr");
    // One list feeds both the heading cells and the strip below them, so each strip cell keeps the
    // colour of the heading above it.
    const struct {
      const char* label;
      const char* colour;
    } headings[] = {{"System Info", "#737cb3"}, {"This System", "#0070c0"}, {"Calibration System", "#c00000"}};
    for (const auto& heading : headings) {
      core::Xml2Node cell = row.AddChild("td");
      cell.AddChild("font").AddAttribute("color", heading.colour).AddChild("b", Label(heading.label));
      cell.AddAttribute("align", "center").AddAttribute("bgcolor", colour_.Html());
    }
    // Only the handle moves on to a new row; the heading row stays in the table.
    row = tbody_.AddChild("tr");
    for (const auto& heading : headings) row.AddChild("td").AddAttribute("bgcolor", heading.colour);
  }

  // A row of label, this system's value and the calibration value. The
  // label is markup the page writes; the value comes from the machine.
  core::Xml2Node AddRow(const std::string& label, const std::string& value, const std::string& calibration) {
    // The flip comes before the row is written, so the first data row already differs from the
    // heading. Spacers and section titles do not flip, which lets the alternation run on from one
    // section to the next.
    colour_.Flip();
    core::Xml2Node row = tbody_.AddChild("tr");
    row.AddChild("td", label).AddAttribute("align", "left").AddAttribute("bgcolor", colour_.Html());
    core::Xml2Node value_cell = report::AddData(row, "td", value);
    value_cell.AddAttribute("align", "center").AddAttribute("bgcolor", colour_.Html());
    // The calibration text goes in the same way as the label, as markup, which is what lets
    // callers pass "&nbsp;" for a cell with nothing to compare.
    row.AddChild("td", calibration).AddAttribute("align", "center").AddAttribute("bgcolor", colour_.Html());
    // Returned so that a caller can pass an empty value and fill the cell itself, as the CPU row
    // does.
    return value_cell;
  }

  // The span of 3 matches the label, this system and calibration columns; it must change with
  // them.
  void AddSpacer() { tbody_.AddChild("tr").AddChild("td", "&nbsp;").AddAttribute("colspan", "3"); }

  // Writes a section title as one cell across all three columns, holding a table of its own. The
  // inner table has its own 6% and 94% columns, so the icon and title do not depend on the widths
  // of the comparison columns. The title is written as it comes, so the caller translates it
  // first.
  void AddSection(const std::string& icon, const std::string& title) {
    core::Xml2Node outer = tbody_.AddChild("tr").AddChild("td");
    outer.AddAttribute("colspan", "3").AddAttribute("align", "right").AddAttribute("valign", "center");
    core::Xml2Node table = outer.AddChild("table");
    table.AddAttribute("border", "0").AddAttribute("cellspacing", "0").AddAttribute("cellpadding", "0")
        .AddAttribute("width", WidthText(page_width_));
    core::Xml2Node columns = table.AddChild("colgroup");
    columns.AddChild("col").AddAttribute("width", WidthText(page_width_ * 0.06));
    columns.AddChild("col").AddAttribute("width", WidthText(page_width_ * 0.94));
    core::Xml2Node row = table.AddChild("tbody").AddChild("tr");
    row.AddChild("td").AddAttribute("align", "left").AddAttribute("valign", "center").AddChild("img")
        .AddAttribute("src", image_folder_ + icon).AddAttribute("width", "27").AddAttribute("height", "27")
        .AddAttribute("align", "left");
    core::Xml2Node text = row.AddChild("td");
    text.AddChild("font").AddAttribute("color", "#6d7b8a").AddAttribute("size", "12").AddChild("b", title);
    text.AddAttribute("align", "left").AddAttribute("valign", "center");
  }

 private:
  core::Xml2Node tbody_;
  double page_width_;
  std::string image_folder_;
  // Shared by the heading and the data rows; AddRow is the one place that flips it.
  RowColour colour_;
};

// Drops trailing ASCII white space.
std::string TrimRight(std::string text) {
  while (!text.empty()) {
    const char c = text.back();
    // The characters are compared one by one rather than with isspace, whose answer depends on the
    // locale and which must not be given a negative char. Bytes of multi-byte UTF-8 characters
    // never match, so such text is not cut in the middle.
    if (c != ' ' && c != '\t' && c != '\n' && c != '\r' && c != '\v' && c != '\f') break;
    text.pop_back();
  }
  return text;
}

// The processor texts one below the other: real line breaks between the
// texts, which stay text whatever characters they hold.
void FillProcessors(core::Xml2Node cell, const std::vector<std::string>& processors) {
  for (size_t i = 0; i < processors.size(); ++i) {
    // The break goes before each text but the first, so neither one processor nor an empty list
    // leaves a stray line.
    if (i > 0) cell.AddChild("br");
    cell.AddText(processors[i]);
  }
}

// The index is shown as it is, counting from 0: the first adapter reads "GPU 0". The label is
// translated, the number is added after it.
std::string Numbered(const std::string& label, size_t index) {
  return Label(label) + " " + platform::FormatInt(static_cast<long long>(index));
}

}  // namespace

namespace Results {

// Writes the heading and the table frame first, then fills the table section by section from one
// reader over the project's stored description. Rows appear in the order of the calls, so moving a
// call moves its row. This system's values come from the reader, while the calibration values are
// nearly all fixed texts that are not translated.
std::string BuildSystemInfoComparisonPage(int project_id, double width_factor, bool /*fixed_image_size*/) {
  const std::string image_folder = core::Language::GetImageFolder();
  MarkupPage page;
  const double w = PageWidth(width_factor);
  page.body().AddChild("h2", Label("System Information Comparison Table"));
  page.body().AddChild("br");
  core::Xml2Node table = page.body().AddChild("table");
  table.AddAttribute("border", "0").AddAttribute("cellspacing", "1").AddAttribute("cellpadding", "5")
      .AddAttribute("align", "center").AddAttribute("bgcolor", "#ecf0f1").AddAttribute("width", WidthText(w));
  core::Xml2Node columns = table.AddChild("colgroup");
  // The three fractions add up to 1, so the columns fill the table's width; their order is label,
  // this system, calibration.
  for (double fraction : {0.28, 0.36, 0.36}) columns.AddChild("col").AddAttribute("width", WidthText(w * fraction));
  ComparisonTable rows(table.AddChild("tbody"), w, image_folder);
  rows.AddHeading();

  // The reader borrows the document: it goes first.
  std::unique_ptr<core::Xml2Document> document = core::Sysinfo::GetDocument(project_id);
  // The reader gets a bare pointer and does not own the document, so the document has to stay
  // alive for as long as the reader is used.
  auto reader = std::make_unique<sys::MSInfo32>(document.get());

  rows.AddRow(Label("BIOS"), reader->GetBIOS(), "Lenovo M1UKT47A - ThinkCentre M720q");
  rows.AddSpacer();
  rows.AddSection("/core_mem_icon.png", Label("Core") + " + " + Label("Memory"));
  rows.AddRow(Label("Motherboard type"), TrimRight(reader->GetMotherboard()), "312D");
  // The value is left empty here because AddRow takes a single text; the processors are then added
  // to the returned cell, one line each.
  FillProcessors(rows.AddRow(Label("CPU"), std::string(),
                              "Intel(R) Core(TM) i5-8500T CPU @ 2.10GHz, 2112 Mhz, 6 Core(s), 6 Logical Processor(s)"),
                 reader->GetProcessors());
  rows.AddRow(Label("Memory Size"), reader->GetMemorySize(), "8.00 GB, 1 Channel, 2667 MHz");
  rows.AddRow(Label("Power Source"), reader->GetPowerSource(), "AC");
  rows.AddRow(Label("Virtual Memory"), reader->GetVirtualMemory(), "9.75 GB Total, 8.45 GB Free");
  rows.AddRow(Label("Virtualization"), reader->GetVirtualization(), "Enabled in firmware");
  // Both sides show the item's own value ("On", "Off", "Unsupported").
  rows.AddRow(Label("Secure Boot"), reader->GetSecureBootState(), "On");
  rows.AddSpacer();

  rows.AddSection("/video_icon.png", Label("Video"));
  rows.AddRow(Label("Resolution"), reader->GetScreenResolution(), "1920 x 1080 @ 60 Hz");
  // Two separate lists, matched by position: versions[i] is taken as the driver of adapters[i].
  std::vector<std::string> adapters, versions;
  reader->GetDisplayAdapters(&adapters);
  reader->GetDisplayDriverVersions(&versions);
  for (size_t i = 0; i < adapters.size(); ++i) {
    // The version list may be the shorter one. An adapter without an entry keeps its row and shows
    // "(version: )" instead of reading past the end.
    const std::string version = i < versions.size() ? versions[i] : std::string();
    rows.AddRow(Numbered("GPU", i), adapters[i] + " (version: " + version + ")",
                 i == 0 ? "Intel(R) HD Graphics 630 (version: 26.20.100.7372)" : "&nbsp;");
  }
  rows.AddSpacer();

  rows.AddSection("/storage_icon.png", Label("Storage"));
  std::vector<sys::DriveRecord> drives;
  reader->GetDrives(&drives);
  // Each drive gives two rows, the drive and its policies, with the calibration drive beside the
  // first pair only. Two drives thus give four rows, the last two with blank calibration cells.
  for (size_t i = 0; i < drives.size(); ++i) {
    rows.AddRow(Numbered("Drive", i), drives[i].size + " " + drives[i].model,
                 i == 0 ? "238.47 GB (256,052,966,400 bytes) Micron MTFDDAK256DL" : "&nbsp;");
    // The policy calls take a disk number, and the drive's position in the list serves as that
    // number; sorting or filtering the list would pair drives with the wrong policies.
    const int disk = static_cast<int>(i);
    rows.AddRow("&nbsp;&nbsp;" + Label("Policies"),
                 "Write caching: " + reader->GetDriveWriteCaching(disk) +
                     "; Power protected: " + reader->GetDrivePowerProtected(disk),
                 i == 0 ? "Write caching: Default; Power protected: Default" : "&nbsp;");
  }
  rows.AddSpacer();

  rows.AddSection("/os_icon.png", Label("Operating System"));
  rows.AddRow(Label("OS Type"), reader->GetOSName(), "Microsoft Windows 10 Pro");
  rows.AddRow(Label("OS Version"), reader->GetOSVersion(), "10.0.18363.418");
  rows.AddRow(Label("Bitlocker"), reader->GetBitLocker(), "Volume C: Protection Off");
  rows.AddRow(Label("Tamper Protection"), reader->GetTamperProtection(), "Disabled");
  rows.AddRow(Label("Windows Defender Antivirus"), reader->GetWindowsDefenderAntivirus(), "Disabled");
  rows.AddRow(Label("Windows Security Center"), reader->GetWindowsSecurityCenter(), "Disabled");
  // This calibration text is put together from the benchmark's stored values, so it follows the
  // company and benchmark name instead of being fixed like its neighbours.
  rows.AddRow(Label("Power Policy"), reader->GetActivePowerPlan(),
               core::Benchmark::GetValue("company") + " " + core::Benchmark::GetValue("benchmark_name"));
  rows.AddRow(Label("Power Slider Overlay"), reader->GetPowerSliderPosition(), "Not Applicable");
  // The words in brackets are added after the translation and stay as written. They give the order
  // of the two halves in "Disabled/Disabled".
  rows.AddRow(Label("Dark Mode") + " (Vantrel/OS)", reader->GetDarkMode(), "Disabled/Disabled");
  rows.AddRow(Label("Virtualization-based Security"), reader->GetVirtualizationBasedSecurity(), "Disabled");
  // The indent marks this as a detail of the security row above, so the two belong together.
  rows.AddRow("&nbsp;&nbsp;" + Label("Memory Integrity"), reader->GetMemoryIntegrity(), "Disabled");

  // The page is turned into text once all rows are in; a row added later would be missing from the
  // result.
  std::string text = page.Text();
  // Ends the reader while the document it points into still exists. Keep this order if the two
  // declarations are ever moved.
  reader.reset();
  return text;
}

}  // namespace Results
}  // namespace report
