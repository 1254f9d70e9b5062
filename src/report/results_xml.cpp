/*
 * Builds the results document of one project as an XML tree in memory and returns it as text.
 * GenerateXML creates the root, fills the plain values by path, then fetches the data node they
 * share and hands it to helpers that append the scores, the configuration items and the machine's
 * description. Signing comes last, after the tree is filled. A broken tree or an unknown scenario
 * abbreviation ends in the empty text, while an unreadable machine description is logged and the
 * rest still goes out.
 */
#include "report/results_xml.h"

#include <wx/datetime.h>
#include <wx/log.h>

#include <cmath>
#include <memory>
#include <vector>

#include "core/tables/benchmark.h"
#include "core/tables/project.h"
#include "core/tables/scenario.h"
#include "core/tables/scores.h"
#include "core/tables/settings.h"
#include "core/tables/sysinfo.h"
#include "core/xml/xml2_document.h"
#include "platform/numbers.h"
#include "platform/text.h"
#include "sysconfig/apply_restore.h"

namespace report::Results {
namespace {

constexpr char kTag[] = "Results::GenerateXML";
// Where the run rules are published; named in both disclaimers.
constexpr char kRunRulesAddress[] = "https://www.zelko.example/benchmarks/run-rules";

// Ends in a space because Disclaimer puts the address directly behind it; the matching end text
// opens with the full stop that closes that sentence.
constexpr char kBatteryDisclaimer[] =
    "Ostrevan results are designed to reflect system behavior under controlled test conditions and workloads. "
    "Actual battery life may vary depending on the system configuration, loaded software, power management "
    "settings, customer usage patterns and health of the battery. Published Ostrevan results are reported by "
    "independent third parties, who represent that they conform to the benchmark run rules stated at ";
constexpr char kBatteryDisclaimerEnd[] =
    ".  Publication of Ostrevan results does not imply endorsement or validation of those results by Zelko. In no "
    "event shall Zelko be liable for any special, incidental, indirect or consequential damages of any kind "
    "arising out of the usage of";
constexpr char kPerformanceDisclaimer[] =
    "Vantrel results are designed to reflect system behavior under controlled test conditions and workloads. "
    "Performance may vary depending on the system configuration, loaded software, power management settings and "
    "customer usage patterns. Published Vantrel results are reported by independent third parties, who represent "
    "that they conform to the benchmark run rules stated at ";
constexpr char kPerformanceDisclaimerEnd[] =
    ".  Publication of Vantrel results does not imply endorsement or validation of those results by Zelko. In no "
    "event shall Zelko be liable for any special, incidental, indirect or consequential damages of any kind "
    "arising out of the usage of";

// Joins start, address, end, a space, the name and a full stop. The end texts stop at "usage of"
// without a space, so a benchmark named X closes the text with "usage of X."
std::string Disclaimer(const char* start, const char* end, const std::string& benchmark_name) {
  return std::string(start) + kRunRulesAddress + end + " " + benchmark_name + ".";
}

std::string Bool(bool value) { return value ? "true" : "false"; }
std::string Score(double value) { return platform::FormatReal(value, 2); }

// A data text goes in as plain text: whatever it holds ("&nbsp;" included)
// is what a reader gets back.
void SetData(core::Xml2Document& doc, const std::string& path, const std::string& text) {
  // The empty content comes first so that the element exists before XPath looks it up, and so that
  // an empty value still leaves an empty element. The text is then added as a text node instead of
  // being passed as content, which keeps its characters literal.
  doc.SetNodeContent(path, std::string());
  if (!text.empty()) doc.XPath(path).AddText(text);
}

// A project without an end time (cancelled, or reported before the run
// ended) has no completion date rather than an invalid one.
std::string CompletionDate(int project_id) {
  const wxDateTime end = core::Project::GetEndTime(project_id);
  if (!end.IsValid()) return std::string();
  return platform::ToUtf8(end.Format("%Y-%m-%d %H:%M:%S"));
}

// The comma goes in only once there is text before it: "a", "b" gives "a,b", and an empty list
// gives the empty text.
std::string Joined(const std::vector<std::string>& items) {
  std::string text;
  for (const std::string& item : items) text += (text.empty() ? "" : ",") + item;
  return text;
}

bool ScenarioId(const std::string& abbr, int* id) {
  *id = core::Scenario::GetIdByAbbr(abbr);
  // Only ids above zero count as found. The id is overwritten even when the lookup fails, so
  // callers must test the result before using it.
  if (*id > 0) return true;
  wxLogError("%s: unable to find scenario id for %s", kTag, platform::FromUtf8(abbr));
  return false;
}

// One "scenario" element of an iteration (iteration > 0) or of the overall
// results (iteration 0).
void AddScenario(core::Xml2Node& parent, int project_id, int scenario_id, int iteration, bool energy_test) {
  // The iteration number picks the source of the scores: 2 reads the figures of the second
  // iteration, 0 those of the scenario over the whole run. Both kinds of element otherwise have
  // the same form.
  core::Xml2Node scenario = parent.AddChild("scenario");
  scenario.AddAttribute("name", core::Scenario::GetName(scenario_id, 0));
  const double performance = iteration > 0
                                 ? core::Scores::GetSubscenarioPerformance(project_id, scenario_id, 0, iteration)
                                 : core::Scores::GetScenarioPerformance(project_id, scenario_id);
  scenario.AddAttribute("performance", Score(performance));
  // The energy attribute is left out, not written as zero, when the project is no energy test or
  // the scenario has no positive calibration. A reader can so tell "not measured" from a measured
  // 0.
  if (energy_test && core::Scenario::GetEnergyCalibration(scenario_id, 0) > 0) {
    const double energy = iteration > 0 ? core::Scores::GetIterationEnergy(project_id, scenario_id, iteration)
                                        : core::Scores::GetScenarioEnergy(project_id, scenario_id);
    scenario.AddAttribute("energy", Score(energy));
  }
}

// Writes the iterations first and the overall element after them. With 2 iterations and 3
// scenarios that makes two iteration elements and one overall element, each holding three
// scenarios; with no iterations only the overall element remains.
bool AddMeasurement(core::Xml2Node& data, int project_id, bool energy_test) {
  core::Xml2Node measurement = data.AddChild("measurement");
  if (!measurement.IsOk()) {
    wxLogError("%s: invalid xml measure node", kTag);
    return false;
  }
  const std::vector<std::string> abbrs = core::Project::GetScenarioList(project_id);
  const int iterations = core::Project::GetIterations(project_id);
  for (int n = 1; n <= iterations; ++n) {
    core::Xml2Node iteration = measurement.AddChild("iteration");
    iteration.AddAttribute("number", platform::FormatInt(n));
    for (const std::string& abbr : abbrs) {
      int scenario_id = 0;
      // One unknown abbreviation gives up the whole document: GenerateXML drops the half-filled
      // tree, so no results leave with a scenario missing.
      if (!ScenarioId(abbr, &scenario_id)) return false;
      AddScenario(iteration, project_id, scenario_id, n, energy_test);
    }
  }
  core::Xml2Node overall = measurement.AddChild("overall");
  for (const std::string& abbr : abbrs) {
    int scenario_id = 0;
    if (!ScenarioId(abbr, &scenario_id)) return false;
    AddScenario(overall, project_id, scenario_id, 0, energy_test);
  }
  return true;
}

bool AddSysconfig(core::Xml2Node& data, int project_id) {
  core::Xml2Node sysconfig = data.AddChild("sysconfig");
  std::unique_ptr<sysconfig::SystemConfigItemSet> items = sysconfig::LoadSystemConfigItems(project_id);
  if (!sysconfig.IsOk()) {
    wxLogError("%s: invalid xml sysconfig node", kTag);
    return false;
  }
  // A project whose items could not be loaded gives a null set; the loop then does nothing, and
  // the sysconfig element stays empty without failing the document.
  for (int i = 0; items != nullptr && i < items->GetCount(); ++i) {
    const sysconfig::SystemConfigItem* item = items->Item(i);
    if (item == nullptr) continue;
    core::Xml2Node element = sysconfig.AddChild("item");
    element.AddAttribute("id", platform::FormatInt(item->GetId()));
    element.AddAttribute("name", item->GetName());
    element.AddAttribute("desc", item->GetDescription());
  }
  return true;
}

// The stored description of the machine, moved into the results namespace.
void AddSystemDescription(core::Xml2Node& data, int project_id) {
  std::unique_ptr<core::Xml2Document> description = core::Sysinfo::GetDocument(project_id);
  if (description == nullptr || !description->IsOk()) {
    wxLogError("%s: Error reading sysinfo", kTag);
    return;
  }
  core::Xml2Node root = description->GetRoot();
  // The root is copied because it belongs to the description document, which is freed when this
  // function returns.
  if (root.IsOk()) data.AddChildCopy(root);
}

// Must run after the last change to the tree, since content added later would not be part of what
// was signed.
void Sign(core::Xml2Document& doc) {
  std::string key;
  const platform::Status loaded = core::LoadSigningKey(&key);
  if (!loaded.ok()) {
    wxLogError("%s: no signing key (%s)", kTag, platform::FromUtf8(loaded.message()));
    return;
  }
  if (!doc.Sign(key)) wxLogError("%s: the document could not be signed", kTag);
}

}  // namespace

std::string GenerateXML(int project_id) {
  const std::string benchmark_name = core::Benchmark::GetValue("benchmark_name");
  const std::string battery_disclaimer = Disclaimer(kBatteryDisclaimer, kBatteryDisclaimerEnd, benchmark_name);
  const std::string disclaimer = Disclaimer(kPerformanceDisclaimer, kPerformanceDisclaimerEnd, benchmark_name);

  core::Xml2Document doc;
  if (!doc.IsOk()) {
    wxLogError("%s: Invalid xml document", kTag);
    return std::string();
  }
  core::Xml2Node root(doc, "results");
  if (!root.IsOk()) {
    wxLogError("%s: Invalid xml root node", kTag);
    return std::string();
  }
  doc.SetVersion("1.0");
  doc.SetEncoding("UTF-8");
  // The root has to be in place before the first SetData, whose paths all start at /results.
  doc.SetRoot(root);
  doc.SetSchemaLocation(kResultsSchemaFile);

  const bool energy_test = core::Project::IsEnergyTest(project_id);
  const bool battery_test = core::Project::IsBatteryTest(project_id);
  SetData(doc, "/results/data/benchmark", benchmark_name);
  SetData(doc, "/results/data/version", core::Benchmark::GetValue("version"));
  SetData(doc, "/results/data/bitness", core::Benchmark::GetValue("bitness"));
  SetData(doc, "/results/data/projectname", core::Project::GetName(project_id));
  SetData(doc, "/results/data/valid", Bool(core::Project::IsValid(project_id)));
  SetData(doc, "/results/data/energytest", Bool(energy_test));
  SetData(doc, "/results/data/iterationcount", platform::FormatInt(core::Project::GetIterations(project_id)));
  SetData(doc, "/results/data/systemconditioning", Bool(core::Settings::GetBool("conditioning_run", project_id)));
  SetData(doc, "/results/data/processidletask", Bool(core::Settings::GetBool("process_idle_task", project_id)));
  SetData(doc, "/results/data/errorcode", platform::FormatInt(core::Project::GetErrorNumber(project_id)));
  SetData(doc, "/results/data/errormessage", core::Project::GetErrorMessage(project_id));
  SetData(doc, "/results/data/overallperformance", Score(core::Scores::GetOverallPerformance(project_id)));
  // The element is absent in other tests, so its presence tells that energy was measured;
  // batterylife below follows the same rule.
  if (energy_test) SetData(doc, "/results/data/overallenergy", Score(core::Scores::GetOverallEnergy(project_id)));
  if (battery_test) {
    // Whole minutes, rounded to the nearest.
    SetData(doc, "/results/data/batterylife", platform::FormatReal(core::Scores::GetOverallBattery(project_id), 0));
  }
  SetData(doc, "/results/data/scenarioselected", Joined(core::Project::GetScenarioList(project_id)));
  // A battery test takes the battery text even when it is an energy test too. The disclaimer is a
  // sibling of data, not a part of it.
  SetData(doc, "/results/disclaimer", battery_test ? battery_disclaimer : disclaimer);
  SetData(doc, "/results/data/completiondate", CompletionDate(project_id));
  SetData(doc, "/results/data/commandline", core::Settings::GetValue("command_line", project_id));

  // Fetched only now because the SetData calls above are what bring the data element into being;
  // the helpers append to this node.
  core::Xml2Node data = doc.XPath("/results/data");
  if (!data.IsOk()) {
    wxLogError("%s: invalid xml data node", kTag);
    return std::string();
  }
  // The empty text is the failure signal: SaveXML writes no file for it, and SaveResults then
  // reports that the results XML failed.
  if (!AddMeasurement(data, project_id, energy_test)) return std::string();
  if (!AddSysconfig(data, project_id)) return std::string();
  AddSystemDescription(data, project_id);
  Sign(doc);
  return doc.ToString(false);
}

}  // namespace report::Results
