#pragma once
// The page builders' tests: a test installation with its database open,
// scenarios the report knows by name, projects with scores, and the
// returned markup read back through libxml2's XPath.

#include <gtest/gtest.h>
#include <libxml/parser.h>
#include <libxml/xpath.h>

#include <memory>
#include <string>
#include <vector>

#include "core/database/database.h"
#include "core/tables/project.h"
#include "core/tables/scores.h"
#include "core/tables/settings.h"
#include "core/translation/language.h"
#include "core/translation/ui_language.h"
#include "report/charts/chart_folder.h"
#include "support/process.h"
#include "support/test_installation.h"

namespace pages_test {

// A page's markup parsed the way the PDF side reads it: "&nbsp;" becomes a
// blank and "&reg;" goes, then the text must be well-formed XML.
class Markup {
 public:
  explicit Markup(const std::string& text) : text_(text) {
    std::string xml = text;
    Replace(&xml, "&reg;", "");
    Replace(&xml, "&nbsp;", " ");
    doc_.reset(xmlReadMemory(xml.data(), static_cast<int>(xml.size()), "page.xml", nullptr, XML_PARSE_NONET));
  }
  bool ok() const { return doc_ != nullptr; }
  const std::string& text() const { return text_; }

  // The text (attribute value or element content) of every node the path
  // selects, in document order, without the line breaks and indentation
  // that the formatted markup puts around child elements.
  std::vector<std::string> All(const std::string& path) const {
    std::vector<std::string> values;
    if (!doc_) return values;
    std::unique_ptr<xmlXPathContext, void (*)(xmlXPathContextPtr)> context(xmlXPathNewContext(doc_.get()),
                                                                            xmlXPathFreeContext);
    std::unique_ptr<xmlXPathObject, void (*)(xmlXPathObjectPtr)> result(
        xmlXPathEvalExpression(reinterpret_cast<const xmlChar*>(path.c_str()), context.get()), xmlXPathFreeObject);
    if (!result || result->nodesetval == nullptr) return values;
    for (int i = 0; i < result->nodesetval->nodeNr; ++i) {
      xmlChar* content = xmlNodeGetContent(result->nodesetval->nodeTab[i]);
      values.push_back(WithoutLayout(content != nullptr ? reinterpret_cast<const char*>(content) : ""));
      xmlFree(content);
    }
    return values;
  }
  std::string One(const std::string& path) const {
    std::vector<std::string> values = All(path);
    return values.size() == 1 ? values[0] : "<" + std::to_string(values.size()) + " matches of " + path + ">";
  }
  size_t Count(const std::string& path) const { return All(path).size(); }

 private:
  // Drops a leading and a trailing run of white space that holds a line
  // break: the formatter's, never the page's own blanks.
  static std::string WithoutLayout(std::string text) {
    const size_t first = text.find_first_not_of(" \n");
    if (first == std::string::npos) return text.find('\n') == std::string::npos ? text : std::string();
    if (text.substr(0, first).find('\n') != std::string::npos) text.erase(0, first);
    const size_t last = text.find_last_not_of(" \n");
    if (text.substr(last + 1).find('\n') != std::string::npos) text.erase(last + 1);
    return text;
  }
  static void Replace(std::string* text, const std::string& from, const std::string& to) {
    for (size_t at = text->find(from); at != std::string::npos; at = text->find(from, at + to.size())) {
      text->replace(at, from.size(), to);
    }
  }
  std::string text_;
  std::unique_ptr<xmlDoc, void (*)(xmlDocPtr)> doc_{nullptr, xmlFreeDoc};
};

// Scenario ids of the fixture: the three the report knows by name, one it
// does not, each with a calibration energy (Responsiveness has none).
constexpr int kProductivity = 10, kCreativity = 11, kResponsiveness = 12, kOther = 13;

class PagesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(installation_.OpenDatabase(), 0);
    core::Project::ForgetIdBase();
    Sql("INSERT INTO scenario (scenario_id, subscenario_id, abbr, name, energy_cal) VALUES "
        "(10, 0, 'PR', 'Productivity', 40.25), (11, 0, 'CR', 'Creativity', 35.5), "
        "(12, 0, 'RE', 'Responsiveness', 0), (13, 0, 'OT', 'Other work', 12);");
    core::Language::Initialize();
  }

  void Sql(const std::string& sql) { ASSERT_EQ(core::ExecuteSql(sql), 0) << sql; }

  // A project with the global settings copied, as a started run has them.
  int MakeProject(const std::string& name, int iterations, const std::string& scenarios, bool energy_test) {
    const int id = core::CreateProject(name, iterations, scenarios, energy_test, false);
    EXPECT_GT(id, 0);
    EXPECT_EQ(core::Settings::CopyDefaults(id), 0);
    return id;
  }

  // Switches the user-interface language to French, with a few labels
  // translated.
  void UseFrench() {
    Sql("INSERT INTO language (lcid, language) VALUES (1036, 'french');"
        "INSERT INTO translate (english, french) VALUES ('Iteration', 'Itération'), ('True', 'Vrai'), "
        "('Test Summary', 'Résumé du test'), ('Productivity', 'Productivité'), ('GPU', 'Carte graphique');");
    french_ = std::make_unique<testing_support::ScopedEnv>(core::kUiLanguageIdVariable, "1036");
    core::Language::Initialize();
  }

  std::string ImagesDir() const { return installation_.benchmark_dir() + "/Images"; }

  // How many chart pictures the fixture's chart folder holds.
  size_t PicturesMade() const {
    auto result = testing_support::RunProcess({"find", charts_.path(), "-type", "f", "-name", "*.png"});
    size_t count = 0;
    for (char c : result.output) count += c == '\n';
    return count;
  }

  // The tests choose the language themselves, whatever the host's locale.
  testing_support::ScopedEnv english_{core::kUiLanguageIdVariable, "1033"};
  testing_support::TestInstallation installation_;
  std::unique_ptr<testing_support::ScopedEnv> french_;
  report::ChartFolder charts_;
};

}  // namespace pages_test
