/*
 * Checks schema validation against small documents, taking the expected verdict from xmllint, from
 * tables or from the log. Each test gets its own installation folder, named by BENCHMARK_DIR, and
 * starts with the search path that Xml2Schema keeps between calls freed, so that it is rebuilt
 * from that folder. The documents name their schema in schemaLocation. Validation then runs inside
 * Parse or Load when the second argument is true, or later through an Xml2Schema on a document
 * already parsed.
 */
#include "core/xml/xml2_schema.h"

#include <gtest/gtest.h>

#include <string>

#include "core/xml/xml2_document.h"
#include "core/xml/xml_namespace.h"
#include "platform/files.h"
#include "support/process.h"
#include "support/test_environment.h"
#include "xml_test_support.h"

namespace {

using core::Xml2Document;
using core::Xml2Schema;
using testing_support::RunProcess;
using testing_support::ScopedEnv;
using testing_support::TempDir;
using testing_support::WriteTextFile;
using xml_test::Fixture;
using xml_test::LogCapture;

const std::string kNs = core::kSystemNamespaceUri;

std::string Copy(const std::string& fixture, const std::string& folder) {
  platform::MakeDirectories(folder);
  std::string path = folder + "/" + fixture;
  WriteTextFile(path, testing_support::ReadTextFile(Fixture(fixture)));
  return path;
}

// An installation folder whose Config/Schema holds the test schemas, and a
// search path built from it.
class Xml2SchemaTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* name : {"Sample.xsd", "Plain.xsd", "Broken.xsd", "Remote.xsd"}) Copy(name, schema_dir_);
    // A path kept from an earlier test would still point into that test's folder.
    Xml2Schema::FreeSearchPath();
  }
  void TearDown() override { Xml2Schema::FreeSearchPath(); }

  // Declared first because the initializers of both members below call it.
  TempDir dir_;
  ScopedEnv benchmark_dir_{"BENCHMARK_DIR", dir_.File("bench")};
  std::string schema_dir_ = dir_.File("bench/Config/Schema");
};

std::string Results(const std::string& location, const std::string& count) {
  return "<results xmlns='" + kNs + "' xmlns:xsi='http://www.w3.org/2001/XMLSchema-instance' xsi:schemaLocation='" +
         location + "'><data><version>25</version><count>" + count + "</count></data></results>";
}

// Both arguments go in unescaped, so "5</n><n>6" yields two n elements. The escaped ampersand must
// read back as "R&D".
std::string Note(const std::string& location, const std::string& n) {
  return "<note xmlns:xsi='http://www.w3.org/2001/XMLSchema-instance' xsi:schemaLocation='" + location +
         "'><to>R&amp;D</to><n>" + n + "</n></note>";
}

// What xmllint accepts or rejects against the same schema, we accept or
// reject alike.
TEST_F(Xml2SchemaTest, AgreesWithXmllint) {
  // The table holds no expected verdict, since xmllint supplies it. The schema field must name the
  // same file as the location in the text.
  struct Case {
    std::string schema;
    std::string text;
  } cases[] = {
      {"Sample.xsd", Results(kNs + " Sample.xsd", "3")},
      {"Sample.xsd", Results(kNs + " Sample.xsd", "three")},
      {"Sample.xsd", Results(kNs + "\tSample.xsd", "-7")},
      {"Sample.xsd", "<results xmlns='" + kNs + "' xmlns:xsi='http://www.w3.org/2001/XMLSchema-instance' "
                     "xsi:schemaLocation='x Sample.xsd'><data><version/></data></results>"},
      {"Sample.xsd", "<results xmlns:xsi='http://www.w3.org/2001/XMLSchema-instance' "
                     "xsi:schemaLocation='x Sample.xsd'><data><version>1</version><count>1</count></data></results>"},
      {"Plain.xsd", Note("x Plain.xsd", "5")},
      {"Plain.xsd", Note("x Plain.xsd", "0")},
      {"Plain.xsd", Note("x Plain.xsd", "5</n><n>6")},
  };
  int accepted = 0, rejected = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    WriteTextFile(dir_.File("doc.xml"), c.text);
    auto xmllint = RunProcess({"xmllint", "--noout", "--schema", schema_dir_ + "/" + c.schema, dir_.File("doc.xml")});
    // xmllint exits with 0 for a valid document and 3 for an invalid one. Another code, such as 5
    // for a schema that does not compile, is no verdict and must not count as a rejection.
    ASSERT_TRUE(xmllint.exit_code == 0 || xmllint.exit_code == 3) << xmllint.errors;
    const bool xmllint_valid = xmllint.exit_code == 0;
    Xml2Document doc;
    EXPECT_EQ(doc.Parse(c.text, true), xmllint_valid);
    EXPECT_EQ(doc.IsOk(), xmllint_valid);
    Xml2Document loaded;
    EXPECT_EQ(loaded.Load(dir_.File("doc.xml"), true), xmllint_valid);
    // Without validation both are usable.
    Xml2Document unchecked;
    EXPECT_TRUE(unchecked.Parse(c.text, false));
    (xmllint_valid ? accepted : rejected)++;
  }
  // Agreement on one verdict alone would prove little, so the table must produce both.
  EXPECT_GT(accepted, 0);
  EXPECT_GT(rejected, 0);
}

TEST_F(Xml2SchemaTest, LocationsThatNameNoSchema) {
  // A location that is not two parts around one separator is logged as an error and the document
  // still passes. A well-formed one whose schema cannot be found or used fails it without an
  // error-level record: a namespace and a tab with nothing behind it is such a case. The
  // parent-folder and absolute locations name a file that exists, so they fail only because of how
  // they name it.
  struct Case {
    const char* name;
    std::string location;
    bool valid;
    const char* error;  // logged at error level, or nullptr for none
  } cases[] = {
      {"two blanks", kNs + "  Plain.xsd", true, "has invalid format: '"},
      {"blank after the file", kNs + " Plain.xsd ", true, "has invalid format"},
      {"no blank", "Plain.xsd", true, "has invalid format"},
      {"empty", "", true, "Xml2Schema::HasSchema attribute schemaLocation in note is empty"},
      {"unknown file", kNs + " Nowhere.xsd", false, nullptr},
      {"empty file part", kNs + "\t", false, nullptr},
      {"file outside the search path", "x ../Schema/Plain.xsd", false, nullptr},
      {"absolute path", "x " + schema_dir_ + "/Plain.xsd", false, nullptr},
      {"schema that does not parse", "x Broken.xsd", false, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Made anew for each case, and examined before the second validation below adds its own
    // messages.
    LogCapture log;
    Xml2Document doc;
    EXPECT_EQ(doc.Parse(Note(c.location, "1"), true), c.valid);
    if (c.error != nullptr) {
      EXPECT_TRUE(log.Has(wxLOG_Error, c.error));
    } else {
      EXPECT_FALSE(log.HasAny(wxLOG_Error));
    }
    // The document itself is intact: read without validation it is usable.
    Xml2Document unchecked;
    ASSERT_TRUE(unchecked.Parse(Note(c.location, "1"), false));
    Xml2Schema schema(&unchecked);
    EXPECT_EQ(schema.Validate(), c.valid);
    EXPECT_EQ(schema.IsValid(), c.valid);
    EXPECT_EQ(unchecked.XPath("/note/to").GetContent(), "R&D");
  }
  // A document without any location is valid whatever it holds.
  Xml2Document bare;
  EXPECT_TRUE(bare.Parse("<anything><at>all</at></anything>", true));
  EXPECT_EQ(Xml2Schema(&bare).GetSchemaLocation(), "");
  EXPECT_FALSE(Xml2Schema(&bare).HasSchema());
}

TEST_F(Xml2SchemaTest, SchemaMessagesAreLoggedAsWholeLines) {
  LogCapture log;
  Xml2Document doc;
  EXPECT_FALSE(doc.Parse(Note("x Plain.xsd", "zero"), true));
  bool whole_line = false;
  for (const auto& record : log.records()) {
    if (record.level == wxLOG_Info && record.text.find("'zero' is not a valid value") != std::string::npos) {
      // The value and the element must stand in one record without a line break, so a message
      // logged in pieces fails. If several records match, the last decides.
      whole_line = record.text.find('\n') == std::string::npos && record.text.find("Element 'n'") != std::string::npos;
    }
  }
  EXPECT_TRUE(whole_line);
}

TEST_F(Xml2SchemaTest, SchemasAreNeverFetchedFromTheNetwork) {
  LogCapture log;
  Xml2Document doc;
  // The verdict is ignored here; the test looks only for the info record naming the remote part.
  doc.Parse(Note("x Remote.xsd", "1"), true);
  EXPECT_TRUE(log.Has(wxLOG_Info, "http://127.0.0.1:9/Remote-part.xsd"));
}

TEST_F(Xml2SchemaTest, SearchPathOrderAndRebuild) {
  // Four candidates, one per folder of the search path, searched from a
  // working directory two levels below the temporary folder.
  const std::string work = dir_.File("w1/w2");
  platform::MakeDirectories(work);
  // In search order, so that an index means the same file here and in expected_relative. SetUp has
  // already made the first.
  const std::string candidates[] = {
      schema_dir_ + "/Plain.xsd",
      Copy("Plain.xsd", dir_.File("w1/Config/Schema")),
      Copy("Plain.xsd", dir_.File("Config/Schema")),
      Copy("Plain.xsd", work),
  };
  xml_test::ScopedWorkingDirectory cwd(work);
  Xml2Schema::FreeSearchPath();
  EXPECT_EQ(Xml2Schema::SearchPath(),
            (std::vector<std::string>{schema_dir_, "../Config/Schema", "../../Config/Schema", "."}));
  Xml2Document doc;
  ASSERT_TRUE(doc.Parse(Note("x Plain.xsd", "1"), false));
  const std::string expected_relative[] = {schema_dir_ + "/Plain.xsd", "../Config/Schema/Plain.xsd",
                                           "../../Config/Schema/Plain.xsd", "./Plain.xsd"};
  // Each pass finds the first candidate left and then deletes it, so the next folder gets its
  // turn: once the file in schema_dir_ is gone, pass 1 must find "../Config/Schema/Plain.xsd".
  // After four passes nothing is left to find.
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(Xml2Schema(&doc).FindSchemaFile("Plain.xsd"), expected_relative[i]);
    EXPECT_TRUE(Xml2Schema(&doc).Validate());
    ::unlink(candidates[i].c_str());
  }
  EXPECT_EQ(Xml2Schema(&doc).FindSchemaFile("Plain.xsd"), "");
  EXPECT_FALSE(Xml2Schema(&doc).Validate());

  // The path is kept until freed, then built from the environment again.
  TempDir other;
  Copy("Plain.xsd", other.File("Config/Schema"));
  ScopedEnv moved("BENCHMARK_DIR", other.path());
  // BENCHMARK_DIR already names a folder with the schema, yet validation fails because the old
  // path is still in use.
  EXPECT_FALSE(Xml2Schema(&doc).Validate());
  EXPECT_TRUE(Xml2Schema::FreeSearchPath());
  EXPECT_TRUE(Xml2Schema(&doc).Validate());
}

TEST_F(Xml2SchemaTest, ValidatedDocumentsCanBeBuiltAndWritten) {
  Xml2Document doc;
  core::Xml2Node root(doc, "results");
  doc.SetRoot(root);
  doc.SetSchemaLocation("Sample.xsd");
  ASSERT_TRUE(doc.SetNodeContent("/results/data/version", "25"));
  ASSERT_TRUE(doc.SetNodeContent("/results/data/count", "4"));
  Xml2Document read;
  EXPECT_TRUE(read.Parse(doc.ToString(false), true)) << doc.ToString(false);
  // A document with a missing or malformed location would pass too, so only this rejection shows
  // that the written location really led to the schema.
  ASSERT_TRUE(doc.SetNodeContent("/results/data/count", "four"));
  EXPECT_FALSE(read.Parse(doc.ToString(false), true));
}

}  // namespace
