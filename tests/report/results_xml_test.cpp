/*
 * Fills a fresh database with projects of different kinds, turns each into XML with GenerateXML
 * and judges the result with outside tools. The text goes two ways: Save writes it to a file on
 * which xmllint checks the schema and answers XPath queries, while VerifySignature takes the text
 * from memory. MakeFullProject stores nearly everything a report can hold, and the smaller tests
 * start from the fixture's MakeProject and add just the rows they are about. Expected failures are
 * read from the captured log as well as from the returned text.
 */
#include <gtest/gtest.h>
#include <wx/datetime.h>

#include <fstream>
#include <string>

#include "core/tables/project.h"
#include "core/tables/scores.h"
#include "core/tables/settings.h"
#include "core/tables/sysinfo.h"
#include "core/xml/xml2_document.h"
#include "report/results_xml.h"
#include "report_fixture.h"
#include "support/log_capture.h"

namespace report_test {
namespace {

// Names with every character XML treats specially.
constexpr const char* kProjectName = "R&D <lab> \"quoted\" 'single' &nbsp; &amp;";
constexpr const char* kErrorText = "Bad & <worse> \"text\"";

class ResultsXmlTest : public ReportTest {
 protected:
  // Writes the text to a file of the test's own for the outside tools.
  std::string Save(const std::string& text) {
    // The counter goes up before use, so a test that saves several documents gets results1.xml,
    // results2.xml and so on, and none overwrites another.
    const std::string path = installation_->dir() + "/results" + std::to_string(++saved_) + ".xml";
    // The stream is a temporary: it is flushed and closed at the end of this statement, so xmllint
    // finds the whole file once the path is returned.
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }
  // xmllint's answer to an XPath expression (namespace-free through
  // local-name()).
  std::string XPathText(const std::string& file, const std::string& expression) {
    ProcessResult result = RunProcess({"xmllint", "--nonet", "--xpath", expression, file});
    // xmllint fails when a query selects an empty node set. Queries therefore wrap their path in
    // string(), count(), concat() or local-name(), which answer even when nothing matches.
    EXPECT_EQ(0, result.exit_code) << expression << ": " << result.errors;
    // Takes off just the line end xmllint adds, so an empty value compares equal to "" and line
    // ends inside a value stay.
    if (!result.output.empty() && result.output.back() == '\n') result.output.pop_back();
    return result.output;
  }
  // The document's elements are in a namespace, where a plain name in XPath would match nothing.
  // El("data") gives *[local-name()='data']; the name must not contain a single quote.
  static std::string El(const std::string& name) { return "*[local-name()='" + name + "']"; }
  static std::string DataText(const std::string& name) {
    return "string(/" + El("results") + "/" + El("data") + "/" + El(name) + ")";
  }

  int saved_ = 0;
};

// An energy project with two iterations of both scenarios, scores, a
// configuration item and a stored system description.
int MakeFullProject(ReportTest* test, const std::string& name) {
  (void)test;
  // Calls the core functions directly because MakeProject is a protected member that a free
  // function cannot reach.
  const int id = core::CreateProject(name, 2, "CMP,BRW", true, false);
  EXPECT_EQ(0, core::Settings::CopyDefaults(id));
  EXPECT_EQ(0, core::Settings::SetValue("command_line", "run.exe -p \"a & b\" && next", id));
  EXPECT_EQ(0, core::Project::SetError(id, 2004, kErrorText));
  EXPECT_EQ(0, core::Scores::SetOverallPerformance(id, 1234.5));
  EXPECT_EQ(0, core::Scores::SetOverallEnergy(id, 98.765));
  // 1 and 2 are the ids the fixture gave CMP and BRW. BRW gets energy scores too, although its
  // calibration is 0, so their absence from the document comes from the calibration and not from
  // missing rows.
  for (int scenario = 1; scenario <= 2; ++scenario) {
    EXPECT_EQ(0, core::Scores::SetScenarioPerformance(id, scenario, 100.0 * scenario));
    EXPECT_EQ(0, core::Scores::SetScenarioEnergy(id, scenario, 10.0 * scenario));
    for (int iteration = 1; iteration <= 2; ++iteration) {
      // Each value tells where it came from: performance is 11, 12, 21 and 22, energy 1.1, 1.2,
      // 2.1 and 2.2. A mixed-up scenario or iteration shows at once.
      EXPECT_EQ(0, core::Scores::SetSubscenarioPerformance(id, scenario, 0, iteration, scenario * 10 + iteration));
      EXPECT_EQ(0, core::Scores::SetIterationEnergy(id, scenario, iteration, scenario + iteration / 10.0));
    }
  }
  EXPECT_EQ(0, core::ExecuteSql("INSERT INTO sysconfig (id, project_id, name, description, priority, status, os) "
                                "VALUES (7, ?1, 'PowerScheme', 'Plan \"A\" & <B>', 'Required', 1, '')",
                                {core::SqlArg::Int(id)}));
  // Parsing turns the entities into plain characters, so the report has to escape them again when
  // it writes the description.
  core::Xml2Document description;
  EXPECT_TRUE(description.Parse("<MsInfo><Category name=\"System &amp; board\"><Item>Model &lt;X&gt;</Item>"
                                "</Category></MsInfo>",
                                false));
  EXPECT_EQ(0, core::Sysinfo::Insert(id, description, "english"));
  return id;
}

TEST_F(ResultsXmlTest, TheDocumentValidatesVerifiesAndKeepsDataVerbatim) {
  const int id = MakeFullProject(this, kProjectName);
  const std::string text = report::Results::GenerateXML(id);
  ASSERT_FALSE(text.empty());
  EXPECT_EQ(0u, text.find("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<results "));
  EXPECT_NE(std::string::npos, text.find(" xsi:schemaLocation=\"urn:vantrel:results:25 Results.xsd\""));
  const std::string file = Save(text);
  ProcessResult schema = ValidateWithSchema(file);
  EXPECT_EQ(0, schema.exit_code) << schema.errors << text;
  EXPECT_EQ("valid", VerifySignature(text));

  // The root's children, exactly and in order.
  const std::string root = "/" + El("results");
  EXPECT_EQ("3", XPathText(file, "count(" + root + "/*)"));
  EXPECT_EQ("data", XPathText(file, "local-name(" + root + "/*[1])"));
  EXPECT_EQ("disclaimer", XPathText(file, "local-name(" + root + "/*[2])"));
  EXPECT_EQ("signature", XPathText(file, "local-name(" + root + "/*[3])"));

  struct Field {
    const char* name;
    std::string value;
  } fields[] = {
      {"benchmark", "Vantrel 25"},
      {"version", "25.0"},
      {"bitness", "64"},
      {"projectname", kProjectName},
      {"valid", "false"},
      {"energytest", "true"},
      {"iterationcount", "2"},
      {"systemconditioning", "true"},
      {"processidletask", "false"},
      {"errorcode", "2004"},
      {"errormessage", kErrorText},
      {"overallperformance", "1234.50"},
      {"overallenergy", "98.77"},
      {"scenarioselected", "CMP,BRW"},
      {"completiondate", ""},  // no end time yet: empty, never invalid
      {"commandline", "run.exe -p \"a & b\" && next"},
  };
  // The project name contains the literal text &nbsp; and must come back as those six characters.
  // Scores have two decimals: 1234.5 reads 1234.50 and 98.765 reads 98.77.
  for (const Field& field : fields) EXPECT_EQ(field.value, XPathText(file, DataText(field.name))) << field.name;
  EXPECT_EQ("0", XPathText(file, "count(//" + El("batterylife") + ")"));

  // Scenarios: the energy attribute only where the calibration is above 0.
  const std::string iteration2 = "//" + El("iteration") + "[@number='2']/" + El("scenario");
  EXPECT_EQ(kCompressionName, XPathText(file, "string(" + iteration2 + "[1]/@name)"));
  // Scenario 1 in iteration 2 was stored as 1 * 10 + 2 = 12, and its energy as 1 + 2 / 10 = 1.2.
  EXPECT_EQ("12.00", XPathText(file, "string(" + iteration2 + "[1]/@performance)"));
  EXPECT_EQ("1.20", XPathText(file, "string(" + iteration2 + "[1]/@energy)"));
  EXPECT_EQ("22.00", XPathText(file, "string(" + iteration2 + "[2]/@performance)"));
  // Searches the whole document, so it covers both iterations and the overall block.
  EXPECT_EQ("0", XPathText(file, "count(//" + El("scenario") + "[@name='Browsing'][@energy])"));
  const std::string overall = "//" + El("overall") + "/" + El("scenario");
  EXPECT_EQ("100.00 10.00 200.00",
            XPathText(file, "concat(" + overall + "[1]/@performance, ' ', " + overall + "[1]/@energy, ' ', " + overall +
                                "[2]/@performance)"));

  // Configuration item and the machine's description, both verbatim; the
  // description is in the results namespace.
  EXPECT_EQ("Plan \"A\" & <B>", XPathText(file, "string(//" + El("item") + "[@id='7']/@desc)"));
  EXPECT_EQ("Model <X>", XPathText(file, "string(//*[local-name()='MsInfo'][namespace-uri()='urn:vantrel:results:25']"
                                         "/*[local-name()='Category'][@name='System & board']/*)"));

  // One changed score breaks the signature.
  std::string altered = text;
  // The replacement has the same length, so one digit is all that differs from the text that
  // verified above.
  altered.replace(altered.find("1234.50"), 7, "1234.51");
  EXPECT_EQ("invalid", VerifySignature(altered));
}

TEST_F(ResultsXmlTest, TheEndTimeShowsInLocalTime) {
  const int id = MakeProject("Dated", 1, "BRW");
  // Day, hour, minute and second have one digit each, which shows that the output pads them with
  // zeros.
  ASSERT_EQ(0, core::Project::SetEndTime(id, wxDateTime(7, wxDateTime::Mar, 2026, 9, 5, 4)));
  const std::string file = Save(report::Results::GenerateXML(id));
  EXPECT_EQ("2026-03-07 09:05:04", XPathText(file, DataText("completiondate")));
  EXPECT_EQ(0, ValidateWithSchema(file).exit_code);
}

TEST_F(ResultsXmlTest, ShapesOfProjects) {
  struct Case {
    const char* what;
    int iterations;
    bool energy;
    bool battery;
    double battery_life;
    const char* expected_battery;
  } cases[] = {
      {"no iterations", 0, false, false, 0, nullptr},
      {"battery rounds up", 1, false, true, 452.6, "453"},
      {"battery rounds down, with energy", 1, true, true, 452.4, "452"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const int id = MakeProject(c.what, c.iterations, "CMP", c.energy, c.battery);
    if (c.battery) {
      // The flags mark the row as an overall battery score alone; the overall performance below
      // still reads -1.00 with this row present.
      ASSERT_EQ(0, core::ExecuteSql("INSERT INTO scores (project_id, score, performance, energy, battery, "
                                    "scenario_score, overall_score) VALUES (?1, ?2, 0, 0, 1, 0, 1)",
                                    {core::SqlArg::Int(id), core::SqlArg::Real(c.battery_life)}));
    }
    const std::string text = report::Results::GenerateXML(id);
    const std::string file = Save(text);
    ProcessResult schema = ValidateWithSchema(file);
    EXPECT_EQ(0, schema.exit_code) << schema.errors;
    EXPECT_EQ("valid", VerifySignature(text));
    // Missing scores show the accessor's failure value.
    EXPECT_EQ("-1.00", XPathText(file, DataText("overallperformance")));
    // With no iterations there is no iteration element, yet the overall block checked next is
    // still written once.
    EXPECT_EQ(std::to_string(c.iterations), XPathText(file, "count(//" + El("iteration") + ")"));
    EXPECT_EQ("1", XPathText(file, "count(//" + El("measurement") + "/" + El("overall") + ")"));
    const std::string disclaimer = XPathText(file, "string(//" + El("disclaimer") + ")");
    EXPECT_EQ(0u, disclaimer.find(c.battery ? "Ostrevan results" : "Vantrel results"));
    EXPECT_NE(std::string::npos, disclaimer.find("stated at https://"));
    // The searched text is 12 characters long, so this holds only when the disclaimer ends with
    // it.
    EXPECT_EQ(disclaimer.size() - 12, disclaimer.rfind(" Vantrel 25."));
    // Battery life is written as a whole number, 452.6 as 453. On the preceding-sibling axis [1]
    // is the nearest element before it, not the first in the document.
    if (c.battery) {
      EXPECT_EQ(c.expected_battery, XPathText(file, DataText("batterylife")));
      // Energy, when asked for too, comes just before the battery life.
      EXPECT_EQ(c.energy ? "overallenergy" : "overallperformance",
                XPathText(file, "local-name(//" + El("batterylife") + "/preceding-sibling::*[1])"));
    }
  }
}

TEST_F(ResultsXmlTest, AnUnknownScenarioYieldsNoDocument) {
  // CMP is known and XYZ is not: a single unknown abbreviation is enough to give up the whole
  // document.
  const int id = MakeProject("Unknown", 1, "CMP,XYZ");
  testing_support::LogCapture log;
  EXPECT_EQ("", report::Results::GenerateXML(id));
  EXPECT_TRUE(log.Has(wxLOG_Error, "Results::GenerateXML: unable to find scenario id for XYZ"));
}

TEST_F(ResultsXmlTest, AStoredDescriptionThatDoesNotParseIsLeftOut) {
  const int id = MakeProject("Broken description", 1, "CMP");
  // Inserted by SQL because Sysinfo::Insert takes a parsed document, which this unclosed element
  // cannot become.
  ASSERT_EQ(0, core::ExecuteSql("INSERT INTO sysinfo (project_id, language, xml) VALUES (?1, 'english', '<MsInfo>')",
                                {core::SqlArg::Int(id)}));
  testing_support::LogCapture log;
  const std::string text = report::Results::GenerateXML(id);
  EXPECT_TRUE(log.Has(wxLOG_Error, "Results::GenerateXML: Error reading sysinfo"));
  const std::string file = Save(text);
  // Unlike an unknown scenario, a broken description costs only itself: the error is logged and
  // the rest still satisfies the schema.
  EXPECT_EQ(0, ValidateWithSchema(file).exit_code);
  EXPECT_EQ("0", XPathText(file, "count(//" + El("MsInfo") + ")"));
}

}  // namespace
}  // namespace report_test
