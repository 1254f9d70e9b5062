// Every text the program hands to the translation lookup has a row in the
// installation's translation table, in the column it is looked up in, with
// an English text at least. The keys are found in the program's sources;
// the table is read back with the sqlcipher shell.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "platform/secrets.h"
#include "support/process.h"
#include "support/test_environment.h"
#include "tools/installation_builder.h"
#include "translation_keys.h"

namespace {

using translation_keys::FindKeys;
using translation_keys::Key;
using translation_keys::Source;

std::set<std::pair<std::string, std::string>> Texts(const std::set<Key>& keys) {
  std::set<std::pair<std::string, std::string>> texts;
  for (const Key& key : keys) texts.insert({key.column, key.text});
  return texts;
}

TEST(TranslationKeysTest, FindsTheKeysOfLookupsAndOfTheHelpersAroundThem) {
  const std::vector<Source> sources = {
      {"direct.cpp",
       "void Direct() {\n"
       "  core::Language::Translate(\"Direct\", core::Language::kEnglish, core::Language::GetLanguage());\n"
       "  Language::Translate(\"KEY_ONE\", \"original\", Language::GetLanguage());\n"
       "  // core::Language::Translate(\"Commented\", core::Language::kEnglish, x);\n"
       "  Log(\"core::Language::Translate(\\\"Quoted\\\", core::Language::kEnglish, x)\");\n"
       "  core::Language::Translate(name, core::Language::kEnglish, x);\n"
       "  core::Language::Translate(\"From a variable column\", from, to);\n"
       "}\n"
       "#define MACRO core::Language::Translate(\"Macro\", core::Language::kEnglish, x)\n"},
      // Helpers: one converting its parameter, one of another file calling a
      // helper defined after it, with the key as its second parameter.
      {"helpers.cpp",
       "wxString Ui(const char* english) {\n"
       "  return platform::FromUtf8(core::Language::Translate(english, core::Language::kEnglish, l));\n"
       "}\n"
       "void Row(Node node, const std::string& key) const { node.Add(Keyed(key)); }\n"
       "std::string Keyed(const std::string& key) { return Language::Translate(key, \"original\", l); }\n"
       "void HUD::SetScenario(const wxString& text) {\n"
       "  value_ = core::Language::Translate(platform::ToUtf8(text), core::Language::kEnglish, l);\n"
       "}\n"},
      {"calls.cpp",
       "void Calls() {\n"
       "  Ui(\"Helped\");\n"
       "  Ui(\"Two \" \"parts\\n\");\n"
       "  Row(node, \"DEEP_KEY\");\n"
       "  Row(\"NOT_A_KEY\", node);\n"
       "  Ui(\"Other\", \"arity\");\n"
       "  hud->SetScenario(\"Member\");\n"
       "  if (Ui(\"In a condition\").empty()) return;\n"
       "  Ui(\" \");\n"
       "}\n"},
  };
  const std::set<std::pair<std::string, std::string>> expected = {
      {"english", "Direct"},          {"original", "KEY_ONE"}, {"english", "Helped"},
      {"english", "Two parts\n"},     {"original", "DEEP_KEY"}, {"english", "Member"},
      {"english", "In a condition"},
  };
  EXPECT_EQ(Texts(FindKeys(sources)), expected);
}

class TranslationSweepTest : public ::testing::Test {
 protected:
  // The installation's table: per column, the texts it holds; and the keys
  // whose row has no English text.
  void ReadTable() {
    ASSERT_TRUE(install::BuildInstallation(testing_support::SourceDir() + "/install", benchmark_dir_).ok());
    ASSERT_TRUE(install::AddTexts(testing_support::SourceDir() + "/install", benchmark_dir_).ok());
    platform::Secrets secrets;
    std::string key;
    ASSERT_TRUE(platform::Secrets::LoadFrom(install::PathsFor(benchmark_dir_).secrets, &secrets).ok());
    ASSERT_TRUE(secrets.Require(platform::secret::kDatabaseKey, &key).ok());
    // Hexadecimal, so that a text with a line break or a "|" reads back whole.
    const testing_support::ProcessResult rows = testing_support::RunProcess(
        {"sqlcipher", "-batch", "-bail", install::PathsFor(benchmark_dir_).database},
        "PRAGMA key=\"x'" + key + "'\";\n"
        "SELECT 'original', hex(original), hex(ifnull(english, '')) FROM translate WHERE original IS NOT NULL;\n"
        "SELECT 'english', hex(english), hex(english) FROM translate WHERE english IS NOT NULL;\n");
    ASSERT_EQ(rows.exit_code, 0) << rows.errors;
    std::istringstream lines(rows.output);
    for (std::string line; std::getline(lines, line);) {
      if (line == "ok") continue;
      const size_t first = line.find('|'), second = line.find('|', first + 1);
      ASSERT_NE(second, std::string::npos) << line;
      const std::string text = FromHex(line.substr(first + 1, second - first - 1));
      table_[line.substr(0, first)].insert(text);
      if (second + 1 == line.size()) without_english_.insert(text);
    }
  }

  static std::string FromHex(const std::string& hex) {
    std::string text;
    for (size_t i = 0; i + 1 < hex.size(); i += 2) text += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
    return text;
  }

  testing_support::TempDir temp_;
  std::string benchmark_dir_ = temp_.File("Benchmark");
  testing_support::ScopedEnv benchmark_env_{"BENCHMARK_DIR", benchmark_dir_};
  testing_support::ScopedEnv machine_env_{"VANTREL_MACHINE", benchmark_dir_ + "/Machine"};
  testing_support::ScopedEnv secrets_env_{platform::kSecretsVariable};
  std::map<std::string, std::set<std::string>> table_;
  std::set<std::string> without_english_;
};

TEST_F(TranslationSweepTest, EveryKeyTheProgramLooksUpIsInTheInstallationsTable) {
  ReadTable();
  if (HasFatalFailure()) return;
  const std::set<Key> keys = FindKeys(translation_keys::ReadSources(testing_support::SourceDir() + "/src"));
  // The sweep sees the report's keyed texts and the windows' labels.
  const std::set<std::pair<std::string, std::string>> found = Texts(keys);
  EXPECT_EQ(found.count({"original", "ZELKO_MISSION"}), 1u);
  EXPECT_EQ(found.count({"english", "Overall Rating"}), 1u);
  for (const Key& key : keys) {
    EXPECT_EQ(table_[key.column].count(key.text), 1u)
        << "\"" << key.text << "\" (looked up in column " << key.column << " in src/" << key.file
        << ") has no row in install/texts";
  }
  EXPECT_TRUE(without_english_.empty()) << "a keyed text without English: " << *without_english_.begin();
}

}  // namespace
